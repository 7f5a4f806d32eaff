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
# A race that runs alone (E2E_ALONE, tests/CMakeLists.txt) runs on the pair of cores
# CTest gave it, its processes with it; where CTest gave it none (run without the
# resources file of scripts/test.sh), in turn with the other such races, on the whole
# machine.
if [ -n "${E2E_ALONE:-}" ]; then
    # The logic tests (a program of this build's) are over first, but for those that
    # run alone themselves (KESTRUN_ALONE in their environment), on pairs of their own.
    logic_tests_running() {
        for logic_pid in $(pgrep -f "^${build:?}/tests/unit_tests "); do
            tr '\0' '\n' <"/proc/$logic_pid/environ" 2>/dev/null | grep -qx 'KESTRUN_ALONE=1' ||
                return 0
        done
        return 1
    }
    alone_limit=$(($(date +%s) + 1200))
    while logic_tests_running && [ "$(date +%s)" -lt "$alone_limit" ]; do
        sleep 1
    done
    alone_pair=${CTEST_RESOURCE_GROUP_0_CORE_PAIR:-}
    if [ -n "$alone_pair" ]; then
        alone_cpus=${alone_pair#id:cpus_}
        alone_cpus=$(echo "${alone_cpus%%,*}" | tr _ ,)
        taskset -pc "$alone_cpus" $$ >/dev/null ||
            { echo "FAIL: could not keep the race to cores $alone_cpus"; exit 1; }
        echo "alone on cores $alone_cpus"
    else
        exec 9>"${TMPDIR:-/tmp}/kestrun-e2e-alone-$(id -u).lock"
        flock 9
    fi
fi
wait_s=${E2E_WAIT_S:-60}
work=$(mktemp -d)
e2e_common=1
pids=
mounts=
runners=
runner_gone() { ! kill -0 "$1" 2>/dev/null; }
# Whether process $1 is still one this script started (its child or grandchild). A
# process of ours that ended long ago left its number free, and on a busy machine
# (kernel.pid_max of 32768, several tests and a build forking side by side) the
# number comes round to another program within minutes: another test's Kestrun,
# killed by this script's clean-up, would vanish from its test without a trace.
ours() {
    p=$1
    for depth in 1 2 3; do
        p=$(sed 's/.*) //' "/proc/$p/stat" 2>/dev/null | cut -d' ' -f2)
        [ -n "$p" ] || return 1
        [ "$p" = $$ ] && return 0
    done
    return 1
}
kill_ours() {
    signal=$1
    shift
    for pid; do ours "$pid" && kill "$signal" "$pid" 2>/dev/null; done
}
cleanup() {
    e2e_deadline=
    kill_ours -TERM $prog $pids
    # Each program's runner writes how the program ended into the work folder: it
    # must be done before the folder goes (a program that outlives SIGTERM is killed).
    for pid in $runners; do
        wait_until 20 runner_gone "$pid" || kill_ours -KILL $prog $pids
        wait "$pid" 2>/dev/null
    done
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
DBUS_SYSTEM_BUS_ADDRESS=unix:path=$work/no-system-bus.sock
export HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_CACHE_HOME XDG_STATE_HOME XDG_RUNTIME_DIR \
    KESTRUN_NO_PRINTER CUPS_SERVER PULSE_SERVER DBUS_SESSION_BUS_ADDRESS DBUS_SYSTEM_BUS_ADDRESS
unset PRINTER LPDEST DISPLAY WAYLAND_DISPLAY
# The tools a test calls run on one thread where they would start one per processor
# and spin them while they wait (OpenMP's threads: tesseract, ImageMagick's import and
# convert): on a busy machine eight screen readings side by side each took over 12
# minutes so; on one thread a reading takes about a second of processor.
OMP_THREAD_LIMIT=1 MAGICK_THREAD_LIMIT=1
export OMP_THREAD_LIMIT MAGICK_THREAD_LIMIT
# With E2E_KEEP set to a folder, a failing script leaves there, in a folder of its
# own (several tests run side by side may fail), a picture of the screen and its
# work folder's files, for a look at what it met.
fail() {
    echo "FAIL: $*"
    [ -n "$out_of_time" ] &&
        echo "(that wait was cut short: the test's limit of $E2E_TEST_LIMIT_S s was a minute away)"
    e2e_deadline=  # the minute left is for what follows
    [ -s "$work/log" ] && { echo "the program's output:"; cat "$work/log"; }
    # What the screen showed, and whether the program still ran.
    if [ -n "${DISPLAY:-}" ]; then
        echo "visible windows:"
        xdotool search --onlyvisible --name '' getwindowname %@ 2>/dev/null | grep -v '^$' | sed 's/^/  /'
    fi
    if [ -n "${prog:-}" ] && kill -0 "$prog" 2>/dev/null; then
        echo "the program was running"
    elif [ -n "${prog:-}" ] || [ -e "$work/prog.pid" ]; then
        tell_program_end
    fi
    if [ -n "${wm:-}" ]; then
        kill -0 "$wm" 2>/dev/null && echo "openbox was running" || echo "openbox had ended"
        [ -s "$work/openbox.log" ] && sed 's/^/openbox: /' "$work/openbox.log"
    fi
    if [ -n "${E2E_KEEP:-}" ]; then
        keep=$E2E_KEEP/$(basename "$0" .sh)-$$
        mkdir -p "$keep"
        command -v import >/dev/null 2>&1 && import -window root "$keep/screen.png" 2>/dev/null
        cp -r "$work"/*.log "$work"/*.out "$folder" "$keep" 2>/dev/null
        echo "kept in $keep"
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

# The test's own limit: CTest gives each script its test's TIMEOUT in
# E2E_TEST_LIMIT_S, and every wait ends a minute before that limit (the minute is the
# clean-up's), so a run the machine slowed down fails at the wait it was in, saying
# what it waited for, instead of being ended silently by CTest.
e2e_deadline=
[ -n "${E2E_TEST_LIMIT_S:-}" ] && e2e_deadline=$(($(date +%s) + E2E_TEST_LIMIT_S - 60))
out_of_time=

# Runs the command (the rest of the arguments) until it succeeds, for up to $1 seconds
# by the wall clock (on a busy machine a round takes longer than its pause, and a count
# of rounds would stretch a failing test's wait past CTest's limit, which ends it
# before it can say what it waited for), and never past the test's own limit; false
# when it never did. It looks every 0.1 s for the first 2 s, then every 0.2 s, and
# reads the clock every fifth look: each look, pause and clock reading is a process of
# its own, and the looks of a dozen tests side by side were half of what the machine
# did while they ran. Its variables are its own (wu_), so that a wait inside another
# loop leaves that loop's limit alone.
wait_until() {
    wu_end=$(($(date +%s) + $1))
    [ -n "$e2e_deadline" ] && [ "$wu_end" -gt "$e2e_deadline" ] && wu_end=$e2e_deadline
    shift
    wu_looks=0
    while :; do
        "$@" && return 0
        wu_looks=$((wu_looks + 1))
        [ $((wu_looks % 5)) -eq 0 ] && [ "$(date +%s)" -ge "$wu_end" ] && break
        if [ "$wu_looks" -le 20 ]; then sleep 0.1; else sleep 0.2; fi
    done
    "$@" && return 0
    [ -n "$e2e_deadline" ] && [ "$(date +%s)" -ge "$e2e_deadline" ] && out_of_time=1
    return 1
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

# Starts the installed program in $folder, its output (standard error too: glibc's
# "double free or corruption" and the program's own report of a fatal signal) added
# to $work/log; with $1, under a file-size limit of $1 blocks. $prog is the program's
# own process (for kill and xdotool); a runner shell waits for it and writes its exit
# status to $work/prog.status (128 + the signal's number when a signal ended it). Core
# files are allowed for the program alone: where the system writes them into a folder
# (kernel.core_pattern not a pipe), a crash's core is read for a backtrace.
# Starts the installed program of folder $2 through a runner shell: its process id
# goes to $work/$1.pid, its output to $3 and, once it has ended, its exit status to
# $work/$1.status. $4, where given, limits the size of the files it writes (in blocks).
# $program_wrapper, where set, is a command that sets the program's rights and execs
# it (prlimit, setpriv), so the process id stays the program's.
start_program() {
    rm -f "$work/$1.pid" "$work/$1.status"
    (
        cd "$2" || exit
        ulimit -c unlimited 2>/dev/null || ulimit -c "$(ulimit -H -c)" 2>/dev/null
        [ -n "${4:-}" ] && { trap '' XFSZ; ulimit -f "$4"; }
        # shellcheck disable=SC2086 # $program_wrapper: a command and its words
        LIBC_FATAL_STDERR_=1 QT_QPA_PLATFORM=xcb ${program_wrapper:-} ./Kestrun >>"$3" 2>&1 &
        echo $! >"$work/$1.pid"
        wait $!
        echo $? >"$work/$1.status"
    ) &
    runners="$! $runners"
    wait_until "$wait_s" test -s "$work/$1.pid" || fail "gave up waiting for the program in $2 to start"
    pids="$(cat "$work/$1.pid") $pids"
}

run_program() {
    start_program prog "$folder" "$work/log" "${1:-}"
    prog=$(cat "$work/prog.pid")
}

# Says how the program ended: its exit status, or the signal that ended it with a
# backtrace (from its core file where there is one; the program's own report of the
# signal, with its addresses turned into functions, otherwise).
program_status() { cat "$work/prog.status" 2>/dev/null; }
tell_program_end() {
    wait_until 10 test -s "$work/prog.status"
    status=$(program_status)
    if [ -z "$status" ]; then
        echo "the program had ended (its exit status was not recorded)"
    elif [ "$status" -le 128 ]; then
        echo "the program ended with status $status"
    else
        echo "the program was killed by signal SIG$(kill -l "$status") (status $status)"
        case $(kill -l "$status") in
        SEGV | ABRT | BUS | FPE | ILL | TRAP | SYS | QUIT) tell_backtrace ;;
        esac
    fi
}
tell_backtrace() {
    core=$(core_file)
    if [ -n "$core" ] && command -v gdb >/dev/null 2>&1; then
        echo "backtrace from the core file $core:"
        # The signal's line, then every thread's calls (without gdb's notes and the
        # source lines it cannot show).
        timeout 300 gdb -batch -nx -q -ex 'thread apply all bt' "$folder/Kestrun" "$core" 2>&1 |
            awk '/^Program terminated/ { print } /^Thread / { on = 1 } on && !/^[0-9]+\t/ && !/^warning: /'
        return
    fi
    echo "no core file to read (kernel.core_pattern: $(cat /proc/sys/kernel/core_pattern 2>/dev/null))"
    # The program's own report: its calls in the program ("Kestrun(+0x5e10)" or
    # "Kestrun(main+0xae)", return addresses) as functions and lines.
    addresses=$(sed -n 's/.*Kestrun(\([^)]*\)).*/\1/p' "$work/log" 2>/dev/null |
        while IFS=+ read -r symbol offset; do
            if [ -n "$symbol" ]; then
                symbol=$(nm "$folder/Kestrun" 2>/dev/null | awk -v s="$symbol" '$3 == s { print "0x" $1; exit }')
                [ -n "$symbol" ] || continue
            fi
            [ -n "$offset" ] && printf '0x%x\n' $((${symbol:-0} + offset - 1))
        done)
    if [ -n "$addresses" ] && command -v addr2line >/dev/null 2>&1; then
        echo "the program's reported calls:"
        addr2line -f -C -p -e "$folder/Kestrun" $addresses | sed 's/^/  /'
    fi
}
# The core file the crash left, where the system writes core files into a folder: a
# relative kernel.core_pattern into the program's folder, an absolute one into its own
# folder; a file named as the pattern begins, newer than the program's start, the one
# that names the program's pid first.
core_file() {
    pattern=$(cat /proc/sys/kernel/core_pattern 2>/dev/null)
    case $pattern in '' | '|'*) return ;; esac
    case $pattern in /*) dir=$(dirname "$pattern") ;; *) dir=$folder/$(dirname "$pattern") ;; esac
    dir=${dir%/.}
    prefix=$(basename "$pattern" | sed 's/%.*//')
    found=$(find "$dir" -maxdepth 1 -type f -name "${prefix}*" -newer "$work/prog.pid" 2>/dev/null)
    { echo "$found" | grep "$prog"; echo "$found"; } | grep -v '^$' | head -1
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

# A file's inode and time: a rewrite through a temp file changes it.
file_stamp() { stat -c '%i %y' "$1" 2>/dev/null; }
file_rewritten() { [ "$(file_stamp "$1")" != "$2" ]; }

# Waits until the program has ended.
program_ended() { ! ours "$prog"; }
wait_program_end() {
    wait_until "$wait_s" program_ended
}

# wait_end_status STATUS WHAT: waits for the program's end, which WHAT brought about
# and which must come with exit status STATUS (0 for Exit; 128 + n for signal n);
# otherwise fails, saying how the program ended. Leaves $prog empty.
wait_end_status() {
    wait_program_end || fail "$2 did not end the program"
    wait_until 10 test -s "$work/prog.status" || fail "the program's exit status was not recorded"
    [ "$(program_status)" = "$1" ] || fail "$2 did not end the program with status $1"
    echo "$2 ended the program with status $1"
    prog=
}
# The program ended itself (Exit on the main menu, $1 if not): status 0.
wait_exit_status_0() { wait_end_status 0 "${1:-Exit}"; }
# Ends the program by the main menu's "&Exit": status 0.
exit_program() {
    activate '^Race Management Software'
    xdotool key alt+e
    wait_exit_status_0 Exit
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
