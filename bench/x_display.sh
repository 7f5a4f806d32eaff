# Sourced by the bench table scripts: a scratch folder $work, removed at exit, and
# Xvfb on a free display with openbox for the xcb rows, stopped at exit. Sets $display
# and $platforms ("offscreen", or "offscreen xcb" once the server runs). When Xvfb or
# openbox is missing it says so and leaves the offscreen rows only.
work=$(mktemp -d)
xpids=
cleanup() {
    for pid in $xpids; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

platforms="offscreen"
if ! command -v Xvfb >/dev/null 2>&1; then
    echo "Xvfb is missing (Debian package xvfb): no X server, so no xcb rows."
elif ! command -v openbox >/dev/null 2>&1; then
    echo "openbox is missing (Debian package openbox): no window manager, so no xcb rows."
else
    Xvfb -displayfd 3 -screen 0 1280x1024x24 3>"$work/display" >/dev/null 2>&1 &
    xpids="$!"
    for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    if [ -s "$work/display" ]; then
        display=":$(cat "$work/display")"
        DISPLAY=$display openbox >/dev/null 2>&1 &
        xpids="$! $xpids"
        echo "Started Xvfb on $display with openbox for the xcb rows."
        platforms="offscreen xcb"
    else
        echo "Xvfb did not start: no xcb rows."
    fi
fi
