#!/bin/sh
# End to end under a real X server and window manager: "Ma&nual" on the main menu opens
# the manual sequence editor in the layout of the screen (full screen from 1024x768, the
# designed 792x573 window below, wider only as far as the screen lets its name columns
# grow), Enter presses its "&Exit", and the menu stays.
# Usage: manual_editor_e2e.sh <build folder> <screen WxH>. Skips (77) without Xvfb,
# openbox or xdotool.
build=${1:?build folder}
screen=${2:?screen size}
. "$(dirname "$0")/x_session.sh"

wait_window '^Race Management Software' || fail "the main menu did not open"
activate '^Race Management Software'

xdotool key alt+n
wait_window '^Manual Sequence Editor$' || fail "Ma&nual opened no editor"
editor=$(xdotool search --onlyvisible --name '^Manual Sequence Editor$' | head -1)
width=$(xdotool getwindowgeometry --shell "$editor" | sed -n 's/^WIDTH=//p')
case "$screen" in
    1024x768) set -- $(outer_size "$editor")
              [ "$1" -eq 1024 ] && [ "$2" -le 768 ] || fail "the editor with its frame is $1x$2, not as wide as the screen's 1024 and on it" ;;
    800x600) set -- $(outer_size "$editor")
             [ "$width" -ge 792 ] && [ "$1" -le 800 ] && [ "$2" -le 600 ] \
                 || fail "the editor is $width pixels wide ($1x$2 with its frame), not the designed 792 or wider within the screen" ;;
esac
activate '^Manual Sequence Editor$'
xdotool key Return
wait_window '^Manual Sequence Editor$' gone || fail "Enter did not press Exit"
kill -0 $prog 2>/dev/null || fail "the program ended"
echo "manual editor end to end at $screen: passed"
