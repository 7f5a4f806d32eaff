#!/usr/bin/env bash
# The desktop's real-time service (RealtimeKit) on a machine without a desktop session,
# so that the benches can race as an ordinary desktop user does: with real-time
# priority refused by the system (CROSSING_STAMP_RT=refused) and granted by the
# service instead.
#
#   bench/realtime_kit_service.sh start    (as root)
#   bench/realtime_kit_service.sh stop
#
# start installs rtkit where it is missing and starts what a desktop has running: the
# system bus (where none answers at /run/dbus/system_bus_socket), polkitd with a rule
# that lets every process ask RealtimeKit (on a desktop the package's own policy grants
# it to the active session), and rtkit-daemon. stop ends what start started and removes
# the rule. Meant for a bench machine only: the rule is wider than a desktop's policy.
set -euo pipefail
rule=/etc/polkit-1/rules.d/49-kestrun-bench-realtime-kit.rules
state=/run/kestrun-bench-realtime-kit
socket=/run/dbus/system_bus_socket

[ "$(id -u)" = 0 ] || { echo "run as root" >&2; exit 1; }

started() { [ -f "$state/$1.pid" ] && kill -0 "$(cat "$state/$1.pid")" 2>/dev/null; }

# Waits up to a minute for the condition, saying what it waited for when it gives up.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 600); do
        "$@" && return 0
        sleep 0.1
    done
    echo "gave up waiting for $what" >&2
    return 1
}
bus_answers() { dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.GetId >/dev/null 2>&1; }
name_owned() {
    dbus-send --system --print-reply --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner "string:$1" 2>/dev/null |
        grep -q 'boolean true'
}

case ${1:-} in
start)
    if ! dpkg-query -W -f='${Status}' rtkit 2>/dev/null | grep -q "install ok installed"; then
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q rtkit </dev/null
    fi
    mkdir -p "$state" /run/dbus
    if ! bus_answers; then
        rm -f "$socket"
        dbus-daemon --system --fork --print-pid >"$state/dbus.pid"
        wait_for "the system bus" bus_answers
    fi
    mkdir -p "$(dirname "$rule")"
    cat >"$rule.tmp" <<'EOF'
// Bench machine without a desktop session: every process may ask RealtimeKit.
polkit.addRule(function (action, subject) {
    if (action.id.indexOf("org.freedesktop.RealtimeKit1.") === 0)
        return polkit.Result.YES;
});
EOF
    mv "$rule.tmp" "$rule"
    if ! name_owned org.freedesktop.PolicyKit1; then
        /usr/lib/polkit-1/polkitd --no-debug >/dev/null 2>&1 &
        echo $! >"$state/polkitd.pid"
        wait_for "polkitd on the system bus" name_owned org.freedesktop.PolicyKit1
    fi
    if ! name_owned org.freedesktop.RealtimeKit1; then
        /usr/libexec/rtkit-daemon >/dev/null 2>&1 &
        echo $! >"$state/rtkit.pid"
        wait_for "rtkit-daemon on the system bus" name_owned org.freedesktop.RealtimeKit1
    fi
    echo "RealtimeKit serves on the system bus"
    ;;
stop)
    for what in rtkit polkitd dbus; do
        if started "$what"; then
            kill "$(cat "$state/$what.pid")" 2>/dev/null || true
        fi
        rm -f "$state/$what.pid"
    done
    rm -f "$rule"
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
