#!/bin/sh
# The time from an end signal to the board's last light or lamp write, mid-race, on
# the 4-lane FUSE fake card and on the stand-in USB module, under Xvfb with openbox as
# the end-to-end tests run them (tests/e2e/end_signal_steps.sh). Each run starts the
# installed program, races until the green light and a leader lamp are on, and sends
# the signals from one sender, which notes the first one's time on CLOCK_MONOTONIC;
# the board's log gives its zero on that clock and the time of each change of the
# lights and lamps it saw (the FUSE card as the write reached it, the USB module as
# the output report did). Prints a line a run (a run over 10 ms with the board's log
# from 5 ms before the signal) and, per board, p50 and max in ms.
#
#   bench/lights_out_signal_table.sh [runs] [board]
#       runs: per board (default 10); board: card or usb (default both)
#
# LIGHTS_OUT_SIGNALS names the signals: "TERM" (default) one SIGTERM; "HUP HUP" two
# SIGHUPs LIGHTS_OUT_GAP_US apart (default 300), as a closed terminal sends them.
# LIGHTS_OUT_STATE=over sends them once a race of 3 laps is over, its red light on and
# the race window's end shown, when no thread owns the board (default: mid-race).
# KESTRUN_BUILD names the build folder (default build/ beside this folder).
# The end-to-end steps find their own files beside $0: each board's runs are made by
# this script sourced in a shell whose $0 names a file in tests/e2e.
if [ -z "${LIGHTS_OUT_BOARD:-}" ]; then
    here=$(cd "$(dirname "$0")" && pwd)
    for b in ${2:-card usb}; do
        LIGHTS_OUT_BOARD=$b LIGHTS_OUT_RUNS=${1:-10} KESTRUN_BUILD=${KESTRUN_BUILD:-$here/../build} \
            sh -c '. "$1"' "$here/../tests/e2e/lights_out_signal_table" "$here/lights_out_signal_table.sh" ||
            exit
    done
    exit 0
fi
board=$LIGHTS_OUT_BOARD
runs=$LIGHTS_OUT_RUNS
build=$(cd "$KESTRUN_BUILD" && pwd)
set -- ${LIGHTS_OUT_SIGNALS:-TERM}
first=$1
second=${2:--}
gap=${LIGHTS_OUT_GAP_US:-300}
case $first in HUP) status=129 ;; INT) status=130 ;; QUIT) status=131 ;; TERM) status=143 ;;
*) echo "signal $first: not measured here"; exit 2 ;; esac

state=${LIGHTS_OUT_STATE:-race}
[ "$state" = over ] && end_race_laps=3
. "$(dirname "$0")/end_signal_race.sh"

results=
run=1
while [ $run -le "$runs" ]; do
    [ -n "${prog:-}" ] || run_program
    if [ "$state" = over ]; then race_over; else race_lit; fi
    sent=$(python3 "$work/send.py" "$prog" "$first" "$second" "$gap")
    judge_end "SIG$first${2:+ + SIG$second}" "$status" >/dev/null
    t0=$(echo "$sent" | cut -d' ' -f1)
    ms=$(awk -v z="$(log_zero_ms)" -v w="$(last_light_write_ms)" -v t="$t0" \
        'BEGIN { printf "%.3f", z + w - t }')
    echo "$board run $run: signal to last light write $ms ms"
    # A slow run shows the board's log from a little before the signal on.
    if awk -v ms="$ms" 'BEGIN { exit !(ms > 10) }'; then
        from=$(awk -v z="$(log_zero_ms)" -v t="$t0" 'BEGIN { printf "%.3f", t - z - 5 }')
        since_mark | awk -v from="$from" '$1 + 0 >= from + 0' | grep -v ' input ' | head -40 | sed 's/^/    /'
    fi
    results="$results $ms"
    run=$((run + 1))
done
echo "$results" | tr ' ' '\n' | grep . | sort -n | awk -v b="$board${state#race}" -v s="$first${2:+ $second}" '
    { v[NR] = $1 }
    END { printf "%s (%s), %d runs: p50 %.3f ms, max %.3f ms\n", b, s, NR, v[int((NR + 1) / 2)], v[NR] }'
