#!/bin/sh
# End to end under a real X server at 1024x768: the lap timing's real-time priority
# where the system refuses it and the desktop's RealtimeKit is asked, one case of the
# table below per run. The program runs as an ordinary user would (rtprio and nice
# limits 0, no CAP_SYS_NICE), its system bus one of the test's own with the stand-in
# service tests/fake_realtime_kit where the case has one:
#
#   no_bus      the bus's socket does not exist
#   no_service  a bus with no service on it
#   stopped     the bus stopped (SIGSTOP) before the race window opens, never resumed
#   stopped_5s  the bus stopped before the race window opens, resumed (SIGCONT) 5 s
#               later, and no earlier than the end of the first race, so that the
#               first race runs wholly without an answer however fast the machine is
#   silent_3s   the service silent for its first 3 s (started just before the race
#               window opens), then granting: "&Race" is pressed as the window opens,
#               and the answer comes during the start lights (over 4 s from the key to
#               the green light), so the first race is real-time from its green light
#               and nothing is told
#   late        the service granting, but stopped before the race window opens and
#               let go only once the first race's green light has been seen: that
#               race is raised while it runs, and the director is told so at its end
#   slow        the service granting each ask 300 ms late
#   slow_2s     the service granting each ask 2 s late: the answer comes during the
#               first race's start lights
#   slow_6s     the service granting each ask 6 s late, as a busy desktop's can: three
#               races, "&Race" pressed as the window opens; the grant comes during the
#               first race (or, as the window and the start lights take their time, just
#               before its green light or after its end: then race 1 is told nothing, or
#               that it never had it), and the later races have it from their green
#               light on, on the same thread, asked once; no race is told it lost it
#   slow_6s_windows the same, each later race in a new race window with the track
#               diagnostics opened before it (E&xit, Online, Diagnostics, Esc, then the
#               race window again), whose line says what that race will have
#   refusing    the service refusing
#   granting    the service granting
#   gone_3      the service granting for races 1 and 2, then killed before race 3: the
#               lap timing keeps the grant it has, and race 3 has it too
#   stepped_down the service granting; the kernel's warning (SIGXCPU) sent to the
#               owner thread as race 1's green light is seen: the owner steps down to
#               normal priority, race 1 is told it lost it, and the next race runs
#               without it (it is not asked for again), told why
#   lost        the service granting; the owner set back to SCHED_OTHER from outside
#               (chrt, as the service's own watchdog does) as race 1's green light is
#               seen: race 1 is told it lost it
#
# The program is started twice. First with no bus: the time from Continue in the found
# dialog to the race window being mapped is the figure the case's is held against.
# Then for the case. The program says on standard error how long the race window
# waited on the service ("the race window waited N ms on the real-time service"): the
# share of the service's budget (100 ms a program start) spent, which must be 100 ms at
# most. The window's opening time is held against the no-bus start's only as a coarse
# bound that a loaded machine does not reach (twice the no-bus time and 10 s more):
# well short of the 25 s the program gives the bus to answer, so a window that waited
# on a bus that never answers still fails, and so does one that does not open while
# the bus or the service stays stopped.
#
# Then the case's races on the FUSE card (2 lanes, 5 short laps each; one race where
# the case judges nothing of a second, three for gone_3), each stored with every lap
# (race_checks.sh judges each lap against the card's reads and plan), while the class
# of the program's thread "board owner" is read every 0.1 s: RR where the service
# granted it, TS where nothing did, "TS RR" where it was raised during the race (the
# class from the race's green light on). The notice comes once a program start on
# standard error, in the kind that fits what became of the grant: "this PC gives the
# lap timing no real-time priority" where no owner ever had it (as the window opens
# where the answer is in by then, at the end of the first race where it was still out
# at the green light), "it started before the lap timing had real-time priority" at
# the end of a race raised while it ran, "lost its real-time priority" at the end of a
# race that had it and lost it while it ran; never where every race was real-time from
# its green light. Each race is judged by what it had: an earlier race's grant, or the
# window's own look's, makes no race "lost". The stand-in logs each ask: at most one
# real-time ask per race and one for the window's first look, each race's owner asked
# by its own thread id (the thread that has the grant times every later race), and a
# refusing service asked once.
#
# After the races the track diagnostics window is opened from the found dialog: its
# line (written on standard error too) says what the next race will have, and why.
#
# Each run ends with one line "priority table: ..." of its figures.
# Usage: priority_table_e2e.sh <build folder> <case>. Skips (77) where Xvfb, openbox,
# xdotool, FUSE, dbus-daemon, prlimit or setpriv cannot be had, where not root (the
# stand-in raises another process's thread only as root), and where the system grants
# real-time priority even so.
build=${1:?build folder}
case_name=${2:?case}

