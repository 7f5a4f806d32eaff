# Steps and checks of the end-to-end races on the fake card (sourced after
# card_session.sh).

# The red light (lights 1) has been written after the n-th green light the card saw.
red_after_green() {
    sed -n "/ green $1\$/,\$p" "$card_log" 2>/dev/null | grep -q ' lights 1$'
}

# Waits for the end of the race that the n-th green light started, with room for
# the race's own length ($2 seconds) on top of the usual limit.
wait_race_end() {
    wait_card " green $1\$" || card_fail "gave up waiting for green light $1"
    wait_until $((wait_s + $2)) red_after_green "$1" ||
        card_fail "gave up waiting for the red light at the end of race $1"
}

# The results file holds at least $1 records (1 unless given).
results_stored() {
    n=$(grep -c '^REC ' "$folder/results.txt" 2>/dev/null)
    [ "${n:-0}" -ge "${1:-1}" ]
}

# exit_race_window leaves the race window by its "E&xit"; exit_race_and_program then
# ends the program by the main menu's "&Exit", which must end it with status 0. An access key clicks its button a moment
# after the key (Qt shows the button pressed first): E&xit pressed within that moment
# after "&Leave", which enables it, finds it still disabled and is dropped. So it is
# pressed again, only where the window stayed for the usual limit.
exit_race_window() {
    for try in 1 2; do
        activate '^Online Control$'
        xdotool key alt+x
        wait_window '^Online Control$' gone && break
    done
    window_gone '^Online Control$' || fail "E&xit left the race window open"
}
exit_race_and_program() {
    exit_race_window
    exit_program
}

# The lights went off after the red light that ended the card's race: the session
# frame's "Ex&it" was taken (its end state shows). The race of the card's first green
# light, or of its $1-th green light (the FUSE card and the USB module number them).
race_exit_taken() {
    if [ -n "${1:-}" ]; then
        sed -n "/ green $1\$/,\$p" "$card_log" 2>/dev/null
    else
        sed -n '/ lights 2$/,$p' "$card_log" 2>/dev/null
    fi | sed -n '/ lights 1$/,$p' | grep -q ' lights 0$'
}

# A single race ended: the session frame's "Ex&it", then "St&ore" clicked until the
# results file holds $1 records (1 unless given); with $2, the race of the card's
# $2-th green light (race_exit_taken). The race window fills the 1024 x
# 768 screen: Store's centre is at 764,615. A key or click that comes while the run
# loop still holds the input is dropped, and Store does nothing before the end state
# shows. The board's log (the card's or the USB module's) shows the lights: Exit is
# pressed again only when the lights stayed on for the usual limit, and Store clicked
# once they went off, again only when nothing was written in the usual limit.
store_single_race() {
    activate '^Online Control$'
    xdotool key alt+i
    wait_until "$wait_s" race_exit_taken "${2:-}" || {
        activate '^Online Control$'
        xdotool key alt+i
        wait_until "$wait_s" race_exit_taken "${2:-}"
    } || card_fail "Ex&it after the race turned the lights not off"
    for try in 1 2; do
        activate '^Online Control$'
        xdotool mousemove 762 589 click 1
        wait_until "$wait_s" results_stored "${1:-1}" && return 0
    done
    fail "gave up waiting for Exit and Store to write the results file"
}

