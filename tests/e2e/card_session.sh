# The session of the end-to-end scripts that run on the fake PCI card (sourced, POSIX
# sh): the tools check and work folder of e2e_common.sh, the card program started on a
# simulated sysfs folder in $work with the options in $card_options (ended with the
# script), then the usual X session of x_session.sh with the card selected ("PI") and
# $settings, the program reaching the card through KESTRUN_PCI_SYSFS. Sets $card_log;
# card_fail also shows the card's log; open_race_window opens the race window from the
# main menu through "&Online" and Continue and sets $race.
. "$(dirname "$0")/e2e_common.sh"
mkdir "$work/sysfs"
card_log="$work/card.log"
"$build/tests/fake_pci_card" --root "$work/sysfs" --log "$card_log" $card_options \
    >"$work/card.out" 2>&1 &
pids="$! $pids"
for i in $(seq 50); do ls "$work/sysfs" | grep -q . && break; sleep 0.1; done
ls "$work/sysfs" | grep -q . || fail "the fake card laid out no card: $(cat "$work/card.out")"
KESTRUN_PCI_SYSFS="$work/sysfs"
export KESTRUN_PCI_SYSFS
settings="\"PI\",1\\r\\n${settings:-}"
. "$(dirname "$0")/x_session.sh"

card_fail() {
    echo "card log:"
    cat "$card_log" "$work/card.out" 2>/dev/null
    fail "$@"
}

# Waits up to $2 seconds until the card's log has a line matching $1.
wait_card() {
    for i in $(seq $(($2 * 10))); do
        grep -q "$1" "$card_log" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

open_race_window() {
    wait_window '^Race Management Software' || fail "the main menu did not open"
    activate '^Race Management Software'
    # "&Online" shares its access key with "T&otal Time": click it. At 1024 x 768 the
    # menu fills the screen and the button's centre is at 972,695.
    xdotool mousemove --window "$window" 972 695 click 1
    wait_window '^Online Monitor$' || fail "Online showed no found dialog"
    activate '^Online Monitor$'
    sleep 1
    xdotool key alt+c
    wait_window '^Online Control$' || fail "Continue opened no race window"
    activate '^Online Control$'
    race=$window
}
