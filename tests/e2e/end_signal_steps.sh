# Steps of the end-to-end scripts that end the program from outside mid-race, on the
# 4-lane FUSE fake card or the stand-in USB module (sourced, POSIX sh, after
# sequence_steps.sh and card_session.sh): a long race with its green light and a
# leader lamp on; the program started in a terminal (bash -i as the session leader
# of a pseudo-terminal whose master the script closes, as a terminal window does when
# it is closed) or in a tmux pane; signals sent one after another by one sender; and
# the board's log read for its last lights, lamps and relays.
#
# A program started in a terminal or a tmux pane runs under a small runner of its own
# (the shell's foreground job) that takes the end signals without ending and writes the
# program's process id and, once it has ended, its exit status (128 + n for signal n)
# where run_program's runner writes them. The program gets every signal at its default.
command -v python3 >/dev/null 2>&1 || { echo "no python3: skipped"; exit 77; }

# A process of this script's: one it started (a child or grandchild, as
# e2e_common.sh has it, or deeper: a terminal's shell's job), or one whose home is this
# script's own (a tmux server's pane, which is no descendant).
ours() {
    p=$1
    for depth in 1 2 3 4 5 6; do
        p=$(sed 's/.*) //' "/proc/$p/stat" 2>/dev/null | cut -d' ' -f2)
        [ -n "$p" ] || break
        [ "$p" = $$ ] && return 0
    done
    tr '\0' '\n' 2>/dev/null <"/proc/$1/environ" | grep -qx "HOME=$work/home"
}

# The runner of a program started in a terminal: python3 runner.py WORK FOLDER.
cat >"$work/runner.py" <<'EOF'
import os, signal, sys
work, folder = sys.argv[1], sys.argv[2]
# Taken, not ignored: the program started below gets them back at their defaults.
for s in (signal.SIGHUP, signal.SIGINT, signal.SIGTERM, signal.SIGQUIT):
    signal.signal(s, lambda number, frame: None)
pid = os.fork()
if pid == 0:
    # Python ignores these two; a program started from a shell has them at default.
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    signal.signal(signal.SIGXFSZ, signal.SIG_DFL)
    os.chdir(folder)
    os.environ["QT_QPA_PLATFORM"] = "xcb"
    os.environ["LIBC_FATAL_STDERR_"] = "1"
    os.execv("./Kestrun", ["./Kestrun"])
with open(work + "/prog.pid.tmp", "w") as f:
    f.write("%d\n" % pid)
os.rename(work + "/prog.pid.tmp", work + "/prog.pid")
_, status = os.waitpid(pid, 0)
code = os.waitstatus_to_exitcode(status)
with open(work + "/prog.status.tmp", "w") as f:
    f.write("%d\n" % (code if code >= 0 else 128 - code))
os.rename(work + "/prog.status.tmp", work + "/prog.status")
EOF

# The terminal window: python3 terminal.py WORK COMMAND. bash -i on a new
# pseudo-terminal, its session leader, is given the command; the terminal's output
# goes to WORK/terminal.log; once the file WORK/close-terminal exists the master is
# closed, as a terminal window closed by its close box closes it.
cat >"$work/terminal.py" <<'EOF'
import os, pty, select, sys
work, command = sys.argv[1], sys.argv[2]
pid, fd = pty.fork()
if pid == 0:
    os.execvp("bash", ["bash", "--norc", "--noprofile", "-i"])
log = open(work + "/terminal.log", "ab")
os.write(fd, (command + "\n").encode())
while not os.path.exists(work + "/close-terminal"):
    ready, _, _ = select.select([fd], [], [], 0.02)
    if ready:
        try:
            data = os.read(fd, 4096)
        except OSError:
            break
        if not data:
            break
        log.write(data)
        log.flush()
os.close(fd)
os.waitpid(pid, 0)
EOF

# One sender: python3 send.py PID FIRST SECOND GAP_US sends signal FIRST, then SECOND
# GAP_US microseconds later (SECOND "-": none), and prints the first one's time on
# CLOCK_MONOTONIC (ms) and the gap made (µs).
cat >"$work/send.py" <<'EOF'
import os, signal, sys, time
pid, first, second, gap = int(sys.argv[1]), sys.argv[2], sys.argv[3], int(sys.argv[4])
number = lambda name: getattr(signal, "SIG" + name)
t0 = time.monotonic_ns()
os.kill(pid, number(first))
t1 = t0
if second != "-":
    while time.monotonic_ns() - t0 < gap * 1000:
        pass
    t1 = time.monotonic_ns()
    os.kill(pid, number(second))
