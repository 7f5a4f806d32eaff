# The usual session of the end-to-end scripts (sourced, POSIX sh): a virtual X server
# at 1024x768 with openbox, the program installed into a fresh program folder without
# the picture show or sound, and started there. Needs $build; sets $work, $folder,
# $prog and DISPLAY; skips (77) without Xvfb, openbox or xdotool.
. "$(dirname "$0")/e2e_common.sh"
start_x 1024x768x24
install_program "$build" ''
(cd "$folder" && QT_QPA_PLATFORM=xcb exec ./Kestrun >"$work/log" 2>&1) &
prog=$!
pids="$prog $pids"