# What each case expects: the bus (none, running, stopped, stopped_5s), the service
# (none, grant, silent, slow, refuse, late, gone_3; $delay_ms the slow one's delay),
# the races run, the notices (each "WHERE:KIND", in the order told; WHERE: open, a
# race's number, or any: as the window opens or at the first race's end; KIND: never,
# late, lost, or down: never had it, the system having taken it in an earlier race;
# alternatives with "/"), each race's owner class from its green light on (TS, RR,
# "TS+RR"; alternatives with "/"), the real-time asks (the most; "once": just one, and
# one nice ask at most; "rt1": just one; "-" no service to ask), which races' owners
# must be among them, and the diagnostics line after the races.
delay_ms=
case $case_name in
no_bus)     bus=none       service=none   races=1 notices=any:never classes=TS         asks=-    asked=
            diag='normal priority (RealtimeKit is not running)' ;;
no_service) bus=running    service=none   races=1 notices=any:never classes=TS         asks=-    asked=
            diag='normal priority (RealtimeKit is not running)' ;;
stopped)    bus=stopped    service=grant  races=2 notices=1:never   classes="TS TS"    asks=0    asked=
            diag='normal priority (RealtimeKit did not answer in time)' ;;
stopped_5s) bus=stopped_5s service=grant  races=2 notices=1:never   classes="TS RR"    asks=3    asked=2
            diag='real-time priority (RealtimeKit)' ;;
silent_3s)  bus=running    service=silent races=2 notices=          classes="RR RR"    asks=3    asked="1 2"
            diag='real-time priority (RealtimeKit)' ;;
late)       bus=running    service=late   races=2 notices=1:late    classes="TS+RR RR" asks=3    asked="1 2"
            diag='real-time priority (RealtimeKit)' ;;
slow)       bus=running    service=slow   races=2 notices=          classes="RR RR"    asks=3    asked="1 2"
            diag='real-time priority (RealtimeKit)' ;;
slow_2s)    bus=running    service=slow   races=2 notices=          classes="RR RR"    asks=rt1  asked="1 2"
            diag='real-time priority (RealtimeKit)' delay_ms=2000 ;;
slow_6s)    bus=running    service=slow   races=3 notices=1:late/never classes="TS+RR/TS/RR RR RR" asks=rt1 asked="1 2 3"
            diag='real-time priority (RealtimeKit)' delay_ms=6000 ;;
slow_6s_windows) bus=running service=slow races=3 notices=1:late/never classes="TS+RR/TS/RR RR RR" asks=rt1 asked="1 2 3"
            diag='real-time priority (RealtimeKit)' delay_ms=6000 ;;
refusing)   bus=running    service=refuse races=2 notices=any:never classes="TS TS"    asks=once asked=
            diag='normal priority (RealtimeKit refused it)' ;;
granting)   bus=running    service=grant  races=2 notices=          classes="RR RR"    asks=3    asked="1 2"
            diag='real-time priority (RealtimeKit)' ;;
gone_3)     bus=running    service=gone_3 races=3 notices=          classes="RR RR RR" asks=3    asked="1 2 3"
            diag='real-time priority (RealtimeKit)' ;;
stepped_down) bus=running  service=grant  races=2 notices="1:lost 2:down" classes="RR+TS TS" asks=rt1 asked="1 2"
            diag='normal priority (stepped down by the system)' ;;
