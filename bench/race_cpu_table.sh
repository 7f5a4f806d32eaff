#!/usr/bin/env bash
# Runs bench/race_cpu_bench (a race of 8 lanes, laps of 1 to 3 s, the race window
# drawing) under an X server (Xvfb with openbox, QT_QPA_PLATFORM=xcb), and offscreen
# when there is none, and prints one table: per run, the processor time of the whole
# process over the wall time of the race, and whether it meets the goal (at most 0.10).
#
#   bench/race_cpu_table.sh [runs]      (default 3; KESTRUN_BUILD names the build folder)
#
# RACE_CPU_SECONDS sets each race's length (60 s by default). RACE_CPU_CPUS lists the
# processor sets the program is pinned to (taskset -c), "all" for no pinning (default
# "all"; e.g. "0 0-1 all"). RACE_CPU_RT lists how the owner's real-time request fares:
# "asis" as the bench runs (root, or the limits file: the system's SCHED_FIFO),
# "refused" without the system's right (no CAP_SYS_NICE, rtprio limit 0), where the
# owner asks the desktop's RealtimeKit as the program does (start it with
# bench/realtime_kit_service.sh on a machine without a desktop session); default
# "asis". The rt column says what the race's owner was granted.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$top/build}
bench="$build/bench/race_cpu_bench"
runs=${1:-3}
cpuSets=${RACE_CPU_CPUS:-all}
rtWays=${RACE_CPU_RT:-asis}
[ -x "$bench" ] || { echo "no $bench: build first (scripts/build.sh)" >&2; exit 1; }

. "$top/bench/x_display.sh"
# The window draws under the X server when there is one.
platform=offscreen
case " $platforms " in *" xcb "*) platform=xcb ;; esac

# One line per run: "row <run> <cpus> <platform> <wall s> <cpu s> <cpu/wall>
# <board reads/s> <loop passes/s> <laps> <rt>".
for rt in $rtWays; do
    for cpus in $cpuSets; do
        wrap=()
        [ "$cpus" != all ] && wrap=(taskset -c "$cpus")
        if [ "$rt" = refused ]; then
            if [ "$(id -u)" = 0 ]; then
                wrap+=(prlimit --rtprio=0 setpriv --bounding-set=-sys_nice --)
            else
                wrap+=(prlimit --rtprio=0 --)
            fi
        fi
        for run in $(seq "$runs"); do
            env DISPLAY="${display:-}" QT_QPA_PLATFORM="$platform" ${wrap[@]+"${wrap[@]}"} "$bench" 2>&1 >/dev/null |
                grep -E '^(row|owner-rt) ' >"$work/out" || true
            granted=$(sed -n 's/^owner-rt \([a-z]*\).*/\1/p' "$work/out" | head -n 1)
            grep '^row ' "$work/out" | sed "s/^row /row $run $cpus /; s/\$/ ${granted:-nice}/" >>"$work/rows" || true
            tail -n 1 "$work/rows" >&2 || true
        done
    done
done

echo
echo "Processor time of the whole process over wall time while the race ran (1.0 = one"
echo "core busy all the time); goal: at most 0.10."
awk '
BEGIN {
    printf "%-9s %-5s %-5s %3s | %8s %8s %9s | %12s %12s %6s | %s\n", "platform", "rt", "cpus", "run",
           "wall s", "cpu s", "cpu/wall", "board rd/s", "passes/s", "laps", "goal"
}
{
    ok = ($7 <= 0.10)
    printf "%-9s %-5s %-5s %3s | %8.1f %8.2f %9.4f | %12.0f %12.0f %6d | %s\n", $4, $11, $3, $2, $5, $6, $7,
           $8, $9, $10, ok ? "met" : "MISSED"
}' "$work/rows"
