#!/bin/sh
# End to end under a real X server and window manager: the installed program starts,
# its main menu carries the program's icon for the window system (the menu entry's),
# F1 and Esc on the main menu open the help window, Esc closes it, Exit ends the program with status 0.
# Usage: main_menu_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/x_session.sh"

wait_window '^Race Management Software' || fail "the main menu did not open"
menu=$(xdotool search --onlyvisible --name '^Race Management Software' | head -n 1)
icon=$(xprop -id "$menu" -notype -f _NET_WM_ICON 32c ' $0 x $1' _NET_WM_ICON)
[ "$icon" = "_NET_WM_ICON 256 x 256" ] || fail "the main menu carries no icon of the program's: $icon"
activate '^Race Management Software'

xdotool key F1
wait_window '^Kestrun Help$' || fail "F1 opened no help"
xdotool key Escape
wait_window '^Kestrun Help$' gone || fail "Esc did not close the help"

activate '^Race Management Software'
xdotool key Escape
wait_window '^Kestrun Help$' || fail "Esc on the main menu opened no help"
xdotool key Escape
wait_window '^Kestrun Help$' gone || fail "Esc did not close the help"

# Exit by its access key.
exit_program
echo "main menu end to end: passed"