lost)       bus=running    service=grant  races=1 notices=1:lost    classes="RR+TS"    asks=rt1  asked=1
            diag='normal priority (stepped down by the system)' ;;
*)
    echo "no case '$case_name': no_bus no_service stopped stopped_5s silent_3s late slow slow_2s slow_6s slow_6s_windows refusing granting gone_3 stepped_down lost"
    exit 2
    ;;
esac

for tool in prlimit setpriv dbus-daemon; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
[ "$(id -u)" = 0 ] || { echo "not root (the stand-in service grants only as root): skipped"; exit 77; }
program_wrapper="prlimit --rtprio=0 --nice=0 setpriv --bounding-set=-sys_nice --"
# shellcheck disable=SC2086
if $program_wrapper chrt -f 20 true 2>/dev/null; then
    echo "the system grants real-time priority even so: skipped"
    exit 77
fi

# Races of 5 laps (the fewest that give a lap-times file), their lap times stored; the
# card plays every green light the same laps, lane 2 a little after lane 1. The laps
# are as short as the checks allow: 0.5 s or so, with a lap lock-out of 0.3 s ("HT"),
# so a lost crossing still puts a lap a whole planned lap off its plan, beyond the
# 250 ms of a busy machine's delays (a doubled one is off the card's reads). Only the
# late case's first race must last: long enough after its green light for the answer
# to land while it runs, so its laps are 0.9 s or so.
if [ "$case_name" = late ] || [ "$case_name" = slow_6s ] || [ "$case_name" = slow_6s_windows ]; then
    laps="900 950 900 950 900" first_ms=1000
else
    laps="500 550 500 550 500" first_ms=400
fi
card_lanes=2
card_plan_text=$(for lane in 1 2; do
    LC_ALL=C awk -v n=$lane -v laps="$laps" -v first="$first_ms" \
        'BEGIN { gsub(" ", ",", laps); printf "%d %d %s\n", n, first + (n - 1) * 137, laps }'
done)
race_s=6
settings='"RL",5\r\n"PF",1\r\n"HT",3\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"
# The real-time sleeper keeps the right the program is refused (the script's, as root):
# a lap off the card's reads counts as the machine's only where even a real-time
# thread was held as long. It watches each race from before its "&Race" (the start
# lights give it seconds before the first crossing) to the end of its lap checks, a
# sleeper a race: waking 4000 times a second for the whole test, the sleepers of the
# cases side by side took a fifth of the machine.

# The notice on standard error, any kind; and each kind's own words.
notice='Kestrun: Lap times .*may be \(a few milliseconds late\|up to [0-9]* ms off\)'
notices_told() { grep -c "$notice" "$work/log" 2>/dev/null; }
kind_words() {
    case $1 in
    never) echo 'this PC gives the lap timing no real-time priority' ;;
    late) echo 'it started before the lap timing had real-time priority' ;;
    lost) echo 'lost its real-time priority, and the race ran partly without it' ;;
    down) echo 'ran without real-time priority, which the system took from it in an earlier race' ;;
    esac
}
# Where each notice was told, a line each in the order told: open, or the race's number.
note_told() {
    while [ "$(wc -l <"$work/told")" -lt "$(notices_told)" ]; do
        echo "$1" >>"$work/told"
    done
}
now_ms() { date +%s%3N; }

# A bus or a service the script stopped is let go on the way out, so that its end comes.
bus_pid=
service_pid=
let_go() { kill_ours -CONT $bus_pid $service_pid; }
trap 'let_go; cleanup' EXIT

# Continue in the found dialog (open_found_dialog) and the time from the key to the
# race window being mapped, in $open_ms (polled every 50 ms or so: the figure is a
# poll late at most). $1, where given, runs after the dialog has the focus and just
# before the key. A key the dialog did not take (it stays, no race window comes
# within the usual limit) is pressed again, and the time counted from that press.
timed_continue() {
    open_found_dialog
    [ -n "${1:-}" ] && $1
    for try in 1 2 3; do
        if window_shown '^Online Monitor$'; then
            window=$(xdotool search --onlyvisible --name '^Online Monitor$' | head -1)
            [ -n "$window" ] && wait_until 10 focus_window "$window"
            pressed=$(now_ms)
            xdotool key alt+c
        fi
        end=$((pressed + wait_s * 1000))
        until window_shown '^Online Control$' || [ "$(now_ms)" -ge "$end" ]; do
            sleep 0.05
        done
        if window_shown '^Online Control$'; then
            open_ms=$(($(now_ms) - pressed))
            activate '^Online Control$'
            race=$window
            return 0
        fi
        window_gone '^Online Monitor$' && return 1
    done
    return 1
}

