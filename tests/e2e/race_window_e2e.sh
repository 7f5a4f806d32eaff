#!/bin/sh
# End to end under a real X server and window manager at 1024 x 768: "&Online" on a
# fake PCI card opens the found dialog, Continue opens the race window "Online Control"
# over the whole screen, F1 there opens the help, and closing the race window returns to
# the menu. Usage: race_window_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or
# xdotool.
build=${1:?build folder}
for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
xvfb=; wm=; prog=; card=
cleanup() {
    for pid in $prog $card $wm $xvfb; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && cat "$work/log"; exit 1; }

Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
wm=$!

# The card: a simulated sysfs folder the program reaches through KESTRUN_PCI_SYSFS.
mkdir "$work/sysfs"
"$build/tests/fake_pci_card" --root "$work/sysfs" --log "$work/card.log" --laps 0 \
    --timeout-s 100 >/dev/null 2>&1 &
card=$!
for i in $(seq 50); do [ -e "$work/sysfs" ] && ls "$work/sysfs" | grep -q . && break; sleep 0.1; done

folder="$work/Kestrun"
cmake --install "$build" --prefix "$folder" >/dev/null || fail "install"
printf '"SS",0\r\n"IN",0\r\n"PI",1\r\n"END",0\r\n' >"$folder/online.txt"
printf '"CLS1 Open"\r\n' >"$folder/Classnam.txt"
(cd "$folder" && KESTRUN_PCI_SYSFS="$work/sysfs" QT_QPA_PLATFORM=xcb exec ./Kestrun \
    >"$work/log" 2>&1) &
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
activate() {
    w=$(xdotool search --onlyvisible --name "$1" | head -1)
    xdotool windowactivate --sync "$w" 2>/dev/null
    sleep 0.3
}

wait_window '^Race Management Software' || fail "the main menu did not open"
activate '^Race Management Software'
# "&Online" shares its access key with "T&otal Time": click it. At 1024 x 768 the menu
# fills the screen and the button's centre is at 972,695.
main=$(xdotool search --onlyvisible --name '^Race Management Software' | head -1)
xdotool mousemove --window "$main" 972 695 click 1
wait_window '^Online Monitor$' || fail "Online showed no found dialog"
activate '^Online Monitor$'
sleep 1
xdotool key alt+c
wait_window '^Online Control$' || fail "Continue opened no race window"
race=$(xdotool search --onlyvisible --name '^Online Control$' | head -1)
geometry=$(xdotool getwindowgeometry "$race" | grep Geometry | tr -d ' ')
[ "$geometry" = "Geometry:1024x768" ] || fail "race window $geometry, not the whole screen"

activate '^Online Control$'
xdotool key F1
wait_window '^Kestrun Help$' || fail "F1 in the race window opened no help"
xdotool key Escape
wait_window '^Kestrun Help$' gone || fail "Esc did not close the help"

xdotool windowclose "$race" 2>/dev/null || { activate '^Online Control$'; xdotool key alt+F4; }
wait_window '^Online Control$' gone || fail "the race window did not close"
wait_window '^Race Management Software' || fail "the menu did not come back"
kill -0 $prog 2>/dev/null || fail "the program ended"
echo "race window end to end: passed"
