#!/usr/bin/env bash
# Runs bench/crossing_stamp_bench (crossings at random moments while the race window
# draws) several times under an X server (Xvfb with openbox, QT_QPA_PLATFORM=xcb) and
# offscreen, and prints one table: per run, the stamp error (p50, p99, p99.9, max in
# ms) beside the bare loop's gaps of the same run, and whether the run meets the goal:
# stamp error p99.9 at most 1 ms and its max at most the bare loop's longest gap plus
# 1 ms, with no crossing missed. Each run is made quiet and again under a load of one
# busy loop per processor (CROSSING_STAMP_LOADS="quiet busy" by default; either alone
# makes only those).
#
#   bench/crossing_stamp_table.sh [runs] [offscreen runs]
#       (default 5 and 1; KESTRUN_BUILD names the build folder)
#
# CROSSING_STAMP_PER_LANE sets the crossings per lane of a race (1260, about two
# minutes a race, by default).
# CROSSING_STAMP_RACES=Owned (a Google Benchmark filter) runs the program's way only;
# by default each run races both ways (BM_OwnedBoard and BM_LoopReads, about two
# minutes each).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$top/build}
bench="$build/bench/crossing_stamp_bench"
runs=${1:-5}
offscreenRuns=${2:-1}
filter=${CROSSING_STAMP_RACES:-.}
loads=${CROSSING_STAMP_LOADS:-quiet busy}
[ -x "$bench" ] || { echo "no $bench: build first (scripts/build.sh)" >&2; exit 1; }

. "$top/bench/x_display.sh"

# One busy loop per processor while a loaded run races.
busy=
startLoad() {
    for _ in $(seq "$(nproc)"); do
        (while :; do :; done) &
        busy="$busy $!"
    done
}
stopLoad() {
    for pid in $busy; do kill "$pid" 2>/dev/null || true; done
    busy=
}
trap 'stopLoad; cleanup' EXIT

# One line per race and run: "row <run> <load> <owned|loop> <platform> <stamp error x4>
# <bare gap p99.9 max> <board read gap p99.9 max> <stamps> <missed> <early> <seed>".
for load in $loads; do
    [ "$load" = busy ] && startLoad
    for platform in $platforms; do
        n=$runs
        [ "$platform" = offscreen ] && n=$offscreenRuns
        for run in $(seq "$n"); do
            if [ "$platform" = xcb ]; then
                env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$bench" --benchmark_filter="$filter" 2>&1 >/dev/null |
                    grep '^row ' | sed "s/^row /row $run $load /" >>"$work/rows" || true
            else
                env QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter="$filter" 2>&1 >/dev/null |
                    grep '^row ' | sed "s/^row /row $run $load /" >>"$work/rows" || true
            fi
            tail -n 2 "$work/rows" >&2 || true
        done
    done
    stopLoad
done

echo
echo "Stamp error in ms (p50 / p99 / p99.9 / max); bare loop and board read gaps in ms"
echo "(p99.9 / max); owned = the board's owner thread reads it, loop = the run loop does."
echo "early = crossings that came before the loop re-armed their lane (no lap on a real track)."
awk '
BEGIN {
    printf "%-9s %-5s %-5s %3s | %-27s | %-15s | %-15s | %6s %6s %5s | %s\n", "platform", "load", "way",
           "run", "stamp error", "bare loop gap", "board read gap", "stamps", "missed", "early", "goal"
}
{
    run = $2; load = $3; way = $4; platform = $5
    se = sprintf("%g %g %g %g", $6, $7, $8, $9)
    bg = sprintf("%.3f %.2f", $10, $11)
    rg = sprintf("%.3f %.2f", $12, $13)
    ok = ($8 <= 1.0 && $9 <= $11 + 1.0 && $15 == 0)
    printf "%-9s %-5s %-5s %3s | %-27s | %-15s | %-15s | %6d %6d %5d | %s\n", platform, load, way, run,
           se, bg, rg, $14, $15, $16, ok ? "met" : "MISSED"
    key = platform " " load " " way
    total[key]++
    if (ok) met[key]++
}
END {
    print ""
    for (key in total) printf "%-22s goal met in %d of %d runs\n", key, met[key] + 0, total[key]
}' "$work/rows"