# The program's threads named "board owner": "TID CLASS" each (TS, FF, RR: the
# scheduling policy in the thread's stat), each line between $1 and $2 where given.
# Read with the shell's own builtins: the race's loop reads it every 0.1 s, and a
# process for each file read was most of what a case cost the machine.
owner_threads() {
    ot_before=${1:-}
    ot_after=${2:-}
    for ot_comm in /proc/"$prog"/task/*/comm; do
        IFS= read -r ot_name 2>/dev/null <"$ot_comm" || continue
        [ "$ot_name" = 'board owner' ] || continue
        ot_task=${ot_comm%/comm}
        IFS= read -r ot_stat 2>/dev/null <"$ot_task/stat" || continue
        # The fields after the command's name, whose 39th is the policy.
        set -- ${ot_stat##*) }
        [ $# -ge 39 ] || continue
        shift 38
        case $1 in
        0) ot_class=TS ;;
        1) ot_class=FF ;;
        2) ot_class=RR ;;
        *) ot_class=policy$1 ;;
        esac
        echo "$ot_before${ot_task##*/} $ot_class$ot_after"
    done
}

# Race $1: "&Race" (pressed again only where no red light came in the usual limit;
# $red_ms the time from the key to the card's red light, to the 0.1 s), then the
# owner's class read every 0.1 s until the red light after the race's green light,
# each reading a line "RACE PHASE TID CLASS" in $work/classes (PHASE lights before the
# green light, race after it). $2, where given, runs after each reading from the green
# light on.
reds() { grep -c ' lights 1$' "$card_log" 2>/dev/null; }
run_race() {
    n=$1
    for try in 1 2; do
        activate '^Online Control$'
        before=$(reds)
        pressed=$(now_ms)
        xdotool key alt+r
        wait_until "$wait_s" more_reds "$before" && break
    done
    more_reds "$before" || card_fail "Race $n turned no red light on"
    red_ms=$(($(now_ms) - pressed))
    end=$(($(now_ms) + (wait_s + race_s) * 1000))
    while :; do
        state=$(race_state "$n")
        [ "$state" = over ] && break
        phase=lights
        [ "$state" = race ] && phase=race
        at=$(now_ms)
        owner_threads "$n $phase " " $at" >>"$work/classes"
        [ "$phase" = race ] && [ -n "${2:-}" ] && $2
        [ "$at" -ge "$end" ] && card_fail "gave up waiting for race $n's green and red lights"
        sleep 0.1
    done
}
# Where the card is in race $1, in one look at its log: "lights" before its green
# light, "race" after it, "over" once a red light has followed it.
race_state() {
    LC_ALL=C awk -v green=" green $1" '
        substr($0, length($0) - length(green) + 1) == green { seen = 1; next }
        seen && / lights 1$/ { over = 1; exit }
        END { print over ? "over" : seen ? "race" : "lights" }' "$card_log" 2>/dev/null
}
more_reds() { [ "$(reds)" -gt "$1" ]; }

