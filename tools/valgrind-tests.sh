#!/usr/bin/env bash
# Runs every test program (build/vg/tests_*) under valgrind's memcheck and
# prints one line per program: "clean", or how many errors valgrind found and
# which tests failed. Exit 1 when any program has an error or a failing test.
#
# Slow, so not part of ./test.sh. It builds the tests first (RelWithDebInfo:
# the shipped optimisation with debug info, so the reports name lines), runs
# each program once without valgrind to time its tests, then cuts the
# programs into shards of about the same length (a long test alone in its
# own) and runs the shards side by side, longest first.
#
#   tools/valgrind-tests.sh [PROGRAM...]   e.g. tools/valgrind-tests.sh tests_progress
#
#   MIVREL_VG_BUILD=DIR     build folder (default build/vg)
#   MIVREL_VG_JOBS=N        shards at once (default 6)
#   MIVREL_VG_SHARD_MS=MS   length of a shard in plain run time (default 3000)
#   MIVREL_VG_CPUS=LIST     cores to run on (default 6-14, as every build here)
#   MIVREL_VG_TIMEOUT=S     a shard that runs longer is stopped (default 3600)
#   MIVREL_VG_ORIGINS=1     track where uninitialised values come from (slower)
#   MIVREL_VG_FILTER=PAT    gtest filter for every program (default all tests)
#   MIVREL_VG_LOGS=DIR      where the logs go (default $MIVREL_VG_BUILD/valgrind)
#
# The logs: PROGRAM.plain (the timing
# run), PROGRAM.N.vg (valgrind's report of shard N), PROGRAM.N.out (its test
# output), PROGRAM.N.tests (the tests it ran).
#
# Under valgrind a few tests cannot pass for reasons of valgrind's own; they
# are left out here, with the reason:
#   LaunchTest.AMissingProgramIsReportedNotThrown: valgrind runs posix_spawn
#     as a plain fork, so a failed exec is not reported back to the caller.
# Programs that the tests start themselves (the game binary, xvfb-run) run
# outside valgrind.
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

build="${MIVREL_VG_BUILD:-build/vg}"
jobs="${MIVREL_VG_JOBS:-6}"
shard_ms="${MIVREL_VG_SHARD_MS:-3000}"
cpus="${MIVREL_VG_CPUS:-6-14}"
shard_timeout="${MIVREL_VG_TIMEOUT:-3600}"
excluded="LaunchTest.AMissingProgramIsReportedNotThrown"

for tool in valgrind xvfb-run taskset timeout awk; do
  command -v "$tool" >/dev/null 2>&1 || { echo "valgrind-tests: $tool not found" >&2; exit 2; }
done

if ! taskset -c "$cpus" cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMIVREL_TESTS=ON \
     -DMIVREL_BENCH=OFF -DMIVREL_SANITIZE=OFF >/dev/null ||
   ! taskset -c "$cpus" cmake --build "$build" -j"$jobs" >/dev/null; then
  echo "valgrind-tests: the build in $build failed" >&2
  exit 2
fi

logs="${MIVREL_VG_LOGS:-$build/valgrind}"
rm -rf "$logs"
mkdir -p "$logs"

if [ "$#" -gt 0 ]; then
  programs=("$@")
else
  mapfile -t programs < <(find "$build" -maxdepth 1 -type f -executable -name 'tests_*' -printf '%f\n' | sort)
fi
[ "${#programs[@]}" -gt 0 ] || { echo "valgrind-tests: no test programs in $build" >&2; exit 2; }
for p in "${programs[@]}"; do
  [ -x "$build/$p" ] || { echo "valgrind-tests: $build/$p is not a test program" >&2; exit 2; }
done

user_filter="${MIVREL_VG_FILTER:-*}"
case "$user_filter" in
  *-*) filter="$user_filter:$excluded" ;;
  *) filter="$user_filter-$excluded" ;;
esac

# Runs a command on $cpus, stopped after $shard_timeout, under a virtual
# display of its own (the window tests open one), numbered apart from other
# runs' displays: slot is the run's place among those at once.
limited() {
  local slot="$1"
  shift
  timeout -k 30 "$shard_timeout" taskset -c "$cpus" \
    xvfb-run -a -n $((20000 + ($$ % 400) * 100 + slot * 7)) -s '-screen 0 1280x720x24' "$@"
}

# The plain run: every test's own time, in "ms name" lines (a test that did
# not report one, as after a crash, counts as a whole shard).
time_program() {
  local p="$1" slot="$2"
  limited "$slot" "$build/$p" --gtest_filter="$filter" >"$logs/$p.plain" 2>&1
  { "$build/$p" --gtest_list_tests --gtest_filter="$filter" | sed 's/^/L /'; sed 's/^/R /' "$logs/$p.plain"; } |
    awk -v budget="$shard_ms" '
      $1 == "R" && ($2 == "[" || $2 ~ /^\[/) && $NF == "ms)" {
        line = substr($0, 3)
        if (line ~ /^\[ +(OK|SKIPPED|FAILED) +\] [^ ]+ \([0-9]+ ms\)$/) {
          sub(/^\[[^]]*\] /, "", line); split(line, f, " "); ms[f[1]] = substr(f[2], 2)
        }
        next
      }
      $1 == "L" && substr($0, 3, 1) != " " { suite = $2; next }
      $1 == "L" { names[++n] = suite $2 }
      END { for (i = 1; i <= n; i++) print ((names[i] in ms) ? ms[names[i]] : budget), names[i] }' >"$logs/$p.times"
}

