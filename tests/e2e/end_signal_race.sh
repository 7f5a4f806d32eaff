#!/bin/sh
# Sourced by the end-signal tests and their benchmark, $board set (card or usb): the
# race they end from outside and its steps. Every green light: 200 laps a lane (or
# $end_race_laps), of 0.8 to 1.1 s, so no race ends before its end from outside; the
# card's plan ends with $end_race_plan_tail (lines such as "hold AT_MS HOLD_MS").
. "$(dirname "$0")/sequence_steps.sh"
card_lanes=4
heat_laps=${end_race_laps:-200}
card_plan_text=$(for lane in 1 2 3 4; do
    laps=$((700 + 100 * lane))
    i=1
    while [ $i -lt $heat_laps ]; do laps="$laps,$((700 + 100 * lane))"; i=$((i + 1)); done
    echo "$lane $((900 + 100 * lane)) $laps"
done)
[ -n "${end_race_plan_tail:-}" ] && card_plan_text="$card_plan_text
$end_race_plan_tail"
settings="\"RL\",$heat_laps\\r\\n"
# SIGINT and SIGQUIT at their defaults, as in a terminal's foreground job (a shell's
# background job, as run_program's, has them ignored).
program_wrapper="env --default-signal=INT,QUIT"
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/end_signal_steps.sh"
