#!/bin/sh
# End to end under a real X server at 1024x768: races whose lap timing cannot see for
# a while, on the 4-lane FUSE fake card. Each is a race of 8 laps, the plan's laps
# 2.0, 2.1, 2.2 and 2.3 s for lanes 1 to 4 (lane 1 the fastest), run by "&Race" in
# one race window and stored by the session frame's "Ex&it" and "St&ore". Cases, one
# program start a set:
#  - stops: the whole program stopped mid-race, once lane 4 has crossed after its
#    second lap (5.6 s after the green light), for 3 s by SIGSTOP, then for 3 s by
#    SIGTSTP (as Ctrl+Z in its terminal), each continued by SIGCONT; then for 1 s by
#    SIGSTOP once lane 1 has crossed after its second lap (5 s);
#  - hold: the card holds one read of the sensors 3 s (a board whose bus stalls), 5.7 s
#    after the green light; then the control race, which nothing stops;
#  - usb: the same race on the stand-in USB module, the program stopped for 3 s by
#    SIGSTOP as in "stops": the module's reports wait in its queue meanwhile, so the
#    link is not lost, and the race goes on, tells the stop and is stored;
#  - double: a race of 5 laps, lane 4's car lapping in 3.0 s from 1.5 s (the others in
#    3.5, 3.6 and 3.7 s), the program stopped for 3 s by SIGSTOP once lane 4 has
#    crossed at 7.5 s, its latch still set: its crossing at 10.5 s comes on the set
#    latch and is lost, so its lap to 13.5 s holds two. That lap counts (lane 4 needs
#    six of its plan to finish) but is marked: the notice names lane 4 with its lap
#    marked, and it is no best or worst lap of the lap-times file, no best lap of the
#    results.
# A lane armed when its timing stops keeps the first crossing it makes meanwhile in its
# latch, and the first read after the stop sees it late; a lane still latched then
# (within its lock-out), or one that crosses twice, loses what came meanwhile: the
# card logs such a crossing "on a set latch", and the plan runs a ninth lap.
# Each stopped race must store no best lap under the plan's shortest lap less 50 ms
# (the lap-times file's best times, the results' best laps, so the race's fastest lap
# too), and no best or worst lap over the lane's planned lap by more than $lap_plan_ms
# (a lap that may hold a lost crossing is no figure); count every crossing the card
# latched (no real crossing dropped by the lock-out after a late stamp): each lane's
# laps add up to the time from its start crossing to its last latched crossing within
# $lap_plan_ms; and tell the stop's length
# and its lanes on standard error and in the race window (read from a picture of it
# while the race runs and again at its end, before Store). The control race tells
# nothing, and its laps are judged against the card's reads to the millisecond
# (race_checks.sh). Usage: timing_stop_e2e.sh <build folder> stops|hold|usb|double.
# Skips (77) without Xvfb, openbox, xdotool, import, tesseract or FUSE.
build=${1:?build folder}
set_name=${2:?stops, hold, usb or double}
[ "$set_name" = usb ] && board=usb

for tool in import convert tesseract; do
    command -v "$tool" >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done

card_lanes=4
# The laps of a race, and each lane's planned lap in ms (lane_lap LANE).
race_laps=8
lane_lap() { echo $((2000 + 100 * ($1 - 1))); }
lane_start() { echo $((1000 + 10 * ($1 - 1))); }
if [ "$set_name" = double ]; then
    race_laps=5
    lane_lap() { if [ "$1" = 4 ]; then echo 3000; else echo $((3500 + 100 * ($1 - 1))); fi; }
    lane_start() { if [ "$1" = 4 ]; then echo 1500; else echo $((1000 + 100 * ($1 - 1))); fi; }
