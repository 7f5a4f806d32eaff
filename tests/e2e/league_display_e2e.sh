#!/bin/sh
# End to end under a real X server at 1024x768, no printer: "&League " and "&Sort" on a
# results file of two races show "Display League Points" ordered by points; its print
# menu's "All Results" leaves a PDF of the league table in the program folder and
# "First  Driver Certificate" a one-page certificate for the leader; "E&xport" with
# " &OK" writes points.csv. Usage: league_display_e2e.sh <build folder>.
# Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/x_session.sh"

wait_window '^Race Management Software' || fail "the main menu did not open"

answer() {
    wait_window "^$1\$" || fail "no '$1' message"
    activate "^$1\$"
    xdotool key Return
    wait_window "^$1\$" gone || fail "the '$1' message stayed"
}

# Two races of class Open on the default track length: Bob wins both.
lane() { printf 'DRV %s\r\nPOS %s\r\nCAR %s\r\nLAPS 10\r\nLLAP 5\r\nRT 0.500\r\nAT 5.000\r\nBT %s\r\n' "$@"; }
race() {
    printf 'REC %s\r\nTYPE RACE\r\nCLAS Open\r\nTL 303\r\nRL 10\r\nLPS\r\nMAXL 5\r\nFT 4.400\r\nXT 0.500\r\nQTY 2\r\n' "$1"
    lane "Ann Lee" 2 Corvexa 4.600
    lane "Bob Ray" 1 Mako 4.400
}
{ race "05/05/2024 10:00"; race "06/06/2024 11:00"; } >"$folder/results.txt"

activate '^Race Management Software'
xdotool key alt+l
answer "Retrive Error"
wait_window '^League Points$' || fail "alt+l opened no 'League Points'"
activate '^League Points$'
xdotool key alt+s
wait_window '^Display League Points$' || fail "the sort showed no 'Display League Points'"

# Opens the print menu and, once it shows, chooses its n-th entry.
print_entry() {
    activate '^Display League Points$'
    menus=$(visible_windows)
    xdotool key alt+p
    wait_until "$wait_s" more_windows "$menus" || fail "alt+p showed no print menu"
    i=0
    while [ $i -lt "$1" ]; do xdotool key Down; i=$((i + 1)); done
    xdotool key Return
}

print_entry 1
answer "League Table"
table=$(ls "$folder"/League\ Table*.pdf 2>/dev/null | head -1)
[ -n "$table" ] || fail "no league table PDF"
if command -v pdftotext >/dev/null 2>&1; then
    text=$(pdftotext "$table" - 2>/dev/null)
    echo "$text" | grep -q "Lapvane Offline League Table" || fail "the PDF has no title"
    echo "$text" | grep -q "Bob Ray" || fail "the PDF has no rows"
fi

print_entry 2
answer "Certificate"
cert=$(ls "$folder"/Certificate*.pdf 2>/dev/null | head -1)
[ -n "$cert" ] || fail "no certificate PDF"
if command -v pdftotext >/dev/null 2>&1; then
    text=$(pdftotext "$cert" - 2>/dev/null)
    echo "$text" | grep -q "This certifies that" || fail "the certificate has no opening line"
    echo "$text" | grep -q "Bob Ray" || fail "the certificate does not name the leader"
    echo "$text" | grep -q "is top of the League Table" || fail "the certificate has no achievement"
    pages=$(pdfinfo "$cert" 2>/dev/null | sed -n 's/^Pages: *//p')
    [ -z "$pages" ] || [ "$pages" = 1 ] || fail "the certificate has $pages pages"
fi

activate '^Display League Points$'
xdotool key alt+x
wait_window '^Export to Excel$' || fail "E&xport opened no 'Export to Excel'"
activate '^Export to Excel$'
xdotool key alt+o
wait_window '^Export to Excel$' gone || fail "OK left the export dialog open"
wait_file "$folder/points.csv" || fail "gave up waiting for points.csv"
head -2 "$folder/points.csv" | tr -d '\r' | grep -q '^"Bob Ray",' || fail "points.csv does not lead with Bob Ray"
echo "league display end to end: passed"
