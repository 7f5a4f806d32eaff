#!/bin/sh
# End to end under a real X server and window manager: "Ma&nual" on the main menu opens
# the manual sequence editor in the layout of the screen (full screen from 1024x768, the
# designed 792x573 window below), Enter presses its "&Exit", and the menu stays.
# Usage: manual_editor_e2e.sh <build folder> <screen WxH>. Skips (77) without Xvfb,
# openbox or xdotool.
build=${1:?build folder}
screen=${2:?screen size}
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

Xvfb -displayfd 3 -screen 0 "${screen}x24" 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
wm=$!

folder="$work/Kestrun"
cmake --install "$build" --prefix "$folder" >/dev/null || fail "install"
printf '"SS",0\r\n"IN",0\r\n"END",0\r\n' >"$folder/online.txt"
printf '"CLS1 Open"\r\n' >"$folder/Classnam.txt"
(cd "$folder" && QT_QPA_PLATFORM=xcb exec ./Kestrun >"$work/log" 2>&1) &
prog=$!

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

xdotool key alt+n
wait_window '^Manual Sequence Editor$' || fail "Ma&nual opened no editor"
editor=$(xdotool search --onlyvisible --name '^Manual Sequence Editor$' | head -1)
width=$(xdotool getwindowgeometry --shell "$editor" | sed -n 's/^WIDTH=//p')
case "$screen" in
    1024x768) [ "$width" -eq 1024 ] || fail "the editor is $width pixels wide, not the screen's 1024" ;;
    800x600) [ "$width" -eq 792 ] || fail "the editor is $width pixels wide, not the designed 792" ;;
esac
xdotool windowactivate --sync "$editor" 2>/dev/null
sleep 0.3
xdotool key Return
wait_window '^Manual Sequence Editor$' gone || fail "Enter did not press Exit"
kill -0 $prog 2>/dev/null || fail "the program ended"
echo "manual editor end to end at $screen: passed"