# How a stored lap is judged. Two errors add up in a lap time: the program's and the
# machine's. The card's crossings happen at their planned times to the microsecond
# (the sensor byte is worked out from the clock at each read), but the program sees
# a crossing only at its next read of the card, and on a busy machine that read can
# come late: the program waits for a core while other processes run. That delay is
# the machine's. What the program must get right is to stamp the crossing with its
# clock at the read that saw the car. The card logs, for each crossing, the first
# read that could see it, with the sensor read before it and the access after it
# ("seen lane L crossing N between -B +A", card_logic.h). The program reads its clock
# (CLOCK_MONOTONIC, the card's clock) just before or just after that read, so its
# stamp lies after the read before and before the access after: a lap lies between
# the earliest and the latest such stamps of its two crossings.
#  - $lap_clock_ms (1 ms): the program's own error. A stored lap must lie within that
#    span, give or take the clock's whole millisecond (each stamp is rounded to the
#    ms: half a ms at each end of the lap). While the program reads the card without
#    a pause the span is some microseconds wide, and this is the lap between the two
#    reads that saw the car, to the millisecond; where the machine held the program
#    between two reads the span is as wide as that hold, and only there. A stamp
#    taken at another read, an earlier one or one after the car was seen, falls
#    outside; so does a lost or doubled crossing. The span, not the first read alone:
#    the machine can also hold the program between its clock and its read (at a load
#    of 36, a stamp came 1.07 ms off the lap between the two first reads, and 0.41 ms
#    off the span).
#    One more thing can put a stamp off that span: the machine holding the program
#    in a way the card's reads do not show. A stamp off by X ms counts as the
#    machine's, and the check passes with a note, only where the real-time sleeper
#    beside the program (start_sleeper) was held X ms or more within
#    $held_around_ms of the lap's reads; everywhere else it fails.
#  - $lap_plan_ms (250 ms): the stored lap against the card's plan, which adds the
#    machine's delay of the reads at both ends. A lost crossing makes a lap a whole
#    planned lap longer (700 ms and more in every plan here), a doubled one a lap
#    shorter by nearly a whole lap: both beyond 250 ms. A busy machine delays a read
#    by a time slice or a few, and at a load of 36 (builds beside the tests) by up to
#    173 ms, which put a lap 129 ms off its plan: within it.
# Each check prints these figures for its laps.
lap_clock_ms=${lap_clock_ms:-1}
lap_plan_ms=${lap_plan_ms:-250}
held_around_ms=${held_around_ms:-1000}

# Starts the real-time sleeper (tests/rt_sleeper) beside the program, before its race,
# for a test that judges stamps to the millisecond: a thread at the board owner's
# priority that only sleeps to the owner's read period and logs each wake-up that came
# late, into $work/sleeper.log. It ends with the test (its clean-up, or the kernel once
# the script is gone). It says what priority it got: without real-time priority it
# sleeps at the owner's fall-back (nice -10), as the owner does.
sleeper_up() { grep -q ' start ' "$work/sleeper.log" 2>/dev/null || ! kill -0 "$sleeper_pid" 2>/dev/null; }
start_sleeper() {
    [ -x "$build/tests/rt_sleeper" ] || fail "no $build/tests/rt_sleeper: build the tests first"
    # An earlier sleeper's log goes first: its start line is not this one's.
    rm -f "$work/sleeper.log"
    "$build/tests/rt_sleeper" "$work/sleeper.log" >"$work/sleeper.out" 2>&1 &
    sleeper_pid=$!
    pids="$sleeper_pid $pids"
    wait_until "$wait_s" sleeper_up
    grep -q ' start ' "$work/sleeper.log" 2>/dev/null ||
        fail "the real-time sleeper did not start: $(cat "$work/sleeper.out")"
    echo "the real-time sleeper beside the program:$(sed -n 's/^[0-9.]* start / /p' "$work/sleeper.log")"
}

# Ends the sleeper and waits for its end, its log written out (a test that watches
# only its races with it; the next start_sleeper writes a new log).
stop_sleeper() {
    kill "$sleeper_pid" 2>/dev/null
    wait "$sleeper_pid" 2>/dev/null
    return 0
}

