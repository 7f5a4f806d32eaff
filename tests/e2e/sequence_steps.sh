# Steps and checks of the end-to-end sequences on the FUSE fake card (sourced after
# card_session.sh and race_checks.sh): a 4-lane automatic sequence of four drivers,
# each heat of 5 laps (the fewest that give a lap-times file) raced from the card's
# plan.
#
# The race window fills the 1024 x 768 screen; the sequence controls' buttons are
# clicked at their centres (their captions lose or share access keys as the
# sequence goes on): Run / Continue 674,645, Store All 762,613, Scores 762,645 (its
# menu's "Display Total Points" 85,32 from the menu's corner).
#
# A key or click whose result (a window, a record, a light in the card's log) has
# not come within the usual limit was not taken (the run loop swallowed it, or its
# control did not show yet): it is given once more, never on a shorter clock.

drivers="Ann Bob Cat Dan"
heat_laps=5

# The lanes of heat $1 from the fastest to the slowest: each driver wins a heat and
# the totals after the last heat differ (Ann 30, Bob 26, Cat 25, Dan 23 points).
heat_orders="1 2 3 4,2 4 3 1,4 3 1 2,3 4 2 1"
heat_order() { echo "$heat_orders" | cut -d, -f"$1"; }

# The card's plan for heat $1: "lane start_ms lap_ms" for each lane, every lap of a
# lane the same, the lane at speed rank j (0 the fastest) as heat_order says. Laps
# short, so that a sequence ends soon, yet longer than the lock-out after a crossing
# (0.5 s); the finishes 600 ms apart, more than twice the lap tolerance of
# race_checks.sh, so that a busy machine's delays cannot change the order.
heat_plan() {
    j=0
    for lane in $(heat_order "$1"); do
        echo "$lane $((1000 + 100 * j)) $((700 + 100 * j))"
        j=$((j + 1))
    done
}

# The card's plan text: heat $2.. of this run's heats for the greens from $1 on; a
# heat given twice in the list (a heat run again after a recovery) gets two greens.
card_plans_for() {
    green=$1
    shift
    for heat in "$@"; do
        echo "green $green"
        heat_plan "$heat" | while read -r lane start lap; do
            laps=$lap
            i=1
            while [ $i -lt $heat_laps ]; do laps="$laps,$lap"; i=$((i + 1)); done
            echo "$lane $start $laps"
        done
        green=$((green + 1))
    done
}

# The race window by its id (its title changes during a sequence), with the focus.
focus_race() {
    wait_until "$wait_s" focus_window "$race" || fail "the race window did not take the focus"
}

click_at() {
    focus_race
    xdotool mousemove "$1" "$2" click 1
}

records_in() { tr -d '\r' 2>/dev/null <"$1" | grep -c '^REC '; }
more_records() { [ "$(records_in "$1")" -ge "$2" ]; }

# A fingerprint of what the screen shows in its region $1 (WIDTHxHEIGHT+X+Y).
screen_region() { import -window root -crop "$1" rgb:- 2>/dev/null | cksum; }
region_changed() { [ "$(screen_region "$1")" != "$2" ]; }

# The heading of the frame of controls below the track power at 1024 x 768: "Race
# Controls", or "Sequence Controls" once the sequence controls show in their place.
controls_heading=200x20+616+521

# "&Transfer" in the race window: the sequence controls take the race controls' place.
# An access key clicks its button a moment after the key (Qt shows the button pressed
# first), so a key or click sent at once would reach the race controls still showing
# and be dropped: the next step waits until the frame's heading has changed.
transfer_to_sequence() {
    command -v import >/dev/null 2>&1 ||
        fail "ImageMagick's import is needed to see the sequence controls show"
    heading=$(screen_region $controls_heading)
    focus_race
    xdotool key alt+t
    wait_until "$wait_s" region_changed $controls_heading "$heading" ||
        fail "&Transfer did not put the sequence controls in the race controls' place"
}

