#!/bin/sh
# End to end under a real X server at 1024x768: the main menu's "A&uto" opens the
# automatic sequence editor; five names typed into the grid, "Set&up Names", class
# "Open" and " &Store" write the box's Seq1.txt; "&New" empties the editor and
# "&Sequence Specified" loads the file back, which " &Store" to Seq2.txt then writes
# again line for line. Usage: auto_editor_e2e.sh <build folder>. Skips (77) without
# Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/x_session.sh"

# Keys and clicks reach the program in the order given, each handled after the one
# before: only a new window needs a wait (for it to show and take the focus).
wait_window '^Race Management Software' || fail "the main menu did not open"
activate '^Race Management Software'
xdotool key alt+u
wait_window '^Automatic Sequence Editor$' || fail "A&uto opened no editor"
activate '^Automatic Sequence Editor$'
ed=$window

# The 1024 layout: the entrant grid's driver column at x 330, rows of 18 pixels below
# the heading row from y 75; the class box at (878, 463), the file box at (910, 323).
row=1
for name in ann bob cat dan eve; do
    xdotool mousemove --window "$ed" 330 $((75 + 18 * row + 9)) click 1
    xdotool type --delay 20 "$name"
    row=$((row + 1))
done
xdotool key alt+u
xdotool mousemove --window "$ed" 878 463 click 1
xdotool type --delay 20 "Open"
xdotool key alt+s
wait_file "$folder/Seq1.txt" || fail "Store wrote no Seq1.txt"
for line in "CLAS Open" "TKC  5 " "TRK5 5 " "DRV1 ann" "DRV5 eve"; do
    grep -q "^$line" "$folder/Seq1.txt" || fail "Seq1.txt lacks '$line'"
done

# "&New", then the menu of "Loa&d" and its "&Sequence Specified" (the menu takes the
# key once it shows).
xdotool key alt+n
menus=$(visible_windows)
xdotool key alt+d
wait_until "$wait_s" more_windows "$menus" || fail "Loa&d showed no menu"
xdotool key s
wait_until "$wait_s" windows_back_to "$menus" || fail "the menu stayed open after 's'"
activate '^Automatic Sequence Editor$'
xdotool mousemove --window "$ed" 910 323 click 1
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
