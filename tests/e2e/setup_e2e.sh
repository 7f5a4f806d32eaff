#!/bin/sh
# End to end under a real X server and window manager: "Setup" on the main menu opens
# the offline parameter setup; "Store Setup" writes online.txt whole (117 lines ending
# "END"); a restart shows the stored values; a write that fails keeps the old file
# byte for byte and says "Unable to Create File".
# Usage: setup_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/x_session.sh"

# Starts the program again (with a file-size limit in blocks when given).
start_program() {
    if [ -n "$1" ]; then
        (cd "$folder" && trap '' XFSZ && ulimit -f "$1" && QT_QPA_PLATFORM=xcb exec ./Kestrun \
            >"$work/log" 2>&1) &
    else
        (cd "$folder" && QT_QPA_PLATFORM=xcb exec ./Kestrun >"$work/log" 2>&1) &
    fi
    prog=$!
}

# Opens the offline setup from the main menu.
open_setup() {
    wait_window '^Race Management Software' || fail "the main menu did not open"
    main=$(xdotool search --onlyvisible --name '^Race Management Software' | head -1)
    xdotool windowactivate --sync "$main" 2>/dev/null
    sleep 0.5
    xdotool key alt+s
    wait_window '^Offline Parameter Setup$' || fail "Setup did not open the offline setup"
    setup=$(xdotool search --onlyvisible --name '^Offline Parameter Setup$' | head -1)
    xdotool windowactivate --sync "$setup" 2>/dev/null
    sleep 0.3
}

# Closes the setup with Esc and ends the program with Exit.
finish() {
    xdotool key Escape
    wait_window '^Offline Parameter Setup$' gone || fail "Esc did not close the setup"
    xdotool windowactivate --sync "$main" 2>/dev/null
    xdotool key alt+e
    for i in $(seq 50); do kill -0 $prog 2>/dev/null || break; sleep 0.1; done
    kill -0 $prog 2>/dev/null && fail "Exit did not end the program"
    prog=
}

# A new track length, stored (the program started by the session).
open_setup
xdotool key alt+t ctrl+a
xdotool type 444
xdotool key alt+e
sleep 0.5
lines=$(wc -l <"$folder/online.txt")
[ "$lines" -eq 117 ] || fail "online.txt holds $lines lines"
tail -n 1 "$folder/online.txt" | grep -q '^"END"' || fail "online.txt does not end with END"
grep -q '^"TL","444"' "$folder/online.txt" || fail "the typed track length was not stored"
finish

# After a restart the window shows the stored value: stored again unchanged, it stays.
printf '"SS",0\r\n"IN",0\r\n' >"$work/head"
grep -v '^"SS"\|^"IN"' "$folder/online.txt" >"$work/rest"
cat "$work/head" "$work/rest" >"$folder/online.txt"
start_program
open_setup
xdotool key alt+e
sleep 0.5
grep -q '^"TL","444"' "$folder/online.txt" || fail "the restart did not show the stored track length"
finish

# A write that fails: the old file stays and the message says so.
cp "$folder/online.txt" "$work/before"
start_program 1
open_setup
xdotool key alt+e
wait_window '^Error Detected$' || fail "no message for the failed write"
xdotool key Return
wait_window '^Error Detected$' gone || fail "the message did not close"
cmp -s "$folder/online.txt" "$work/before" || fail "the failed write changed online.txt"
finish
echo "setup end to end: passed"