# Presses the key $1 in the race window until a window whose name matches $2 shows;
# pressed once more only when none showed within the usual limit (a key the window did
# not take). False when none showed.
press_in_race_until() {
    tries=2
    while [ $tries -gt 0 ]; do
        focus_race
        xdotool key "$1"
        wait_until "$wait_s" window_shown "$2" && return 0
        tries=$((tries - 1))
    done
    return 1
}

# "&Transfer" to the sequence controls and "A&uto": the automatic editor, the four
# drivers typed into its grid, "Set&up Names", class "Open" and "&Accept".
# The editor's grid shows no cell to another program (its cell editor is no window of
# its own): what the grid and the class box hold is read back from the file the
# editor's " &Store" writes (Seq1.txt in the program folder, its "DRVn" and "CLAS"
# lines) before Accept. Where a click did not take and a name landed in another cell
# (or a message box came up), the names are typed again: a click on a cell selects
# what it holds, so the typing replaces it.
enter_sequence() {
    transfer_to_sequence
    press_in_race_until alt+u '^Automatic Sequence Editor$'
    activate '^Automatic Sequence Editor$'
    ed=$window
    for attempt in 1 2 3; do
        type_entrants
        entered=$(sequence_in "$folder/Seq1.txt")
        [ "$entered" = "CLAS Open; DRV $drivers" ] && break
        echo "attempt $attempt: the editor stored \"$entered\", typed again"
        activate '^Automatic Sequence Editor$'
    done
    [ "$entered" = "CLAS Open; DRV $drivers" ] ||
        fail "the editor's grid did not take the names typed: Store wrote \"$entered\""
    xdotool key alt+a
    wait_window '^Automatic Sequence Editor$' gone || fail "Accept left the editor open"
}

# The class and drivers of sequence file $1: "CLAS class; DRV name name ...".
sequence_in() {
    tr -d '\r' <"$1" 2>/dev/null | LC_ALL=C awk '
        /^CLAS / { c = $2 } /^DRV[0-9]/ && NF > 1 { d = d " " $2 }
        END { printf "CLAS %s; DRV%s", c, d }'
}

# The drivers typed into the editor $ed's grid, "Set&up Names", class "Open" typed into
# the class box, then " &Store", and a wait for Store to rewrite Seq1.txt or for a
# message (closed by Return).
type_entrants() {
    # The 1024 layout: the entrant grid's driver column at x 330, rows of 18 pixels
    # below the heading row from y 75; the class box at (878, 463).
    row=1
    for name in $drivers; do
        xdotool mousemove --window "$ed" 330 $((75 + 18 * row + 9)) click 1
        xdotool type --delay 20 "$name"
        row=$((row + 1))
    done
    xdotool key alt+u
    xdotool mousemove --window "$ed" 878 463 click 1
    xdotool key ctrl+a
    xdotool type --delay 20 "Open"
    stamp=$(file_stamp "$folder/Seq1.txt")
    shown=$(visible_windows)
    xdotool key alt+s
    wait_for "Store to write Seq1.txt" stored_or_asked "$stamp" "$shown"
    if ! file_rewritten "$folder/Seq1.txt" "$stamp"; then
        echo "Store showed a message:" $(xdotool search --onlyvisible --name '' getwindowname %@ 2>/dev/null)
        xdotool key Return
        wait_until "$wait_s" windows_back_to "$shown" || fail "the message after Store stayed"
    fi
}
stored_or_asked() { file_rewritten "$folder/Seq1.txt" "$1" || more_windows "$2"; }

