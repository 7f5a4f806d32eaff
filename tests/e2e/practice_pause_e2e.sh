#!/bin/sh
# End to end under a real X server at 1024x768: a free practice on the fake PCI card
# pauses on a held "P" and on a held right mouse button (read by polling while the run
# loop swallows input), goes on by "&Continue" and stops by "&Abort"; the card's log
# shows the lights of each step: green at the start and the continue, red at each
# pause, off after the abort. Usage: practice_pause_e2e.sh <build folder>.
# Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}

card_options="--laps 30 --lap-ms 1500 --dwell-ms 250"
. "$(dirname "$0")/card_session.sh"

# The number of times the light register took the value $1 after the start (the
# green light of the start itself is logged just before its line).
lights() { sed -n '/green: race zero/,$p' "$card_log" | grep -c "^[0-9]* lights $1\$"; }

lights_reached() { [ "$(lights "$1")" -ge "$2" ]; }

# Holds the input ($1: a key or mouse button 3) down until the light register has
# taken the value $2 for the $3-th time, up to the usual limit: the run loop reads it
# by polling, so it must still be down when the loop next looks, however late a busy
# machine lets it look.
hold_until() {
    if [ "$1" = 3 ]; then xdotool mousedown 3; else xdotool keydown "$1"; fi
    wait_until "$wait_s" lights_reached "$2" "$3"
    held=$?
    if [ "$1" = 3 ]; then xdotool mouseup 3; else xdotool keyup "$1"; fi
    return $held
}

# Presses the access key $1 until the light register has taken $2 for the $3-th time:
# again once where the usual limit passed without it (a press the run loop swallowed).
press_until() {
    tries=2
    while [ $tries -gt 0 ]; do
        xdotool key "$1"
        wait_until "$wait_s" lights_reached "$2" "$3" && return 0
        tries=$((tries - 1))
    done
    return 1
}

open_race_window
xdotool key alt+f
wait_card 'green: race zero' || card_fail "Free started no practice"
wait_card 'crossing lap 1' || card_fail "the card played no lap"
activate '^Online Control$'
xdotool mousemove --window "$race" 500 300
hold_until p 1 1 || card_fail "a held P did not pause the practice"
press_until alt+c 2 1 || card_fail "Continue did not go on with the practice"
hold_until 3 1 2 || card_fail "a held right button did not pause the practice"
press_until alt+a 0 1 || card_fail "Abort did not stop the practice"
kill -0 $prog 2>/dev/null || fail "the program ended"
echo "practice pause end to end: passed"
