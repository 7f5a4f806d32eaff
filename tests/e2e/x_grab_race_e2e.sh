#!/bin/sh
# End to end under a real X server at 1024x768: a 4-lane race of 10 laps (laps of
# 1.00 to 1.15 s) on the FUSE fake card, during which another X client holds the X
# server for 6 s (XGrabServer, then XUngrabServer: tests/x_grab), from the first lap
# on. The program's window waits for the server meanwhile; the board's owner thread
# goes on reading the card. Every lap of every lane must be stored, each within 1 ms
# of the card's reads of its crossings (race_checks.sh), and each lane's reaction time
# within 1 ms of the time from the race's zero to the reads around its start crossing:
# the program reads the zero after its write of the green light, so the zero lies from
# the card's green light to the program's next access after it (check_reactions). The
# judgement is the card's log of its reads against the stored laps, not when the
# machine ran the program; a real-time sleeper beside the program (start_sleeper)
# tells where the machine held a thread at the owner's priority longer than a miss.
# With "usb" the race runs on the stand-in USB module instead (card_session.sh), which
# sends a report every 4 ms: the module logs the first report that showed each
# crossing and the program's next call after it took that report, and each stored lap
# must lie within 1 ms of the laps between those reports (so within a report period
# of its plan, where the machine held nothing), the reaction times likewise.
# After the race, the race window's and the main menu's Exit end the program, with
# status 0.
# Usage: x_grab_race_e2e.sh <build folder> [usb]. Skips (77) without Xvfb, openbox,
# xdotool or (the card) FUSE.
build=${1:?build folder}
board=${2:-card}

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
start_sleeper

grab="$build/tests/x_grab_server"
[ -x "$grab" ] || fail "no $grab: build the tests first"

open_race_window
xdotool key alt+r
wait_card ' green 1$' || card_fail "the race started no green light"
# From lane 1's first lap on, another client holds the X server for 6 s.
wait_card 'seen lane 1 crossing 1 ' || card_fail "gave up waiting for lane 1's first lap"
"$grab" 6000 >"$work/grab" 2>&1 &
grab_pid=$!
pids="$grab_pid $pids"
grabbed() { grep -q '^released' "$work/grab" 2>/dev/null || ! kill -0 "$grab_pid" 2>/dev/null; }
wait_until $((wait_s + 6)) grabbed || fail "gave up waiting for the X server's release"
grep -q '^released' "$work/grab" || fail "the X server was not grabbed: $(cat "$work/grab")"
# The hold lay within the race: the card had not yet seen the race's end when the
# server was let go.
red_after_green 1 && card_fail "the race ended before the X server was let go"
wait_race_end 1 20

store_single_race
check_laps 4 "$laps" 1
[ "$board" = usb ] && report_delays 1

# Reaction times: each lane's against the board's green light and the reads around its
# start crossing. The race's zero is read after the write of the green light, before
# the program's next access: it holds the green light as its earliest bound, the next
# access as its latest (check_reactions).
check_reactions 4 1
# The race window's Exit and the menu's Exit then end the program with status 0 (on
# the stand-in module too, which the program closes as it ends).
exit_race_and_program
echo "x grab race end to end: passed"