# Starts heat $1 of the sequence: heat 1 by Run; a later heat by Continue (which
# stores the heat before into "slot_tp.txt", unless $2 is "recovered": the first
# heat after a recovery) and the "Next Heat" frame's "&Start".
start_heat() {
    seen=$(lights_lines)
    if [ "$1" -eq 1 ]; then
        click_at 674 645
        wait_until "$wait_s" more_lights "$seen" || card_fail "Run started no heat 1"
        return
    fi
    if [ "${2:-}" != recovered ]; then
        stored=$(records_in "$folder/slot_tp.txt")
        tries=2
        while [ $tries -gt 0 ]; do
            click_at 674 645
            wait_until "$wait_s" more_records "$folder/slot_tp.txt" $((stored + 1)) && break
            tries=$((tries - 1))
        done
        more_records "$folder/slot_tp.txt" $((stored + 1)) ||
            fail "Continue did not store heat $(($1 - 1)) into slot_tp.txt"
    else
        click_at 674 645
    fi
    seen=$(lights_lines)
    tries=2
    while [ $tries -gt 0 ]; do
        focus_race
        xdotool key alt+s
        wait_until "$wait_s" more_lights "$seen" && break
        # Continue of a recovery is taken once the sequence controls show.
        [ "${2:-}" = recovered ] && click_at 674 645
        tries=$((tries - 1))
    done
    more_lights "$seen" || card_fail "Start began no heat $1"
}

# The lights went off after the red light that ended the race of the card's n-th
# green light: the session frame's Exit was taken.
lights_off_after_race() {
    sed -n "/ green $1\$/,\$p" "$card_log" 2>/dev/null | sed -n '/ lights 1$/,$p' | grep -q ' lights 0$'
}

# The session frame's "Ex&it" after the race of the card's green light $1 ended,
# taken with the keys $2 ("alt+i" unless given: the keys of one xdotool call); the
# lights go off. A key that comes while the run loop still holds the input is dropped:
# the keys are pressed again only when the lights stayed on for the usual limit.
exit_heat() {
    tries=2
    while [ $tries -gt 0 ]; do
        focus_race
        xdotool key ${2:-alt+i}
        wait_until "$wait_s" lights_off_after_race "$1" && return 0
        tries=$((tries - 1))
    done
    card_fail "the session frame's Exit after the race of green light $1 turned the lights not off"
}

# Heat $1 of the sequence on the card's green light $2 ($3 as for start_heat), to its
# end and the session frame's "Ex&it", which turns the lights off.
run_heat() {
    start_heat "$1" "${3:-}"
    wait_race_end "$2" 30
    exit_heat "$2"
}

# Store All once the last heat has ended: the sequence's records in results.txt.
store_all() {
    tries=2
    while [ $tries -gt 0 ]; do
        click_at 762 613
        wait_until "$wait_s" more_records "$folder/results.txt" 4 && break
        tries=$((tries - 1))
    done
    more_records "$folder/results.txt" 4 || fail "Store All stored no sequence into results.txt"
    [ -e "$folder/slot_tp.txt" ] && fail "Store All left slot_tp.txt behind"
}

# Results file $2 is results file $1 apart from the REC stamps and the times measured
# on the clock (each run's within $lap_plan_ms of the plan: within twice that of
# each other).
same_results() {
    LC_ALL=C awk -v all="$((2 * lap_plan_ms))" '
        { sub(/\r$/, "") }
        FNR == NR { a[FNR] = $0; na = FNR; next }
        { nb = FNR; b = $0; x = a[FNR]
          if (x ~ /^REC / && b ~ /^REC /) next
          if (x ~ /^(FT|XT|RT|AT|BT) / && substr(b, 1, 3) == substr(x, 1, 3)) {
              split(x, u, " "); split(b, v, " "); e = (u[2] - v[2]) * 1000; if (e < 0) e = -e
              if (e <= all) next
          }
          if (x != b) { printf "line %d: \"%s\", uninterrupted \"%s\"\n", FNR, b, x; bad++ }
        }
        END { if (na != nb) { printf "%d lines, uninterrupted %d\n", nb, na; bad++ } exit bad ? 1 : 0 }
    ' "$1" "$2"
}

# A window of the program shows with its corner at $1,$2: the pop-up menu opened there.
menu_at() {
    for w in $(xdotool search --onlyvisible --class '^Kestrun$' 2>/dev/null); do
        [ "$(xdotool getwindowgeometry --shell "$w" | sed -n 's/^[XY]=//p' | tr '\n' ' ')" = "$1 $2 " ] &&
            return 0
    done
    return 1
}

