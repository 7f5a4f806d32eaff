#!/bin/sh
# End to end under a real X server at 1024x768: a 4-lane race of 10 laps on the
# stand-in USB module (card_session.sh), the module pulled out after lane 1's third
# lap. Reads then fail at once, as on unplugging: the program must say "Power Cycle
# USB Module" (title "USB Communication Lost") once, close the race window, store
# nothing (the session cannot be stored, so nothing is stored twice either), and a
# new "&Online" must find no module ("Online Monitor" with "&Abort").
# The race window shows one message with that title ("No Driver's Found", the only
# other, belongs to the diagnostics window), so the title identifies the text (a
# message box on Linux offers no copy of its text to read it by).
# The main menu's Exit then ends the program with status 0.
# Usage: usb_unplug_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or
# xdotool.
build=${1:?build folder}
board=usb

laps="1000 1050 1100 1150 1000 1050 1100 1150 1000 1050"
card_lanes=4
card_plan_text=$(for lane in 1 2 3 4; do
    LC_ALL=C awk -v n=$lane -v laps="$laps" \
        'BEGIN { gsub(" ", ",", laps); printf "%d %.1f %s\n", n, 1500 + (n - 1) * 7.3, laps }'
done)
# Lap times stored, race of 10 laps.
settings='"RL",10\r\n"PF",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"

lost='^USB Communication Lost$'
open_race_window
xdotool key alt+r
wait_card ' green 1$' || card_fail "the race started no green light"
wait_card 'seen lane 1 crossing 3 ' || card_fail "gave up waiting for lane 1's third lap"
: >"$usb_unplug"
wait_card ' unplugged$' || card_fail "the module was not pulled out"
wait_window "$lost" || card_fail "no 'USB Communication Lost' message after the module was pulled out"
count=$(xdotool search --onlyvisible --name "$lost" | wc -l)
[ "$count" -eq 1 ] || fail "$count 'USB Communication Lost' messages at once"
red_after_green 1 && card_fail "the race ended before the module was pulled out"

activate "$lost"
xdotool key Return
wait_window "$lost" gone || fail "the message stayed"
wait_window '^Online Control$' gone || fail "the race window stayed open after the lost link"

# Back at the main menu, "&Online" looks for the module afresh and finds none; a
# second message about the lost link would come before it.
activate '^Race Management Software'
xdotool mousemove --window "$window" 972 695 click 1
wait_window '^Online Monitor$' || fail "a new \"&Online\" showed no 'Online Monitor'"
window_shown "$lost" && fail "a second 'USB Communication Lost' message"
activate '^Online Monitor$'
xdotool key alt+a
wait_window '^Online Monitor$' gone || fail "Abort left 'Online Monitor' open"
window_shown "$lost" && fail "a second 'USB Communication Lost' message"

# Nothing stored: no record and no lap times.
grep -q '^REC ' "$folder/results.txt" 2>/dev/null && fail "a record was stored after the lost link: $(cat "$folder/results.txt")"
[ -z "$(lap_times_file)" ] || fail "lap times were stored after the lost link: $(lap_times_file)"
sed -n '/ unplugged$/,$p' "$card_log" | grep -q ' output ' &&
    card_fail "the module took an output report after it was pulled out"
# The menu's Exit ends the program with status 0.
exit_program
echo "USB module unplugged end to end: passed"