# The classes race $1's owner had from its green light on, in order, each once as it
# came ("TS RR": raised during the race), and its thread ids.
classes_in() {
    LC_ALL=C awk -v n="$1" '$1 == n && $2 == "race" && $4 != last { printf "%s%s", sep, $4; sep = " "; last = $4 }' \
        "$work/classes" 2>/dev/null
}
# Race $1's owner class at its first reading 1 s or more after its green light was seen
# (the readings' milliseconds in the fifth field), and the time after the green light
# at which it was first real-time ("-": never), in seconds.
class_at_1s() {
    LC_ALL=C awk -v n="$1" '$1 == n && $2 == "race" { if (!green) green = $5; if ($5 - green >= 1000) { print $4; exit } }' \
        "$work/classes" 2>/dev/null
}
real_time_from() {
    LC_ALL=C awk -v n="$1" '$1 == n && $2 == "race" { if (!green) green = $5; if ($4 == "RR" || $4 == "FF") { printf "%.1f", ($5 - green) / 1000; found = 1; exit } }
        END { if (!found) print "-" }' "$work/classes" 2>/dev/null
}
owner_ids() { LC_ALL=C awk -v n="$1" '$1 == n { print $3 }' "$work/classes" 2>/dev/null | sort -u | tr '\n' ' '; }

# The race window's Store of race $1 and its laps: every lap of both lanes in its
# lap-times file against the card's reads and plan, and the results file with $1 records.
store_race() {
    store_single_race "$1" "$1"
    check_laps 2 "$laps" "$1"
    laps_stored=$(lap_rows "$(lap_times_file)" 0 5 | grep -vc ' -$')
}

# The late case: the service let go at the first reading after race 1's green light
# (called with each reading from the green light on).
let_go_ms=
note_green() { [ -n "$green_seen_ms" ] || green_seen_ms=$(now_ms); }
set_back=
# The reading that shows the owner set back is the one recorded: the race can end
# (and its thread leave the name "board owner") right after it.
owner_set_back() {
    set_back_seen=$(owner_threads | head -1)
    [ "$set_back_seen" = "$set_back TS" ]
}
during_race_1() {
    note_green
    case $case_name in
    stepped_down | lost)
        [ -z "$set_back" ] || return 0
        owner=$(owner_threads | head -1)
        [ "${owner#* }" = RR ] || return 0
        set_back=${owner%% *}
        if [ "$case_name" = stepped_down ]; then
            kill -XCPU "$set_back" || fail "SIGXCPU could not be sent to the owner thread $set_back"
            echo "the kernel's warning (SIGXCPU) sent to the owner thread $set_back as race 1's green light was seen"
        else
            chrt --other -p 0 "$set_back" || fail "the owner thread $set_back could not be set back"
            echo "the owner thread $set_back set back to SCHED_OTHER from outside as race 1's green light was seen"
        fi
        # The class it then has, read as soon as it shows: a busy machine can stretch
        # the readings of the race's loop past the race's end.
        wait_until "$wait_s" owner_set_back ||
            fail "the owner thread $set_back kept its real-time class: $(owner_threads)"
        echo "1 race $set_back_seen $(now_ms)" >>"$work/classes"
        return 0
        ;;
    esac
    [ "$service" = late ] && [ -z "$let_go_ms" ] || return 0
    kill_ours -CONT "$service_pid"
    let_go_ms=$(now_ms)
    echo "the service let go $((let_go_ms - stopped_ms)) ms after it was stopped, as race 1's green light was seen"
}