# The sleeper's log on the board's clock (ms from the board log's zero, which its
# "monotonic" line gives on the sleeper's clock, CLOCK_MONOTONIC): "watch FROM TO HOW"
# (it slept from FROM on, at HOW, "fifo" or "nice", and watched up to TO) and a line
# "hold FROM TO" for each wake-up that came late (held from FROM to TO at least).
# Nothing where no sleeper ran or the board's log has no such line.
sleeper_holds() {
    [ -s "$work/sleeper.log" ] || return 0
    zero=$(sed -n 's/^[0-9.]* monotonic \([0-9.]*\)$/\1/p' "$card_log" 2>/dev/null | head -1)
    [ -n "$zero" ] || return 0
    LC_ALL=C awk -v zero="$zero" '
        $2 == "start" { from = $1 - zero; how = $3 }
        $2 == "second" { to = $1 - zero }
        $2 == "late" { printf "hold %.3f %.3f\n", $1 - $3 - zero, $1 - zero }
        END { if (how != "") printf "watch %.3f %.3f %s\n", from, to == "" ? from : to, how }' "$work/sleeper.log"
}

# Awk functions of the checks that judge stamps to the millisecond (put before the
# check's own program): load_holds(FILE) reads sleeper_holds' lines; machine_held(X,
# FROM, TO) gives, for a stamp X ms off the span of the board's reads from FROM to TO
# (ms on the board's clock), the sleeper's longest hold of X ms or more that overlaps
# those reads widened by $held_around_ms on either side, as a note, where the sleeper
# watched all of FROM to TO; "" otherwise (the miss is the program's).
# sleeper_figures() tells the sleeper's longest hold, for the check's figures.
held_awk='
function load_holds(file,   line, f) {
    while ((getline line < file) > 0) {
        split(line, f, " ")
        if (f[1] == "watch") { watch_from = f[2]; watch_to = f[3]; watch_how = f[4]; watching = 1 }
        if (f[1] == "hold") {
            holds++; hold_from[holds] = f[2]; hold_to[holds] = f[3]
            if (f[3] - f[2] > longest_hold) longest_hold = f[3] - f[2]
        }
    }
}
function sleeper_figures() {
    if (!watching) return "no real-time sleeper"
    if (!holds) return sprintf("the real-time sleeper (%s) never woke 0.5 ms late", watch_how)
    return sprintf("the real-time sleeper (%s) held at most %.3f ms", watch_how, longest_hold)
}
function machine_held(x, from, to,   i, d, best, at) {
    if (!watching || watch_from > from || watch_to < to) return ""
    best = 0
    for (i = 1; i <= holds; i++) {
        if (hold_to[i] < from - around || hold_from[i] > to + around) continue
        d = hold_to[i] - hold_from[i]
        if (d >= x && d > best) { best = d; at = hold_to[i] }
    }
    if (!best) return ""
    return sprintf("the real-time sleeper (%s) was held %.3f ms up to %.3f ms: the machine held a thread at the owner'"'"'s priority as long", watch_how, best, at)
}'

# The newest lap-times file, its carriage returns and quotes taken off.
lap_times_file() {
    ls -t "$folder"/Lap_Times/ltimes_*.csv 2>/dev/null | head -1
}

# card_seen GREEN: the crossings the card saw in the race of its GREEN-th green light,
# a line each: "GREEN LANE CROSSING BEFORE READ AFTER" (ms on the card's clock: the
# read before the first read that saw it, that read, and the access after it).
card_seen() {
    sed -n "/ green $1\$/,/ green $(($1 + 1))\$/p" "$card_log" |
        LC_ALL=C awk -v green="$1" '$2 == "seen" && $7 == "between" {
            printf "%d %d %d %.3f %.3f %.3f\n", green, $4, $6, $1 + $8, $1, $1 + $9 }'
}

# report_delays GREEN: prints how long after each planned crossing of the race of the
# GREEN-th green light the stand-in USB module sent the first report that showed it
# (within its report period, unless the machine held the module's thread).
report_delays() {
    sed -n "/ green $1\$/,/ green $(($1 + 1))\$/p" "$card_log" | LC_ALL=C awk '
        $2 == "green" { green = $1 }
        $2 == "plan" { lane = $4 + 0; for (i = 5; i <= NF; i++) plan[lane " " (i - 5)] = green + $i }
        $2 == "seen" && $7 == "between" {
            k = $4 " " $6; if (!(k in plan)) next
            d = $1 - plan[k]; n++
            if (n == 1 || d < least) least = d
            if (d > most) most = d
        }
        END { printf "the first reports that showed the %d crossings came %.3f to %.3f ms after them\n", n, least, most }'
}

