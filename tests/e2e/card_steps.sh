# Steps on the fake PCI card and the race window of the end-to-end scripts (sourced
# after e2e_common.sh, POSIX sh). $card_log is the board's log: card_fail also shows
# it, wait_card waits for a line in it. start_plain_card starts the plain-file card
# (one lane, the options in $card_options) on a new simulated sysfs folder and points
# the program at it; open_race_window opens the race window from the main menu
# through "&Online" and Continue and sets $race.

# Starts the plain-file card on the sysfs folder $1 (created here), logging to
# $card_log, and points a program started afterwards at it (KESTRUN_PCI_SYSFS).
start_plain_card() {
    mkdir -p "$1"
    "$build/tests/fake_pci_card" --root "$1" --log "$card_log" $card_options \
        >"$work/card.out" 2>&1 &
    pids="$! $pids"
    wait_until "$wait_s" card_laid_out "$1" || fail "the fake card laid out no card: $(cat "$work/card.out")"
    KESTRUN_PCI_SYSFS=$1
    export KESTRUN_PCI_SYSFS
}
card_laid_out() { ls "$1" | grep -q .; }

# The board's log, without the module's routine input reports.
card_fail() {
    echo "card log:"
    grep -v ' input [0-9]*: ' "$card_log" 2>/dev/null
    cat "$work/card.out" 2>/dev/null
    fail "$@"
}

# Waits up to $2 seconds (at least $wait_s) until the card's log has a line matching $1.
card_logged() { grep -q "$1" "$card_log" 2>/dev/null; }
wait_card() {
    limit=${2:-$wait_s}
    [ "$limit" -lt "$wait_s" ] && limit=$wait_s
    wait_until "$limit" card_logged "$1"
}

# The found dialog "Online Monitor" from the main menu's "&Online", activated.
open_found_dialog() {
    activate '^Race Management Software'
    # "&Online" shares its access key with "T&otal Time": click it. At 1024 x 768 the
    # menu fills the screen and the button's centre is at 972,695.
    xdotool mousemove --window "$window" 972 695 click 1
    activate '^Online Monitor$'
}
open_race_window() {
    open_found_dialog
    press_until_window alt+c '^Online Control$' '^Online Monitor$' ||
        fail "Continue opened no race window"
    activate '^Online Control$'
    race=$window
}

# Presses the key $1 in window $3 until a window matching $2 shows. Once $3 has gone
# the press was taken: then only the wait for $2 remains. Pressed again only while
# $3 is still there after the usual limit (a press it did not take was lost).
press_until_window() {
    for try in 1 2 3; do
        if window_shown "$3"; then
            window=$(xdotool search --onlyvisible --name "$3" | head -1)
            [ -n "$window" ] && wait_until 10 focus_window "$window"
            xdotool key "$1"
        fi
        wait_until "$wait_s" shown_or_gone "$2" "$3"
        window_shown "$2" && return 0
        window_gone "$3" && { wait_window "$2"; return; }
    done
    return 1
}
shown_or_gone() { window_shown "$1" || window_gone "$2"; }

# The last value the board's log shows for register $1 (lights, lamps or relays); 0
# where it logged none (the registers start at 0).
last_logged() {
    v=$(grep -E "^[0-9.]+ $1 [0-9]+\$" "$card_log" 2>/dev/null | tail -1 | sed 's/.* //')
    echo "${v:-0}"
}
registers() { echo "lights $(last_logged lights), lamps $(last_logged lamps), relays $(last_logged relays)"; }
lights_out() { [ "$(last_logged lights)" = 0 ] && [ "$(last_logged lamps)" = 0 ]; }
# Mid-race: the green light and a lamp on.
green_and_lamp() { [ "$(last_logged lights)" = 2 ] && [ "$(last_logged lamps)" != 0 ]; }
# The light writes the board has logged, and whether there are more than $1.
lights_lines() { grep -c ' lights ' "$card_log" 2>/dev/null; }
more_lights() { [ "$(lights_lines)" -gt "$1" ]; }