start_bus() {
    dbus-daemon --session --nofork --address="unix:path=$work/system-bus" >"$work/bus.out" 2>&1 &
    bus_pid=$!
    pids="$bus_pid $pids"
    wait_until "$wait_s" test -S "$work/system-bus" || fail "the test's own bus did not start: $(cat "$work/bus.out")"
}
service_ready() { grep -q ready "$work/service.log" 2>/dev/null; }
start_service() {
    "$build/tests/fake_realtime_kit" --address "unix:path=$work/system-bus" --log "$work/service.log" \
        --answer "$1" ${delay_ms:+--delay-ms "$delay_ms"} >"$work/service.out" 2>&1 &
    service_pid=$!
    pids="$service_pid $pids"
    wait_until "$wait_s" service_ready || fail "the stand-in service did not start: $(cat "$work/service.out")"
}
# Just before Continue: the stopped cases stop the bus, the late one the service, the
# silent service starts (its silence counts from its start).
before_continue() {
    case $bus in
    stopped | stopped_5s)
        kill_ours -STOP "$bus_pid"
        stopped_ms=$(now_ms)
        ;;
    esac
    [ "$service" = late ] && { kill_ours -STOP "$service_pid"; stopped_ms=$(now_ms); }
    [ "$service" = silent ] && start_service silent
}
# The race window closed (E&xit), the diagnostics window opened from the found dialog
# and closed, and the race window again: $diag_seen the diagnostics line as the window
# opened (the first it writes on standard error), what the next race will have.
diag_prefix='Kestrun: track diagnostics: '
diag_lines() { grep -c "$diag_prefix" "$work/log" 2>/dev/null; }
more_diag_lines() { [ "$(diag_lines)" -gt "$1" ]; }
diagnostics_between() {
    exit_race_window
    diag_before=$(diag_lines)
    open_found_dialog
    press_until_window alt+d '^Track Diagnostics$' '^Online Monitor$' ||
        fail "&Diagnostics opened no diagnostics window"
    wait_until "$wait_s" more_diag_lines "$diag_before" ||
        fail "the diagnostics window wrote no priority line on standard error"
    diag_seen=$(grep "$diag_prefix" "$work/log" | sed -n "$((diag_before + 1))p" | sed "s/^$diag_prefix//")
    activate '^Track Diagnostics$'
    xdotool key Escape
    wait_window '^Track Diagnostics$' gone || fail "Esc did not close the diagnostics window"
    # The found dialog closes with the diagnostics (and the race window follows) or
    # stays, decided as the diagnostics window closes: where it still shows a moment
    # later, Continue opens the race window.
    wait_until 3 shown_or_gone '^Online Control$' '^Online Monitor$'
    if window_shown '^Online Monitor$' && ! window_shown '^Online Control$'; then
        activate '^Online Monitor$'
        press_until_window alt+c '^Online Control$' '^Online Monitor$' || fail "Continue opened no race window"
    fi
    wait_window '^Online Control$' || fail "no race window after the diagnostics"
    activate '^Online Control$'
    race=$window
}

# Between races: in stopped_5s the bus let go after race 1, once 5 s have passed since
# it was stopped; in gone_3 the service killed before race 3.
service_gone() { ! kill -0 "$service_pid" 2>/dev/null; }
before_race() {
    if [ "$1" = 2 ] && [ "$bus" = stopped_5s ]; then
        left=$((stopped_ms + 5000 - $(now_ms)))
        [ "$left" -gt 0 ] && sleep "$(LC_ALL=C awk -v ms="$left" 'BEGIN { printf "%.3f", ms / 1000 }')"
        kill_ours -CONT "$bus_pid"
        echo "the bus let go $(($(now_ms) - stopped_ms)) ms after it was stopped, after race 1's end"
    fi
    if [ "$1" -gt 1 ] && [ "$case_name" = slow_6s_windows ]; then
        diagnostics_between
        diag_text="${diag_text:+$diag_text, }before race $1 \"$diag_seen\""
        [ "$diag_seen" = "Lap timing: $diag" ] ||
            bad_before="$bad_before; the diagnostics line before race $1 is \"$diag_seen\", not \"Lap timing: $diag\""
        echo "race $1 in a new race window, the diagnostics before it: $diag_seen"
    fi
    if [ "$1" = 3 ] && [ "$service" = gone_3 ]; then
        kill_ours -TERM "$service_pid"
        wait_until "$wait_s" service_gone || fail "the stand-in service did not end"
        echo "the service killed before race 3"
    fi
}

# 1. The figure to hold against: the first race window of a program start with no bus.
timed_continue || fail "Continue opened no race window (no bus)"
no_bus_ms=$open_ms
echo "no bus: the race window was mapped $no_bus_ms ms after Continue"
activate '^Online Control$'
xdotool key alt+F4
wait_window '^Online Control$' gone || fail "the race window did not close"
exit_program
mv "$work/log" "$work/no-bus.log"

# 2. The case.
[ "$bus" = none ] || {
    start_bus
    DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system-bus
    export DBUS_SYSTEM_BUS_ADDRESS
}
case $service in grant | slow | refuse) start_service "$service" ;; late | gone_3) start_service grant ;; esac
run_program
green_seen_ms=
if ! timed_continue before_continue; then
    case $bus$service in
    stopped* | *late) fail "no race window while the bus or the service stays stopped: the window waits on it" ;;
    esac
    fail "Continue opened no race window"