print("%.3f %.0f" % (t0 / 1e6, (t1 - t0) / 1e3))
EOF

# Starts the installed program in a terminal ($1 "terminal") or a tmux pane ("tmux")
# through the runner; sets $prog.
start_in() {
    rm -f "$work/prog.pid" "$work/prog.status" "$work/close-terminal"
    run="python3 $work/runner.py $work $folder"
    case $1 in
    terminal)
        python3 "$work/terminal.py" "$work" "$run" >/dev/null 2>&1 &
        pids="$! $pids"
        ;;
    tmux)
        tmux -S "$work/tmux.sock" -f /dev/null new-session -d -x 100 -y 30 \
            "bash --norc --noprofile -i" || fail "tmux started no session"
        tmux -S "$work/tmux.sock" send-keys "$run" Enter
        ;;
    esac
    wait_until "$wait_s" test -s "$work/prog.pid" || fail "gave up waiting for the program to start in $1"
    prog=$(cat "$work/prog.pid")
    pids="$prog $pids"
}

# Mid-race: a green light since the mark, the green light on and a lamp lit.
since_mark() { tail -n +$((mark + 1)) "$card_log" 2>/dev/null; }
mid_race_lit() {
    since_mark | grep -qE ' green [0-9]+$' && [ "$(last_logged lights)" = 2 ] &&
        [ "$(last_logged lamps)" != 0 ]
}

# The race window opened, "&Race" pressed (once more where the key was not taken),
# and the race run until its green light and a leader lamp are on.
race_started() {
    open_race_window
    mark=$(wc -l <"$card_log")
    for try in 1 2; do
        focus_race
        xdotool key alt+r
        wait_until "$wait_s" mid_race_lit && break
    done
    mid_race_lit || card_fail "no race with its green light and a lamp on: $(registers)"
}

# A race started; then lane 2's power cut by hand (its key, W, pressed in the race
# window; once more where the key was not taken), so that the relays show the lane
# power the end must leave: $relays_before.
lane2_cut() { [ $(($(last_logged relays) & 2)) -eq 2 ]; }
race_lit() {
    race_started
    for try in 1 2; do
        focus_race
        xdotool key w
        wait_until "$wait_s" lane2_cut && break
    done
    lane2_cut || card_fail "W did not cut lane 2's power: $(registers)"
    mid_race_lit || card_fail "the race was no longer lit once lane 2's power was cut: $(registers)"
    relays_before=$(last_logged relays)
    mark=$(wc -l <"$card_log")
}

# A race started and run to its end: its red light on after its green light, the
# session over (no thread owns the board); $relays_before as the race left them.
red_after_the_green() { since_mark | sed -n '/ green [0-9]*$/,$p' | grep -q ' lights 1$'; }
race_over() {
    race_started
    wait_until $((wait_s + 2 * heat_laps)) red_after_the_green ||
        card_fail "gave up waiting for the red light at the race's end: $(registers)"
    relays_before=$(last_logged relays)
    mark=$(wc -l <"$card_log")
}

# The program has ended with status $2 ($1 names the way): the board's last lights and
# lamps 0, its relays as before the end. Adds a row to the table.
table="$work/table"
judge_end() {
    wait_end_status "$2" "$1"
    wait_until "$wait_s" lights_out || card_fail "$1 left a light or lamp on: $(registers)"
    [ "$(last_logged relays)" = "$relays_before" ] ||
        card_fail "$1 left the relays at $(last_logged relays), not $relays_before"
    echo "board log after $1:"
    since_mark | grep -E ' (lights|lamps|relays) [0-9]+$' | sed 's/^/  /'
    printf '%s|%s|%s|%s|%s|%s\n' "$1" "${trial:-1}" "$(last_logged lights)" "$(last_logged lamps)" \
        "$(last_logged relays) (before $relays_before)" "$2" >>"$table"
}

# The board log's time of its zero on CLOCK_MONOTONIC (ms), and the time (ms from the
# zero) of its last change of the lights or lamps.
log_zero_ms() { sed -n 's/^[0-9.]* monotonic \([0-9.]*\)$/\1/p' "$card_log" | head -1; }
last_light_write_ms() {
    since_mark | grep -E ' (lights|lamps) [0-9]+$' | tail -1 | cut -d' ' -f1
}