# Scores' "Display Total Points": the online standings window "Online Sort". Scores
# opens its menu at the pointer, the entry 85,32 from its corner; the entry is
# clicked once the menu shows (a click sent before it shows lands on the race window,
# and the menu that shows after it waits). A menu left showing is closed with Esc,
# which the menu takes while it shows; no key goes out blind.
open_scores() {
    tries=2
    while [ $tries -gt 0 ]; do
        click_at 762 645
        if wait_until "$wait_s" menu_at 762 645; then
            xdotool mousemove 847 677 click 1
            wait_until "$wait_s" window_shown '^Online Sort$' && return 0
            menu_at 762 645 && xdotool key Escape
        fi
        tries=$((tries - 1))
    done
    fail "Scores showed no 'Online Sort'"
}

pdf_count() { ls "$folder"/Online\ Race\ Sort*.pdf 2>/dev/null | wc -l; }
more_pdfs() { [ "$(pdf_count)" -gt "$1" ]; }

# The standings printed from "Online Sort" ("&Print": a PDF in the program folder),
# as text into $1; the window is left open.
print_scores() {
    printed=$(pdf_count)
    activate '^Online Sort$'
    xdotool key alt+p
    wait_window '^Online Race Sort$' || fail "Print in 'Online Sort' showed no 'Online Race Sort' message"
    activate '^Online Race Sort$'
    xdotool key Return
    wait_window '^Online Race Sort$' gone || fail "the 'Online Race Sort' message stayed"
    wait_until "$wait_s" more_pdfs "$printed" || fail "Print in 'Online Sort' left no PDF"
    pdf=$(ls -t "$folder"/Online\ Race\ Sort*.pdf | head -1)
    pdftotext -layout "$pdf" "$1" || fail "pdftotext could not read $pdf"
}

close_scores() {
    activate '^Online Sort$'
    xdotool key alt+e
    wait_window '^Online Sort$' gone || fail "Exit left 'Online Sort' open"
}

# The expected standings after heat $1 ("driver points" lines, in driver order):
# in heat h the drivers sit on the lanes turned by h - 1 (lane l: driver
# (l - 1 - (h - 1)) mod 4 + 1), and the lane at speed rank j (heat_order) finishes
# j + 1-th for 8 - j points.
expected_points() {
    LC_ALL=C awk -v heats="$1" -v drivers="$drivers" -v orders="$heat_orders" 'BEGIN {
        split(drivers, name, " ")
        split(orders, order, ",")
        for (h = 1; h <= heats; h++)
            for (j = 0; j < 4; j++) {
                split(order[h], lanes, " ")
                lane = lanes[j + 1]
                d = ((lane - 1 - (h - 1)) % 4 + 4) % 4 + 1
                points[d] += 8 - j
            }
        for (d = 1; d <= 4; d++) printf "%s %d\n", name[d], points[d]
    }'
}

# The standings text $2 shows heat $1 and the points of each driver after it.
check_scores() {
    grep -q "After Heat *$1\$" "$2" || { cat "$2"; fail "the standings do not show heat $1"; }
    expected_points "$1" | while read -r name points; do
        grep -q "^ *$name  *$points  " "$2" ||
            { cat "$2"; fail "the standings after heat $1 do not give $name $points points"; }
    done || exit 1
}

