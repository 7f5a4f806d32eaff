#!/bin/sh
# End to end under a real X server at 1024x768: a whole automatic sequence on a
# 4-lane FUSE fake card, as a race director runs it. "&Online" finds 4 lanes; in the
# race window "&Transfer" and "A&uto" open the automatic editor, where four drivers
# are typed in, "Set&up Names", class "Open" and "&Accept" generate the heats; Run
# races heat 1 and Continue with "&Start" each further heat from the card's plans;
# after each heat Scores' standings are printed and checked; Store All stores the
# sequence. Every stored record and every stored lap must match the plans, and the
# final standings must show the last heat and offer "&Generate Final" (which writes
# the final sequence with the leader on lane 1).
# Usage: sequence_e2e.sh <build folder>. Skips (77) without Xvfb, openbox, xdotool
# or FUSE; needs pdftotext.
build=${1:?build folder}
command -v pdftotext >/dev/null 2>&1 || { echo "FAIL: pdftotext (poppler-utils) is needed to read the printed standings"; exit 1; }

. "$(dirname "$0")/sequence_steps.sh"
card_lanes=4
card_plan_text=$(card_plans_for 1 1 2 3 4)
# Races of 5 laps, lap times stored.
settings='"RL",5\r\n"PF",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"
start_sleeper

open_race_window
enter_sequence
for heat in 1 2 3 4; do
    run_heat $heat $heat
    open_scores
    print_scores "$work/scores$heat"
    check_scores $heat "$work/scores$heat"
    close_scores
done

# Store All, then the final standings.
store_all
check_sequence_records "$folder/results.txt" "1 2 3 4"

open_scores
print_scores "$work/scores_all"
check_scores 4 "$work/scores_all"
activate '^Online Sort$'
xdotool key alt+g
wait_window '^Generation Successfull$' ||
    fail "the standings of the complete sequence offer no '&Generate Final'"
activate '^Generation Successfull$'
xdotool key Return
# The leader, Ann (the first entrant), starts the final on lane 1.
tr -d '\r' <"$folder/seqfinal.txt" | grep -q '^TRK1 *1 *$' ||
    fail "seqfinal.txt does not put the leader Ann on lane 1: $(grep TRK "$folder/seqfinal.txt")"
echo "sequence end to end: passed"
