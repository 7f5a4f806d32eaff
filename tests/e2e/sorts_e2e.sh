#!/bin/sh
# End to end under a real X server at 1024x768: each of the main menu's nine sort
# buttons opens its window; without a results file "&Sort" ("&Main View" in the
# viewer filter) reports the missing file ("Error Detected"), and with an empty one
# the sort finds nothing ("Sort Error"). Windows with a name list first say that no
# last sequence file exists ("Retrive Error"). Usage: sorts_e2e.sh <build folder>.
# Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/x_session.sh"

wait_long() { wait_window "$@"; }

wait_long '^Race Management Software' || fail "the main menu did not open"

# Answers a message box of this title with Return.
answer() {
    wait_long "^$1\$" || fail "$2: no '$1' message"
    activate "^$1\$"
    xdotool key Return
    wait_long "^$1\$" gone || fail "$2: the '$1' message stayed"
}

# key, caption, has a name list, needs a driver, sort key (or Return), message title
run_window() {
    activate '^Race Management Software'
    xdotool key "alt+$1"
    [ "$3" = yes ] && answer "Retrive Error" "$2"
    wait_long "^$2\$" || fail "alt+$1 opened no '$2'"
    activate "^$2\$"
    win=$window
    if [ "$4" = yes ]; then
        # The driver box: first in the fields frame, below the date lists.
        xdotool mousemove --window "$win" 90 104 click 1
        xdotool type --delay 20 "Ann"
    fi
    # "&Sort" by its access key, or Return (the default button) where a frame's
    # caption shares the key.
    if [ "$5" = Return ]; then xdotool key Return; else xdotool key "alt+$5"; fi
    answer "$6" "$2"
    activate "^$2\$"
    xdotool key Escape
    wait_long "^$2\$" gone || fail "Escape left '$2' open"
}

all() {
    run_window l "League Points" yes no s "$1"
    run_window t "Time Sort" yes no s "$1"
    run_window p "Race Position Sort" yes no Return "$1"
    run_window c "Drivers Class League" yes yes s "$1"
    run_window m "Constructors League Table" yes no s "$1"
    run_window a "Drivers Lap sort" yes no s "$1"
    run_window i "Total Race Time Sort" yes no s "$1"
    run_window d "Drivers Statistics" yes yes s "$1"
}

all "Error Detected"
run_window r "Offline  Viewer" no no m "Error Detected"
: >"$folder/results.txt"
all "Sort Error"
echo "sort windows end to end: passed"
