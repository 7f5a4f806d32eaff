#!/bin/sh
# End to end under a real X server at 1024x768: "A&bort" never throws the stored heats
# away on one key. On the 4-lane FUSE fake card a sequence of four drivers
# (sequence_steps.sh), with the placed settings ("Warnings On" off): heat 1 raced
# and stored by Continue, heat 2 raced and ended by "Ex&it". One Alt+B then asks
# ("Sequence Not Completed") and deletes nothing while the question is open; Yes
# keeps heat 1 in "slot_tp_set_aside.txt" exactly once, as "slot_tp.txt" held it,
# and only then deletes "slot_tp.txt". "&Leave", the window's "E&xit" and the menu's
# "&Exit" end the program with status 0. Usage: sequence_abort_e2e.sh <build folder>.
# Skips (77) without Xvfb, openbox, xdotool or FUSE.
build=${1:?build folder}

. "$(dirname "$0")/sequence_steps.sh"
card_lanes=4
# Greens 1 and 2: heats 1 and 2.
card_plan_text=$(card_plans_for 1 1 2)
settings='"RL",5\r\n"PF",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"

question='^Sequence Not Completed$'
copy="$folder/slot_tp_set_aside.txt"
slot_gone() { [ ! -e "$folder/slot_tp.txt" ]; }

open_race_window
enter_sequence
run_heat 1 1
# start_heat checks that Continue stored heat 1 into slot_tp.txt.
run_heat 2 2
cp "$folder/slot_tp.txt" "$work/stored"
[ "$(records_in "$work/stored")" -eq 1 ] || { cat "$work/stored"; fail "slot_tp.txt does not hold heat 1 alone"; }
tr -d '\r' <"$work/stored" | grep -q '^HT  *1 *$' || { cat "$work/stored"; fail "slot_tp.txt does not hold heat 1"; }

# One Alt+B: a question, and nothing deleted while it is open (a second press, sent
# only when no question showed, does nothing where the question has the focus).
press_in_race_until alt+b "$question" || fail "A&bort after a stored heat asked no question"
cmp -s "$work/stored" "$folder/slot_tp.txt" || fail "slot_tp.txt changed while the A&bort question was open"
[ -e "$copy" ] && fail "slot_tp_set_aside.txt was written before the A&bort question was answered"
activate "$question"
xdotool key alt+y
wait_window "$question" gone || fail "Yes left the A&bort question open"
wait_until "$wait_s" slot_gone || fail "Yes to A&bort left slot_tp.txt"
[ -e "$folder/totals.txt" ] && fail "Yes to A&bort left totals.txt"
cmp -s "$work/stored" "$copy" || {
    cat "$copy"
    fail "slot_tp_set_aside.txt does not hold heat 1 exactly once, as slot_tp.txt held it"
}
echo "A&bort asked first; Yes kept heat 1 once in slot_tp_set_aside.txt before slot_tp.txt went"

focus_race
xdotool key alt+l
exit_race_and_program
echo "sequence abort end to end: passed"
