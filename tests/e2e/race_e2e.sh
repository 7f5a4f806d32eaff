#!/bin/sh
# End to end under a real X server at 1024x768: a whole race of the installed program
# on the fake PCI card (one lane, 5 laps). "&Online", Continue and "&Race" start it;
# the card plays the start crossing and five laps once the lights turn green; after
# the red light the session frame's "Ex&it", "St&ore", the window's "E&xit" and the
# menu's "&Exit" end the program (status 0). The results file then holds one record for lane 1
# with 5 laps and a best lap near the card's lap time, every lap in the lap-times
# file is the lap the card's log shows within $lap_plan_ms (race_checks.sh: this card
# writes a plain file, it sees no read, so only the FUSE card's races judge the
# stamps to the millisecond), and the card's log shows the start lights stepping
# (every step seen, or missed only while the machine held the card off its core:
# judge_start_lights), green, then red. Usage: race_e2e.sh <build folder>.
# Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}

# The card's laps: long enough that a busy machine's delays stay small beside them,
# and a dwell the run loop can't miss while it is descheduled for a while.
lap_ms=3000
dwell_ms=250

card_options="--laps 5 --lap-ms $lap_ms --dwell-ms $dwell_ms"
# A race of 5 laps with the light tree's bar (the red lights step on the lamps), its
# lap times stored.
settings='"RL",5\r\n"LT",1\r\n"PF",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"

open_race_window
xdotool key alt+r
wait_card 'green' || card_fail "the race started no green light"
wait_card 'red: done\|timeout' $((wait_s + 5 * lap_ms / 1000)) || card_fail "the race did not end"
grep -q timeout "$card_log" && card_fail "the card timed out"

store_single_race
exit_race_and_program

# The record: one race, one lane, 5 laps, a best lap near the card's.
tr -d '\r' <"$folder/results.txt" >"$work/results"
show() { echo "results file:"; cat "$work/results"; fail "$@"; }
[ "$(grep -c '^REC ' "$work/results")" -eq 1 ] || show "not one record"
grep -q '^TYPE RACE$' "$work/results" || show "the record is no race"
grep -q '^QTY *1 *$' "$work/results" || show "the record is not of one lane"
grep -q '^LAPS *5 *$' "$work/results" || show "lane 1 has not 5 laps"
best=$(sed -n 's/^BT //p' "$work/results")
# The best lap and every lap within $lap_plan_ms (why: race_checks.sh).
best_ms=$(echo "$best" | LC_ALL=C awk '{ printf "%d", $1 * 1000 + 0.5 }')
[ -n "$best_ms" ] && [ "$best_ms" -ge $((lap_ms - lap_plan_ms)) ] &&
    [ "$best_ms" -le $((lap_ms + lap_plan_ms)) ] || show "best lap '$best' is not near ${lap_ms} ms"
# The laps as the card played them (its log, in whole ms: the plain-file card sets
# the sensor bit when it wakes at the crossing, which a loaded machine can delay too).
played=$(grep 'crossing ' "$card_log" | LC_ALL=C awk '{ if (NR > 1) printf "%d ", $1 - last; last = $1 }')
check_laps 1 "$played"

# The start lights as the card saw them (race_checks.sh), then the start crossing and
# five laps, then red.
steps=$(judge_start_lights "$card_log") || card_fail "the start lights: $steps"
echo "the start lights as the card saw them: $steps"
events=$(sed 's/^[0-9]* //' "$card_log" | tr '\n' ';')
echo "$events" | grep -q 'green: race zero;\(.*;\)\{0,1\}crossing start;\(.*;\)\{0,1\}crossing lap 5;\(.*;\)\{0,1\}lights 1;' ||
    card_fail "the log lacks the laps and the red light after them"
echo "race end to end: passed"
