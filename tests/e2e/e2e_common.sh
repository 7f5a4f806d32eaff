# Shared steps of the end-to-end scripts (sourced): the tools check (77: skipped), a
# work folder removed at exit with every process listed in $pids and every mount in
# $mounts, a real X server with a window manager, the program installed into a
# program folder, and waits.
#
# Every wait waits for its condition, never for a fixed time, up to a limit that a
# loaded 2-core machine stays well inside ($wait_s seconds, 60 unless set), and a
# script that gives up says what it was waiting for.

for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
wait_s=${E2E_WAIT_S:-60}
work=$(mktemp -d)
e2e_common=1
pids=
mounts=
cleanup() {
    for pid in $prog $pids; do kill "$pid" 2>/dev/null; done
    # A card's mount goes when its process ends; one left behind (a card killed
    # hard) is detached, so the work folder can go.
    for mnt in $mounts; do
        for i in $(seq 50); do grep -q " $mnt " /proc/mounts || break; sleep 0.1; done
        grep -q " $mnt " /proc/mounts && fusermount3 -u -z "$mnt" 2>/dev/null
    done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
# Away from the desktop, whoever starts the script (CTest sets the same): printouts
# into PDF files, the print system, the sound server and the session bus pointed at
# sockets that do not exist, a home and XDG folders of its own in the work folder;
# the X server is the script's own (start_x).
mkdir -p "$work/home" "$work/config" "$work/data" "$work/cache" "$work/state" "$work/runtime"
chmod 700 "$work/runtime"
HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data
XDG_CACHE_HOME=$work/cache XDG_STATE_HOME=$work/state XDG_RUNTIME_DIR=$work/runtime
KESTRUN_NO_PRINTER=1 CUPS_SERVER=$work/no-cups.sock PULSE_SERVER=unix:$work/no-pulse.sock
DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus.sock
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR \
    KESTRUN_NO_PRINTER CUPS_SERVER PULSE_SERVER DBUS_SESSION_BUS_ADDRESS
unset PRINTER LPDEST DISPLAY WAYLAND_DISPLAY
# With E2E_KEEP set to a folder, a failing script leaves there a picture of the
# screen and its work folder's files, for a look at what it met.
fail() {
    echo "FAIL: $*"
    [ -f "$work/log" ] && cat "$work/log"
    # What the screen showed, and whether the program still ran.
    if [ -n "${DISPLAY:-}" ]; then
        echo "visible windows:"
        xdotool search --onlyvisible --name '' getwindowname %@ 2>/dev/null | grep -v '^$' | sed 's/^/  /'
    fi
    [ -n "${prog:-}" ] && { kill -0 "$prog" 2>/dev/null && echo "the program was running" || echo "the program had ended"; }
    if [ -n "${wm:-}" ]; then
        kill -0 "$wm" 2>/dev/null && echo "openbox was running" || echo "openbox had ended"
        [ -s "$work/openbox.log" ] && sed 's/^/openbox: /' "$work/openbox.log"
    fi
    if [ -n "${E2E_KEEP:-}" ]; then
        mkdir -p "$E2E_KEEP"
        command -v import >/dev/null 2>&1 && import -window root "$E2E_KEEP/screen.png" 2>/dev/null
        cp -r "$work"/*.log "$work"/*.out "$folder" "$E2E_KEEP" 2>/dev/null
    fi
    exit 1
}

# The size of window $1 with the window manager's frame and title bar: "WIDTH HEIGHT".
framed() { xprop -id "$1" _NET_FRAME_EXTENTS | grep -q '= '; }
outer_size() {
    wait_for "the window manager to frame window $1" framed "$1"
    set -- $(xdotool getwindowgeometry --shell "$1" | sed -n 's/^WIDTH=//p; s/^HEIGHT=//p') \
        $(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,/ /g')
    echo "$(($1 + $3 + $4)) $(($2 + $5 + $6))"
}

# Runs the command (the rest of the arguments) every 0.1 s until it succeeds, for up
# to $1 seconds; false when it never did.
wait_until() {
    limit=$(($1 * 10))
    shift
    i=0
    while [ $i -lt $limit ]; do
        "$@" && return 0
        sleep 0.1
        i=$((i + 1))
    done
    "$@"
}

# wait_for WHAT COMMAND...: waits up to $wait_s seconds for the command to succeed,
# or fails saying what it waited for.
wait_for() {
    what=$1
    shift
    wait_until "$wait_s" "$@" || fail "gave up after ${wait_s} s waiting for $what"
}

# Starts Xvfb at the given size on a display picked at random from 100 to 999, and
# openbox, and waits until openbox manages the screen, so that no window is mapped
# while the window manager is still starting. Display numbers picked at random keep
# tests running side by side from taking up a number another test's server has only
# just left (a server asked for a taken number ends at once). A start whose window
# manager cannot reach the server, or never manages it, is tried again on another
# display.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
x_up() { [ -s "$work/display" ] || ! kill -0 "$xvfb" 2>/dev/null; }
wm_up_or_gone() { wm_ready || ! kill -0 "$wm" 2>/dev/null; }
start_x() {
    for attempt in 1 2 3 4 5; do
        n=$(($(od -An -N2 -tu2 /dev/urandom) % 900 + 100))
        : >"$work/display"
        Xvfb ":$n" -screen 0 "$1" -displayfd 3 3>"$work/display" >"$work/xvfb.log" 2>&1 &
        xvfb=$!
        pids="$xvfb $pids"
        wait_until "$wait_s" x_up
        if [ ! -s "$work/display" ]; then
            kill "$xvfb" 2>/dev/null
            continue
        fi
        DISPLAY=:$(cat "$work/display")
        export DISPLAY
        openbox >"$work/openbox.log" 2>&1 &
        wm=$!
        pids="$wm $pids"
        wait_until "$wait_s" wm_up_or_gone
        wm_ready && return 0
        echo "attempt $attempt: openbox did not manage display $DISPLAY:" $(cat "$work/openbox.log")
        kill "$wm" "$xvfb" 2>/dev/null
    done
    fail "no X server with openbox after $attempt attempts"
}

# Installs the program from the build folder into $folder ($work/Kestrun, or the
# folder $3 in $work) with a settings file of the given lines (no picture show and no
# sound always) and one class name.
install_program() {
    folder="$work/${3:-Kestrun}"
    cmake --install "$1" --prefix "$folder" >/dev/null || fail "install"
    printf '"SS",0\r\n"IN",0\r\n%b"END",0\r\n' "$2" >"$folder/online.txt"
    printf '"CLS1 Open"\r\n' >"$folder/Classnam.txt"
}

# Starts the installed program in $folder (its output added to $work/log).
run_program() {
    (cd "$folder" && QT_QPA_PLATFORM=xcb exec ./Kestrun >>"$work/log" 2>&1) &
    prog=$!
    pids="$prog $pids"
}

# Visible windows (menus too): a new menu or message adds one.
visible_windows() { xdotool search --onlyvisible --name '' 2>/dev/null | wc -l; }
more_windows() { [ "$(visible_windows)" -gt "$1" ]; }
windows_back_to() { [ "$(visible_windows)" -le "$1" ]; }

window_shown() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }
window_gone() { ! window_shown "$1"; }

# Waits until a visible window's name matches (or, with "gone", none does).
wait_window() {
    if [ "$2" = gone ]; then
        wait_until "$wait_s" window_gone "$1"
    else
        wait_until "$wait_s" window_shown "$1"
    fi
}

# Waits until a file exists and is not empty.
wait_file() {
    wait_until "$wait_s" test -s "$1"
}

# Waits until the program has ended.
program_ended() { ! kill -0 "$prog" 2>/dev/null; }
wait_program_end() {
    wait_until "$wait_s" program_ended
}

# The first visible window whose name matches, activated: it has the focus before
# the next key goes out. The window manager keeps a window that has gone (with its
# program) as the active one, so the window must also still be there; and when the
# program has ended, the script says so at once, at the step that wanted the focus.
has_focus() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && xdotool getwindowname "$1" >/dev/null 2>&1
}
activate() {
    wait_window "$1" || fail "no window '$1' to activate"
    window=$(xdotool search --onlyvisible --name "$1" | head -1)
    wait_until "$wait_s" focus_window "$window" || fail "window '$1' did not take the focus"
}
focus_window() {
    [ -n "${prog:-}" ] && program_ended &&
        fail "the program had ended before window $1 could take the focus"
    has_focus "$1" && return 0
    xdotool windowactivate "$1" >/dev/null 2>&1
    has_focus "$1"
}
