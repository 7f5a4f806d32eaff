#!/bin/sh
# End to end under a real X server at 1024x768: a whole 4-lane automatic sequence on
# the FUSE fake card as a race director runs it, then the same sequence killed
# (SIGKILL) in the middle of heat 3, started again and recovered.
# The whole sequence, in one program folder: "&Online" finds 4 lanes; in the race
# window "&Transfer" and "A&uto" open the automatic editor, where four drivers are
# typed in, "Set&up Names", class "Open" and "&Accept" generate the heats; Run races
# heat 1 and Continue with "&Start" each further heat from the card's plans; after
# each heat Scores' standings are printed and checked; Store All stores the sequence.
# Every stored record and every stored lap must match the plans, and the final
# standings must show the last heat and offer "&Generate Final" (which writes the
# final sequence with the leader on lane 1).
# The same sequence in a second folder, killed during heat 3 (after the card saw the
# second lap of lane 1), started again; "&Online", Continue, "&Transfer" and Continue
# ("Recover Sequence") take it up again, heat 3 is raced again and heat 4 after it,
# and Store All stores it. Its results file must equal the uninterrupted one apart
# from the REC stamps and the clock's own jitter, and every record must match the
# card's plans (each heat stored once).
# Usage: sequence_recovery_e2e.sh <build folder>. Skips (77) without Xvfb, openbox,
# xdotool or FUSE; needs pdftotext.
build=${1:?build folder}
command -v pdftotext >/dev/null 2>&1 || { echo "FAIL: pdftotext (poppler-utils) is needed to read the printed standings"; exit 1; }

. "$(dirname "$0")/sequence_steps.sh"
card_lanes=4
# Greens 1 to 4: the uninterrupted run; 5 to 9: heats 1, 2, 3 (killed), 3 again, 4.
card_plan_text=$(card_plans_for 1 1 2 3 4 1 2 3 3 4)
settings='"RL",5\r\n"PF",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"
start_sleeper

# The uninterrupted sequence, the standings after each heat, Store All.
open_race_window
enter_sequence
for heat in 1 2 3 4; do
    run_heat $heat $heat
    open_scores
    print_scores "$work/scores$heat"
    check_scores $heat "$work/scores$heat"
    close_scores
done
store_all
check_sequence_records "$folder/results.txt" "1 2 3 4"
cp "$folder/results.txt" "$work/uninterrupted.txt"

# The final standings: the last heat, and "&Generate Final" with the leader, Ann (the
# first entrant), on lane 1.
open_scores
print_scores "$work/scores_all"
check_scores 4 "$work/scores_all"
activate '^Online Sort$'
xdotool key alt+g
wait_window '^Generation Successfull$' ||
    fail "the standings of the complete sequence offer no '&Generate Final'"
activate '^Generation Successfull$'
xdotool key Return
tr -d '\r' <"$folder/seqfinal.txt" | grep -q '^TRK1 *1 *$' ||
    fail "seqfinal.txt does not put the leader Ann on lane 1: $(grep TRK "$folder/seqfinal.txt")"
close_scores
kill "$prog"
wait_end_status 143 "SIGTERM"

# The same sequence in a new program folder, killed in the middle of heat 3.
install_program "$build" "$settings" Kestrun2
run_program
open_race_window
enter_sequence
run_heat 1 5
run_heat 2 6
start_heat 3
second_lap_seen() { sed -n '/ green 7$/,$p' "$card_log" | grep -q ' seen lane 1 crossing 2 '; }
wait_until $((wait_s + 10)) second_lap_seen || card_fail "gave up waiting for lane 1's second lap of heat 3"
kill -9 "$prog"
wait_end_status 137 "SIGKILL"
[ -s "$folder/slot_tp.txt" ] || fail "the killed sequence left no slot_tp.txt"
[ "$(records_in "$folder/slot_tp.txt")" -eq 2 ] || fail "slot_tp.txt does not hold heats 1 and 2"

# Started again: the sequence controls offer the recovery, Continue takes it.
run_program
open_race_window
transfer_to_sequence
run_heat 3 8 recovered
run_heat 4 9
store_all
check_sequence_records "$folder/results.txt" "5 6 8 9"
same_results "$work/uninterrupted.txt" "$folder/results.txt" ||
    fail "the recovered sequence's results differ from the uninterrupted one's"
echo "sequence recovery end to end: passed"
