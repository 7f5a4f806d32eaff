#!/usr/bin/env bash
# Runs bench/crossing_stamp_bench (crossings at random moments while the race window
# draws) several times under an X server (Xvfb with openbox, QT_QPA_PLATFORM=xcb) and
# offscreen, and prints one table: per run, the stamp error (p50, p99, p99.9, max in
# ms) beside the bare loop's gaps of the same run, and whether the run meets the goal:
# stamp error p99.9 at most 1 ms and its max at most the bare loop's longest gap plus
# 1 ms (at most 2 ms without the bare loop), with no crossing missed. Each run is made
# quiet and again under a load of one busy loop per processor
# (CROSSING_STAMP_LOADS="quiet busy" by default; either alone makes only those).
#
#   bench/crossing_stamp_table.sh [-n] [runs] [offscreen runs]
#       (default 5 and 1; KESTRUN_BUILD names the build folder)
#
#   -n   leaves the bench's bare loop out (CROSSING_STAMP_BARE=off): only the
#        program's own threads compete for the processors.
#
# CROSSING_STAMP_CPUS lists the processor sets the program is pinned to (taskset -c),
# "all" for no pinning: e.g. "0 0-1 all" runs on 1 core, on 2 cores and on all of them
# (default "all"). The busy loops of a loaded run are never pinned: one per processor.
# CROSSING_STAMP_RT lists how the owner's real-time request fares: "asis" runs as the
# calling user may (root, or a user with the rtprio limit, is granted SCHED_FIFO);
# "refused" takes the right away (without CAP_SYS_NICE, rtprio limit 0): the owner
# keeps the nice value the limits allow (without a nice limit the process's own),
# as an ordinary user without the limits file (default "asis"). The rt column says what a thread of that run was granted.
# CROSSING_STAMP_PER_LANE sets the crossings per lane of a race (1260, about two
# minutes a race, by default).
# CROSSING_STAMP_RACES=Owned (a Google Benchmark filter) runs the program's way only;
# by default each run races both ways (BM_OwnedBoard and BM_LoopReads, about two
# minutes each).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$top/build}
bench="$build/bench/crossing_stamp_bench"
bareLoop=on
if [ "${1:-}" = -n ]; then
    bareLoop=off
    shift
fi
runs=${1:-5}
offscreenRuns=${2:-1}
filter=${CROSSING_STAMP_RACES:-.}
loads=${CROSSING_STAMP_LOADS:-quiet busy}
cpuSets=${CROSSING_STAMP_CPUS:-all}
rtWays=${CROSSING_STAMP_RT:-asis}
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

# The command that runs the bench pinned to the set and with the real-time right as
# asked.
wrapper() {
    local cpus=$1 rt=$2
    local cmd=()
    [ "$cpus" != all ] && cmd+=(taskset -c "$cpus")
    if [ "$rt" = refused ]; then
        if [ "$(id -u)" = 0 ]; then
            cmd+=(prlimit --rtprio=0 setpriv --bounding-set=-sys_nice --)
        else
            cmd+=(prlimit --rtprio=0 --)
        fi
    fi
    echo "${cmd[@]}"
}
rtGranted() {
    # shellcheck disable=SC2046
    if $(wrapper all "$1") chrt -f 20 true 2>/dev/null; then echo fifo; else echo nice; fi
}

# One line per race and run: "row <run> <load> <cpus> <rt> <owned|loop> <platform>
# <stamp error x4> <bare gap p99.9 max> <board read gap p99.9 max> <stamps> <missed>
# <early> <seed>".
for load in $loads; do
    [ "$load" = busy ] && startLoad
    for cpus in $cpuSets; do
        for rt in $rtWays; do
            granted=$(rtGranted "$rt")
            read -r -a wrap <<<"$(wrapper "$cpus" "$rt")"
            for platform in $platforms; do
                n=$runs
                [ "$platform" = offscreen ] && n=$offscreenRuns
                for run in $(seq "$n"); do
                    env DISPLAY="${display:-}" QT_QPA_PLATFORM="$platform" CROSSING_STAMP_BARE="$bareLoop" \
                        ${wrap[@]+"${wrap[@]}"} "$bench" --benchmark_filter="$filter" 2>&1 >/dev/null |
                        grep '^row ' | sed "s/^row /row $run $load $cpus $granted /" >>"$work/rows" || true
                    tail -n 2 "$work/rows" >&2 || true
                done
            done
        done
    done
    stopLoad
done

echo
echo "Stamp error in ms (p50 / p99 / p99.9 / max); bare loop and board read gaps in ms"
echo "(p99.9 / max); owned = the board's owner thread reads it, loop = the run loop does."
echo "cpus = the processors the program ran on; rt = fifo when real-time priority was"
echo "granted, nice when refused. bare loop: $bareLoop."
echo "early = crossings that came before the loop re-armed their lane (no lap on a real track)."
awk -v bare="$bareLoop" '
BEGIN {
    printf "%-9s %-5s %-5s %-4s %-5s %3s | %-27s | %-15s | %-15s | %6s %6s %5s | %s\n", "platform", "load",
           "cpus", "rt", "way", "run", "stamp error", "bare loop gap", "board read gap", "stamps", "missed",
           "early", "goal"
}
{
    run = $2; load = $3; cpus = $4; rt = $5; way = $6; platform = $7
    se = sprintf("%g %g %g %g", $8, $9, $10, $11)
    bg = sprintf("%.3f %.2f", $12, $13)
    rg = sprintf("%.3f %.2f", $14, $15)
    maxAllowed = bare == "off" ? 2.0 : $13 + 1.0
    ok = ($10 <= 1.0 && $11 <= maxAllowed && $17 == 0)
    printf "%-9s %-5s %-5s %-4s %-5s %3s | %-27s | %-15s | %-15s | %6d %6d %5d | %s\n", platform, load, cpus,
           rt, way, run, se, bg, rg, $16, $17, $18, ok ? "met" : "MISSED"
    key = platform " " load " cpus " cpus " " rt " " way
    total[key]++
    if (ok) met[key]++
}
END {
    print ""
    for (key in total) printf "%-40s goal met in %d of %d runs\n", key, met[key] + 0, total[key]
}' "$work/rows"
