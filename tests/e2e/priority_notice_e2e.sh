#!/bin/sh
# End to end under a real X server: the lap timing's priority as a race director
# without the limits file meets it. The program runs with the system's real-time and
# nice rights taken away (rtprio and nice limits 0, and as root no CAP_SYS_NICE), as
# an ordinary user without limits/95-kestrun.conf.
#
# 1. No RealtimeKit (the system bus the harness names does not exist): the track
#    diagnostics window says "Lap timing: normal priority"; the first race window
#    tells the director, before any race, that lap times may be late and what fixes
#    it, on the screen and on standard error; the next race window of the same
#    program start tells nothing.
# 2. As root, a stand-in RealtimeKit (tests/fake_realtime_kit) on a bus of the test's
#    own: the program asks it, the diagnostics window says "real-time priority
#    (RealtimeKit)" and the race window tells nothing.
#
# The windows' texts are read from pictures of them (ImageMagick's import, tesseract).
# Usage: priority_notice_e2e.sh <build folder>. Skips (77) without Xvfb, openbox,
# xdotool, import, tesseract or prlimit.
build=${1:?build folder}

for tool in import convert tesseract prlimit; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
if [ "$(id -u)" = 0 ]; then
    command -v setpriv >/dev/null 2>&1 || { echo "no setpriv: skipped"; exit 77; }
    program_wrapper="prlimit --rtprio=0 --nice=0 setpriv --bounding-set=-sys_nice --"
else
    program_wrapper="prlimit --rtprio=0 --nice=0 --"
fi
# shellcheck disable=SC2086
if $program_wrapper chrt -f 20 true 2>/dev/null; then
    echo "the system grants real-time priority even so: skipped"
    exit 77
fi

card_options="--laps 0"
. "$(dirname "$0")/card_session.sh"

notice='Lap times may be \(a few milliseconds late\|up to [0-9]* ms off\)'

# The text of window $1 as tesseract reads it from a picture of it, twice the size.
window_text() {
    import -window "$1" "$work/shot.png" 2>/dev/null &&
        convert "$work/shot.png" -resize 200% -colorspace Gray "$work/shot-big.png" &&
        tesseract "$work/shot-big.png" - 2>/dev/null | tr '\n' ' '
}
# Whether window $1 shows the text $2 (a grep pattern); what was read stays in
# $last_read, for a second look at the same picture.
window_says() {
    last_read=$(window_text "$1")
    echo "$last_read" | grep -q "$2"
}
notices_told() { grep -c "$notice" "$work/log"; }

# The diagnostics window from the found dialog: shows the line $1.
diagnostics_say() {
    open_found_dialog
    press_until_window alt+d '^Track Diagnostics$' '^Online Monitor$' ||
        fail "&Diagnostics opened no diagnostics window"
    activate '^Track Diagnostics$'
    wait_until "$wait_s" window_says "$window" "$1" ||
        fail "the diagnostics window does not say '$1'; it read: $last_read"
    echo "the diagnostics window says '$1'"
    xdotool key Escape
    wait_window '^Track Diagnostics$' gone || fail "Esc did not close the diagnostics window"
    # On the PCI card the found dialog closes with the diagnostics and the race window
    # follows; where it stays, Continue opens the race window.
    wait_until "$wait_s" shown_or_gone '^Online Control$' '^Online Monitor$'
    if ! window_shown '^Online Control$'; then
        activate '^Online Monitor$'
        press_until_window alt+c '^Online Control$' '^Online Monitor$' ||
            fail "Continue opened no race window"
    fi
    activate '^Online Control$'
    race=$window
}
# Closes the race window as the director does, through the window manager (alt+F4:
# a close request the window answers), and waits for the menu to take input again.
close_race_window() {
    activate '^Online Control$'
    xdotool key alt+F4
    wait_window '^Online Control$' gone || fail "the race window did not close"
    activate '^Race Management Software'
}
# The race window $race shows the heading of its controls (so the picture was read),
# and the notice or not as $1 says (yes / no), in the same picture where it can (the
# notice is there as the window shows).
race_window_tells() {
    wait_until "$wait_s" window_says "$race" "Race Controls" ||
        fail "the race window's picture reads as: $last_read"
    if [ "$1" = yes ]; then
        echo "$last_read" | grep -q "$notice" || wait_until "$wait_s" window_says "$race" "$notice" ||
            fail "the race window does not tell the director; it read: $last_read"
    elif echo "$last_read" | grep -q "$notice"; then
        fail "the race window told the director again"
    fi
}

# 1. Neither the system nor a service grants it.
diagnostics_say 'Lap timing: normal priority'
race_window_tells yes
[ "$(notices_told)" = 1 ] || fail "standard error has the notice $(notices_told) times, not once: $(cat "$work/log")"
echo "the first race window told the director, on the screen and on standard error"
close_race_window
open_race_window
race_window_tells no
[ "$(notices_told)" = 1 ] || fail "the second race window told the director again on standard error"
echo "the second race window told nothing"
close_race_window
exit_program

# 2. The service grants it.
if [ "$(id -u)" != 0 ] || ! command -v dbus-daemon >/dev/null 2>&1; then
    echo "priority notice end to end: passed (the granting service needs root and dbus-daemon)"
    exit 0
fi
dbus-daemon --session --nofork --address="unix:path=$work/system-bus" >"$work/bus.out" 2>&1 &
pids="$! $pids"
wait_until "$wait_s" test -S "$work/system-bus" || fail "the test's own bus did not start: $(cat "$work/bus.out")"
"$build/tests/fake_realtime_kit" --address "unix:path=$work/system-bus" --log "$work/service.log" \
    >"$work/service.out" 2>&1 &
pids="$! $pids"
service_ready() { grep -q ready "$work/service.log" 2>/dev/null; }
wait_until "$wait_s" service_ready ||
    fail "the stand-in service did not start: $(cat "$work/service.out")"
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/system-bus
export DBUS_SYSTEM_BUS_ADDRESS
run_program
diagnostics_say 'real-time priority (RealtimeKit)'
race_window_tells no
grep -q 'MakeThreadRealtime.*priority 20' "$work/service.log" ||
    fail "the program did not ask the service: $(cat "$work/service.log")"
[ "$(notices_told)" = 1 ] || fail "the program told the director where the service granted it"
close_race_window
exit_program
echo "priority notice end to end: passed"
