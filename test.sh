#!/usr/bin/env bash
# Runs every test twice: in the shipped build (Release, -O3, what ./play.sh
# builds) and again with AddressSanitizer and UndefinedBehaviorSanitizer.
# Both builds treat compiler warnings as errors. Arguments go to CTest
# (e.g. ./test.sh -R SaveFile).
#
#   MIVREL_TEST_BUILDS="release sanitize"   which builds to run (default both)
#   MIVREL_JOBS=N                           parallel jobs (default: every core)
set -uo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh || exit 1

jobs="${MIVREL_JOBS:-$(nproc)}"
builds="${MIVREL_TEST_BUILDS:-release sanitize}"

declare -A outcome
run_build() {
  local name="$1" dir="build/test-$1"
  shift
  local start=$SECONDS
  echo "=== $name build ($dir)"
  if ! cmake -S . -B "$dir" -DMIVREL_WERROR=ON -DMIVREL_TESTS=ON "$@" >/dev/null; then
    outcome[$name]="configure failed"
    return 1
  fi
  if ! cmake --build "$dir" -j"$jobs"; then
    outcome[$name]="build failed"
    return 1
  fi
  echo "=== $name tests"
  if (cd "$dir" && ctest --output-on-failure --no-tests=error -j"$jobs" "${ctest_args[@]}"); then
    outcome[$name]="passed in $((SECONDS - start)) s"
  else
    outcome[$name]="FAILED"
    return 1
  fi
}

ctest_args=("$@")
status=0
for b in $builds; do
  case "$b" in
    # Its own folder: ./play.sh keeps build/release for the game alone.
    release) run_build release -DCMAKE_BUILD_TYPE=Release -DMIVREL_TESTS=ON -DMIVREL_BENCH=ON || status=1 ;;
    # Debug with -O1: assertions on (the standard library's bounds checks
    # too), fast enough to run the whole suite. No benchmarks here.
    sanitize) run_build sanitize -DCMAKE_BUILD_TYPE=Debug -DMIVREL_SANITIZE=ON -DMIVREL_TESTS=ON -DMIVREL_BENCH=OFF || status=1 ;;
    *) echo "unknown build '$b' in MIVREL_TEST_BUILDS" >&2; exit 2 ;;
  esac
done

echo "=== summary"
for b in $builds; do echo "$b: ${outcome[$b]:-not run}"; done
if [ "$status" -ne 0 ] && [[ "${outcome[sanitize]:-}" == FAILED ]]; then
  cat <<'EOF'
Under the sanitizers a test fails at the first memory fault, undefined
behaviour or leak; the report is printed above with the test's output. A
leak whose stack lies wholly inside an outside library (Mesa, D-Bus...) and
that the game cannot release belongs in tools/sanitizers/lsan.supp (one
library a line); anything that names the game's own code is a fault to fix.
EOF
fi
exit "$status"
