#!/bin/sh
# End to end under a real X server at 1024x768: a crash mid-race puts the card's lights
# and lamps out. On the plain-file fake card ("mapped", the default) the bridge library
# maps the register region into the program's memory; on the 4-lane FUSE card ("io")
# the region is an I/O region, read and written through its resource file. For each
# crash signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL; $E2E_CRASH_SIGNALS sets
# others) a program of its own (on the plain-file card a new card too), "&Online",
# Continue and "&Race"; once the green light and the leader lamp are on, the signal is
# sent to the program. The program writes its report of the signal and ends by it
# (status 128 + n), and the report's last act puts the lights and the lamp out: the
# card's log shows them 0, the relays as they were. Usage: crash_lights_e2e.sh <build
# folder> [mapped|io]. Skips (77) without Xvfb, openbox or xdotool (or FUSE, python3
# for "io").
build=${1:?build folder}
crash_card=${2:-mapped}
signals=${E2E_CRASH_SIGNALS:-SEGV ABRT BUS FPE ILL}

if [ "$crash_card" = io ]; then
    board=card
    . "$(dirname "$0")/end_signal_race.sh"
else
    # One lane, thirty laps of 1.5 s: the race is still on when the signal comes.
    card_options="--laps 30 --lap-ms 1500 --dwell-ms 250"
    settings='"RL",30\r\n'
    . "$(dirname "$0")/card_session.sh"
fi

# The number of the signal named $1 (dash's kill -l names numbers, not the reverse).
signal_number() {
    for n in $(seq 1 31); do [ "$(kill -l "$n")" = "$1" ] && echo "$n" && return; done
}
reported() { grep -q "^Kestrun: ended by SIG$1; the calls that led there:" "$work/log"; }

# The FUSE card: a program of its own a signal, its race lit and lane 2's power cut by
# hand; the end judged as end_signal_steps.sh judges an end from outside.
if [ "$crash_card" = io ]; then
    for sig in $signals; do
        [ -n "${prog:-}" ] || run_program
        race_lit
        number=$(signal_number "$sig")
        [ -n "$number" ] || fail "no signal named SIG$sig"
        kill_ours "-$sig" "$prog"
        judge_end "SIG$sig mid-race" $((128 + number))
        reported "$sig" || fail "SIG$sig: no report of the signal in the program's output"
    done
    echo
    echo "way|trial|last lights|last lamps|last relays|exit status"
    cat "$table"
    echo "crash lights end to end (I/O region): passed"
    exit 0
fi

first=1
for sig in $signals; do
    if [ -z "$first" ]; then
        # A card of its own: the plain-file card plays one race.
        card_log="$work/card-$sig.log"
        start_plain_card "$work/sysfs-$sig"
        run_program
    fi
    first=
    open_race_window
    xdotool key alt+r
    wait_card 'green: race zero' || card_fail "SIG$sig: the race started no green light"
    wait_until "$wait_s" green_and_lamp || card_fail "SIG$sig: no lamp lit with the green light: $(registers)"
    relays_before=$(last_logged relays)
    before=$(registers)
    number=$(signal_number "$sig")
    [ -n "$number" ] || fail "no signal named SIG$sig"
    kill_ours "-$sig" "$prog"
    wait_end_status $((128 + number)) "SIG$sig mid-race"
    reported "$sig" || fail "SIG$sig: no report of the signal in the program's output"
    wait_until "$wait_s" lights_out || card_fail "SIG$sig left a light or lamp on: $(registers)"
    [ "$(last_logged relays)" = "$relays_before" ] ||
        card_fail "SIG$sig changed the relays from $relays_before to $(last_logged relays)"
    echo "SIG$sig mid-race with $before: the card then showed $(registers)"
done
echo "crash lights end to end: passed"