# lap_rows FILE KEY LAPS: the laps 1 to LAPS of every lane column of lap-times file
# FILE, a line each: "KEY LANE LAP SECONDS" (SECONDS "-" where no time is stored; a lap
# in doubt, "5.999?" in the file, as counted).
lap_rows() {
    tr -d '\r"' <"$1" | LC_ALL=C awk -F, -v key="$2" -v laps="$3" '
        $1 == "Lap Number" { table = 1; next }
        table && $1 ~ /^[0-9]+$/ && $1 <= laps {
            for (l = 2; l <= NF; l++) {
                v = $l; gsub(/[ *?]/, "", v)
                print key, l - 1, $1, v == "" ? "-" : v
            }
        }'
}

# judge_laps ROWS SEEN LAPS LANES: every lap of ROWS ("KEY LANE LAP SECONDS
# PLANNED_MS") against the card's reads in SEEN (card_seen lines of the same KEY, the
# green light: none for a card that logs no reads) within $lap_clock_ms, and against
# its plan within $lap_plan_ms; lanes 1 to LANES of every key with LAPS laps each.
judge_laps() {
    sleeper_holds >"$work/holds"
    LC_ALL=C awk -v clock="$lap_clock_ms" -v bound="$lap_plan_ms" -v laps="$3" -v lanes="$4" \
        -v seenfile="$2" -v holdfile="$work/holds" -v around="$held_around_ms" "$held_awk"'
        BEGIN {
            while ((getline line < seenfile) > 0) {
                split(line, f, " "); c = f[1] " " f[2] " " f[3]
                lo[c] = f[4]; at[c] = f[5]; hi[c] = f[6]; logged[f[1]] = 1
            }
            load_holds(holdfile)
        }
        {
            count[$1 " " $2]++; keys[$1] = 1
            where = sprintf("%slane %d, lap %d", $1 > 0 ? "race of green light " $1 ", " : "", $2, $3)
            if ($4 == "-") { printf "%s: no time stored\n", where; bad++; next }
            ms = $4 * 1000; total++
            e = ms - $5; if (e < 0) e = -e
            if (e > worst_plan) worst_plan = e
            if (e > bound) {
                printf "%s: %s s, planned %d ms: more than a busy machine delays a read (a crossing lost or counted twice?)\n", where, $4, $5; bad++
            }
            if (!($1 in logged)) next
            a = $1 " " $2 " " ($3 - 1); b = $1 " " $2 " " $3
            if (!(a in lo) || !(b in lo)) {
                printf "%s: the card logged no read of its crossings\n", where; bad++; next
            }
            low = lo[b] - hi[a]; high = hi[b] - lo[a]
            if (high - low > widest) widest = high - low
            # For the figures only: off the lap between the two first reads.
            simple = ms - (at[b] - at[a]); if (simple < 0) simple = -simple
            if (simple > worst_simple) worst_simple = simple
            off = ms < low ? low - ms : (ms > high ? ms - high : 0)
            if (off > worst) worst = off
            if (off > clock + 0.0005) {
                held = machine_held(off, lo[a], hi[b])
                if (held != "") {
                    printf "%s: %s s, %.3f ms off the reads that saw the car (%.3f to %.3f ms), where %s: not counted\n", where, $4, off, low, high, held
                    excused++
                } else {
                    printf "%s: %s s, but the reads that saw the car put it at %.3f to %.3f ms: not stamped at the read that saw it\n", where, $4, low, high
                    bad++
                }
            }
        }
        END {
            for (k in keys)
                for (l = 1; l <= lanes; l++)
                    if (count[k " " l] != laps) {
                        printf "%slane %d: %d laps stored, planned %d\n", (k > 0 ? "race of green light " k ", " : ""), l, count[k " " l], laps; bad++
                    }
            if (!total) { print "no lap stored"; bad++ }
            printf "laps: %d, worst off the plan %.1f ms", total, worst_plan
            if (widest > 0) printf "; off the span of the reads around the crossings at most %.3f ms (the widest span %.3f ms), off the laps between the first reads that saw the car at most %.3f ms", worst, widest, worst_simple
            if (excused) printf "; laps off no longer than the machine held the real-time sleeper: %d", excused
            if (widest > 0) printf "; %s", sleeper_figures()
            printf "\n"
            exit bad ? 1 : 0
        }' "$1"
}

