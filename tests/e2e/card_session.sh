# The session of the end-to-end scripts that run on the fake PCI card or the stand-in
# USB module (sourced, POSIX sh): the tools check and work folder of e2e_common.sh, the
# board made ready, then the usual X session of x_session.sh with the board selected
# and $settings.
#
# The card (the default): the card program started on a simulated sysfs folder in
# $work, the card selected ("PI"), the program reaching it through KESTRUN_PCI_SYSFS;
# the card ends with the script (killed at its exit, or by the kernel once the script's
# process is gone). With $card_lanes set the card is served through FUSE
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
# Sets $card_log (the board's log); the steps of card_steps.sh use it.
. "$(dirname "$0")/e2e_common.sh"
. "$(dirname "$0")/card_steps.sh"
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
            --lanes "$card_lanes" --plan "$work/plan" ${card_timeout_s:+--timeout-s "$card_timeout_s"} \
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
        wait_until "$wait_s" card_laid_out "$work/sysfs" || fail "the fake card laid out no card: $(cat "$work/card.out")"
        KESTRUN_PCI_SYSFS="$work/sysfs"
        export KESTRUN_PCI_SYSFS
    else
        start_plain_card "$work/sysfs"
    fi
    settings="\"PI\",1\\r\\n${settings:-}"
    . "$(dirname "$0")/x_session.sh"
fi

