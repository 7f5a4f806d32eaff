# The usual session of the end-to-end scripts (sourced, POSIX sh): a virtual X server
# at 1024x768 (or $screen, when the script sets it) with openbox, the program installed
# into a fresh program folder without the picture show or sound, and started there.
# Needs $build, takes extra settings lines in $settings ('"PI",1\r\n'); sets $work,
# $folder, $prog (run_program) and DISPLAY; skips (77) without Xvfb, openbox or xdotool. A script
# that sourced e2e_common.sh itself keeps its work folder.
[ -n "${e2e_common:-}" ] || . "$(dirname "$0")/e2e_common.sh"
start_x "${screen:-1024x768}x24"
install_program "$build" "${settings:-}"
run_program