fi
# A lap more a lane than the race has: a crossing lost while stopped (two in one stop)
# still lets every lane finish.
plan_lines() {
    for lane in 1 2 3 4; do
        LC_ALL=C awk -v n=$lane -v lap="$(lane_lap $lane)" -v laps=$((race_laps + 1)) \
            -v start="$(lane_start $lane)" 'BEGIN {
            s = ""
            for (k = 0; k < laps; k++) s = s (k ? "," : "") lap
            printf "%d %d %s\n", n, start, s }'
    done
}
card_plan_text=$(plan_lines)
if [ "$set_name" = hold ]; then
    # The first race holds a read; the second (the control) none.
    card_plan_text=$(printf 'green 1\n%s\nhold 5700 3000\ngreen 2\n%s\n' "$(plan_lines)" "$(plan_lines)")
fi
settings="\"RL\",$race_laps\\r\\n\"PF\",1\\r\\n"
# SIGTSTP stops the program only where its process group is not orphaned (Ctrl+Z: a
# terminal's foreground group, its shell outside it), which a test started by a CI
# runner may be: the program gets a group of its own under its runner shell.
program_wrapper="python3 $(dirname "$0")/own_group.py"
. "$(dirname "$0")/card_session.sh"
. "$(dirname "$0")/race_checks.sh"
start_sleeper

# The text of window $1 as tesseract reads it from a picture of it, twice the size.
# The last picture stays in the program folder (kept with it where the test fails);
# made black and white, so the notice on its coloured ground is read.
window_text() {
    import -window "$1" "$folder/shot.png" 2>/dev/null &&
        convert "$folder/shot.png" -resize 200% -colorspace Gray -threshold 60% "$work/shot-big.png" &&
        tesseract "$work/shot-big.png" - 2>/dev/null | tr '\n' ' '
}
window_says() {
    last_read=$(window_text "$race")
    echo "$last_read" | grep -q "$1"
}

# The program's standard error since the race began.
told_since() { tail -n +$((log_mark + 1)) "$work/log"; }
told() { told_since | grep -q "$1"; }