# check_laps LANES "LAP_MS ..." [GREEN]: every lap of lanes 1 to LANES in the newest
# lap-times file against the planned laps (the same for every lane) and, for the race
# of the card's GREEN-th green light, against the card's reads.
check_laps() {
    file=$(lap_times_file)
    [ -n "$file" ] || fail "no lap-times file in $folder/Lap_Times"
    set -- "$1" "$2" "${3:-0}"
    n=$(echo "$2" | wc -w)
    lap_rows "$file" "$3" "$n" | LC_ALL=C awk -v lanes="$1" -v plan="$2" '
        BEGIN { split(plan, p, " ") }
        $2 <= lanes { print $0, p[$3] }' >"$work/laps"
    : >"$work/seen"
    [ "$3" -gt 0 ] && card_seen "$3" >"$work/seen"
    judge_laps "$work/laps" "$work/seen" "$n" "$1" ||
        { tr -d '\r"' <"$file"; grep ' seen ' "$card_log" 2>/dev/null; fail "the stored laps do not match the card"; }
}

# check_reactions LANES GREEN: each lane's reaction time in the newest lap-times file
# (lanes 1 to LANES) against the board's green light GREEN and the reads around the
# lane's start crossing (crossing 0). The reaction time is the start crossing's stamp
# less the race's zero. The program reads its clock for the race's zero after its
# write of the green light returns (the owner's clock just after the board took it),
# before its next access to the board: so the zero lies after the green light the
# board logged, by up to the time to that next access ("green N: next access +A").
# That bound is the write's: a zero read after the write holds the green light as its
# earliest, never its latest. With the stamp between the reads around the start
# crossing (as a lap's, above), a reaction time lies from the read before the crossing
# less the green light and A, to the access after it less the green light, give or
# take the two stamps' rounding ($lap_clock_ms); off that, only as long as the
# real-time sleeper was held within $held_around_ms (as the laps).
check_reactions() {
    file=$(lap_times_file)
    [ -n "$file" ] || fail "no lap-times file in $folder/Lap_Times"
    green=$(sed -n "s/^\([0-9.]*\) green $2\$/\1/p" "$card_log" | head -1)
    after=$(sed -n "s/^[0-9.]* green $2: next access +\([0-9.]*\)\$/\1/p" "$card_log" | head -1)
    [ -n "$green" ] && [ -n "$after" ] ||
        card_fail "the board logged no green light $2 with the program's next access after it"
    card_seen "$2" | LC_ALL=C awk '$3 == 0' >"$work/start_seen"
    sleeper_holds >"$work/holds"
    tr -d '\r"' <"$file" | LC_ALL=C awk -F, -v green="$green" -v after="$after" -v lanes="$1" \
        -v clock="$lap_clock_ms" -v seenfile="$work/start_seen" -v holdfile="$work/holds" \
        -v around="$held_around_ms" "$held_awk"'
        BEGIN {
            while ((getline line < seenfile) > 0) {
                split(line, f, " "); lo[f[2]] = f[4]; hi[f[2]] = f[6]
            }
            load_holds(holdfile)
            printf "the race'"'"'s zero, read after the write of the green light: from 0 to %.3f ms after the green light the board logged; %s\n", after, sleeper_figures()
        }
        $1 == "Reaction Times" {
            found = 1
            for (lane = 1; lane <= lanes; lane++) {
                v = $(lane + 1); gsub(/[ *]/, "", v)
                if (!(lane in lo)) { printf "lane %d: the board logged no read of its start\n", lane; bad++; continue }
                if (v == "") { printf "lane %d: no reaction time stored\n", lane; bad++; continue }
                ms = v * 1000
                low = lo[lane] - green - after; high = hi[lane] - green
                off = ms < low ? low - ms : (ms > high ? ms - high : 0)
                printf "lane %d: reaction %s s; the reads that saw the car %.3f to %.3f ms after the green light, so from the zero %.3f to %.3f ms\n", lane, v, lo[lane] - green, hi[lane] - green, low, high
                if (off <= clock + 0.0005) continue
                held = machine_held(off, green, hi[lane])
                if (held != "") { printf "lane %d: %.3f ms off, where %s: not counted\n", lane, off, held; continue }
                printf "lane %d: %.3f ms off: not counted from the race'"'"'s zero (the green light'"'"'s write) to the read that saw the car\n", lane, off
                bad++
            }
        }
        END {
            if (!found) { print "no reaction times stored"; bad++ }
            exit bad ? 1 : 0
        }' || { tr -d '\r"' <"$file"; card_fail "the reaction times do not count from the green light"; }
}

# judge_start_lights LOG: the start lights in the log of the plain-file card, up to
# the go: the red light, the lamps of the light tree's bar stepping 1, 3, 7, 15, 31 (a
# step every 750 ms), then green. Prints what the card saw; false, saying what is
# wrong, where the program dropped a step, stepped back or went green early.
# This card polls the mapped file, so it sees a value only if it is there when the
# card looks: a card held off its core for as long as a step lasts misses the step.
# Right before each change it saw after such a hold, the card logs the hold ("blind
# N ms"), and a value it missed lay wholly within the hold before the value that
# replaced it. So a step the card did not see counts as shown only where the line
# after it follows a hold of $blind_least_ms or more: a step stays on the lamps for
# 750 ms, so a card held for less missed none (unless the machine also held the
# program 650 ms between a step's clock and its write). A program that drops a step
# or goes green early thus fails unless the card was held that long at just that
# step.
blind_least_ms=${blind_least_ms:-100}
judge_start_lights() {
    sed '/ lights 2$/q' "$1" | LC_ALL=C awk -v least="$blind_least_ms" '
        BEGIN { n = split("1 3 7 15 31", bar, " ") }
        function fail(why) { print why; bad = 1; exit 1 }
        # The hold before this line, if it is one, and what the card missed there.
        function missed(what) {
            if (held < least) return 0
            shown = shown " (" what " unseen: the card held " held " ms)"
            return 1
        }
        $2 == "blind" { held = $3; next }
        $2 == "lights" && $3 == 1 { red = 1 }
        # Another light (a detection tests the register) or none: the start lights follow.
        $2 == "lights" && $3 != 1 && $3 != 2 { red = 0; k = 0; shown = "" }
        $2 == "lights" && $3 == 2 {
            if (!red && !missed("red"))
                fail("green without the red light before it")
            if (k < n && !missed("lamps " bar[k + 1] (k + 1 < n ? " to " bar[n] : "")))
                fail("green while the lamps read " (k ? bar[k] : "no step") ", before lamps " bar[k + 1])
            green = 1
            exit
        }
        $2 == "lamps" && red {
            for (j = 1; j <= n && bar[j] != $3; j++) {}
            if (j > n) fail("lamps " $3 " before the go: no step of the bar")
            if (j <= k) fail("lamps " $3 " after lamps " bar[k] ": the bar stepped back")
            if (j > k + 1 && !missed("lamps " bar[k + 1] (j > k + 2 ? " to " bar[j - 1] : "")))
                fail("lamps " $3 " after " (k ? "lamps " bar[k] : "the red light") \
                     ": lamps " bar[k + 1] " never shown")
            shown = shown " " $3
            k = j
        }
        { held = 0 }
        END {
            if (bad) exit 1
            if (!green) { print "no green light"; exit 1 }
            print "red, lamps" shown ", green"
        }'
}
