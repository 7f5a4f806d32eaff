#!/bin/sh
# End to end under a real X server and window manager at 1024 x 768: "&Online" on a
# fake PCI card opens the found dialog, Continue opens the race window "Online Control"
# over the whole screen, F1 there opens the help, and closing the race window returns to
# the menu. Usage: race_window_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or
# xdotool.
build=${1:?build folder}

# The card: a simulated sysfs folder the program reaches through KESTRUN_PCI_SYSFS.
cardwork=$(mktemp -d)
mkdir "$cardwork/sysfs"
"$build/tests/fake_pci_card" --root "$cardwork/sysfs" --log "$cardwork/card.log" --laps 0 \
    --timeout-s 100 >/dev/null 2>&1 &
card=$!
for i in $(seq 50); do ls "$cardwork/sysfs" | grep -q . && break; sleep 0.1; done
KESTRUN_PCI_SYSFS="$cardwork/sysfs"
export KESTRUN_PCI_SYSFS
settings='"PI",1\r\n'

. "$(dirname "$0")/x_session.sh"
trap 'kill $card 2>/dev/null; rm -rf "$cardwork"; cleanup' EXIT

wait_window '^Race Management Software' || fail "the main menu did not open"
activate '^Race Management Software'
# "&Online" shares its access key with "T&otal Time": click it. At 1024 x 768 the menu
# fills the screen and the button's centre is at 972,695.
xdotool mousemove --window "$window" 972 695 click 1
wait_window '^Online Monitor$' || fail "Online showed no found dialog"
activate '^Online Monitor$'
sleep 1
xdotool key alt+c
wait_window '^Online Control$' || fail "Continue opened no race window"
activate '^Online Control$'
race=$window
geometry=$(xdotool getwindowgeometry "$race" | grep Geometry | tr -d ' ')
[ "$geometry" = "Geometry:1024x768" ] || fail "race window $geometry, not the whole screen"

xdotool key F1
wait_window '^Kestrun Help$' || fail "F1 in the race window opened no help"
xdotool key Escape
wait_window '^Kestrun Help$' gone || fail "Esc did not close the help"

xdotool windowclose "$race" 2>/dev/null || { activate '^Online Control$'; xdotool key alt+F4; }
wait_window '^Online Control$' gone || fail "the race window did not close"
wait_window '^Race Management Software' || fail "the menu did not come back"
kill -0 $prog 2>/dev/null || fail "the program ended"
echo "race window end to end: passed"
