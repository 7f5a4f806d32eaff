# The session of the end-to-end scripts that run on the fake PCI card or the stand-in
# USB module (sourced, POSIX sh): the tools check and work folder of e2e_common.sh, the
# board made ready, then the usual X session of x_session.sh with the board selected
# and $settings.
#
# The card (the default): the card program started on a simulated sysfs folder in
# $work, the card selected ("PI"), the program reaching it through KESTRUN_PCI_SYSFS;
# the card ends with the script. With $card_lanes set the card is served through FUSE
# (every register access reaches the card's logic; the lane test finds $card_lanes
# lanes) with the lap plans given in $card_plan_text; the script skips (77) where FUSE
# cannot be had. Otherwise the card is the plain-file one with the options in
# $card_options.
#
# With $board "usb": the stand-in USB module (tests/fake_usb_module), a library the
# program loads in place of hidapi's through LD_LIBRARY_PATH, with $card_lanes lanes
# and the plans of $card_plan_text; the module selected ("PI" off, "BA" 256). Creating
# the file $usb_unplug pulls the module out.
#
# Sets $card_log (the board's log); card_fail also shows it; wait_card waits for a
# line in it; open_race_window opens the race window from the main menu through
# "&Online" and Continue and sets $race.
. "$(dirname "$0")/e2e_common.sh"
card_log="$work/card.log"
if [ "${board:-card}" = usb ]; then
    module_dir="$build/tests/fake_usb_module"
    [ -e "$module_dir/libhidapi-hidraw.so.0" ] ||
        fail "no stand-in USB module in $module_dir: build the tests first"
    printf '%s\n' "${card_plan_text:-}" >"$work/plan"
    usb_unplug="$work/unplug"
    KESTRUN_FAKE_USB_LOG=$card_log KESTRUN_FAKE_USB_PLAN=$work/plan
    KESTRUN_FAKE_USB_LANES=${card_lanes:-4} KESTRUN_FAKE_USB_UNPLUG=$usb_unplug
    LD_LIBRARY_PATH=$module_dir${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
    export KESTRUN_FAKE_USB_LOG KESTRUN_FAKE_USB_PLAN KESTRUN_FAKE_USB_LANES \
        KESTRUN_FAKE_USB_UNPLUG LD_LIBRARY_PATH
    settings="\"PI\",0\\r\\n\"BA\",256\\r\\n${settings:-}"
    . "$(dirname "$0")/x_session.sh"
    # The installed program must reach the stand-in, not the machine's hidapi (a
    # DT_RPATH in the program would win over LD_LIBRARY_PATH; a DT_RUNPATH does not).
    ldd "$folder/Kestrun" | grep -q "libhidapi-hidraw.so.0 => $module_dir/" || {
        ldd "$folder/Kestrun" | grep hidapi
        readelf -d "$folder/Kestrun" | grep -i 'rpath\|runpath'
        fail "the installed program does not load the stand-in USB module"
    }
else
    mkdir "$work/sysfs"
    if [ -n "${card_lanes:-}" ]; then
        [ -e /dev/fuse ] || { echo "no /dev/fuse: skipped"; exit 77; }
        printf '%s\n' "${card_plan_text:-}" >"$work/plan"
        "$build/tests/fake_pci_card" --fuse "$work/sysfs" --log "$card_log" \
            --lanes "$card_lanes" --plan "$work/plan" --timeout-s "${card_timeout_s:-900}" \
            >"$work/card.out" 2>&1 &
        card_pid=$!
        pids="$card_pid $pids"
        mounts="$work/sysfs $mounts"
        card_ready() {
            grep -q 'serving' "$card_log" 2>/dev/null && return 0
            kill -0 "$card_pid" 2>/dev/null || return 0
            return 1
        }
        wait_until "$wait_s" card_ready || fail "the FUSE card did not start: $(cat "$work/card.out")"
        if ! grep -q 'serving' "$card_log" 2>/dev/null; then
            wait "$card_pid"
            [ $? -eq 77 ] && { echo "$(cat "$work/card.out"): skipped"; exit 77; }
            fail "the FUSE card ended: $(cat "$work/card.out")"
        fi
    else
        "$build/tests/fake_pci_card" --root "$work/sysfs" --log "$card_log" $card_options \
            >"$work/card.out" 2>&1 &
        pids="$! $pids"
    fi
    card_laid_out() { ls "$work/sysfs" | grep -q .; }
    wait_until "$wait_s" card_laid_out || fail "the fake card laid out no card: $(cat "$work/card.out")"
    KESTRUN_PCI_SYSFS="$work/sysfs"
    export KESTRUN_PCI_SYSFS
    settings="\"PI\",1\\r\\n${settings:-}"
    . "$(dirname "$0")/x_session.sh"
fi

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

open_race_window() {
    activate '^Race Management Software'
    # "&Online" shares its access key with "T&otal Time": click it. At 1024 x 768 the
    # menu fills the screen and the button's centre is at 972,695.
    xdotool mousemove --window "$window" 972 695 click 1
    activate '^Online Monitor$'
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
