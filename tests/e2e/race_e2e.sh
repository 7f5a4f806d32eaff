#!/bin/sh
# End to end under a real X server at 1024x768: a whole race of the installed program
# on the fake PCI card (one lane, 5 laps). "&Online", Continue and "&Race" start it;
# the card plays the start crossing and five laps once the lights turn green; after
# the red light the session frame's "&Exit", "St&ore", the window's "E&xit" and the
# menu's "&Exit" end the program. The results file then holds one record for lane 1
# with 5 laps and a best lap near the card's lap time, every lap in the lap-times
# file is the lap the card's log shows within $lap_plan_ms (race_checks.sh: this card
# writes a plain file, it sees no read, so only the FUSE card's races judge the
# stamps to the millisecond), and the card's log shows the start lights stepping,
# green, then red. Usage: race_e2e.sh <build folder>.
# Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}

# The card's laps: long enough that a busy machine's delays stay small beside them,
# and a dwell the run loop can't miss while it is descheduled for a while.
lap_ms=3000
dwell_ms=250

card_options="--laps 5 --lap-ms $lap_ms --dwell-ms $dwell_ms --timeout-s 200"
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
activate '^Online Control$'
xdotool key alt+x
wait_window '^Online Control$' gone || fail "E&xit left the race window open"
activate '^Race Management Software'
xdotool key alt+e
wait_program_end || fail "Exit did not end the program"
prog=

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
# the sensor bit from its own busy loop, which a loaded machine can delay too).
played=$(grep 'crossing ' "$card_log" | LC_ALL=C awk '{ if (NR > 1) printf "%d ", $1 - last; last = $1 }')
check_laps 1 "$played"

# The start lights as the card saw them, up to the go: the red light, the lamps of
# the light tree's bar stepping 1, 3, 7, 15, 31 (a step every 750 ms), then green.
# This card polls the mapped file, so it sees a value only if it is there when the
# card looks: a card held off its core for as long as a step lasts misses the step.
# The card logs the time it did not look right before each change it saw after such
# a hold ("blind N ms"); a value it missed lay wholly within that time, the one before
# the line of the value that replaced it. So a step the card did not see counts as
# shown only where the line after the gap follows a hold of $blind_least_ms or more:
# a step stays on the lamps for 750 ms, so a card held for less missed none (unless
# the machine also held the program 650 ms between a step's clock and its write). A
# program that drops a step or goes green early still fails, but where a card of
# raised priority was held for that long at just that step.
blind_least_ms=100
events=$(sed 's/^[0-9]* //' "$card_log" | tr '\n' ';')
steps=$(sed '/ lights 2$/q' "$card_log" | LC_ALL=C awk -v least="$blind_least_ms" '
    BEGIN { n = split("1 3 7 15 31", bar, " ") }
    function fail(why) { print why; bad = 1; exit 1 }
    # The hold before this line, if it is one, and what the card missed there.
    function missed(what) {
        if (held < least) return 0
        shown = shown " (" what " unseen: the card held " held " ms)"
        return 1
    }
    $2 == "blind" { held = $3; next }
    $2 == "lights" && $3 == 1 { red = 1 }
    $2 == "lights" && $3 == 2 {
        if (!red && !missed("red"))
            fail("green without the red light before it")
        if (k < n && !missed("lamps " bar[k + 1] " to " bar[n]))
            fail("green while the lamps read " (k ? bar[k] : "no step") ", before lamps " bar[k + 1])
        green = 1
        exit
    }
    $2 == "lights" && $3 != 1 { fail("lights " $3 " before the go") }
    $2 == "lamps" && !red { fail("lamps " $3 " before the red light") }
    $2 == "lamps" {
        for (j = 1; j <= n && bar[j] != $3; j++) {}
        if (j > n) fail("lamps " $3 " before the go: no step of the bar")
        if (j <= k) fail("lamps " $3 " after lamps " bar[k] ": the bar stepped back")
        if (j > k + 1 && !missed("lamps " bar[k + 1] (j > k + 2 ? " to " bar[j - 1] : "")))
            fail("lamps " $3 " after " (k ? "lamps " bar[k] : "the red light") \
                 ": lamps " bar[k + 1] " never shown")
        shown = shown " " $3
        k = j
    }
    { held = 0 }
    END {
        if (bad) exit 1
        if (!green) { print "no green light"; exit 1 }
        print "red, lamps" shown ", green"
    }') || card_fail "the start lights: $steps"
echo "the start lights as the card saw them: $steps"
# Then the start crossing and five laps, then red.
echo "$events" | grep -q 'green: race zero;\(.*;\)\{0,1\}crossing start;\(.*;\)\{0,1\}crossing lap 5;\(.*;\)\{0,1\}lights 1;' ||
    card_fail "the log lacks the laps and the red light after them"
echo "race end to end: passed"
