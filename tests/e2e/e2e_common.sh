# Shared steps of the end-to-end scripts (sourced): the tools check (77: skipped), a
# work folder removed at exit with every process listed in $pids, a real X server with
# a window manager, the program installed into a program folder, and window waits.

for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
e2e_common=1
pids=
cleanup() {
    for pid in $prog $pids; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && cat "$work/log"; exit 1; }

# Starts Xvfb on a free display (the server names it) at the given size, and openbox.
start_x() {
    Xvfb -displayfd 3 -screen 0 "$1" 3>"$work/display" >/dev/null 2>&1 &
    pids="$! $pids"
    for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
    [ -s "$work/display" ] || fail "Xvfb did not start"
    DISPLAY=:$(cat "$work/display")
    export DISPLAY
    openbox >/dev/null 2>&1 &
    pids="$! $pids"
}

# Installs the program from the build folder into $folder with a settings file of the
# given lines (no picture show and no sound always) and one class name.
install_program() {
    folder="$work/Kestrun"
    cmake --install "$1" --prefix "$folder" >/dev/null || fail "install"
    printf '"SS",0\r\n"IN",0\r\n%b"END",0\r\n' "$2" >"$folder/online.txt"
    printf '"CLS1 Open"\r\n' >"$folder/Classnam.txt"
}

# Waits until a visible window's name matches (or, with "gone", none does).
wait_window() {
    for i in $(seq 100); do
        if xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then
            [ "$2" = gone ] || return 0
        else
            [ "$2" = gone ] && return 0
        fi
        sleep 0.1
    done
    return 1
}

# The first visible window whose name matches, activated.
activate() {
    window=$(xdotool search --onlyvisible --name "$1" | head -1)
    xdotool windowactivate --sync "$window" 2>/dev/null
    sleep 0.3
}
