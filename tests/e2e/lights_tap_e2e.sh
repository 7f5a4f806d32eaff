#!/bin/sh
# End to end under a real X server at 1024x768: a tap of "P" (30 ms down) and a quick
# right click of the X mouse during the start lights stop them before any green light.
# On a busy machine the press and its release reach the program together, and the key
# is up again when the light loop looks: the loop still counts the press. On the fake
# PCI card (one lane) "&Race" turns the red light on; each tap and each click must turn
# the lights off before any green light (the card's log) and bring back the race
# controls for the next "&Race". Then the window's "E&xit" and the menu's "&Exit" end
# the program with status 0.
# With E2E_NICE set, the program runs at that nice value; E2E_TAP_ROUNDS (1 unless
# set) repeats the tap and the click. Usage: lights_tap_e2e.sh <build folder>. Skips
# (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}

card_options="--laps 5 --lap-ms 3000 --dwell-ms 250"
# A race of 5 laps with the random hold: the lights stay on 4.5 to 8.25 s before the go.
settings='"RL",5\r\n"RA",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"

# Every thread of the program at the nice value asked for (a thread's nice is its
# own; the threads it starts later take the one that starts them).
if [ -n "${E2E_NICE:-}" ]; then
    renice -n "$E2E_NICE" -p $(ls "/proc/$prog/task") >/dev/null ||
        fail "the program could not be set to nice $E2E_NICE"
fi

# The card's log since the start of the attempt ($lines_before lines before it): the
# lights it wrote (0 off, 1 red, 2 green) and the green light's own line.
since_start() { tail -n +$((lines_before + 1)) "$card_log" 2>/dev/null; }
first_light() { since_start | grep -m1 ' lights [12]$\| green:\| green [0-9]'; }
red_or_green() { [ -n "$(first_light)" ]; }
green() { since_start | grep -q ' lights 2$\| green:\| green [0-9]'; }
off_or_green() { since_start | grep -q ' lights 0$' || green; }

# Starts a race and, once its red light is on, does $1 (a tap or a click); the lights
# must go off without a green light, and the race controls come back.
stop_the_lights() {
    activate '^Online Control$'
    # Away from the lights' Abort button: a right click anywhere in the window.
    xdotool mousemove --window "$race" 200 120
    lines_before=$(cat "$card_log" 2>/dev/null | wc -l)
    # The stopped start's run may still be ending (input swallowed) when the lights go
    # off: "&Race" again while no red light follows it.
    for try in 1 2 3; do
        xdotool key alt+r
        wait_until "$wait_s" red_or_green && break
    done
    case $(first_light) in
    *' lights 1') ;;
    '') card_fail "Race turned no red light on" ;;
    *) card_fail "Race went green with no red light before it" ;;
    esac
    $1
    wait_until "$wait_s" off_or_green || card_fail "the lights neither went off nor green after $2"
    green && card_fail "$2 during the lights let the race go green"
    card_logged timeout && card_fail "the card gave up"
    echo "$2 during the lights turned them off before the go"
}
tap_p() {
    xdotool keydown p
    sleep 0.03
    xdotool keyup p
}
right_click() { xdotool click 3; }

open_race_window
for round in $(seq "${E2E_TAP_ROUNDS:-1}"); do
    stop_the_lights tap_p "a 30 ms tap of P"
    stop_the_lights right_click "a right click"
done
exit_race_and_program
echo "lights tap end to end: passed"
