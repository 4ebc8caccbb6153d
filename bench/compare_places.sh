#!/usr/bin/env bash
# The drawn frame of every place, two builds taking turns: each place's
# benchmark runs in a process of its own (old, new, old, new, ...) so that the
# machine's changing load falls on both alike, and the median of the runs'
# p50_ms and p99_ms is printed for each build. With "-" for the old build only
# the new one runs: every place's figures of one build, ROUNDS separate runs.
#
#   bench/compare_places.sh OLD_BUILD_DIR NEW_BUILD_DIR [ROUNDS] [CORES]
#   bench/compare_places.sh - BUILD_DIR 10 0,1
#
# ROUNDS defaults to 5, CORES (game, X server and rasteriser threads) to 0,1;
# LP_NUM_THREADS follows the number of cores given. PLACES may name a subset,
# e.g. PLACES="parking track1".
set -euo pipefail
old=$1 new=$2 rounds=${3:-5} cores=${4:-0,1}
threads=$(taskset -c "$cores" nproc)

declare -A bench=(
  [playground]="bench_city_scene BM_PlaygroundWindowFrame"
  [city]="bench_city_scene BM_CityWindowFrame/"
  [mainmenu]="bench_menu_scenes BM_MainMenuWindowFrame"
  [garage]="bench_menu_scenes BM_GarageWindowFrame"
  [parking]="bench_mission_scenes BM_ParkingWindowFrame"
  [trucks]="bench_mission_scenes BM_TrucksWindowFrame"
  [stunt]="bench_mission_scenes BM_StuntWindowFrame"
  [track1]="bench_race BM_RaceFrame/0/"
  [track2]="bench_race BM_RaceFrame/1/"
  [track3]="bench_race BM_RaceFrame/2/"
  [track4]="bench_race BM_RaceFrame/3/"
)
places=${PLACES:-"city playground mainmenu garage parking trucks stunt track1 track2 track3 track4"}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

run() {  # build dir, place -> "p50 p99"
  read -r program filter <<<"${bench[$2]}"
  LP_NUM_THREADS=$threads taskset -c "$cores" xvfb-run -a -s "-screen 0 1280x720x24" \
    "$1/$program" --benchmark_filter="$filter" 2>/dev/null |
    grep -o 'p50_ms=[0-9.]*\|p99_ms=[0-9.]*' | cut -d= -f2 | paste -sd' '
}

for ((r = 1; r <= rounds; r++)); do
  for place in $places; do
    for side in old new; do
      [[ $side == old && $old == - ]] && continue
      dir=$old
      [[ $side == new ]] && dir=$new
      run "$dir" "$place" >>"$out/$place.$side"
    done
  done
done

median() { sort -n | awk '{a[NR] = $1} END {if (!NR) print "-"; else if (NR % 2) print a[(NR + 1) / 2]; else printf "%.3f\n", (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
printf '%-11s %14s %14s   (median of %d runs each, p50 / p99 ms)\n' place old new "$rounds"
for place in $places; do
  o50=- o99=-
  if [[ -s $out/$place.old ]]; then
    o50=$(cut -d' ' -f1 "$out/$place.old" | median) o99=$(cut -d' ' -f2 "$out/$place.old" | median)
  fi
  n50=$(cut -d' ' -f1 "$out/$place.new" | median) n99=$(cut -d' ' -f2 "$out/$place.new" | median)
  printf '%-11s %6s / %-6s %6s / %-6s\n' "$place" "$o50" "$o99" "$n50" "$n99"
done
