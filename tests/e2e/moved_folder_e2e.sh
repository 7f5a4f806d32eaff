#!/bin/sh
# End to end under a real X server at 1024x768: a program folder moved and copied.
# The install places online.txt; Setup's "Store S&etup" stores it once. The folder is
# then moved (mv) and a race on the fake PCI card is stored with "St&ore": the record
# and the lap times are in the moved folder, and nothing comes back to the old place.
# The folder is then copied while the original stays, and a race is stored from the
# copy: the copy's results.txt holds the record, the original is unchanged, file for
# file. Last, the original's settings file is given the absolute paths that the
# install and Setup's Store wrote before paths followed the folder, the folder copied
# again, and a race stored from that copy: into the copy too, the original unchanged.
# Usage: moved_folder_e2e.sh <build folder>. Skips (77) without Xvfb, openbox or xdotool.
build=${1:?build folder}
. "$(dirname "$0")/e2e_common.sh"
. "$(dirname "$0")/card_steps.sh"
. "$(dirname "$0")/race_checks.sh"
start_x 1024x768x24

# Races of 5 laps (the fewest that write a lap-times file); the card plays more, so
# a crossing a busy machine misses still lets the race end.
lap_ms=1200
card_options="--laps 8 --lap-ms $lap_ms --dwell-ms 250"

# Sets the value of key $1 to $2 in $folder/online.txt, in place.
set_setting() {
    grep -q "^\"$1\"," "$folder/online.txt" || fail "online.txt has no key $1"
    sed -i "s|^\"$1\",.*|\"$1\",$2\r|" "$folder/online.txt"
}

# The records in results file $1 (0 when there is none).
records() {
    n=$(grep -c '^REC ' "$1" 2>/dev/null)
    echo "${n:-0}"
}

# Every file of folder $1 with its checksum, and every name in it.
snapshot() {
    (cd "$1" && find . -type f -exec md5sum {} + | sort && find . | sort)
}

# A race on a new card from the program in $folder, stored with "St&ore" until the
# folder's results.txt holds $1 records, then the race window's "E&xit" and Exit.
races=0
race_and_store() {
    races=$((races + 1))
    card_log=$work/card$races.log
    start_plain_card "$work/sysfs$races"
    run_program
    open_race_window
    xdotool key alt+r
    wait_card 'green' || card_fail "race $races started no green light"
    wait_card 'red: done\|timeout' $((wait_s + 8 * lap_ms / 1000)) || card_fail "race $races did not end"
    grep -q timeout "$card_log" && card_fail "the card timed out"
    store_single_race "$1"
    exit_race_and_program
    [ "$(records "$folder/results.txt")" -eq "$1" ] || fail "$folder/results.txt does not hold $1 records"
}

# The install's placed settings, with no picture show or sound, the card, races of 5
# laps and their lap times stored.
folder=$work/Kestrun
cmake --install "$build" --prefix "$folder" >/dev/null || fail "install"
[ -s "$folder/online.txt" ] || fail "the install placed no online.txt"
set_setting SS 0
set_setting IN 0
set_setting PI 1
set_setting RL 5
set_setting PF 1

# Setup's Store once.
settings_stamp() { stat -c '%i %y' "$folder/online.txt" 2>/dev/null; }
settings_rewritten() { [ "$(settings_stamp)" != "$1" ]; }
run_program
activate '^Race Management Software'
xdotool key alt+s
activate '^Offline Parameter Setup$'
before=$(settings_stamp)
xdotool key alt+e
wait_for "Store Setup to write online.txt" settings_rewritten "$before"
xdotool key Escape
wait_window '^Offline Parameter Setup$' gone || fail "Esc did not close the setup"
exit_program
echo "online.txt as Setup's Store wrote it:"
grep '^"F[ITSR]",' "$folder/online.txt"

# Moved: the race is stored in the moved folder; the old place stays gone.
mv "$work/Kestrun" "$work/Kestrun-2026"
folder=$work/Kestrun-2026
race_and_store 1
[ -e "$work/Kestrun" ] && fail "the program wrote into the old place: $(find "$work/Kestrun")"
ls "$folder/Lap_Times" | grep -q '^ltimes' || fail "no lap times in the moved folder"
echo "moved: the record is in the moved folder's results.txt, nothing in the old place"

# Copied while the original stays: the copy stores, the original is unchanged.
original=$folder
mkdir "$work/usb"
cp -a "$original" "$work/usb/Kestrun"
snapshot "$original" >"$work/original.before"
folder=$work/usb/Kestrun
race_and_store 2
snapshot "$original" >"$work/original.after"
cmp -s "$work/original.before" "$work/original.after" ||
    fail "the original folder changed: $(diff "$work/original.before" "$work/original.after")"
echo "copied: the copy's results.txt holds the record, the original is unchanged"

# The same with the settings file as the install and Setup's Store wrote it before:
# absolute paths into the original folder.
folder=$original
set_setting FI "\"$original/results.txt\""
set_setting FT "\"$original/results.txt\""
set_setting FS "\"$original/setup.txt\""
set_setting FR "\"$original/sort.txt\""
cp -a "$original" "$work/usb/Kestrun-old"
snapshot "$original" >"$work/original.before"
folder=$work/usb/Kestrun-old
race_and_store 2
snapshot "$original" >"$work/original.after"
cmp -s "$work/original.before" "$work/original.after" ||
    fail "the original folder changed: $(diff "$work/original.before" "$work/original.after")"
echo "copied with absolute paths into the original: the copy holds the record, the original is unchanged"
echo "moved and copied folder end to end: passed"
