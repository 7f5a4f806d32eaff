#!/bin/sh
# End to end under a real X server and window manager: the first start of a fresh
# install. The install places the settings file and an empty class names file in the
# new program folder, so the program starts with no "Error Detected" message: the
# picture show (on by default), then the main menu. Exit ends it with status 0, and
# the two files are as the install left them.
# Usage: first_start_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/e2e_common.sh"
start_x 1024x768x24

folder=$work/Kestrun
cmake --install "$build" --prefix "$folder" >/dev/null || fail "install"
for f in online.txt Classnam.txt; do
    [ -s "$folder/$f" ] || fail "the install placed no $f"
done
cp "$folder/online.txt" "$folder/Classnam.txt" "$work/"
# The settings as installed: the picture show on. Its sound goes, so that nothing
# plays on the machine the test runs on (a missing sound file plays nothing).
grep -q '^"IN",1' "$folder/online.txt" || fail "the installed settings have no picture show"
rm -f "$folder/opensd.wav"
run_program

# Any message box on the way fails the test at once; otherwise the picture show
# comes first, and a move of the mouse over it ends it. It has no caption: it is the
# program's one window of the utility kind, a borderless tool window.
message_shown() { window_shown '^Error Detected$'; }
picture_shown() {
    for w in $(xdotool search --onlyvisible --class '^Kestrun$' 2>/dev/null); do
        xprop -id "$w" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_UTILITY &&
            return 0
    done
    return 1
}
picture_or_message() { message_shown || picture_shown; }
menu_or_message() { message_shown || window_shown '^Race Management Software'; }
wait_for "the picture show" picture_or_message
message_shown && fail "a message at the first start"
# The mouse moves on each look until the show is gone (a move that came before the
# show took input is lost).
picture_ended() {
    picture_shown || return 0
    xdotool mousemove 100 100 mousemove 300 300
    return 1
}
wait_for "the picture show to end" picture_ended
wait_for "the main menu" menu_or_message
message_shown && fail "a message at the first start"

# The main menu is mapped under the picture show already, and the class names are
# read after the show: a message then would hold the menu, so Exit is the proof.
ended_or_message() { program_ended || message_shown; }
activate '^Race Management Software'
xdotool key alt+e
wait_for "the program to end" ended_or_message
message_shown && fail "a message at the first start"
wait_exit_status_0 Exit
for f in online.txt Classnam.txt; do
    cmp -s "$work/$f" "$folder/$f" || fail "$f changed by the first start"
done
echo "first start end to end: passed"
