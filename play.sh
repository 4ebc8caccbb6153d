#!/usr/bin/env bash
# Plays the game: installs what it needs, builds a release build, starts it.
# With a display it opens the game's window; without one it runs the
# headless demo. Arguments are passed to the game (see README.md).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
mkdir -p build/release
log=build/release/build.log
if ! { cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release -DMIVREL_TESTS=OFF -DMIVREL_BENCH=OFF &&
       cmake --build build/release -j"$(nproc)" --target mivrel; } >"$log" 2>&1; then
  tail -n 40 "$log"
  echo "The build failed; the whole log is in $log." >&2
  exit 1
fi
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [[ " $* " != *" --headless "* ]]; then
  echo "No display found: running the headless demo."
  exec build/release/mivrel --headless --demo "$@"
fi
exec build/release/mivrel "$@"