# Every record of results file $1 against the plans: heat h's record holds the
# drivers on their lanes with $heat_laps laps, the position of their lane's plan, a
# best lap and reaction time within $lap_plan_ms of the plan; the lap-times file of
# each heat holds every lap (the last one too) of each driver, judged against the
# card's reads of the greens $2 ("G1 G2 G3 G4": the green light of each heat) and
# the plan as race_checks.sh says.
check_sequence_records() {
    tr -d '\r' <"$1" >"$work/records"
    [ "$(grep -c '^REC ' "$work/records")" -eq 4 ] ||
        { cat "$work/records"; fail "the results file holds not 4 records"; }
    for heat in 1 2 3 4; do
        heat_plan "$heat" | sort -n >"$work/plan$heat"
        LC_ALL=C awk -v heat="$heat" -v drivers="$drivers" -v laps="$heat_laps" \
            -v all="$lap_plan_ms" -v planfile="$work/plan$heat" '
            BEGIN {
                split(drivers, name, " ")
                while ((getline line < planfile) > 0) {
                    split(line, f, " "); start[f[1]] = f[2]; lap[f[1]] = f[3]
                    finish[f[1]] = f[2] + laps * f[3]
                }
                for (l = 1; l <= 4; l++) {
                    pos[l] = 1
                    for (k = 1; k <= 4; k++) if (finish[k] < finish[l]) pos[l]++
                }
            }
            function off(v, ms) { e = v * 1000 - ms; return e < 0 ? -e : e }
            /^REC / { record++ }
            record != heat { next }
            /^HT / { ht = $2 }
            /^DRV / { lane++; drv[lane] = $2 }
            /^POS / { p[lane] = $2 }
            /^LAPS / { n[lane] = $2 }
            /^BT / { bt[lane] = $2 }
            /^RT / { rt[lane] = $2 }
            END {
                if (ht != heat) { printf "record %d is of heat %s\n", heat, ht; exit 1 }
                for (l = 1; l <= 4; l++) {
                    d = ((l - 1 - (heat - 1)) % 4 + 4) % 4 + 1
                    where = sprintf("heat %d lane %d", heat, l)
                    if (drv[l] != name[d]) { printf "%s: driver %s, not %s\n", where, drv[l], name[d]; bad++ }
                    if (n[l] != laps) { printf "%s: %s laps\n", where, n[l]; bad++ }
                    if (p[l] != pos[l]) { printf "%s: position %s, not %d\n", where, p[l], pos[l]; bad++ }
                    if (off(bt[l], lap[l]) > all) { printf "%s: best lap %s, planned %d ms\n", where, bt[l], lap[l]; bad++ }
                    if (off(rt[l], start[l]) > all) { printf "%s: reaction %s, planned %d ms\n", where, rt[l], start[l]; bad++ }
                }
                exit bad ? 1 : 0
            }' "$work/records" || { cat "$work/records"; fail "record of heat $heat does not match the plan"; }
    done
    check_heat_lap_files "$2"
}

# The heat number of lap-times file $1 (its "Heat Number").
lap_file_heat() { tr -d '\r"' <"$1" 2>/dev/null | sed -n 's/^Heat Number,//p'; }

# The lap-times file of each heat ("Heat Number" h) of a run whose heats 1 to 4 were
# raced on the card's green lights $1 ("G1 G2 G3 G4"): each driver's column holds the
# laps of the lane the driver had, every lap judged as race_checks.sh says.
check_heat_lap_files() {
    : >"$work/heat_laps"
    : >"$work/heat_seen"
    for file in "$folder"/Lap_Times/ltimes_*.csv; do
        heat=$(lap_file_heat "$file")
        case "$heat" in 1|2|3|4) ;; *) continue ;; esac
        green=$(echo "$1" | cut -d' ' -f"$heat")
        heat_plan "$heat" | sort -n >"$work/plan$heat"
        lap_rows "$file" "$green" "$heat_laps" | LC_ALL=C awk -v planfile="$work/plan$heat" '
            BEGIN { while ((getline line < planfile) > 0) { split(line, f, " "); lap[f[1]] = f[3] } }
            $2 <= 4 { print $0, lap[$2] }' >>"$work/heat_laps"
        card_seen "$green" >>"$work/heat_seen"
    done
    for heat in 1 2 3 4; do
        grep -q "^$(echo "$1" | cut -d' ' -f"$heat") " "$work/heat_laps" || fail "no lap-times file of heat $heat"
    done
    judge_laps "$work/heat_laps" "$work/heat_seen" "$heat_laps" 4 ||
        { grep ' seen \| green ' "$card_log"; fail "the stored laps of the sequence do not match the card"; }
}