fi
echo "$case_name: the race window was mapped $open_ms ms after Continue (no bus: $no_bus_ms ms)"
# The program's own figure: what the window waited on the service.
waited_line=$(grep -m1 'the race window waited [0-9]* ms on the real-time service' "$work/log")
waited_ms=$(echo "$waited_line" | sed -n 's/.*waited \([0-9]*\) ms.*/\1/p')
[ -n "$waited_ms" ] || fail "the program did not say how long the race window waited on the service: $(cat "$work/log")"
echo "the program: ${waited_line#Kestrun: }"
[ "$waited_ms" -le 100 ] || fail "the race window waited $waited_ms ms on the service, more than its 100 ms"
# The coarse bound.
[ "$open_ms" -le $((2 * no_bus_ms + 10000)) ] ||
    fail "the race window took $open_ms ms to open, the no-bus one $no_bus_ms ms: it waited on the bus"
: >"$work/told"
note_told open

# The races (race_no: the helpers have their own n).
race_no=1
laps_text=
while [ "$race_no" -le "$races" ]; do
    before_race "$race_no"
    start_sleeper
    if [ "$race_no" = 1 ]; then run_race 1 during_race_1; else run_race "$race_no"; fi
    reds_text="${reds_text:+$reds_text + }$red_ms"
    store_race "$race_no"
    stop_sleeper
    laps_text="${laps_text:+$laps_text + }$laps_stored"
    note_told "$race_no"
    race_no=$((race_no + 1))
done

# The diagnostics after the races.
diagnostics_between
note_told after
exit_race_and_program

# The results file: the races of two lanes of 5 laps.
tr -d '\r' <"$folder/results.txt" >"$work/results"
[ "$(grep -c '^REC ' "$work/results")" -eq "$races" ] || { cat "$work/results"; fail "the results file does not hold the $races races"; }
[ "$(grep -c '^LAPS *5 *$' "$work/results")" -eq $((2 * races)) ] || { cat "$work/results"; fail "not every lane of the races has 5 laps in the results file"; }

# Each race's owner class.
bad=
classes_text=
race_no=1
for wants in $classes; do
    seen=$(classes_in "$race_no")
    classes_text="${classes_text:+$classes_text | }race $race_no ${seen:-none seen}"
    timing_text="${timing_text:+$timing_text, }race $race_no $(class_at_1s "$race_no") 1 s after its green light (real-time from $(real_time_from "$race_no") s)"
    matched=
    for want in $(echo "$wants" | tr / ' '); do
        [ "$seen" = "$(echo "$want" | tr + ' ')" ] && matched=1
    done
    if [ -z "$seen" ]; then
        bad="$bad; no owner thread seen during race $race_no"
    elif [ -z "$matched" ]; then
        bad="$bad; race $race_no's owner ran at $seen, not $(echo "$wants" | tr + ' ' | sed 's|/| or |g')"
    fi
    race_no=$((race_no + 1))
done
# The later races of a slow service have it 1 s after their green light.
if [ "$case_name" = slow_6s ] || [ "$case_name" = slow_6s_windows ]; then
    for n in 2 3; do
        [ "$(class_at_1s $n)" = RR ] || bad="$bad; race $n's owner was not real-time 1 s after its green light"
    done
fi
# The slow service's answer can come before race 1's green light on a machine slow to
# show the lights: then that race had it throughout, and nothing is told. Read as RR
# throughout, it may also have come between the green light and the first reading
# here (readings a busy machine spaces out): then race 1 is told it came late.
if [ "${case_name%_windows}" = slow_6s ] && [ "$(classes_in 1)" = RR ]; then
    if [ "$(notices_told)" = 0 ]; then
        echo "the grant came before race 1's green light: nothing to tell"
        notices=
    else
        echo "the grant came before the first reading after race 1's green light: race 1 told it came late"
        notices=1:late
    fi
fi

