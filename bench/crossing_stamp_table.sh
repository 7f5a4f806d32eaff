#!/usr/bin/env bash
# Runs bench/crossing_stamp_bench (crossings at random moments while the race window
# draws) several times under an X server (Xvfb with openbox, QT_QPA_PLATFORM=xcb) and
# offscreen, and prints one table: per run, the stamp error (p50, p99, p99.9, max in
# ms) and the gaps between two reads of the board beside the machine's floor of the
# same run, and whether the run meets the goal. The floor is bench/sleep_floor_bench
# (a thread at the owner's priority that only sleeps to the owner's read period and
# measures how late it wakes) run for half its time just before the race and half
# just after it (the higher p99.9 and max of the two halves), on the same
# processors, with the same right to real-time priority and under the same load,
# never beside the race. The floor's stamp p99.9 is the same wakes counted as the
# stamps are, over time: the wait that 0.1% of crossings at random moments would have
# had with a thread that did nothing but wake there (a long gap holds many crossings,
# but is one late wake-up). The goal: stamp error p99.9 at most 1 ms (at most the
# floor's p99.9 + 1 ms, wakes or stamps, where the machine itself is later), the stamp error's max and the
# longest gap between two reads of the board at most the floor's max + 1 ms, and no
# crossing missed. Each run is made quiet and again under a load of one busy loop per
# processor the program runs on (CROSSING_STAMP_LOADS="quiet busy" by default; either
# alone makes only those).
#
#   bench/crossing_stamp_table.sh [-n] [runs] [offscreen runs]
#       (default 5 and 1; KESTRUN_BUILD names the build folder)
#
#   -n   leaves the bench's bare loop out (CROSSING_STAMP_BARE=off): only the
#        program's own threads compete for the processors.
#
# CROSSING_STAMP_CPUS lists the processor sets the program is pinned to (taskset -c),
# "all" for no pinning: e.g. "0 0-1 all" runs on 1 core, on 2 cores and on all of them
# (default "all"). A loaded run has one busy loop pinned to each processor of the set
# (one per processor of the machine, unpinned, for "all").
# CROSSING_STAMP_RT lists how the owner's real-time request fares: "asis" runs as the
# calling user may (root, or a user with the rtprio limit, is granted SCHED_FIFO);
# "refused" takes the right away (without CAP_SYS_NICE, rtprio limit 0): the owner
# keeps the nice value the limits allow (without a nice limit the process's own),
# as an ordinary user without the limits file (default "asis"). Where the system
# refuses, the owner asks the desktop's RealtimeKit, as the program does: to race
# beside the real service on a machine without a desktop session, start it with
# bench/realtime_kit_service.sh. The rt column says what the race's owner thread was
# granted (the bench's "owner-rt" line), and for the loop's races what a thread asking
# as the owner does was granted in the floor's measure just before.
# CROSSING_STAMP_PER_LANE sets the crossings per lane of a race (1260, about two
# minutes a race, by default). CROSSING_STAMP_FLOOR_SECONDS sets how long the floor
# is measured around each race (120 by default: 60 s before and 60 s after). The
# floor's max is the longest hold in a sample of the machine's time, and the longest
# holds of a virtual machine come seldom and at random (an idle core woken late, the
# host taking the processor): measured for no longer than the race, the floor's max
# would be the lower of the two about half the time with nothing of the program's
# holding it. So the floor takes several times the race's time.
#
# After each race's floor a bare sleeper (sleep_floor_bench) runs in the race's place
# for as long as the race took, and is judged by the race's goal against the race's
# floor: the "sleeper" columns (its stamp p99.9, counted over time, and its longest
# gap between two wake-ups). A run whose race misses the goal where the sleeper in
# its place misses it too was held by the machine, not by the program.
# CROSSING_STAMP_SLEEPER=off leaves it out.
# Then the same sleeper runs beside the race window (BM_SleeperBesideWindow): the same
# race drawn on the same processors under the same load (and beside the bench's bare
# loop unless -n), its owner thread moved to the processors the run is not pinned to,
# and the sleeper at the owner's priority in the owner's place for the race's time:
# the "beside window" columns, judged like the bare sleeper. That is the machine's
# floor for a thread that shares its processors with the window. (With the cpus
# "all" there are no others: the owner stays beside it.) CROSSING_STAMP_BESIDE=off
# leaves it out.
# Under the table come the gaps over 2 ms and over 5 ms a minute of all runs of a kind
# together, the owner's in the races beside a bare sleeper's in the floors, in the
# sleeper's runs and beside the window: how often each was held, where a run's max is
# one sample of it.
# CROSSING_STAMP_RACES=Owned (a Google Benchmark filter) runs the program's way only;
# by default each run races both ways (BM_OwnedBoard and BM_LoopReads, about two
# minutes each).
#
# CROSSING_STAMP_BUILDS="A=<build folder> B=<build folder>" compares two builds (of two
# commits, say) run by run: each run of the table is made once with each build's
# crossing_stamp_bench and sleep_floor_bench, in the balanced order A B, B A, A B, ...
# (CROSSING_STAMP_ORDER=alternate keeps A B every time), so that whatever the machine
# does meanwhile (other work coming and going over an hour) falls on both alike.
# `runs` is then the runs of each build, and the table gains a build column. Under it
# come each run's figures of the owned race by build: the board read gap p99.9, the
# owner's read gaps over 2 and over 5 ms a minute, the stamp error p99 and p99.9, and
# a bare sleeper's gaps over 2 and over 5 ms a minute in the same run (its floor's two
# halves and the sleeper in the race's place together); then their medians, a
# two-sided Mann-Whitney rank test of each figure between the two builds (exact: the
# rank sum's distribution over every split of the runs, ties at their mean rank)
# beside the exact signed-rank test of the pairs (the two runs made one after the
# other, under much the same machine), the same tests of each build's owner against
# the sleepers of its own runs, and a verdict on the owner's gaps over 2 ms a minute
# at the 5% level. With few runs no difference
# can be shown: 8 or more a build (4 a build cannot reach p < 0.05 below p = 0.029).
# A short race and floor keep a run short (CROSSING_STAMP_PER_LANE=300, about 30 s a
# race; CROSSING_STAMP_FLOOR_SECONDS=30).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$top/build}
bench="$build/bench/crossing_stamp_bench"
floorBench="$build/bench/sleep_floor_bench"
# The builds compared run by run ("label=folder" each), and their order.
labels=()
folders=()
for given in ${CROSSING_STAMP_BUILDS:-}; do
    [[ $given == *=* ]] || { echo "CROSSING_STAMP_BUILDS takes label=folder, not $given" >&2; exit 1; }
    labels+=("${given%%=*}")
    folders+=("$(cd "${given#*=}" && pwd)")
done
if [ ${#labels[@]} -ne 0 ] && [ ${#labels[@]} -ne 2 ]; then
    echo "CROSSING_STAMP_BUILDS names two builds (A=folder B=folder)" >&2
    exit 1
fi
order=${CROSSING_STAMP_ORDER:-balanced}
floorSeconds=${CROSSING_STAMP_FLOOR_SECONDS:-120}
sleeperInPlace=${CROSSING_STAMP_SLEEPER:-on}
besideWindow=${CROSSING_STAMP_BESIDE:-on}
bareLoop=on
if [ "${1:-}" = -n ]; then
    bareLoop=off
    shift
fi
runs=${1:-5}
offscreenRuns=${2:-1}
filter=${CROSSING_STAMP_RACES:-OwnedBoard|LoopReads}
loads=${CROSSING_STAMP_LOADS:-quiet busy}
cpuSets=${CROSSING_STAMP_CPUS:-all}
rtWays=${CROSSING_STAMP_RT:-asis}
for b in "$bench" "$floorBench"; do
    [ ${#labels[@]} -eq 0 ] || break
    [ -x "$b" ] || { echo "no $b: build first (scripts/build.sh)" >&2; exit 1; }
done
for folder in ${folders[@]+"${folders[@]}"}; do
    for b in "$folder/bench/crossing_stamp_bench" "$folder/bench/sleep_floor_bench"; do
        [ -x "$b" ] || { echo "no $b: build that folder first" >&2; exit 1; }
    done
done

. "$top/bench/x_display.sh"

# One busy loop per processor of the set while a loaded run races (and while its
# floor is measured).
busy=
startLoad() {
    local cpus=$1
    if [ "$cpus" = all ]; then
        for _ in $(seq "$(nproc)"); do
            (while :; do :; done) &
            busy="$busy $!"
        done
        return
    fi
    for cpu in $(expandCpus "$cpus"); do
        taskset -c "$cpu" bash -c 'while :; do :; done' &
        busy="$busy $!"
    done
}
stopLoad() {
    for pid in $busy; do kill "$pid" 2>/dev/null || true; done
    busy=
}
# The processors of a list as taskset -c takes it ("0-1,4" gives 0 1 4).
expandCpus() {
    local part
    for part in ${1//,/ }; do
        if [[ $part == *-* ]]; then seq "${part%-*}" "${part#*-}"; else echo "$part"; fi
    done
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

# Half the floor's time just before a race and half just after it, on the processors
# and with the real-time right of the race ($wrap), under the same load: the line
# "floor <rt> <wakes> <late over 1 ms> <p99> <p99.9> <max> <stamp p99.9>".
measureFloor() {
    ${wrap[@]+"${wrap[@]}"} "$floorBench" "$(((floorSeconds + 1) / 2))" | grep '^floor ' || true
}

# The bare sleeper in the race's place, for as long as the race took ("last crossing
# at <session ms>" in the race's output): "<stamp p99.9> <longest gap>", or nan nan. Its
# whole line is kept in $work/sleeper.
raceMs() {
    sed -n 's/.*last crossing at \([0-9]*\).*/\1/p' "$work/out" | head -n 1
}
sleeperInRacesPlace() {
    local ms
    ms=$(raceMs)
    : >"$work/sleeper"
    if [ "$sleeperInPlace" = on ] && [ -n "$ms" ]; then
        ${wrap[@]+"${wrap[@]}"} "$floorBench" "$((ms / 1000 + 1))" | grep '^floor ' >"$work/sleeper" || true
    fi
    awk '{ print $8, $9; found = 1 } END { if (!found) print "nan nan" }' "$work/sleeper"
}

# The sleeper beside the race window, on the platform of the race ($1):
# "<stamp p99.9> <longest gap>", or nan nan. Its whole line is kept in $work/beside.
sleeperBesideWindow() {
    : >"$work/beside"
    if [ "$besideWindow" = on ]; then
        env DISPLAY="${display:-}" QT_QPA_PLATFORM="$1" CROSSING_STAMP_BARE="$bareLoop" \
            ${wrap[@]+"${wrap[@]}"} "$bench" --benchmark_filter=SleeperBesideWindow 2>&1 >/dev/null |
            grep '^beside ' >"$work/beside" || true
    fi
    awk '{ print $8, $9; found = 1 } END { if (!found) print "nan nan" }' "$work/beside"
}

# How often each was held long, for the totals under the table: "counts <platform>
# <load> <cpus> <rt> <way> <race s> <race gaps over 2 ms> <over 5 ms> <floor s> <floor
# gaps over 2 ms> <over 5 ms> <sleeper s> <sleeper gaps over 2 ms> <over 5 ms> <beside
# window s> <its gaps over 2 ms> <over 5 ms>", for the first race of the run.
countHolds() {
    local platform=$1 load=$2 cpus=$3 rt=$4 label=${5:-} ms way race floor sleeper beside
    ms=$(raceMs)
    way=$(awk '{ print $2; exit }' "$work/race")
    [ -n "$ms" ] && [ -n "$way" ] || return 0
    race=$(sed -n 's/.*over 2 ms \([0-9]*\); over 5 ms \([0-9]*\).*/\1 \2/p' "$work/out" | head -n 1)
    [ -n "$race" ] || return 0
    floor=$(awk -v half="$(((floorSeconds + 1) / 2))" '{ s += half; a += $10; b += $11 } END { print s + 0, a + 0, b + 0 }' \
        "$work/floor")
    sleeper=$(awk -v s="$((ms / 1000 + 1))" '{ print s, $10, $11; found = 1 } END { if (!found) print 0, 0, 0 }' \
        "$work/sleeper")
    beside=$(awk '{ print $12, $10, $11; found = 1 } END { if (!found) print 0, 0, 0 }' "$work/beside")
    echo "counts $platform $load $cpus $rt $way $(awk -v ms="$ms" 'BEGIN { print ms / 1000 }') $race $floor $sleeper $beside${label:+ $label}" \
        >>"$work/counts"
}

# The figures of a compared run's owned race, for the rank tests: "pair <label>
# <platform> <load> <cpus> <rt> <run> <read gap p99.9> <owner gaps over 2 ms a minute>
# <over 5 ms a minute> <stamp p99> <stamp p99.9> <sleeper gaps over 2 ms a minute>
# <over 5 ms a minute> <goal met 1|0>", the sleeper's from the run's floor and its
# sleeper in the race's place together.
pairRecord() {
    local label=$1 platform=$2 load=$3 cpus=$4 rt=$5 run=$6 ms
    ms=$(raceMs)
    [ -n "$ms" ] || return 0
    awk -v label="$label" -v platform="$platform" -v load="$load" -v cpus="$cpus" -v rt="$rt" -v run="$run" -v ms="$ms" '
        FILENAME ~ /race$/ && $2 == "owned" && !row { row = 1; p99 = $5; p999 = $6; mx = $7; gap = $10; gapMax = $11; missed = $13 }
        FILENAME ~ /out$/ && /over 2 ms/ && !held {
            held = 1
            for (i = 1; i < NF; i++) {
                if ($i == "over" && $(i + 1) == "2") o2 = $(i + 3) + 0
                if ($i == "over" && $(i + 1) == "5") o5 = $(i + 3) + 0
            }
        }
        FILENAME ~ /floor$/ { fs += $12; f2 += $10; f5 += $11; nf++
                              if ($6 > fp) fp = $6; if ($7 > fm) fm = $7; if ($8 > fsp) fsp = $8 }
        FILENAME ~ /sleeper$/ { fs += $12; f2 += $10; f5 += $11 }
        END {
            if (!row || !held || fs <= 0) exit
            allowed = fp + 1 > 1 ? fp + 1 : 1
            if (fsp + 1 > allowed) allowed = fsp + 1
            met = (nf == 2 && p999 <= allowed && mx <= fm + 1 && gapMax <= fm + 1 && missed == 0)
            printf "pair %s %s %s %s %s %s %.3f %.2f %.2f %g %g %.2f %.2f %d\n", label, platform, load, cpus, rt, run,
                   gap, 60 * o2 * 1000 / ms, 60 * o5 * 1000 / ms, p99, p999, 60 * f2 / fs, 60 * f5 / fs, met
        }' "$work/race" "$work/out" "$work/floor" "$work/sleeper"
}

# One race of the run (both ways the filter takes) with its floor, sleeper and the
# sleeper beside the window, with the bench and floor programs set ($bench,
# $floorBench); label names the build where two are compared.
raceOnce() {
    local platform=$1 run=$2 load=$3 cpus=$4 rt=$5 label=${6:-} floor granted sleeper beside
    measureFloor >"$work/floor"
    env DISPLAY="${display:-}" QT_QPA_PLATFORM="$platform" CROSSING_STAMP_BARE="$bareLoop" \
        ${wrap[@]+"${wrap[@]}"} "$bench" --benchmark_filter="$filter" 2>&1 >/dev/null |
        grep -E '^(row|longest|owner-rt) ' >"$work/out" || true
    grep '^row ' "$work/out" >"$work/race" || true
    # Where in the race the owner was held longest, for the reader.
    grep '^longest ' "$work/out" | sed "s/^/run $run $load $cpus${label:+ $label}: /" >&2 || true
    measureFloor >>"$work/floor"
    # The floor of the run: the higher figures of its two halves.
    floor=$(awk '{ if ($6 > p) p = $6; if ($7 > m) m = $7; if ($8 > s) s = $8; n++ }
                 END { if (n == 2) print p, m, s; else print "nan nan nan" }' "$work/floor")
    # What the race's owner was granted; for a race the loop reads, what the floor's
    # thread, asking as the owner does, was granted.
    granted=$(sed -n 's/^owner-rt \([a-z]*\).*/\1/p' "$work/out" | head -n 1)
    [ -n "$granted" ] || granted=$(awk '{ print $2; exit }' "$work/floor")
    [ -n "$granted" ] || granted=nice
    sleeper=$(sleeperInRacesPlace)
    beside=$(sleeperBesideWindow "$platform")
    sed "s/^row /row $run $load $cpus $granted /; s/\$/ $floor $sleeper $beside${label:+ $label}/" "$work/race" >>"$work/rows"
    countHolds "$platform" "$load" "$cpus" "$granted" "$label"
    [ -z "$label" ] || pairRecord "$label" "$platform" "$load" "$cpus" "$granted" "$run" >>"$work/pairs"
    tail -n 2 "$work/rows" >&2 || true
}

# The builds of a compared run, in their order: A B, then B A, ... (balanced), or A B
# every time (alternate).
runOrder() {
    local run=$1
    if [ "$order" = balanced ] && [ $((run % 2)) -eq 0 ]; then
        echo 1 0
    else
        echo 0 1
    fi
}

# One line per race and run: "row <run> <load> <cpus> <rt> <owned|loop> <platform>
# <stamp error x4> <bare gap p99.9 max> <board read gap p99.9 max> <stamps> <missed>
# <early> <seed> <floor p99.9 max stamp-p99.9> <sleeper stamp-p99.9 longest-gap> <beside
# window stamp-p99.9 longest-gap> [<build>]".
for cpus in $cpuSets; do
    for load in $loads; do
        [ "$load" = busy ] && startLoad "$cpus"
        for rt in $rtWays; do
            read -r -a wrap <<<"$(wrapper "$cpus" "$rt")"
            for platform in $platforms; do
                n=$runs
                [ "$platform" = offscreen ] && n=$offscreenRuns
                for run in $(seq "$n"); do
                    if [ ${#labels[@]} -eq 0 ]; then
                        raceOnce "$platform" "$run" "$load" "$cpus" "$rt"
                        continue
                    fi
                    for k in $(runOrder "$run"); do
                        bench="${folders[$k]}/bench/crossing_stamp_bench"
                        floorBench="${folders[$k]}/bench/sleep_floor_bench"
                        raceOnce "$platform" "$run" "$load" "$cpus" "$rt" "${labels[$k]}"
                    done
                done
            done
        done
        stopLoad
    done
done

echo
echo "Stamp error in ms (p50 / p99 / p99.9 / max); bare loop and board read gaps and the"
echo "floor in ms (p99.9 / max / stamp p99.9); owned = the board's owner thread reads it, loop = the run"
echo "loop does. floor = how late a thread at the owner's priority that only sleeps to"
echo "the owner's read period woke, measured for ${floorSeconds} s in two halves just before and"
echo "just after the race (the higher figure of the two) on the same processors under the"
echo "same load; its stamp p99.9 counts those wakes as the stamps are counted, over"
echo "time (0.1% of crossings at random moments waited longer with a thread that only"
echo "woke there). cpus = the processors the program ran on;"
echo "rt = the real-time class granted: fifo by the system's limits, rr by RealtimeKit; nice when refused. bare loop: $bareLoop."
echo "early = crossings that came before the loop re-armed their lane (no lap on a real track)."
echo "goal: stamp error p99.9 <= max(1, floor p99.9 + 1, floor stamp p99.9 + 1), stamp error max and board read"
echo "gap max <= floor max + 1, no crossing missed."
echo "sleeper = a thread that only sleeps to the owner's period, run after the floor for as long"
echo "as the race took and judged by the same goal against the same floor (its stamp p99.9"
echo "over time / longest gap between two wakes, in ms): where it misses too, the machine held"
echo "a real-time thread that long in the race's time."
echo "beside window = the same sleeper in the owner's place beside the same race drawn on the same"
echo "processors (the owner moved off them), judged the same way: where it misses too, a thread that"
echo "shares its processors with the window is held that long on this machine."
awk -v compared="${#labels[@]}" '
BEGIN {
    if (compared) printf "%-8s ", "build"
    printf "%-9s %-5s %-5s %-4s %-5s %3s | %-21s | %-13s | %-13s | %-20s | %6s %6s %5s | %-6s | %-12s %-6s | %-13s %s\n",
           "platform", "load", "cpus", "rt", "way", "run", "stamp error", "bare loop gap", "board read gap",
           "floor", "stamps", "missed", "early", "goal", "sleeper", "its goal", "beside window", "its goal"
}
{
    run = $2; load = $3; cpus = $4; rt = $5; way = $6; platform = $7
    se = sprintf("%g %g %g %g", $8, $9, $10, $11)
    bg = sprintf("%.3f %.2f", $12, $13)
    rg = sprintf("%.3f %.2f", $14, $15)
    fl = sprintf("%.3f %.2f %.2f", $20, $21, $22)
    # A floor that was not measured (nan) meets nothing.
    floorOk = ($21 != "nan" && $22 != "nan")
    p999Allowed = $20 + 1.0 > 1.0 ? $20 + 1.0 : 1.0
    if ($22 + 1.0 > p999Allowed) p999Allowed = $22 + 1.0
    maxAllowed = $21 + 1.0
    ok = floorOk && ($10 <= p999Allowed && $11 <= maxAllowed && $15 <= maxAllowed && $17 == 0)
    # The sleeper in place of the race, by the same measure: its stamp p99.9 against the
    # allowance of the stamp error, its longest gap against that of the read gap.
    slept = ($23 != "nan" && $24 != "nan")
    sleeperOk = floorOk && slept && ($23 <= p999Allowed && $24 <= maxAllowed)
    sl = slept ? sprintf("%.2f %.2f", $23, $24) : "-"
    # The sleeper beside the window, by the same measure.
    besideSlept = (NF >= 26 && $25 != "nan" && $26 != "nan")
    besideOk = floorOk && besideSlept && ($25 <= p999Allowed && $26 <= maxAllowed)
    bw = besideSlept ? sprintf("%.2f %.2f", $25, $26) : "-"
    build = NF >= 27 ? $27 : ""
    if (compared) printf "%-8s ", build
    printf "%-9s %-5s %-5s %-4s %-5s %3s | %-21s | %-13s | %-13s | %-20s | %6d %6d %5d | %-6s | %-12s %-6s | %-13s %s\n",
           platform, load, cpus, rt, way, run, se, bg, rg, fl, $16, $17, $18, ok ? "met" : "MISSED", sl,
           slept ? (sleeperOk ? "met" : "MISSED") : "-", bw, besideSlept ? (besideOk ? "met" : "MISSED") : "-"
    key = (build != "" ? build " " : "") platform " " load " cpus " cpus " " rt " " way
    total[key]++
    if (ok) met[key]++
    if (slept) sleepers[key]++
    if (sleeperOk) sleeperMet[key]++
    if (besideSlept) besides[key]++
    if (besideOk) besideMet[key]++
}
END {
    print ""
    for (key in total) {
        printf "%-40s goal met in %d of %d runs", key, met[key] + 0, total[key]
        if (sleepers[key]) printf "; the sleeper in its place met it in %d of %d", sleeperMet[key] + 0, sleepers[key]
        if (besides[key]) printf "; beside the window in %d of %d", besideMet[key] + 0, besides[key]
        printf "\n"
    }
}' "$work/rows"
[ -s "$work/counts" ] || exit 0
echo
echo "Gaps over 2 ms and over 5 ms a minute, all runs of a kind together: the owner's between"
echo "two reads of the board in the races, and a thread that only sleeps to the same period"
echo "in the floors, in the sleeper's runs and beside the window (minutes measured in brackets)."
awk '
function rate(n, s) { return s > 0 ? 60 * n / s : 0 }
{
    key = (NF >= 19 ? $19 " " : "") $2 " " $3 " cpus " $4 " " $5 " " $6
    rs[key] += $7; r2[key] += $8; r5[key] += $9
    fs[key] += $10; f2[key] += $11; f5[key] += $12
    ss[key] += $13; s2[key] += $14; s5[key] += $15
    ws[key] += $16; w2[key] += $17; w5[key] += $18
}
END {
    for (key in rs)
        printf "%-40s owner %.1f / %.1f (%.1f)   floor %.1f / %.1f (%.1f)   sleeper %.1f / %.1f (%.1f)   beside window %.1f / %.1f (%.1f)\n", key,
               rate(r2[key], rs[key]), rate(r5[key], rs[key]), rs[key] / 60,
               rate(f2[key], fs[key]), rate(f5[key], fs[key]), fs[key] / 60,
               rate(s2[key], ss[key]), rate(s5[key], ss[key]), ss[key] / 60,
               rate(w2[key], ws[key]), rate(w5[key], ws[key]), ws[key] / 60
}' "$work/counts"
[ -s "$work/pairs" ] || exit 0
echo
echo "Two builds run by run ($order order): the owned race of each run. gap = board read gap"
echo "p99.9 (ms); held 2 / 5 = the owner's read gaps over 2 / 5 ms a minute; stamp = stamp error"
echo "p99 / p99.9 (ms); sleeper 2 / 5 = a bare sleeper's gaps over 2 / 5 ms a minute in the"
echo "same run (its floor and the sleeper in the race's place); goal = the table's goal met."
python3 - "$work/pairs" "${labels[0]}" "${labels[1]}" <<'PY'
import math
import sys
from collections import defaultdict

path, first, second = sys.argv[1], sys.argv[2], sys.argv[3]
names = ["gap", "held2", "held5", "stamp99", "stamp999", "sleeper2", "sleeper5"]
titles = {
    "gap": "board read gap p99.9 (ms)",
    "held2": "owner held over 2 ms a minute",
    "held5": "owner held over 5 ms a minute",
    "stamp99": "stamp error p99 (ms)",
    "stamp999": "stamp error p99.9 (ms)",
    "sleeper2": "sleeper held over 2 ms a minute",
    "sleeper5": "sleeper held over 5 ms a minute",
}
runs = defaultdict(list)
for line in open(path):
    f = line.split()
    if len(f) != 15:
        continue
    kind = " ".join(f[2:6])
    figures = dict(zip(names, (float(v) for v in f[7:14])))
    runs[(kind, f[1])].append((int(f[6]), figures, int(f[14])))


def median(values):
    v = sorted(values)
    n = len(v)
    if n == 0:
        return float("nan")
    return v[n // 2] if n % 2 else (v[n // 2 - 1] + v[n // 2]) / 2


def doubled_ranks(ordered):
    """Twice the mean rank of each value of a sorted list (ties share their mean), so
    that every rank is a whole number."""
    doubled = {}
    i = 0
    while i < len(ordered):
        j = i
        while j < len(ordered) and ordered[j] == ordered[i]:
            j += 1
        doubled[ordered[i]] = i + 1 + j
        i = j
    return doubled


def rank_test(a, b):
    """Two-sided Mann-Whitney test of a against b: U of a, the chance that a run of a
    is above one of b (ties half), and the exact p-value of the rank sum over every
    split of the pooled runs into groups of their sizes, ties at their mean rank."""
    n1, n2 = len(a), len(b)
    if n1 == 0 or n2 == 0:
        return float("nan"), float("nan"), float("nan")
    pooled = sorted(a + b)
    n = n1 + n2
    doubled = doubled_ranks(pooled)
    ranks = [doubled[v] for v in pooled]
    observed = sum(doubled[v] for v in a)
    u = observed / 2 - n1 * (n1 + 1) / 2
    # How many splits give each rank sum of the first group.
    ways = [defaultdict(int) for _ in range(n1 + 1)]
    ways[0][0] = 1
    for r in ranks:
        for k in range(n1, 0, -1):
            for total, count in list(ways[k - 1].items()):
                ways[k][total + r] += count
    centre = n1 * (n + 1)
    far = abs(observed - centre)
    extreme = sum(c for total, c in ways[n1].items() if abs(total - centre) >= far)
    return u, u / (n1 * n2), extreme / math.comb(n, n1)


def signed_rank_test(pairs):
    """Two-sided Wilcoxon signed-rank test of the differences a - b of runs made side
    by side: the pairs without a difference left out, ties at their mean rank, exact
    over every choice of signs. Returns the pairs counted and the p-value."""
    diffs = [a - b for a, b in pairs if a != b]
    n = len(diffs)
    if n == 0:
        return 0, 1.0
    doubled = doubled_ranks(sorted(abs(d) for d in diffs))
    ranks = [doubled[abs(d)] for d in diffs]
    observed = sum(doubled[abs(d)] for d in diffs if d > 0)
    ways = defaultdict(int)
    ways[0] = 1
    for r in ranks:
        grown = defaultdict(int)
        for total, count in ways.items():
            grown[total] += count
            grown[total + r] += count
        ways = grown
    centre = sum(ranks) / 2
    far = abs(observed - centre)
    extreme = sum(c for total, c in ways.items() if abs(total - centre) >= far - 1e-9)
    return n, extreme / 2 ** n


kinds = sorted({kind for kind, _ in runs})
for kind in kinds:
    print()
    print(f"{kind}:")
    print(f"{'build':<8} {'run':>3} | {'gap':>6} | {'held 2':>7} {'held 5':>7} | {'stamp':>9} | {'sleeper 2':>9} {'5':>6} | goal")
    for label in (first, second):
        for run, fig, met in sorted(runs[(kind, label)], key=lambda r: r[0]):
            print(f"{label:<8} {run:>3} | {fig['gap']:>6.3f} | {fig['held2']:>7.1f} {fig['held5']:>7.1f} | "
                  f"{fig['stamp99']:>4g} {fig['stamp999']:>4g} | {fig['sleeper2']:>9.1f} {fig['sleeper5']:>6.1f} | "
                  f"{'met' if met else 'MISSED'}")
    for label in (first, second):
        got = runs[(kind, label)]
        med = {m: median([fig[m] for _, fig, _ in got]) for m in names}
        print(f"{label:<8} med | {med['gap']:>6.3f} | {med['held2']:>7.1f} {med['held5']:>7.1f} | "
              f"{med['stamp99']:>4g} {med['stamp999']:>4g} | {med['sleeper2']:>9.1f} {med['sleeper5']:>6.1f} | "
              f"{sum(m for _, _, m in got)} of {len(got)}")
    print(f"Rank tests, {first} against {second} (two-sided, exact; P = the chance that a run of {first}")
    print(f"is above one of {second}; paired = the signed-rank test of the two runs of each pair, made one")
    print("after the other, where the machine was alike: pairs with a difference counted):")
    tests = {}
    for m in names:
        a = [fig[m] for _, fig, _ in runs[(kind, first)]]
        b = [fig[m] for _, fig, _ in runs[(kind, second)]]
        u, share, p = rank_test(a, b)
        tests[m] = (a, b, p)
        byRun = {run: fig[m] for run, fig, _ in runs[(kind, second)]}
        counted, paired = signed_rank_test([(fig[m], byRun[run]) for run, fig, _ in runs[(kind, first)] if run in byRun])
        print(f"  {titles[m]:<34} medians {median(a):>7.3g} / {median(b):>7.3g}   U = {u:>5g}   P = {share:.2f}   "
              f"p = {p:.3f}   paired p = {paired:.3f} ({counted})")
    print("Each build's owner against the sleepers of its own runs (held over 2 ms a minute):")
    for label in (first, second):
        owner = [fig["held2"] for _, fig, _ in runs[(kind, label)]]
        sleeper = [fig["sleeper2"] for _, fig, _ in runs[(kind, label)]]
        u, share, p = rank_test(owner, sleeper)
        counted, paired = signed_rank_test(list(zip(owner, sleeper)))
        print(f"  {label:<8} owner {median(owner):.1f} / sleeper {median(sleeper):.1f} a minute (medians)   "
              f"P = {share:.2f}   p = {p:.3f}   paired p = {paired:.3f} ({counted})")
    a, b, p = tests["held2"]
    byRun = {run: fig["held2"] for run, fig, _ in runs[(kind, second)]}
    _, paired = signed_rank_test([(fig["held2"], byRun[run]) for run, fig, _ in runs[(kind, first)] if run in byRun])
    if len(a) < 2 or len(b) < 2:
        verdict = "too few runs for a rank test"
    elif p < 0.05:
        more = "more" if median(a) > median(b) else "less"
        verdict = f"{first}'s owner is held over 2 ms {more} often than {second}'s (p = {p:.3f}; paired p = {paired:.3f})"
    else:
        verdict = (f"no significant difference in how often the owner is held over 2 ms "
                   f"(p = {p:.3f}; paired p = {paired:.3f}; {len(a)} and {len(b)} runs)")
    print(f"verdict ({kind}): {verdict}")
PY
