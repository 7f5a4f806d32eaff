#!/usr/bin/env bash
# Runs bench/run_loop_bench's two races (spread crossings and a photo finish) several
# times offscreen and under an X server (Xvfb with openbox, QT_QPA_PLATFORM=xcb), and
# prints one table: per run, the read-to-read gap of the race loop and of a bare clock
# loop (p50, p99, p99.9, max in ms), the stamp error (ms), the stamps more than 1 ms
# late and whether the run meets the goals (no late stamp; race p99.9 gap at most the
# bare loop's p99.9 plus 0.2 ms).
#
#   bench/run_loop_table.sh [runs]       (default 5; KESTRUN_BUILD names the build folder)
#
# RUN_LOOP_RACES=Photo (a Google Benchmark filter) runs one race only.
#
# The X server is started here, on a free display, and stopped at the end; when Xvfb
# or openbox is missing the script says so and prints the offscreen rows only.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$top/build}
bench="$build/bench/run_loop_bench"
runs=${1:-5}
filter=${RUN_LOOP_RACES:-.}
[ -x "$bench" ] || { echo "no $bench: build first (scripts/build.sh)" >&2; exit 1; }

. "$top/bench/x_display.sh"

# One line per race and run: "row <race> <platform> <race gap x4> <bare gap x4>
# <stamp error x4> <stamps> <late> <missed> <passes/s> <race, bare gap p99.9 by time>
# <race, bare gaps over 0.2 ms per second> <late stamps with no involuntary switch>".
for platform in $platforms; do
    for run in $(seq "$runs"); do
        if [ "$platform" = xcb ]; then
            env DISPLAY="$display" QT_QPA_PLATFORM=xcb "$bench" --benchmark_filter="$filter" 2>&1 >/dev/null | grep '^row ' |
                sed "s/^row /row $run /" >>"$work/rows" || true
        else
            env QT_QPA_PLATFORM=offscreen "$bench" --benchmark_filter="$filter" 2>&1 >/dev/null | grep '^row ' |
                sed "s/^row /row $run /" >>"$work/rows" || true
        fi
    done
done

echo
echo "Gaps and stamp errors in ms (p50 / p99 / p99.9 / max); long/s = gaps over 0.2 ms per second"
echo "of loop time (race loop / bare loop); late = stamps more than 1 ms after their crossing,"
echo "own = those of them while the machine never took the processor from the loop."
awk '
BEGIN {
    printf "%-9s %-6s %3s | %-29s | %-29s | %-11s | %-15s | %-15s | %-8s | %s\n", "platform", "race", "run",
           "race loop gap", "bare loop gap", "long/s", "stamp error", "late/stamps own", "passes/s", "goals"
}
{
    run = $2; race = $3; platform = $4
    rg = sprintf("%.3f %.3f %.3f %.2f", $5, $6, $7, $8)
    bg = sprintf("%.3f %.3f %.3f %.2f", $9, $10, $11, $12)
    se = sprintf("%g %g %g %g", $13, $14, $15, $16)
    stamps = $17; late = $18; missed = $19; passes = $20
    long = sprintf("%.1f/%.1f", $23, $24)
    gapOk = ($7 <= $11 + 0.2)
    stampOk = (late == 0 && missed == 0)
    goals = (gapOk ? "gap ok" : "gap MISS") ", " (stampOk ? "stamps ok" : "stamps MISS")
    printf "%-9s %-6s %3s | %-29s | %-29s | %-11s | %-15s | %3d/%-3d %7d | %7.2fM | %s\n", platform, race, run,
           rg, bg, long, se, late, stamps, $25, passes / 1e6, goals
    if (missed > 0) printf "          (%d crossings never stamped)\n", missed
    key = platform " " race
    total[key]++
    if (gapOk && stampOk) met[key]++
}
END {
    print ""
    for (key in total) printf "%-16s goals met in %d of %d runs\n", key, met[key] + 0, total[key]
}' "$work/rows"
