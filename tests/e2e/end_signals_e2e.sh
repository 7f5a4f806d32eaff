#!/bin/sh
# End to end under a real X server at 1024x768: the program ended from outside
# mid-race, its green light and a leader lamp on, leaves the track dark. On the 4-lane
# FUSE fake card, each way ends a program of its own (a long race, its lamps lit, lane
# 2's power cut by hand):
#  - two SIGHUPs 0.3 ms apart, two SIGINTs 1 ms apart (Ctrl+C twice) and two SIGTERMs
#    3 ms apart, from one sender: the program ends with the first one's status;
#  - its terminal closed: bash -i the session leader of a pseudo-terminal whose master
#    is closed, the program its foreground job (bash's SIGHUP and the hangup's), in 5
#    trials: status 129;
#  - tmux kill-server with bash in the pane running the program: status 129;
#  - SIGPIPE sent by hand: the race goes on (a crossing seen after it, the green light
#    still on), and then SIGQUIT ends the program: status 131.
# After each, the board's log shows the lights and the lamps 0, and the relays as
# they were before the end, lane 2 cut (the lane power stays as the program leaves it
# at an end).
# Prints a table of the ways, their trials, the last lights, lamps and relays, and the
# exit status. With "usb" on the stand-in USB module (card_session.sh): two SIGHUPs
# 0.3 ms apart, and the terminal closed once. Usage: end_signals_e2e.sh <build folder>
# [usb]. Skips (77) without Xvfb, openbox, xdotool, python3, tmux (the card) or FUSE.
build=${1:?build folder}
board=${2:-card}
[ "$board" = usb ] || command -v tmux >/dev/null 2>&1 || { echo "no tmux: skipped"; exit 77; }

. "$(dirname "$0")/end_signal_race.sh"

# Two signals from one sender, $3 µs apart, to the program run_program started (the
# first one the session started, or a new one): it ends with the first one's status $4.
two_signals() {
    [ -n "${prog:-}" ] || run_program
    race_lit
    sent=$(python3 "$work/send.py" "$prog" "$1" "$2" "$3")
    echo "SIG$1 and SIG$2 sent $(echo "$sent" | cut -d' ' -f2) µs apart"
    judge_end "SIG$1 + SIG$2 ${3} µs apart" "$4"
}

# The terminal closed with the program mid-race.
terminal_closed() {
    start_in terminal
    race_lit
    touch "$work/close-terminal"
    judge_end "terminal closed (bash -i)" 129
}

if [ "$board" = usb ]; then
    two_signals HUP HUP 300 129
    terminal_closed
else
    two_signals HUP HUP 300 129
    two_signals INT INT 1000 130
    two_signals TERM TERM 3000 143
    for trial in 1 2 3 4 5; do terminal_closed; done
    trial=
    start_in tmux
    race_lit
    tmux -S "$work/tmux.sock" kill-server
    judge_end "tmux kill-server" 129

    # SIGPIPE by hand: the race goes on; then SIGQUIT.
    run_program
    race_lit
    crossings() { since_mark | grep -c 'crossing'; }
    before=$(crossings)
    kill_ours -PIPE "$prog"
    more_crossings() { [ "$(crossings)" -gt "$before" ]; }
    wait_until "$wait_s" more_crossings || card_fail "no crossing seen after SIGPIPE"
    ours "$prog" || { tell_program_end; fail "SIGPIPE ended the program"; }
    [ "$(last_logged lights)" = 2 ] || card_fail "SIGPIPE changed the lights: $(registers)"
    printf 'SIGPIPE|1|%s|%s|%s|running, the race goes on\n' "$(last_logged lights)" \
        "$(last_logged lamps)" "$(last_logged relays) (before $relays_before)" >>"$table"
    kill_ours -QUIT "$prog"
    judge_end "SIGQUIT" 131
fi

echo
echo "way|trial|last lights|last lamps|last relays|exit status"
cat "$table"
echo "end signals end to end: passed"
