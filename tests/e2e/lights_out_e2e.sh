#!/bin/sh
# End to end under a real X server at 1024x768: no start light or lamp stays on once
# the race window goes, whichever way it goes, nor when the program is ended with the
# window open. On the 4-lane FUSE fake card, each race ends with the red light and
# the leader lamp on, and is not stored; then, one way out each:
#  - the window's close box (a click on openbox's close button), Yes to "Last Session
#    Not Stored";
#  - Alt+F4, the same;
#  - the session frame's "Ex&it" (the lights go off there), then the window's
#    "E&xit", Yes;
#  - a sequence (sequence_steps.sh) with heat 1 raced and ended by "Ex&it", then
#    "&Leave" (it is kept for a recovery), then "&Transfer" and "A&bort": the kept
#    sequence given up, Yes to "Sequence Not Completed";
#  - the sequence, loaded again by that Abort, its heat 1 raced to its end and given
#    up by the close box: Yes to "Sequence Not Completed";
#  - SIGTERM to the program (ended by it, status 143);
#  - the X server's end, as at a log-out (the program ends with status 1), to a
#    program started with SIGHUP, SIGINT and SIGTERM ignored (as nohup and a shell's
#    background job start it), which were each sent mid-race: the race ran on to
#    its end, its lights as a race's end leaves them, and the window stayed.
# After each, the board's log shows the lights and the lamps off, and the relays as
# the lane power's rule says: every lane powered by each way out of the window (the
# lanes that finished are cut at a race's end here), as they were at the program's
# end. The log's lines of those registers since each way out began are shown. With
# "usb" the same runs on the stand-in USB module (card_session.sh), whose log shows
# the lights, lamps and lane power of its output reports in the same way. Usage:
# lights_out_e2e.sh <build folder> [usb]. Skips (77) without Xvfb, openbox, xdotool
# or (the card) FUSE.
build=${1:?build folder}
board=${2:-card}

. "$(dirname "$0")/sequence_steps.sh"
card_lanes=4
# Every green light: the plan of the sequence's heat 1, one lap a lane (what is judged
# is the lights at the race's end, not its laps).
heat_laps=1
card_plan_text=$(card_plans_for 1 1 | sed 1d)
settings='"RL",1\r\n"PC",1\r\n'
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"

# The red light and a lamp on, as a race's end leaves them.
race_end_lit() { [ "$(last_logged lights)" = 1 ] && [ "$(last_logged lamps)" != 0 ]; }

greens=0
# A single race by "&Race" in the race window, to its end: the red light and the
# leader lamp on. With $1, that command runs once the race's green light is on.
race_to_end() {
    focus_race
    seen=$(lights_lines)
    xdotool key alt+r
    wait_until "$wait_s" more_lights "$seen" || {
        focus_race
        xdotool key alt+r
        wait_until "$wait_s" more_lights "$seen"
    } || card_fail "&Race started no race"
    to_race_end "${1:-}"
}
# The race of the card's next green light (one already started) to its end; with $1,
# that command runs once the green light is on.
to_race_end() {
    greens=$((greens + 1))
    if [ -n "${1:-}" ]; then
        wait_card " green $greens\$" || card_fail "gave up waiting for green light $greens"
        "$1"
    fi
    wait_race_end $greens 30
    wait_until "$wait_s" race_end_lit ||
        card_fail "the race of green light $greens ended without the red light and a lamp on: $(registers)"
}

# The way out named $1 begins: the card's log from here on is its own.
begin_way_out() {
    way=$1
    mark=$(wc -l <"$card_log")
    relays_before=$(last_logged relays)
    echo "before $way: $(registers)"
}

# The way out has ended: the lights and the lamps off, the relays at $1 ("before":
# as they were). Shows the card's log since the way out began.
judge_way_out() {
    wait_until "$wait_s" lights_out || card_fail "$way left a light or lamp on: $(registers)"
    expected=$1
    [ "$expected" = before ] && expected=$relays_before
    [ "$(last_logged relays)" = "$expected" ] ||
        card_fail "$way left the relays at $(last_logged relays), not $expected"
    echo "board log after $way:"
    tail -n +$((mark + 1)) "$card_log" | grep -E ' (lights|lamps|relays) [0-9]+$' | sed 's/^/  /'
    echo "after $way: $(registers)"
}

# Answers the question $1 with Yes; the race window then goes.
yes_and_window_gone() {
    activate "$1"
    xdotool key alt+y
    wait_window "$1" gone || fail "Yes left '$1' open"
    wait_window '^Online Control$' gone || fail "the race window stayed after Yes to '$1'"
}

