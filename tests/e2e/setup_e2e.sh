#!/bin/sh
# End to end under a real X server and window manager: "Setup" on the main menu opens
# the offline parameter setup; "Store Setup" writes online.txt whole (117 lines ending
# "END"); a restart shows the stored values; a write that fails keeps the old file
# byte for byte and says "Unable to Create File".
# Usage: setup_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/x_session.sh"

# Opens the offline setup from the main menu.
open_setup() {
    wait_window '^Race Management Software' || fail "the main menu did not open"
    activate '^Race Management Software'
    xdotool key alt+s
    wait_window '^Offline Parameter Setup$' || fail "Setup did not open the offline setup"
    activate '^Offline Parameter Setup$'
}

# online.txt written again since the stamp $1 (its modification time).
settings_stamp() { stat -c %y "$folder/online.txt" 2>/dev/null; }
settings_rewritten() { [ "$(settings_stamp)" != "$1" ]; }
store_setup() {
    before=$(settings_stamp)
    xdotool key alt+e
    wait_until "$wait_s" settings_rewritten "$before" || fail "gave up waiting for Store Setup to write online.txt"
}

# Closes the setup with Esc and ends the program with Exit.
finish() {
    xdotool key Escape
    wait_window '^Offline Parameter Setup$' gone || fail "Esc did not close the setup"
    exit_program
}

# A new track length, stored (the program started by the session).
open_setup
xdotool key alt+t ctrl+a
xdotool type 444
store_setup
lines=$(wc -l <"$folder/online.txt")
[ "$lines" -eq 117 ] || fail "online.txt holds $lines lines"
tail -n 1 "$folder/online.txt" | grep -q '^"END"' || fail "online.txt does not end with END"
grep -q '^"TL","444"' "$folder/online.txt" || fail "the typed track length was not stored"
finish

# After a restart the window shows the stored value: stored again unchanged, it stays.
printf '"SS",0\r\n"IN",0\r\n' >"$work/head"
grep -v '^"SS"\|^"IN"' "$folder/online.txt" >"$work/rest"
cat "$work/head" "$work/rest" >"$folder/online.txt"
run_program
open_setup
store_setup
grep -q '^"TL","444"' "$folder/online.txt" || fail "the restart did not show the stored track length"
finish

# A write that fails: the old file stays and the message says so.
cp "$folder/online.txt" "$work/before"
run_program 1
open_setup
xdotool key alt+e
wait_window '^Error Detected$' || fail "no message for the failed write"
xdotool key Return
wait_window '^Error Detected$' gone || fail "the message did not close"
cmp -s "$folder/online.txt" "$work/before" || fail "the failed write changed online.txt"
finish
echo "setup end to end: passed"
