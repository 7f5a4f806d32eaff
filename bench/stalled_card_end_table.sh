#!/bin/sh
# The program ended from outside while the track's board does not answer: on the
# 4-lane FUSE fake card, which holds the read of the sensors 4 s after each green light
# for 30 s (a card that stalls), a SIGTERM, a SIGINT (Ctrl+C) and the program's
# terminal closed, each 3 s into the hold, mid-race. For each: the time from the
# signal (or the terminal's close) to the program's end, its exit status, what it said,
# the card's lights and lamps after it, and what the next start's "&Online" left them
# at (once the card answers again). Under Xvfb with openbox as the end-to-end tests run
# them (tests/e2e/end_signal_steps.sh). The end is given twice: the main thread's, and
# the whole process's (its last thread gone: the board's owner, held in the card's read,
# goes only once the card answers it; the card answers a held read of a thread that is
# ending at once, as a real card's I/O port does).
#
#   bench/stalled_card_end_table.sh
#
# STALLED_CARD_WAYS names the ways: "TERM INT close" by default.
# KESTRUN_BUILD names the build folder (default build/ beside this folder). The
# end-to-end steps find their own files beside $0: the runs are made by this script
# sourced in a shell whose $0 names a file in tests/e2e.
if [ -z "${STALLED_CARD_RUN:-}" ]; then
    here=$(cd "$(dirname "$0")" && pwd)
    STALLED_CARD_RUN=1 KESTRUN_BUILD=${KESTRUN_BUILD:-$here/../build} \
        sh -c '. "$1"' "$here/../tests/e2e/stalled_card_end_table" "$here/stalled_card_end_table.sh"
    exit
fi
build=$(cd "$KESTRUN_BUILD" && pwd)
board=card
# One hold a race: each way ends the race of its own program.
end_race_plan_tail=$(printf 'hold 4000 30000\nhold 4000 30000\nhold 4000 30000\n')
. "$(dirname "$0")/end_signal_race.sh"

# Sends signal $1 (or, "close", closes the terminal) and prints the times from then to
# the main thread's end and to the whole process's, in ms: the thread or every thread of
# the process gone or a zombie, looked at every 0.2 ms.
cat >"$work/end_time.py" <<'EOF'
import os, signal, sys, time
pid, way, work = int(sys.argv[1]), sys.argv[2], sys.argv[3]
def alive(task):
    try:
        with open("/proc/%d/task/%s/stat" % (pid, task)) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False
def tasks():
    try:
        return os.listdir("/proc/%d/task" % pid)
    except OSError:
        return []
t0 = time.monotonic_ns()
if way == "close":
    open(work + "/close-terminal", "w").close()
else:
    os.kill(pid, getattr(signal, "SIG" + way))
main = None
while time.monotonic_ns() - t0 < 120e9:
    if main is None and not alive(pid):
        main = time.monotonic_ns()
    if not any(alive(t) for t in tasks()):
        break
    time.sleep(0.0002)
end = time.monotonic_ns()
print("%.1f %.1f" % (((main or end) - t0) / 1e6, (end - t0) / 1e6))
EOF

held() { since_mark | grep -q ' hold '; }
answered() { since_mark | grep -q ' interrupted: '; }
rows="$work/rows"
# $1: TERM, INT or close; $2 the status expected.
one_way() {
    : >"$work/log"
    if [ "$1" = close ]; then
        # One program per folder: the session's first one goes before the terminal's.
        if [ -n "${prog:-}" ]; then
            kill_ours -TERM "$prog"
            wait_end_status 143 "SIGTERM before the terminal's start"
        fi
        start_in terminal
    else
        [ -n "${prog:-}" ] || run_program
    fi
    race_lit
    wait_until 30 held || card_fail "the card held no read"
    sleep 3
    set -- "$1" "$2" $(python3 "$work/end_time.py" "$prog" "$1" "$work")
    echo "$1: the main thread gone $3 ms after it, the process $4 ms"
    wait_end_status "$2" "$1 3 s into the hold"
    said=no
    grep -q "the track's board did not answer: its lights may still be on" "$work/log" "$work/terminal.log" 2>/dev/null &&
        said=yes
    after="lights $(last_logged lights), lamps $(last_logged lamps)"
    # The next start, once the card answers again (the held read of the ended program
    # answered): "&Online", whose detection puts the track out.
    wait_until 60 answered || card_fail "the card held on to the ended program's read"
    : >"$work/log"
    run_program
    open_found_dialog
    wait_until 60 lights_out || card_fail "the next start's detection left $(registers)"
    next="lights $(last_logged lights), lamps $(last_logged lamps)"
    kill_ours -TERM "$prog"
    wait_end_status 143 "SIGTERM after the next start"
    printf '%s|%s ms|%s ms|%s|%s|%s|%s\n' "$1" "$3" "$4" "$2" "$said" "$after" "$next" >>"$rows"
}
for way in ${STALLED_CARD_WAYS:-TERM INT close}; do
    case $way in TERM) one_way TERM 143 ;; INT) one_way INT 130 ;; close) one_way close 129 ;; esac
done
echo
echo "way (3 s into a 30 s stall)|signal to main thread's end|to process's end|status|said the lights may be on|card after the end|after the next start's Online"
cat "$rows"
