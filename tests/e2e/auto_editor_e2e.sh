#!/bin/sh
# End to end under a real X server at 1024x768: the main menu's "A&uto" opens the
# automatic sequence editor; five names typed into the grid, "Set&up Names", class
# "Open" and " &Store" write the box's Seq1.txt; "&New" empties the editor and
# "&Sequence Specified" loads the file back, which " &Store" to Seq2.txt then writes
# again line for line. Usage: auto_editor_e2e.sh <build folder>. Skips (77) without
# Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/x_session.sh"

wait_file() {
    for i in $(seq 50); do [ -s "$1" ] && return 0; sleep 0.1; done
    return 1
}

wait_window '^Race Management Software' || fail "the main menu did not open"
main=$(xdotool search --onlyvisible --name '^Race Management Software' | head -1)
xdotool windowactivate --sync "$main" 2>/dev/null
sleep 0.5
xdotool key alt+u
wait_window '^Automatic Sequence Editor$' || fail "A&uto opened no editor"
ed=$(xdotool search --onlyvisible --name '^Automatic Sequence Editor$' | head -1)
xdotool windowactivate --sync "$ed" 2>/dev/null
sleep 0.5

# The 1024 layout: the entrant grid's driver column at x 330, rows of 18 pixels below
# the heading row from y 75; the class box at (880, 489), the file box at (912, 349).
row=1
for name in ann bob cat dan eve; do
    xdotool mousemove --window "$ed" 330 $((75 + 18 * row + 9)) click 1
    sleep 0.2
    xdotool type --delay 20 "$name"
    row=$((row + 1))
done
xdotool key alt+u
sleep 0.3
xdotool mousemove --window "$ed" 880 489 click 1
sleep 0.2
xdotool type --delay 20 "Open"
xdotool key alt+s
wait_file "$folder/Seq1.txt" || fail "Store wrote no Seq1.txt"
for line in "CLAS Open" "TKC  5 " "TRK5 5 " "DRV1 ann" "DRV5 eve"; do
    grep -q "^$line" "$folder/Seq1.txt" || fail "Seq1.txt lacks '$line'"
done

xdotool key alt+n
sleep 0.3
xdotool key alt+d
sleep 0.7
xdotool key s
sleep 0.7
xdotool mousemove --window "$ed" 912 349 click 1
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 10 "$folder/Seq2.txt"
xdotool key alt+s
wait_file "$folder/Seq2.txt" || fail "the loaded sequence could not be stored again"
tail -n +2 "$folder/Seq1.txt" >"$work/one"
tail -n +2 "$folder/Seq2.txt" >"$work/two"
cmp -s "$work/one" "$work/two" || fail "the loaded sequence differs from the stored one"

xdotool key alt+e
wait_window '^Automatic Sequence Editor$' gone || fail "Exit left the editor open"
echo "automatic editor end to end: passed"