# Clicks the close box of the race window: the last button of openbox's title bar,
# at the right end of the window's frame, half the title bar's height in from the
# corner. Once more where no question came in the usual limit (a click lost).
click_close_box() {
    # The window's own corner and width on the screen (xdotool's position of a framed
    # window is off by the frame), and the frame's extents: left, right, top, bottom.
    at=$(xwininfo -id "$race" | sed -n 's/.*Absolute upper-left [XY]: *//p; s/.*Width: *//p' | tr '\n' ' ')
    set -- $at $(xprop -id "$race" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    x=$(($1 + $3 + $5 - $6 / 2))
    y=$(($2 - $6 / 2))
    for try in 1 2; do
        focus_race
        xdotool mousemove "$x" "$y" click 1
        wait_until "$wait_s" window_shown "$question" && return 0
    done
    fail "a click on the race window's close box at $x,$y asked no '$question'"
}

single='^Last Session Not Stored$'
sequence='^Sequence Not Completed$'

# 1. The close box.
open_race_window
race_to_end
begin_way_out "the close box"
question=$single
click_close_box
yes_and_window_gone "$question"
judge_way_out 0

# 2. Alt+F4.
open_race_window
race_to_end
begin_way_out "Alt+F4"
press_in_race_until alt+F4 "$single" || fail "Alt+F4 asked no '$single'"
yes_and_window_gone "$single"
judge_way_out 0

# 3. The session frame's Ex&it (the lights go off there), then the window's E&xit.
open_race_window
race_to_end
begin_way_out "Ex&it and E&xit"
exit_heat $greens
press_in_race_until alt+x "$single" || fail "E&xit asked no '$single'"
yes_and_window_gone "$single"
judge_way_out 0

# 4. A sequence: heat 1 raced and ended by Ex&it, then Leave (the sequence kept for
# a recovery); Transfer offers the recovery, and Abort gives it up.
open_race_window
enter_sequence
start_heat 1
to_race_end
begin_way_out "Ex&it and &Leave"
exit_heat $greens
for try in 1 2; do
    focus_race
    xdotool key alt+l
    wait_until "$wait_s" test -s "$folder/slot_tp.txt" && break
done
[ -s "$folder/slot_tp.txt" ] || fail "&Leave kept no heat for a recovery"
judge_way_out 0
begin_way_out "A&bort of the kept sequence"
transfer_to_sequence
press_in_race_until alt+b "$sequence" || fail "A&bort of the kept sequence asked no '$sequence'"
activate "$sequence"
xdotool key alt+y
wait_window "$sequence" gone || fail "Yes left '$sequence' open"
wait_until "$wait_s" test ! -e "$folder/slot_tp.txt" || fail "Yes to A&bort left slot_tp.txt"
judge_way_out 0

# 5. The sequence, loaded again by the Abort, given up by the close box once its
# heat 1 has ended.
start_heat 1
to_race_end
begin_way_out "the close box giving up the sequence"
question=$sequence
click_close_box
yes_and_window_gone "$question"
judge_way_out 0

# 6. SIGTERM with the race window open, a race ended.
open_race_window
race_to_end
begin_way_out "SIGTERM"
kill_ours -TERM "$prog"
wait_end_status 143 "SIGTERM"
judge_way_out before

# 7. The X server's end with the race window open, a race ended, in a program started
# with the end signals ignored; each was sent mid-race.
program_wrapper="env --ignore-signal=HUP,INT,TERM"
run_program
program_wrapper=
# (Its signals' handling is read once env has made it the program.)
is_program() { [ "$(cat "/proc/$prog/comm" 2>/dev/null)" = Kestrun ]; }
wait_until "$wait_s" is_program || fail "gave up waiting for env to start the program"
ignored=$(sed -n 's/^SigIgn:[[:space:]]*//p' "/proc/$prog/status")
[ $((0x$ignored & 0x4003)) -eq $((0x4003)) ] ||
    fail "the program was not started with SIGHUP, SIGINT and SIGTERM ignored: SigIgn $ignored"
send_ignored() {
    kill_ours -HUP "$prog"
    kill_ours -INT "$prog"
    kill_ours -TERM "$prog"
    echo "SIGHUP, SIGINT and SIGTERM sent mid-race"
}
# The stand-in USB module is loaded again by the new program: its log starts afresh.
[ "$board" = usb ] && greens=0
open_race_window
race_to_end send_ignored
ours "$prog" || { tell_program_end; fail "the ignored signals ended the program"; }
window_shown '^Online Control$' || fail "the race window went at the ignored signals"
echo "ignored signals: the race ran to its end, the program runs on: $(registers)"
begin_way_out "the X server's end"
kill_ours -TERM "$xvfb"
wait_end_status 1 "the X server's end"
judge_way_out before
echo "lights out end to end: passed"