# The time since boot in ms, to the 10 ms /proc/uptime gives, into $uptime_ms: read by
# the shell itself, with no program started and no subshell, which a busy machine may
# start a tenth of a second late. The seconds and hundredths are joined as one number:
# "08" alone would be read as octal.
uptime_now() {
    read -r up _ </proc/uptime
    uptime_ms=$((${up%.*}${up#*.} * 10))
}

greens=0
results_now=0
table=""
# race CASE STOP_MS HOW WHEN: one race; where HOW is a signal (STOP or TSTP), the
# program is stopped for STOP_MS once the card has logged WHEN, then continued; a
# hold (the card's plan) or none otherwise.
race() {
    name=$1 stop_ms=$2 how=$3 when=$4 length=
    greens=$((greens + 1))
    log_mark=$(wc -l <"$work/log")
    if [ "$greens" = 1 ]; then
        open_race_window
    fi
    activate '^Online Control$'
    xdotool key alt+r
    wait_card " green $greens\$" || card_fail "&Race started no race (green light $greens)"
    case $how in
    STOP | TSTP)
        green_seen() { sed -n "/ green $greens\$/,\$p" "$card_log" | grep -q "$when"; }
        wait_until "$wait_s" green_seen || card_fail "gave up waiting for '$when' in race $greens"
        # The stop's moments read by the shell itself (to 10 ms): a process forked to
        # read the clock can take a tenth of a second on a busy machine, which the stop
        # would not have.
        uptime_now
        stopped_at=$uptime_ms
        kill -"$how" "$prog"
        # The stop itself: as long as the case says.
        sleep "$(LC_ALL=C awk -v ms="$stop_ms" 'BEGIN { printf "%.3f", ms / 1000 }')"
        state=$(ps -o stat= -p "$prog" | cut -c1)
        # Its end read just before the signal that ends it, so that the stop as made
        # here holds no wait of the shell's after it.
        uptime_now
        kill -CONT "$prog"
        stop_ms=$((uptime_ms - stopped_at))
        [ "$state" = T ] || fail "SIG$how did not stop the program (state '$state')"
        ;;
    esac
    if [ "$stop_ms" -gt 0 ]; then
        # Told while the race runs: on standard error and in the race window, with the
        # stop's length to the tenth of a second (the stop as made here, give or take
        # the rounding and the moments before the program's next read).
        # (A busy machine's hold of a few milliseconds around a crossing may be told
        # too, as "under 0.1 s": the stop made here is the longest one told.)
        wait_until "$wait_s" told "The lap timing stopped for [0-9]" ||
            fail "$name: no word of the stop on standard error: $(told_since)"
        length=$(told_since | grep -o 'The lap timing stopped for [0-9][0-9.]* s' |
            sed 's/.* for \([0-9.]*\) s$/\1/' | sort -n | tail -1)
        LC_ALL=C awk -v told="$length" -v made="$stop_ms" \
            'BEGIN { d = told * 1000 - made; exit (d <= 100 && d >= -100) ? 0 : 1 }' ||
            fail "$name: told a stop of $length s, made one of $stop_ms ms"
        wait_until "$wait_s" window_says "stopped for $length s" ||
            fail "$name: the race window did not tell the stop while the race ran; it read: $last_read"
    fi
    wait_race_end $greens 40
    if [ "$stop_ms" -gt 0 ]; then
        # And at the end, before Store.
        window_says "stopped for $length s" ||
            fail "$name: the race window did not tell the stop at the race's end; it read: $last_read"
        # (The notice's small letters: the picture's reader may take the "l" of "lane"
        # for "[", "|", "I" or "J".)
        echo "$last_read" | grep -q "[lLI|J[]anes* [1-4]" ||
            fail "$name: the race window named no lane; it read: $last_read"
    fi
    results_now=$((results_now + 1))
    store_single_race $results_now $greens
    judge_race
}

# The figures of the race just stored: each lane's stored best and worst laps, its
# laps, its crossings latched and counted, the message; fails where a stopped race
# stored a best lap under the plan's shortest less 50 ms or a best or worst lap over
# the lane's planned lap by more than $lap_plan_ms, lost a latched crossing, or told
# nothing (or the control told something).
judge_race() {
    file=$(lap_times_file)
    [ -n "$file" ] || fail "$name: no lap-times file"
    tr -d '\r"' <"$file" >"$work/laptimes"
    # The record just stored: the last one of the results file.
    tr -d '\r' <"$folder/results.txt" | LC_ALL=C awk '/^REC/ { r = "" } { r = r $0 "\n" } END { printf "%s", r }' >"$work/record"
    # The stop made here, as last told: its own line (a busy machine's hold told after
    # it has a line of its own too, where it may have cost a lane a crossing).
    pattern='The lap timing stopped'
    [ "$stop_ms" -gt 0 ] && pattern="The lap timing stopped for $length s at"
    message=$(told_since | grep -F "$pattern" | tail -1 | sed 's/^Kestrun: //')
    card_seen_all "$greens" >"$work/seen_all"
    lap_rows "$work/laptimes" "$greens" "$race_laps" >"$work/rows"
    verdict=$(LC_ALL=C awk -v name="$name" -v tolerance="$lap_plan_ms" -v stopped="$stop_ms" \
        -v seenfile="$work/seen_all" -v recordfile="$work/record" -v laptimes="$work/laptimes" \
        -v laps="$race_laps" -v plan="$(lane_lap 1) $(lane_lap 2) $(lane_lap 3) $(lane_lap 4)" '
        BEGIN {
            split(plan, planned, " ")
            shortest_plan = planned[1]; longest_plan = planned[1]
            for (l = 2; l <= 4; l++) {
                if (planned[l] + 0 < shortest_plan + 0) shortest_plan = planned[l]
                if (planned[l] + 0 > longest_plan + 0) longest_plan = planned[l]
            }
            # The best and worst times of the lap-times file, a lane a column.
            while ((getline line < laptimes) > 0) {
                n_f = split(line, f, ",")
                if (f[1] == "Best Times") for (l = 2; l <= n_f; l++) { v = f[l]; gsub(/ /, "", v); best[l - 1] = v }
                if (f[1] == "Worst Times") for (l = 2; l <= n_f; l++) { v = f[l]; gsub(/ /, "", v); worst[l - 1] = v }
            }
            # Per lane: its start crossing and its latched crossings, on the card clock.
            while ((getline line < seenfile) > 0) {
                split(line, f, " ")
                if (f[3] == 0) start[f[2]] = f[4]
                else if (!f[5]) { latched[f[2]]++; if (latched[f[2]] == laps) last[f[2]] = f[4] }
                else merged[f[2]]++
            }
            while ((getline line < recordfile) > 0) {
                split(line, f, " ")
                if (f[1] == "BT") {
                    bt = bt sprintf(" %s", f[2]); if (fastest == "" || f[2] + 0 < fastest + 0) fastest = f[2]
                    if (f[2] * 1000 > longest_plan + tolerance) slowest_bt = f[2]
                }
                if (f[1] == "LAPS") laps_stored = laps_stored " " f[2]
            }
        }
        {
            sum[$2] += $4; n[$2]++
            if (shortest[$2] == "" || $4 + 0 < shortest[$2] + 0) shortest[$2] = $4
            if ($4 + 0 > longest[$2] + 0) longest[$2] = $4
            lane_laps[$2] = lane_laps[$2] " " $4
        }
        END {
            for (l = 1; l <= 4; l++) {
                if (n[l] != laps) { printf "lane %d: %d laps stored\n", l, n[l]; bad++ }
                if (!(l in last)) { printf "lane %d: the card latched %d crossings after the start\n", l, latched[l]; bad++; continue }
                want = last[l] - start[l]; got = sum[l] * 1000
                if (got - want > tolerance || want - got > tolerance) {
                    printf "lane %d: the %d laps add up to %.0f ms, the card latched its last crossing %.0f ms after its start: a crossing dropped or counted twice\n", l, laps, got, want; bad++
                }
                if (stopped > 0 && best[l] * 1000 < shortest_plan - 50) { printf "lane %d: best lap %s s stored\n", l, best[l]; bad++ }
                if (stopped > 0 && best[l] * 1000 > planned[l] + tolerance) { printf "lane %d: best lap %s s stored, its plan %d ms: a lap that may hold a lost crossing\n", l, best[l], planned[l]; bad++ }
                if (stopped > 0 && worst[l] * 1000 > planned[l] + tolerance) { printf "lane %d: worst lap %s s stored, its plan %d ms: a lap that may hold a lost crossing\n", l, worst[l], planned[l]; bad++ }
                if (best[l] == "") { printf "lane %d: no best lap stored\n", l; bad++ }
                figures = figures sprintf("; lane %d: best %s s, worst %s s (laps%s), latched %d (%d more on a set latch), counted %d laps", l, best[l], worst[l], lane_laps[l], latched[l] > laps ? laps : latched[l], merged[l] + 0, n[l])
            }
            if (stopped > 0 && fastest * 1000 < shortest_plan - 50) { printf "the results file stores a best lap of %s s\n", fastest; bad++ }
            if (stopped > 0 && slowest_bt != "") { printf "the results file stores a best lap of %s s, over every lane'"'"'s plan: a lap that may hold a lost crossing\n", slowest_bt; bad++ }
            printf "%s: results best laps%s (fastest %s s), laps%s%s\n", name, bt, fastest, laps_stored, figures
            exit bad ? 1 : 0
        }' "$work/rows") || { cat "$work/laptimes"; cat "$work/record"; grep " seen \| hold " "$card_log"; fail "$verdict"; }
    echo "$verdict"
    if [ "$name" = double_lap ]; then
        # The case itself: lane 4's crossing after the stop came on its set latch, and
        # its lap across the stop holds two; the notice names the lane, its lap marked.
        LC_ALL=C awk '$2 == 4 && $5 == 1 { m = 1 } END { exit !m }' "$work/seen_all" ||
            fail "$name: lane 4 lost no crossing on its set latch: the stop came too late"
        LC_ALL=C awk -v lap="$(lane_lap 4)" -v tolerance="$lap_plan_ms" \
            '$2 == 4 && $4 * 1000 > 2 * lap - tolerance { m = 1 } END { exit !m }' "$work/rows" ||
            fail "$name: no lap of lane 4 holds two"
        # The lap-times file marks it: its time as counted followed by "?".
        LC_ALL=C awk -F, -v lap="$(lane_lap 4)" -v tolerance="$lap_plan_ms" '
            $1 == "Lap Number" { table = 1; next }
            table && $5 ~ /[?]$/ && $5 * 1000 > 2 * lap - tolerance { m = 1 } END { exit !m }' "$work/laptimes" ||
            fail "$name: lane 4's lap that holds two is not marked ? in the lap-times file"
        echo "$message" | grep -q "4 may have lost a crossing (marked ?)" ||
            fail "$name: told '$message', not lane 4's lap marked"
    fi
    if [ "$stop_ms" -gt 0 ]; then
        echo "$message" | grep -q "stopped for $length s" || fail "$name: told '$message', not a stop of $length s"
        echo "$message" | grep -q "lanes* [1-4]" || fail "$name: told '$message', naming no lane"
    else
        # Nothing told; only a busy machine's hold of a few milliseconds around a
        # crossing, told as such, is excused, where the real-time sleeper beside the
        # program was held 5 ms or more too.
        stops=$(told_since | grep 'The lap timing stopped')
        if [ -n "$stops" ]; then
            longest=$(sleeper_holds | LC_ALL=C awk '$1 == "hold" && $3 - $2 > m { m = $3 - $2 } END { printf "%d", m }')
            lengths=$(echo "$stops" | grep -o 'stopped for [^:]* s at' | sort -u)
            [ "$lengths" = "stopped for under 0.1 s at" ] && [ "${longest:-0}" -ge 5 ] ||
                fail "$name: told a stop: $stops"
            echo "$name: told a busy machine's hold (the real-time sleeper held up to $longest ms): $stops"
        fi
        # Every lap against the card's reads to the millisecond, and its plan.
        LC_ALL=C awk -v plan="$(lane_lap 1) $(lane_lap 2) $(lane_lap 3) $(lane_lap 4)" \
            'BEGIN { split(plan, planned, " ") } { print $0, planned[$2] }' "$work/rows" >"$work/laps"
        card_seen "$greens" >"$work/seen"
        judge_laps "$work/laps" "$work/seen" "$race_laps" 4 ||
            { cat "$work/laptimes"; grep ' seen ' "$card_log"; fail "$name: the stored laps do not match the card"; }
    fi
    table="$table
$name | ${length:-no} s | $verdict | ${message:-no message}"
}

# Every crossing the card saw in the race of its GREEN-th green light, a line each:
# "GREEN LANE CROSSING READ MERGED" (the read that could see it first, ms on the card's
# clock; MERGED 1 where it came on a set latch).
card_seen_all() {
    sed -n "/ green $1\$/,/ green $(($1 + 1))\$/p" "$card_log" |
        LC_ALL=C awk -v green="$1" '$2 == "seen" && $7 == "between" {
            printf "%d %d %d %.3f %d\n", green, $4, $6, $1, ($10 == "on") }'
}

case $set_name in
stops)
    race sigstop_3s 3000 STOP "seen lane 4 crossing 2 "
    race sigtstp_3s 3000 TSTP "seen lane 4 crossing 2 "
    race sigstop_1s 1000 STOP "seen lane 1 crossing 2 "
    ;;
hold)
    race stalled_read_3s 3000 hold ""
    race control 0 none ""
    ;;
double)
    race double_lap 3000 STOP "seen lane 4 crossing 2 "
    ;;
usb)
    race usb_sigstop_3s 3000 STOP "seen lane 4 crossing 2 "
    # The owner's own stop is no lost link.
    window_shown '^USB Communication Lost$' && fail "the stop was taken for a lost link"
    ;;
*) fail "no set '$set_name'" ;;
esac
exit_race_and_program
echo "case | stop | figures | message$table"
echo "timing stop end to end ($set_name): passed"
