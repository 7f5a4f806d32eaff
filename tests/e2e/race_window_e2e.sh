#!/bin/sh
# End to end under a real X server and window manager at 1024 x 768: "&Online" on a
# fake PCI card opens the found dialog, Continue opens the race window "Online Control"
# over the whole screen, F1 there opens the help, and closing the race window returns to
# the menu. Usage: race_window_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or
# xdotool.
build=${1:?build folder}

card_options="--laps 0"
. "$(dirname "$0")/card_session.sh"

open_race_window
set -- $(outer_size "$race")
[ "$1" -eq 1024 ] && [ "$2" -le 768 ] && [ "$2" -gt 740 ] || fail "race window with its frame $1x$2, not the whole screen"

xdotool key F1
wait_window '^Kestrun Help$' || fail "F1 in the race window opened no help"
xdotool key Escape
wait_window '^Kestrun Help$' gone || fail "Esc did not close the help"

# Closed through the window manager, as the director closes it (a close request the
# window answers; destroying its X window would leave the dialog running unseen).
activate '^Online Control$'
xdotool key alt+F4
wait_window '^Online Control$' gone || fail "the race window did not close"
activate '^Race Management Software' || fail "the menu did not come back"
kill -0 $prog 2>/dev/null || fail "the program ended"
echo "race window end to end: passed"
