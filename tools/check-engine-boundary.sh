#!/usr/bin/env bash
# Builds the engine library from a copy of the tree that holds only
# src/platform: proof that the engine needs nothing of the game.
#   tools/check-engine-boundary.sh [build type]
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"
cp -r src/platform "$work/src/platform"
cmake -S "$work/src/platform" -B "$work/build" -DCMAKE_BUILD_TYPE="${1:-RelWithDebInfo}" >/dev/null
cmake --build "$work/build" -j8
echo "the engine library builds alone: $(find "$work/build" -name 'libmivrel_platform.a' | head -n1 | xargs -r du -h | cut -f1) from $(find "$work/src" -name '*.cpp' | wc -l) sources"
