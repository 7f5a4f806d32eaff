#!/bin/sh
# End to end under a real X server and window manager: one program per program
# folder. While the program runs, a second start in its folder shows "Program Already
# Running", which Enter (and, the next time, Esc) closes, and ends with status 1,
# changing nothing in the folder; the first program keeps its main menu. The install
# goes on beside the running program. After a kill -9 of the first program the next
# start opens its main menu; a copy of the folder made while that one runs starts a
# program of its own.
# Usage: second_start_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/e2e_common.sh"
start_x 1024x768x24
install_program "$build" ""

# Every name in folder $1 with its size, time and checksum.
snapshot() {
    (cd "$1" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}

# Starts the program in folder $1 beside the first: $second is its process; its exit
# status goes to $work/second.status.
run_second() {
    start_program second "$1" "$work/second.log"
    second=$(cat "$work/second.pid")
}
second_ended() { test -s "$work/second.status"; }
menus() { xdotool search --onlyvisible --name '^Race Management Software' 2>/dev/null | wc -l; }
menus_are() { [ "$(menus)" -eq "$1" ]; }
refusal_shown() { window_shown '^Program Already Running$'; }

run_program
wait_window '^Race Management Software' || fail "the main menu did not open"
# The running program holds the lock of its folder (flock(1) takes a folder's too).
flock -n "$folder" true && fail "the program holds no lock on its folder"

# A second start, its message closed by Enter, then by Esc: status 1 each time, the
# folder unchanged, the first program still there with its one main menu.
snapshot "$folder" >"$work/before"
for key in Return Escape; do
    run_second "$folder"
    wait_for "the second start's message" refusal_shown
    [ "$(xdotool search --onlyvisible --name '^Program Already Running$' | head -1 |
        xargs xdotool getwindowname)" = "Program Already Running" ] || fail "the message's caption is not whole"
    activate '^Program Already Running$'
    xdotool key $key
    wait_for "the second start to end after $key" second_ended
    [ "$(cat "$work/second.status")" = 1 ] ||
        fail "the second start ended with status $(cat "$work/second.status"), not 1"
    echo "$key closed the message; the second start ended with status 1"
    refusal_shown && fail "the message stayed after $key"
    kill -0 "$prog" 2>/dev/null || fail "the first program ended"
    menus_are 1 || fail "$(menus) main menus shown after the second start"
done
snapshot "$folder" >"$work/after"
cmp -s "$work/before" "$work/after" ||
    fail "the second start changed the folder: $(diff "$work/before" "$work/after")"
echo "the folder is unchanged by the second starts"

# The install is not held up by the running program's lock.
cmake --install "$build" --prefix "$folder" >"$work/install.log" 2>&1 ||
    fail "the install beside the running program: $(cat "$work/install.log")"

# Killed hard: its lock goes with it, and the next start opens the main menu.
kill -KILL "$prog"
wait_end_status 137 "kill -9"
run_program
menu_or_refusal() { refusal_shown || window_shown '^Race Management Software'; }
wait_for "the main menu after the kill" menu_or_refusal
refusal_shown && fail "the lock of the killed program blocked the start"
echo "the start after kill -9 opened the main menu"

# A copy made while the program runs starts on its own.
cp -a "$folder" "$work/Copy"
run_second "$work/Copy"
copy_opened() { refusal_shown || menus_are 2; }
wait_for "the copy's main menu" copy_opened
refusal_shown && fail "the copy of the running program's folder was refused"
window=$(xdotool search --all --onlyvisible --pid "$second" --name '^Race Management Software' | head -1)
[ -n "$window" ] || fail "no main menu of the copy's program"
wait_until "$wait_s" focus_window "$window" || fail "the copy's main menu did not take the focus"
xdotool key alt+e
wait_for "the copy's program to end" second_ended
[ "$(cat "$work/second.status")" = 0 ] || fail "the copy's program ended with status $(cat "$work/second.status")"
echo "the copy started its own program, Exit ended it with status 0"
exit_program
echo "second start end to end: passed"
