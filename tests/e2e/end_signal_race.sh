#!/bin/sh
# Sourced by the end-signal tests and their benchmark, $board set (card or usb): the
# race they end from outside and its steps. Every green light: 200 laps a lane, of 0.8
# to 1.1 s, so no race ends before its end from outside.
. "$(dirname "$0")/sequence_steps.sh"
card_lanes=4
heat_laps=200
card_plan_text=$(for lane in 1 2 3 4; do
    laps=$((700 + 100 * lane))
    i=1
    while [ $i -lt $heat_laps ]; do laps="$laps,$((700 + 100 * lane))"; i=$((i + 1)); done
    echo "$lane $((900 + 100 * lane)) $laps"
done)
settings='"RL",200\r\n'
# SIGINT and SIGQUIT at their defaults, as in a terminal's foreground job (a shell's
# background job, as run_program's, has them ignored).
program_wrapper="env --default-signal=INT,QUIT"
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/end_signal_steps.sh"
