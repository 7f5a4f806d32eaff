#!/usr/bin/env bash
# Runs bench/crossing_stamp_bench (crossings at random moments while the race window
# draws) several times under an X server (Xvfb with openbox, QT_QPA_PLATFORM=xcb) and
# offscreen, and prints one table: per run, the stamp error (p50, p99, p99.9, max in
# ms) beside the bare loop's gaps of the same run, and whether the run meets the goal:
# stamp error p99.9 at most 1 ms and its max at most the bare loop's longest gap plus
# 1 ms.
#
#   bench/crossing_stamp_table.sh [runs] [offscreen runs]
#       (default 5 and 1; KESTRUN_BUILD names the build folder)
#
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
[ -x "$bench" ] || { echo "no $bench: build first (scripts/build.sh)" >&2; exit 1; }

. "$top/bench/x_display.sh"

# One line per race and run: "row <run> <owned|loop> <platform> <stamp error x4>
# <bare gap p99.9 max> <board read gap p99.9 max> <stamps> <missed> <early> <seed>".
for platform in $platforms; do
    n=$runs
    [ "$platform" = offscreen ] && n=$offscreenRuns
    for run in $(seq "$n"); do
        if [ "$platform" = xcb ]; then
            env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$bench" --benchmark_filter="$filter" 2>&1 >/dev/null |
                grep '^row ' | sed "s/^row /row $run /" >>"$work/rows" || true
        else
            env QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter="$filter" 2>&1 >/dev/null |
                grep '^row ' | sed "s/^row /row $run /" >>"$work/rows" || true
        fi
        tail -n 2 "$work/rows" >&2 || true
    done
done

echo
echo "Stamp error in ms (p50 / p99 / p99.9 / max); bare loop and board read gaps in ms"
echo "(p99.9 / max); owned = the board's owner thread reads it, loop = the run loop does."
echo "early = crossings that came before the loop re-armed their lane (no lap on a real track)."
awk '
BEGIN {
    printf "%-9s %-5s %3s | %-27s | %-15s | %-15s | %6s %6s %5s | %s\n", "platform", "way", "run",
           "stamp error", "bare loop gap", "board read gap", "stamps", "missed", "early", "goal"
}
{
    run = $2; way = $3; platform = $4
    se = sprintf("%g %g %g %g", $5, $6, $7, $8)
    bg = sprintf("%.3f %.2f", $9, $10)
    rg = sprintf("%.3f %.2f", $11, $12)
    ok = ($7 <= 1.0 && $8 <= $10 + 1.0 && $14 == 0)
    printf "%-9s %-5s %3s | %-27s | %-15s | %-15s | %6d %6d %5d | %s\n", platform, way, run, se, bg, rg,
           $13, $14, $15, ok ? "met" : "MISSED"
    key = platform " " way
    total[key]++
    if (ok) met[key]++
}
END {
    print ""
    for (key in total) printf "%-16s goal met in %d of %d runs\n", key, met[key] + 0, total[key]
}' "$work/rows"
