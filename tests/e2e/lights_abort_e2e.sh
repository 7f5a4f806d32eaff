#!/bin/sh
# End to end under a real X server at 1024x768: a race director stops the start lights
# with a left click of the X mouse on their "Abort" button. On the fake PCI card
# (one lane) "&Race" turns the red light on; the click must turn the lights off before
# any green light (the card's log), and bring back the race controls: a second "&Race"
# then runs its lights to green and its 5 laps, the session frame's "Ex&it" and
# "St&ore" store it, and the window's "E&xit" and the menu's "&Exit" end the program
# with status 0. Usage: lights_abort_e2e.sh <build folder>. Skips (77) without Xvfb,
# openbox or xdotool.
build=${1:?build folder}

card_options="--laps 5 --lap-ms 3000 --dwell-ms 250"
# A race of 5 laps with the random hold: the lights stay on 4.5 to 8.25 s before the go.
settings='"RL",5\r\n"RA",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"

# The lights' Abort button of a fresh start: 6000, 4700 twips into the race window,
# 855 by 375 twips; its centre in the window's pixels.
abort_x=428
abort_y=325

# The lights went off or green after the red light of the start.
after_red() { sed -n '/ lights 1$/,$p' "$card_log" 2>/dev/null | grep -q " lights $1\$"; }
off_or_green() { after_red 0 || after_red 2; }

# The program shows the lights and their Abort button before it turns the red light
# on, and from then holds the lights some 4 s at the least before the go: once the
# card has logged the red light, the button is on screen and a click on it must stop
# the lights. The pointer waits where the button shows, so the click goes out at once.
open_race_window
xdotool mousemove --window "$race" $abort_x $abort_y
xdotool key alt+r
wait_card ' lights 1$' || card_fail "Race turned no red light on"
# A script the machine held for the whole hold would click after the go: that is
# told apart from a click the program missed.
after_red 2 && card_fail "the machine held this script from the red light to the go: the click could not go out in time"
xdotool click 1
wait_until "$wait_s" off_or_green || card_fail "the lights neither went off nor green after the click"
grep -q ' lights 2$\|green' "$card_log" && card_fail "a left click on the lights' Abort let the race go green"
echo "a left click on the lights' Abort turned the lights off before the go"

# The race controls are back: the next race goes green and is stored.
activate '^Online Control$'
xdotool key alt+r
wait_card 'green' || card_fail "Race after the aborted start started no green light"
wait_card 'red: done\|timeout' $((wait_s + 30)) || card_fail "the race after the aborted start did not end"
grep -q timeout "$card_log" && card_fail "the card timed out"
store_single_race
exit_race_and_program
tr -d '\r' <"$folder/results.txt" | grep -q '^LAPS *5 *$' ||
    fail "the race after the aborted start is not stored with 5 laps"
echo "lights abort end to end: passed"
