#!/bin/sh
# End to end under a real X server at 1024x768: a program killed mid-race by SIGKILL
# (nothing of it runs at its end) leaves the 4-lane FUSE fake card as it last wrote
# it, the green light and a leader lamp on. The next start of the program, at
# "&Online", takes the card: by the time the found dialog shows, the card's log has
# the lights and the lamps off, and the relays as the killed program left them.
# $E2E_KILL_TRIALS trials (2 unless set), each one race, killed, and a new start whose
# found dialog leads to the next trial's race. The card's lights, lamps and relays of
# each trial are shown. Usage: after_kill_e2e.sh <build folder>. Skips (77) without
# Xvfb, openbox, xdotool or FUSE.
build=${1:?build folder}
trials=${E2E_KILL_TRIALS:-2}

card_lanes=4
# Every green light: two lanes, laps long enough that the race is still on when the
# script kills it (twenty laps of 1.5 s).
laps=1500
i=1
while [ $i -lt 20 ]; do laps="$laps,1500"; i=$((i + 1)); done
card_plan_text="1 1000 $laps
2 1200 $laps"
settings='"RL",20\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"

# "&Race" in the race window; once more where the lights did not start (a key lost).
start_race() {
    for try in 1 2; do
        seen=$(lights_lines)
        wait_until "$wait_s" focus_window "$race" || fail "the race window did not take the focus"
        xdotool key alt+r
        wait_until "$wait_s" more_lights "$seen" && return 0
    done
    card_fail "&Race started no race"
}

open_race_window
greens=0
trial=1
while [ "$trial" -le "$trials" ]; do
    start_race
    greens=$((greens + 1))
    wait_card " green $greens\$" || card_fail "gave up waiting for green light $greens"
    wait_until "$wait_s" green_and_lamp || card_fail "race $greens lit no lamp with its green light: $(registers)"
    kill_ours -KILL "$prog"
    wait_end_status 137 "SIGKILL mid-race"
    # Nothing of the program ran at its end: the card shows what it was last given.
    green_and_lamp || card_fail "the killed program's card changed after the kill: $(registers)"
    left=$(registers)
    relays_left=$(last_logged relays)
    mark=$(wc -l <"$card_log")

    run_program
    open_found_dialog
    wait_until "$wait_s" lights_out || card_fail "the found dialog showed with a light or lamp on: $(registers)"
    [ "$(last_logged relays)" = "$relays_left" ] ||
        card_fail "taking the card changed the relays from $relays_left to $(last_logged relays)"
    echo "trial $trial: killed mid-race with $left; found dialog shown with $(registers)"
    echo "  card log from the new start to the found dialog:"
    tail -n +$((mark + 1)) "$card_log" | grep -E ' (lights|lamps|relays) [0-9]+$' | sed 's/^/    /'
    press_until_window alt+c '^Online Control$' '^Online Monitor$' ||
        fail "Continue opened no race window"
    activate '^Online Control$'
    race=$window
    trial=$((trial + 1))
done
echo "after a kill end to end: passed ($trials trials)"
