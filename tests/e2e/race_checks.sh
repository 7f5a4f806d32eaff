# Steps and checks of the end-to-end races on the FUSE fake card (sourced after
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

# The results file holds a record.
results_stored() { grep -q '^REC ' "$folder/results.txt" 2>/dev/null; }

# A single race ended: the session frame's "&Exit" once the end state shows, then
# "St&ore" clicked, again
# every few seconds while nothing is written (a click before the controls show
# does nothing). The race window fills the 1024 x 768 screen: Store's centre is at
# 764,615.
store_single_race() {
    activate '^Online Control$'
    xdotool key alt+e
    tries=$((wait_s / 5 + 1))
    while [ $tries -gt 0 ]; do
        activate '^Online Control$'
        xdotool mousemove 762 589 click 1
        wait_until 5 results_stored && return 0
        tries=$((tries - 1))
    done
    fail "gave up waiting for Exit and Store to write the results file"
}

# Tolerances of a stored lap against the card's plan. The card's crossings happen at
# their planned times to the microsecond (the sensor byte is worked out from the
# clock at each read), so what a lap time adds to its plan is the program's own:
# the time from a crossing to the read that sees it, at both ends of the lap, plus
# the whole-millisecond clock (up to 1 ms on a lap).
#  - Every lap within $lap_all_ms (50 ms): a lost or doubled crossing is a whole lap
#    off, and a loaded machine that takes the program off its core for a time slice
#    delays one read by some ms, never by tens.
#  - At least $lap_most_pct % (75) of the laps within $lap_tight_ms (3 ms: the
#    clock's millisecond and well under a millisecond of reading at each end): a
#    read that waits for the screen is late by a repaint (1 to 7 ms under X) on the
#    crossings that follow a drawn one, which in a photo finish is nearly every one.
#    A busy machine delays only the reads that fall on another process's time slice:
#    with one busy loop per core beside the race, 80 to 100 % of the laps still came
#    within 2 ms (the program races at a raised priority where it may).
lap_all_ms=${lap_all_ms:-50}
lap_tight_ms=${lap_tight_ms:-3}
lap_most_pct=${lap_most_pct:-75}

# The newest lap-times file, its carriage returns and quotes taken off.
lap_times_file() {
    ls -t "$folder"/Lap_Times/ltimes_*.csv 2>/dev/null | head -1
}

# check_laps LANES "LAP_MS ..." [COLUMN_LANES]: every lap of lanes 1 to LANES in the
# newest lap-times file against the planned laps (the same for every lane, or per
# lane: "lane:lap,lap,... lane:..."), with the tolerances above.
check_laps() {
    file=$(lap_times_file)
    [ -n "$file" ] || fail "no lap-times file in $folder/Lap_Times"
    tr -d '\r"' <"$file" >"$work/laps.csv"
    LC_ALL=C awk -F, -v lanes="$1" -v plan="$2" -v all="$lap_all_ms" -v tight="$lap_tight_ms" \
        -v most="$lap_most_pct" '
        BEGIN {
            n = split(plan, p, " ")
            for (i = 1; i <= n; i++) planned[i] = p[i] / 1000
        }
        $1 == "Lap Number" { table = 1; next }
        table && $1 ~ /^[0-9]+$/ && $1 <= n {
            for (l = 1; l <= lanes; l++) {
                v = $(l + 1); gsub(/[ *]/, "", v)
                if (v == "") { printf "lane %d lap %d: no time stored\n", l, $1; bad++; continue }
                err = (v - planned[$1]) * 1000; if (err < 0) err = -err
                count++
                if (err > all) { printf "lane %d lap %d: %s s, planned %.3f s\n", l, $1, v, planned[$1]; bad++ }
                if (err <= tight) close_++
                if (err > worst) worst = err
            }
            rows++
        }
        END {
            if (rows != n) { printf "%d lap rows, planned %d\n", rows, n; exit 1 }
            printf "laps: %d, within %d ms: %d, worst %.1f ms\n", count, tight, close_, worst
            if (bad) exit 1
            if (close_ * 100 < count * most) {
                printf "fewer than %d%% of the laps within %d ms\n", most, tight; exit 1
            }
        }' "$work/laps.csv" || { cat "$work/laps.csv"; fail "the stored laps do not match the plan"; }
}
