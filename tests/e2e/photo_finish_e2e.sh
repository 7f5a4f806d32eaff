#!/bin/sh
# End to end under a real X server at 1024x768: an 8-lane race of 6 laps on the FUSE
# fake card, every lane crossing within 5 ms of the others on every lap (lane n 0.6 ms
# after lane n-1). "&Online" finds 8 lanes, "&Race" runs the race, the session frame's
# "Ex&it" and "St&ore" store it. Every lap of every lane in the lap-times file must
# match the card's reads of its crossings and its plan (race_checks.sh), and the
# results file hold a record of 8 lanes of 6 laps.
# Usage: photo_finish_e2e.sh <build folder>. Skips (77) without Xvfb, openbox, xdotool
# or FUSE.
build=${1:?build folder}

# The laps every lane runs (ms); the start crossing 2 s after the green light. Short
# (what is judged is each crossing's stamp, whatever the lap's length), yet well over
# the lock-out after a crossing (0.5 s) and over the 250 ms that a busy machine
# delays a read, so a crossing lost or counted twice is still told.
laps="1000 1100 900 1050 950 1000"
card_lanes=8
card_plan_text=$(for lane in 1 2 3 4 5 6 7 8; do
    LC_ALL=C awk -v n=$lane -v laps="$laps" \
        'BEGIN { gsub(" ", ",", laps); printf "%d %.1f %s\n", n, 2000 + (n - 1) * 0.6, laps }'
done)
# Lap times stored, race of 6 laps.
settings='"RL",6\r\n"PF",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"
start_sleeper

open_race_window
xdotool key alt+r
wait_race_end 1 20
store_single_race

check_laps 8 "$laps" 1
tr -d '\r' <"$folder/results.txt" >"$work/results"
show() { echo "results file:"; cat "$work/results"; fail "$@"; }
[ "$(grep -c '^REC ' "$work/results")" -eq 1 ] || show "not one record"
grep -q '^QTY *8 *$' "$work/results" || show "the record is not of 8 lanes"
[ "$(grep -c '^LAPS *6 *$' "$work/results")" -eq 8 ] || show "not every lane has 6 laps"
echo "photo finish end to end: passed"
