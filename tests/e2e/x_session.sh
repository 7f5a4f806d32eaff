# Shared by the end-to-end scripts (sourced, POSIX sh): a virtual X server at
# 1024x768 with openbox, the program installed into a fresh program folder without
# the picture show or sound, and started there. Needs $build; sets $work, $folder,
# $prog and DISPLAY; skips (77) without Xvfb, openbox or xdotool.
for tool in Xvfb openbox xdotool; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
xvfb=; wm=; prog=
cleanup() {
    for pid in $prog $wm $xvfb; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

# A free display: the server names it.
Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
for i in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
DISPLAY=:$(cat "$work/display")
export DISPLAY
openbox >/dev/null 2>&1 &
wm=$!

folder="$work/Kestrun"
cmake --install "$build" --prefix "$folder" >/dev/null || fail "install"
# No picture show, no sound, class names present: the menu comes up without messages.
printf '"SS",0\r\n"IN",0\r\n"END",0\r\n' >"$folder/online.txt"
printf '"CLS1 Open"\r\n' >"$folder/Classnam.txt"
(cd "$folder" && QT_QPA_PLATFORM=xcb exec ./Kestrun >"$work/log" 2>&1) &
prog=$!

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
