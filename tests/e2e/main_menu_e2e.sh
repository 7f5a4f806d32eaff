#!/bin/sh
# End to end under a real X server and window manager: the installed program starts,
# F1 and Esc on the main menu open the help window, Esc closes it, Exit ends the program.
# Usage: main_menu_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
xvfb=; wm=; prog=
cleanup() {
    for pid in $prog $wm $xvfb; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A free display: the server names it.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
wm=$!

folder="$work/Kestrun"
cmake --install "$build" --prefix "$folder" >/dev/null || fail "install"
# No picture show, no sound, class names present: the menu comes up without messages.
printf '"SS",0\r\n"IN",0\r\n"END",0\r\n' >"$folder/online.txt"
printf '"CLS1 Open"\r\n' >"$folder/Classnam.txt"
(cd "$folder" && QT_QPA_PLATFORM=xcb exec ./Kestrun >"$work/log" 2>&1) &
prog=$!

# Waits until a visible window's name matches (or, with "gone", none does).
wait_window() {
    for i in $(seq 100); do
        if xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then
            [ "$2" = gone ] || return 0
        else
            [ "$2" = gone ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

wait_window '^Race Management Software' || fail "the main menu did not open"
main=$(xdotool search --onlyvisible --name '^Race Management Software' | head -1)
xdotool windowactivate --sync "$main" 2>/dev/null
sleep 0.5

xdotool key F1
wait_window '^Kestrun Help$' || fail "F1 opened no help"
xdotool key Escape
wait_window '^Kestrun Help$' gone || fail "Esc did not close the help"

xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key Escape
wait_window '^Kestrun Help$' || fail "Esc on the main menu opened no help"
xdotool key Escape
wait_window '^Kestrun Help$' gone || fail "Esc did not close the help"

# Exit by its access key.
xdotool windowactivate --sync "$main" 2>/dev/null
xdotool key alt+e
for i in $(seq 50); do kill -0 $prog 2>/dev/null || break; sleep 0.1; done
kill -0 $prog 2>/dev/null && fail "Exit did not end the program"
prog=
echo "main menu end to end: passed"
