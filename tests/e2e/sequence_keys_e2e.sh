#!/bin/sh
# End to end under a real X server at 1024x768: what a race director's keys and clicks
# between the heats of a sequence keep. On the 4-lane FUSE fake card a sequence of four
# drivers (sequence_steps.sh) runs its heats from the card's plans:
# - after heat 1, Alt+E pressed twice (the session frame's old key, now no control's
#   there), then "Ex&it", and its key again once the sequence controls show: nothing
#   is rerun, and Continue stores heat 1 as it was raced;
# - after heat 2, "R&erun" asks first ("Rerun Heat"), and nothing acts behind the
#   question: while it stays open ($E2E_RERUN_HOLD_S seconds, 30 unless set) a click
#   on Continue, Alt+S, Alt+I twice, Alt+I then Alt+E and a click on Rerun are sent
#   behind it, round after round: no light changes, no heat is stored, the question
#   stays. No keeps the heat; Yes runs it again as a fresh start, the red light before
#   its green, and only the rerun is stored;
# - heat 3 ends with "Ex&it" held down (its key repeating), heat 4 with one "Ex&it";
#   Continue stores each.
# Store All stores the four heats; each record and each lap-times file must match the
# green light the card played it on (the first run of heat 2 stays as its own lap-times
# file). "&Leave", the window's "E&xit" and the menu's "&Exit" end the program with
# status 0. Usage: sequence_keys_e2e.sh <build folder>. Skips (77) without Xvfb,
# openbox, xdotool or FUSE.
build=${1:?build folder}

. "$(dirname "$0")/sequence_steps.sh"
card_lanes=4
# Greens 1 to 5: heat 1, heat 2, heat 2 again (the rerun), heats 3 and 4.
card_plan_text=$(card_plans_for 1 1 2 2 3 4)
settings='"RL",5\r\n"PF",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"
start_sleeper

# The sequence controls' Run / Continue and, below it, Rerun at 1024 x 768.
continue_x=674
continue_y=645
rerun_x=674
rerun_y=677

# The hold of the Rerun question: five times the longest period of any timer the
# program runs (the picture show's 6 s; the race window's countdown ticks every second
# and its remote watch every 100 ms), so that each would have acted behind the
# question several times over, and three rounds of clicks and keys (a round waits up
# to 10 s for a change).
hold_s=${E2E_RERUN_HOLD_S:-30}
lights_changed() { [ "$(lights_lines)" -ne "$1" ]; }
question_gone() { window_gone '^Rerun Heat$'; }
stored_changed() { ! cmp -s "$work/stored" "$folder/slot_tp.txt"; }
# A change behind the question: a light written, a heat stored or the question gone.
behind_changed() { lights_changed "$1" || stored_changed || question_gone; }

# The lap-times files of heat $1 ("Heat Number" in each), a line each.
heat_lap_files() {
    for file in "$folder"/Lap_Times/ltimes_*.csv; do
        [ "$(lap_file_heat "$file")" = "$1" ] && echo "$file"
    done
}
heat_lap_file_written() { [ -n "$(heat_lap_files "$1")" ]; }

open_race_window
enter_sequence

# Heat 1: Alt+E twice reaches nothing; Exit, and once the sequence controls show
# (the lights off), Exit's key again.
start_heat 1
wait_race_end 1 30
focus_race
xdotool key alt+e
xdotool key alt+e
exit_heat 1
focus_race
xdotool key alt+i

# Heat 2, stored by Continue (start_heat checks that Continue stored heat 1). Its
# lap-times file is the one of heat 2, waited for: a file is written as its session
# ends, which may come after the lights go off (heat 1's too, so a file new since the
# heat may be heat 1's).
run_heat 2 2
wait_until "$wait_s" heat_lap_file_written 2 || fail "the first run of heat 2 left no lap-times file"
[ "$(heat_lap_files 2 | wc -l)" -eq 1 ] || fail "heat 2 left more than one lap-times file before its rerun"
first_run_laps=$(heat_lap_files 2)
lights_before=$(lights_lines)
cp "$folder/slot_tp.txt" "$work/stored"
click_at $rerun_x $rerun_y
wait_window '^Rerun Heat$' || card_fail "Rerun of a finished heat asked nothing"

# Behind the open question, round after round until the hold is over; between two
# rounds the script watches for a change, which must never come.
hold_end=$(($(date +%s) + hold_s))
rounds=0
while [ "$(date +%s)" -lt "$hold_end" ]; do
    # The clicks go to the race window under the question (the pointer moved there
    # first), the keys to the race window where the window manager lets it take the
    # focus, else to the question.
    xdotool mousemove $continue_x $continue_y click 1
    xdotool windowactivate "$race" >/dev/null 2>&1
    xdotool key alt+s
    xdotool key alt+i
    xdotool key alt+i
    xdotool key alt+i alt+e
    xdotool mousemove $rerun_x $rerun_y click 1
    [ "$(xdotool getmouselocation --shell | sed -n 's/^[XY]=//p' | tr '\n' ' ')" = "$rerun_x $rerun_y " ] ||
        fail "the pointer did not reach Rerun for the click behind the question"
    rounds=$((rounds + 1))
    remaining=$((hold_end - $(date +%s)))
    [ $remaining -gt 10 ] && remaining=10
    [ $remaining -gt 0 ] && wait_until $remaining behind_changed "$lights_before"
    question_gone && card_fail "the Rerun question closed behind the director's back (round $rounds)"
    lights_changed "$lights_before" && card_fail "a light changed behind the Rerun question (round $rounds)"
    stored_changed && fail "heat 2 was stored behind the Rerun question (round $rounds)"
done
echo "$rounds rounds of clicks and keys behind the Rerun question held open ${hold_s} s: nothing changed"

# No keeps the heat as it was: no light, nothing stored, the question gone.
activate '^Rerun Heat$'
xdotool key alt+n
wait_window '^Rerun Heat$' gone || fail "No left the Rerun question open"
lights_changed "$lights_before" && card_fail "Rerun answered No changed the lights"
stored_changed && fail "Rerun answered No stored heat 2"
# Yes runs heat 2 again on green 3, a fresh start: the red light before its green.
click_at $rerun_x $rerun_y
wait_window '^Rerun Heat$' || card_fail "Rerun asked nothing the second time"
activate '^Rerun Heat$'
log_before=$(wc -l <"$card_log")
xdotool key alt+y
wait_until "$wait_s" more_lights "$lights_before" || card_fail "Rerun answered Yes started no lights"
wait_race_end 3 30
sed -n "$((log_before + 1)),\$p" "$card_log" | grep ' lights \| green ' |
    sed -n '/ green 3$/q; p' | grep -q ' lights 1$' ||
    card_fail "the rerun went to green with no red light before it"
exit_heat 3
# The first run's lap-times file is the director's: kept aside from the check of the
# stored heats' files.
[ -f "$first_run_laps" ] || fail "the first run of heat 2 left no lap-times file"
mkdir -p "$work/first_run"
mv "$first_run_laps" "$work/first_run/"

# Heat 3 ends with "Ex&it" held down, its key repeating: Exit once, then nothing.
start_heat 3
wait_race_end 4 30
focus_race
xdotool keydown alt+i
wait_until "$wait_s" lights_off_after_race 4
held=$?
xdotool keyup alt+i
[ $held -eq 0 ] || exit_heat 4
run_heat 4 5
store_all
check_sequence_records "$folder/results.txt" "1 3 4 5"
echo "heat 1 stored as raced after the double keys; heat 2 stored as rerun after the question"

focus_race
xdotool key alt+l
exit_race_and_program
echo "sequence keys end to end: passed"