# The notices: each where expected, in its kind's words, in order, and no others.
told=$(notices_told)
expected=$(echo $notices | wc -w)
[ "$told" = "$expected" ] || bad="$bad; $told notices were told, not $expected"
i=0
for item in $notices; do
    i=$((i + 1))
    where=${item%%:*}
    line=$(grep "$notice" "$work/log" | sed -n "${i}p" | sed 's/^Kestrun: //')
    place=$(sed -n "${i}p" "$work/told")
    [ -n "$line" ] || continue
    kind_ok=
    for kind in $(echo "${item#*:}" | tr / ' '); do
        echo "$line" | grep -q "$(kind_words "$kind")" && kind_ok=1
    done
    [ -n "$kind_ok" ] || bad="$bad; notice $i is not of the kind ${item#*:}: $line"
    case $where in
    any) [ "$place" = open ] || [ "$place" = 1 ] ||
        bad="$bad; notice $i was told at $place, not as the window opened or at race 1's end" ;;
    *) [ "$place" = "$where" ] || bad="$bad; notice $i was told at $place, not at race $where's end" ;;
    esac
done
# No race is told it lost what it never had: "lost" only where the case takes it away.
case $case_name in
stepped_down | lost) ;;
*) grep "$notice" "$work/log" | grep -q 'lost its' && bad="$bad; a notice says the lap timing lost its priority" ;;
esac
notice_text=
i=0
while [ "$i" -lt "$told" ]; do
    i=$((i + 1))
    case $(sed -n "${i}p" "$work/told") in
    open) at_text="as the window opened" ;;
    after) at_text="after the races" ;;
    *) at_text="at race $(sed -n "${i}p" "$work/told")'s end" ;;
    esac
    notice_text="${notice_text:+$notice_text; }told $at_text: \"$(grep "$notice" "$work/log" | sed -n "${i}p" | sed 's/^Kestrun: //')\""
done
[ -n "$notice_text" ] || notice_text="not told"

# The diagnostics line (and before the later races where they are in new windows).
[ "$diag_seen" = "Lap timing: $diag" ] ||
    bad="$bad; the diagnostics line is \"$diag_seen\", not \"Lap timing: $diag\""
bad="$bad${bad_before:-}"
diag_text="${diag_text:+$diag_text, }after the races \"$diag_seen\""

# The asks the service saw.
if [ "$asks" = - ]; then
    asks_text="no service"
else
    rt=$(grep -c '^MakeThreadRealtime ' "$work/service.log")
    nice=$(grep -c '^MakeThreadHighPriority ' "$work/service.log")
    asks_text="$rt real-time, $nice nice"
    case $asks in
    once)
        [ "$rt" = 1 ] || bad="$bad; the service was asked $rt times for real-time priority, not once"
        [ "$nice" -le 1 ] || bad="$bad; the service was asked $nice times for nice -10 after it refused it"
        ;;
    rt1) [ "$rt" = 1 ] || bad="$bad; the service was asked $rt times for real-time priority, not once" ;;
    *) [ "$rt" -le "$asks" ] || bad="$bad; the service was asked $rt times for real-time priority, more than $asks" ;;
    esac
    for n in $asked; do
        ids=$(owner_ids "$n")
        found=
        for id in $ids; do grep -q "^MakeThreadRealtime thread $id " "$work/service.log" && found=1; done
        [ -n "$found" ] || bad="$bad; race $n's owner (thread $ids) was never asked for"
    done
fi

echo "priority table: $case_name | window $open_ms ms (no bus $no_bus_ms ms), waited on the service $waited_ms ms" \
    "| red light $reds_text ms after Race | laps stored $laps_text | owner $classes_text ($timing_text)" \
    "| notice $notice_text | diagnostics $diag_text | asks $asks_text"
if [ -n "$bad" ]; then
    [ -s "$work/service.log" ] && { echo "the service's log:"; cat "$work/service.log"; }
    echo "the owner's classes read (race, phase, thread, class):"
    uniq -c "$work/classes"
    fail "${bad#; }"
fi
echo "priority table end to end ($case_name): passed"
