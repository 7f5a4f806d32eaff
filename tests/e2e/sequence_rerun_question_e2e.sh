#!/bin/sh
# End to end under a real X server at 1024x768: nothing acts behind the "Rerun Heat"
# question, and the rerun after it is a fresh start. On the 4-lane FUSE fake card a
# sequence of four drivers (sequence_steps.sh): heat 1 raced to its red light and
# "Ex&it"; "R&erun" asks, and while the question stays open ($E2E_RERUN_HOLD_S
# seconds, 30 unless set) a click on Continue, Alt+S, Alt+I twice, Alt+I then Alt+E
# and a click on Rerun are sent behind it, round after round: no light changes, no
# heat is stored, the question stays. No keeps the heat; Rerun again and Yes: the
# card's log shows the red light before the rerun's green, and Continue stores the
# rerun with every lap of the plan, its reaction times and laps on a clock from the
# rerun's green. Usage: sequence_rerun_question_e2e.sh <build folder>. Skips (77)
# without Xvfb, openbox, xdotool or FUSE.
build=${1:?build folder}

. "$(dirname "$0")/sequence_steps.sh"
card_lanes=4
# Greens 1 and 2: heat 1 and its rerun.
card_plan_text=$(card_plans_for 1 1 1)
settings='"RL",5\r\n"PF",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"
start_sleeper

# The hold: five times the longest period of any timer the program runs (the picture
# show's 6 s; the race window's countdown ticks every second and its remote watch
# every 100 ms), so that each would have acted behind the question several times over,
# and three rounds of clicks and keys (a round waits up to 10 s for a change).
hold_s=${E2E_RERUN_HOLD_S:-30}
# The sequence controls' Run / Continue and Rerun at 1024 x 768.
continue_x=674
continue_y=645
rerun_x=674
rerun_y=677

lights_changed() { [ "$(lights_lines)" -ne "$1" ]; }
question_gone() { window_gone '^Rerun Heat$'; }
# A change behind the question: a light written, a heat stored or the question gone.
behind_changed() {
    lights_changed "$1" || [ -e "$folder/slot_tp.txt" ] || question_gone
}

open_race_window
enter_sequence
start_heat 1
wait_race_end 1 30
exit_heat 1

lights_before=$(lights_lines)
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
    [ -e "$folder/slot_tp.txt" ] && fail "heat 1 was stored behind the Rerun question (round $rounds)"
done
echo "$rounds rounds of clicks and keys behind the Rerun question held open ${hold_s} s: nothing changed"

# No keeps the heat as it was: no light, nothing stored.
activate '^Rerun Heat$'
xdotool key alt+n
wait_window '^Rerun Heat$' gone || fail "No left the Rerun question open"
lights_changed "$lights_before" && card_fail "Rerun answered No changed the lights"
[ -e "$folder/slot_tp.txt" ] && fail "Rerun answered No stored heat 1"

# Rerun again and Yes: the rerun starts fresh on green 2, with the red light first.
click_at $rerun_x $rerun_y
wait_window '^Rerun Heat$' || card_fail "Rerun asked nothing the second time"
activate '^Rerun Heat$'
log_before=$(wc -l <"$card_log")
xdotool key alt+y
wait_until "$wait_s" more_lights "$lights_before" || card_fail "Rerun answered Yes started no lights"
wait_race_end 2 30
sed -n "$((log_before + 1)),\$p" "$card_log" | grep ' lights \| green ' |
    sed -n '/ green 2$/q; p' | grep -q ' lights 1$' ||
    card_fail "the rerun went to green with no red light before it"
exit_heat 2

# Continue stores the rerun as heat 1.
tries=2
while [ $tries -gt 0 ]; do
    click_at $continue_x $continue_y
    wait_until "$wait_s" more_records "$folder/slot_tp.txt" 1 && break
    tries=$((tries - 1))
done
more_records "$folder/slot_tp.txt" 1 || fail "Continue did not store the rerun into slot_tp.txt"

# Every lane of the stored record: the plan's laps, its reaction time and best lap
# near the plan's (a clock running on from the first run would put them minutes out).
tr -d '\r' <"$folder/slot_tp.txt" >"$work/records"
heat_plan 1 | sort -n >"$work/plan1"
LC_ALL=C awk -v laps="$heat_laps" -v all="$lap_plan_ms" -v planfile="$work/plan1" '
    BEGIN {
        while ((getline line < planfile) > 0) { split(line, f, " "); start[f[1]] = f[2]; lap[f[1]] = f[3] }
    }
    function off(v, ms) { e = v * 1000 - ms; return e < 0 ? -e : e }
    /^REC / { record++ }
    record != 1 { next }
    /^DRV / { lane++ }
    /^LAPS / { n[lane] = $2 }
    /^BT / { bt[lane] = $2 }
    /^RT / { rt[lane] = $2 }
    END {
        for (l = 1; l <= 4; l++) {
            if (n[l] != laps) { printf "lane %d: %s laps, planned %d\n", l, n[l], laps; bad++ }
            if (off(rt[l], start[l]) > all) { printf "lane %d: reaction %s, planned %d ms\n", l, rt[l], start[l]; bad++ }
            if (off(bt[l], lap[l]) > all) { printf "lane %d: best lap %s, planned %d ms\n", l, bt[l], lap[l]; bad++ }
        }
        exit bad ? 1 : 0
    }' "$work/records" || { cat "$work/records"; card_fail "the stored rerun does not match the plan"; }

# Every lap of the rerun's lap-times file against the card's reads of green 2.
file=$(lap_times_file)
[ -n "$file" ] || fail "the rerun left no lap-times file"
lap_rows "$file" 2 "$heat_laps" | LC_ALL=C awk -v planfile="$work/plan1" '
    BEGIN { while ((getline line < planfile) > 0) { split(line, f, " "); lap[f[1]] = f[3] } }
    $2 <= 4 { print $0, lap[$2] }' >"$work/rerun_laps"
card_seen 2 >"$work/rerun_seen"
judge_laps "$work/rerun_laps" "$work/rerun_seen" "$heat_laps" 4 ||
    { grep ' seen \| green ' "$card_log"; fail "the stored laps of the rerun do not match the card"; }
echo "sequence rerun question end to end: passed"