run_shard() {
  local p="$1" i="$2" slot="$3"
  local log="$logs/$p.$i" start=$SECONDS
  local -a vg=(--keep-debuginfo=yes --suppressions="$root/tools/valgrind.supp" --leak-check=full
               --errors-for-leak-kinds=definite --error-exitcode=99 --num-callers=30 --log-file="$log.vg")
  [ "${MIVREL_VG_ORIGINS:-0}" = 1 ] && vg+=(--track-origins=yes)
  limited "$slot" valgrind "${vg[@]}" "$build/$p" --gtest_filter="$(paste -sd: "$log.tests")" >"$log.out" 2>&1
  echo "$? $((SECONDS - start))" >"$log.rc"
}
export -f limited time_program run_shard
export logs build filter cpus shard_timeout shard_ms root

# xargs hands each line's words to the function: slot first (the line's
# number in its turn of $jobs), then the function's own arguments.
run_all() {
  local fn="$1"
  nl -v0 | xargs -P "$jobs" -L1 bash -c "$fn \"\${@:2}\" \$((\$1 % $jobs))" _
}

start=$SECONDS
printf '%s\n' "${programs[@]}" | run_all time_program
plain_secs=$((SECONDS - start))

# Shards: the tests of a program, longest first, each into the shard with
# the least time so far; a shard for each test of $shard_ms or more and as
# many as the others' time over $shard_ms. Job lines "estimate program
# shard", longest first.
jobfile="$logs/jobs"
: >"$jobfile"
for p in "${programs[@]}"; do
  count=$(wc -l <"$logs/$p.times")
  if [ "$count" -eq 0 ]; then
    echo "$p 0 0" >>"$logs/programs"
    continue
  fi
  sort -rn "$logs/$p.times" | awk -v budget="$shard_ms" -v dir="$logs" -v p="$p" '
    { ms[NR] = $1 + 1; name[NR] = $2; if (ms[NR] >= budget) long++; else rest += ms[NR] }
    END {
      k = long + int((rest + budget - 1) / budget); if (k < 1) k = 1; if (k > NR) k = NR
      for (s = 0; s < k; s++) load[s] = 0
      for (t = 1; t <= NR; t++) {
        best = 0
        for (s = 1; s < k; s++) if (load[s] < load[best]) best = s
        load[best] += ms[t]
        print name[t] > (dir "/" p "." best ".tests")
      }
      for (s = 0; s < k; s++) print load[s], p, s >> (dir "/jobs")
      print p, k, NR >> (dir "/programs")
    }'
done

sort -rn "$jobfile" | cut -d' ' -f2- | run_all run_shard

status=0
while read -r p shards count; do
  errors=0 failed=() other=()
  if [ "$count" -eq 0 ]; then
    other+=("no tests ran (see $logs/$p.plain)")
  fi
  for ((i = 0; i < shards; i++)); do
    log="$logs/$p.$i"
    read -r rc secs <"$log.rc"
    # Processes that the tests fork write their own summaries into the log.
    e=$(sed -n 's/.*ERROR SUMMARY: \([0-9]*\) errors.*/\1/p' "$log.vg" 2>/dev/null | awk '{ s += $1 } END { if (NR) print s }')
    errors=$((errors + ${e:-0}))
    mapfile -t -O "${#failed[@]}" failed < <(sed -n 's/^\[  FAILED  \] \([^ ]*\) (.*/\1/p' "$log.out")
    case "$rc" in
      0 | 1 | 99) [ -n "$e" ] || other+=("shard $i has no valgrind summary") ;;
      124 | 137) other+=("shard $i stopped after ${secs} s") ;;
      *) other+=("shard $i ended with status $rc") ;;
    esac
  done
  line="$p ($count tests, $shards shards):"
  if [ "$errors" -eq 0 ] && [ "${#failed[@]}" -eq 0 ] && [ "${#other[@]}" -eq 0 ]; then
    echo "$line clean"
  else
    status=1
    msg=""
    [ "$errors" -gt 0 ] && msg="$errors errors"
    [ "${#failed[@]}" -gt 0 ] && msg="${msg:+$msg, }failed: $(printf '%s\n' "${failed[@]}" | sort -u | paste -sd' ')"
    [ "${#other[@]}" -gt 0 ] && msg="${msg:+$msg, }$(printf '%s; ' "${other[@]}")"
    echo "$line $msg (logs: $logs/$p.*)"
  fi
done <"$logs/programs"
echo "valgrind-tests: timing run $plain_secs s, valgrind $((SECONDS - start - plain_secs)) s"
exit "$status"
