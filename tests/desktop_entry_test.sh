#!/bin/sh
# The menu entry that scripts/desktop-entry.sh writes, into a home of the test's own:
# for three program folders (one whose name holds a space, quotes, a backslash and a
# dollar sign, one whose name holds a percent sign) three entries, each clean under
# desktop-file-validate, naming its folder, with an icon that exists; the desktop's
# own launcher (gio launch) starts each folder's program in its folder; writing again
# for the first folder, also by a path through a symbolic link, replaces its entry.
# XDG_DATA_HOME chooses the applications folder, ~/.local/share when unset. Then the
# folders no entry can start (refused, exit status 1, nothing written), the clearing
# up every write does (temporary files of killed writers, entries of deleted folders,
# and nothing else: a folder on a file system the test mounts and then unmounts, as a
# USB stick pulled out, and a folder whose program is missing keep theirs), the removal
# of an entry, and a home with neither HOME nor XDG_DATA_HOME (the writer says so and
# exits 1; run.sh starts the program all the same). The folders hold a stand-in
# program that writes where it was started and as what. The mounts need root: where
# mount is refused, those cases are skipped, and the test says so.
# Usage: desktop_entry_test.sh <source folder>. Skips (77) without desktop-file-validate or gio.
top=${1:?source folder}
for tool in desktop-file-validate gio; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
mounts=
cleanup() {
    for mnt in $mounts; do umount "$mnt" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
status=0
fail() { echo "FAIL: $*"; status=1; }

# A program folder with the stand-in program and the program's icon.
make_folder() {
    mkdir -p "$1"
    cat >"$1/Kestrun" <<EOF
#!/bin/sh
{ pwd -P; printf '%s\n' "\$0"; } >"$work/started.tmp" && mv "$work/started.tmp" "$work/started"
EOF
    chmod +x "$1/Kestrun"
    cp "$top/resources/kestrun.png" "$1/"
}

write_entry() { bash "$top/scripts/desktop-entry.sh" "$1" >/dev/null || fail "no entry written for $1"; }

# A key's value as the desktop reads it (the entries hold no escapes but "\\").
key() { sed -n "s/^$2=//p" "$1" | sed 's/\\\\/\\/g'; }

# The entry (in $apps) whose Path is folder $1.
entry_of() {
    for e in "$apps"/*.desktop; do
        [ "$(key "$e" Path)" = "$1" ] && { echo "$e"; return; }
    done
}

# Starts the entry as the desktop does and waits (up to 60 s) for the stand-in to say
# where it was started.
launched() {
    rm -f "$work/started"
    gio launch "$1" || { fail "gio could not launch $1"; return; }
    end=$(($(date +%s) + 60))
    while [ ! -f "$work/started" ] && [ "$(date +%s)" -lt "$end" ]; do sleep 0.1; done
    [ -f "$work/started" ] || { fail "gave up after 60 s waiting for $1's program to start"; return; }
    cat "$work/started"
}

check_entries() {
    count=$(ls -A "$apps" | wc -l)
    [ "$count" -eq 3 ] || fail "$count files in $apps, not the three entries: $(ls -A "$apps")"
    names=
    for folder in "$first" "$second" "$third"; do
        entry=$(entry_of "$folder")
        [ -n "$entry" ] || { fail "no entry starts in $folder"; continue; }
        report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] ||
            fail "desktop-file-validate: $report"
        icon=$(key "$entry" Icon)
        cmp -s "$icon" "$top/resources/kestrun.png" || fail "$entry: the icon $icon is not the program's"
        name=$(key "$entry" Name)
        case $name in *"$folder"*) ;; *) fail "$entry: the name \"$name\" does not say $folder" ;; esac
        names="$names$name
"
        expected=$(printf '%s\n%s' "$folder" "$folder/Kestrun")
        got=$(launched "$entry")
        [ "$got" = "$expected" ] || fail "$entry started \"$got\", not \"$expected\""
    done
    twice=$(printf '%s' "$names" | sort | uniq -d)
    [ -z "$twice" ] || fail "two entries have the name $twice"
}

mkdir "$work/home"
real=$(cd "$work" && pwd -P)
first=$real/Kestrun
second="$real/club night \"A\\B\" \$1"
third="$real/100% club"
make_folder "$first"
make_folder "$second"
make_folder "$third"
ln -s "$first" "$work/link"

# The default applications folder, then the one XDG_DATA_HOME names.
for data in "" "$work/data"; do
    if [ -z "$data" ]; then
        unset XDG_DATA_HOME
        apps=$work/home/.local/share/applications
    else
        XDG_DATA_HOME=$data
        export XDG_DATA_HOME
        apps=$data/applications
    fi
    HOME=$work/home
    export HOME
    write_entry "$first"
    write_entry "$second"
    write_entry "$third"
    check_entries
    replaced=$(entry_of "$first")
    [ -n "$replaced" ] || break
    before=$(cat "$replaced")
    echo "stale" >>"$replaced"
    write_entry "$work/link"
    check_entries
    [ "$(cat "$replaced")" = "$before" ] || fail "writing again did not replace the entry"
done
[ -d "$work/home/.local/share/applications" ] && [ -d "$work/data/applications" ] ||
    fail "the entries did not go into the applications folders"

writer() { bash "$top/scripts/desktop-entry.sh" "$@"; }
XDG_DATA_HOME=$work/edges
export XDG_DATA_HOME
apps=$XDG_DATA_HOME/applications

# The folders no entry the desktop can start can be written for: the writer says why,
# exits 1 and writes nothing. A folder standing at the entry's file name (where the
# first folder's entry was) stays as it is, with what it holds.
write_entry "$first"
blocked=$(entry_of "$first")
rm -f "$blocked"
mkdir "$blocked"
echo mine >"$blocked/keep"
latin1=$real/$(printf 'caf\351')
tab=$real/$(printf 'tab\there')
newline=$(printf '%s/line\nx' "$real")
newline=${newline%x}
for folder in "$latin1" "$tab" "$newline"; do make_folder "$folder"; done
refused() {
    said=$(writer "$1" 2>&1)
    code=$?
    [ $code -eq 1 ] || fail "the writer exited $code, not 1, for $1"
    case $said in *"$2"*) ;; *) fail "for $1 the writer said \"$said\", not \"$2\"" ;; esac
}
refused "$first" "a folder stands at the entry's file name"
refused "$latin1" "not valid UTF-8"
refused "$tab" "control character"
refused "$newline" "control character"
[ "$(ls -A "$apps")" = "${blocked##*/}" ] || fail "refused writes left $(ls -A "$apps")"
[ "$(cat "$blocked/keep")" = mine ] || fail "the folder at the entry's file name was changed"
rm -r "$blocked"

# What every write clears up: the temporary files of killed writers (a writer holds a
# lock on its own until it is renamed into the entry; here the test holds one) and the
# program's own entries whose folder was deleted; nothing else. Kept: the entries of
# folders on a file system unmounted since (the mount point left empty, or gone too),
# of a folder whose program is missing (an update), and of a deleted folder whose
# entry does not say its file system (an older writer's).
gone=$real/gone
make_folder "$gone"
write_entry "$gone"
write_entry "$second"
gone_entry=$(entry_of "$gone")
second_entry=$(entry_of "$second")
updating=$real/updating
make_folder "$updating"
write_entry "$updating"
updating_entry=$(entry_of "$updating")
rm "$updating/Kestrun"
older=$real/older
make_folder "$older"
write_entry "$older"
older_entry=$(entry_of "$older")
sed -i '/^X-Kestrun-FileSystem=/d' "$older_entry"
grep -q '^X-Kestrun-FileSystem=' "$gone_entry" || fail "the entry does not say its folder's file system"
unplugged=
if [ "$(id -u)" = 0 ]; then
    for stick in stick emptied; do
        mkdir "$real/$stick"
        mount -t tmpfs -o size=1m kestrun-test "$real/$stick" 2>/dev/null || break
        mounts="$real/$stick $mounts"
        make_folder "$real/$stick/Kestrun"
        write_entry "$real/$stick/Kestrun"
        unplugged="$unplugged $(entry_of "$real/$stick/Kestrun")"
    done
fi
if [ -n "$unplugged" ]; then
    set -- $unplugged
    stick_entry=$1 emptied_entry=$2
    umount "$real/stick" "$real/emptied" || fail "could not unmount the test's file systems"
    rmdir "$real/emptied"
else
    echo "mount -t tmpfs refused (not root, or no rights to mount): the unmounted folders are not checked"
fi
rm -r "$gone" "$older"
temp=.kestrun-0123456789ab
for file in $temp.Ab12Cd $temp.Live00 $temp.Ab12Cd.bak .kestrun-notes other.desktop; do
    echo "not the writer's" >"$apps/$file"
done
ln -s "$apps/other.desktop" "$apps/$temp.Link00"
printf '[Desktop Entry]\nType=Application\nName=Other\nExec=/gone/Kestrun\nPath=/gone\n' \
    >"$apps/kestrun-0123456789ab.desktop"
exec 9<>"$apps/$temp.Live00"
flock 9
said=$(writer "$first") || fail "no entry written for $first"
case $said in *"Menu entry removed: $gone_entry"*) ;; *) fail "the writer did not say it removed $gone_entry: $said" ;; esac
while read -r file fate; do
    [ -n "$file" ] || continue
    if [ -e "$apps/$file" ] || [ -L "$apps/$file" ]; then now=kept; else now=removed; fi
    [ "$now" = "$fate" ] || fail "$file $now, not $fate"
done <<EOF
$temp.Ab12Cd removed
${gone_entry##*/} removed
${updating_entry##*/} kept
${older_entry##*/} kept
${stick_entry:+${stick_entry##*/} kept}
${emptied_entry:+${emptied_entry##*/} kept}
$temp.Live00 kept
$temp.Ab12Cd.bak kept
$temp.Link00 kept
.kestrun-notes kept
other.desktop kept
kestrun-0123456789ab.desktop kept
${second_entry##*/} kept
EOF
kept=10
[ -n "$unplugged" ] && kept=12
[ "$(ls -A "$apps" | wc -l)" -eq $kept ] || fail "after clearing up, $apps holds $(ls -A "$apps")"
# Its writer gone, the temporary file goes with the next write.
exec 9>&-
write_entry "$first"
[ ! -e "$apps/$temp.Live00" ] || fail "the temporary file of a writer gone stays"

# Removing an entry: that folder's entry only; for a folder that is gone, nothing.
writer --remove "$second" >/dev/null || fail "--remove failed for $second"
[ -z "$(entry_of "$second")" ] || fail "--remove left the entry of $second"
[ -n "$(entry_of "$first")" ] || fail "--remove for $second took the entry of $first"
writer --remove "$real/never" >/dev/null || fail "--remove failed for a folder that is gone"
# An unplugged folder's entry, kept by the writes, goes when asked for.
if [ -n "$unplugged" ]; then
    writer --remove "$real/emptied/Kestrun" >/dev/null || fail "--remove failed for an unplugged folder"
    [ ! -e "$emptied_entry" ] || fail "--remove left the entry of the unplugged $real/emptied/Kestrun"
    [ -e "$stick_entry" ] || fail "--remove for $real/emptied/Kestrun took the entry of $real/stick/Kestrun"
fi

# Neither HOME nor XDG_DATA_HOME: the writer says so in its own words and exits 1;
# run.sh (here with its installing and building stood in for) starts the program all
# the same.
said=$(env -u HOME -u XDG_DATA_HOME bash "$top/scripts/desktop-entry.sh" "$first" 2>&1)
code=$?
[ $code -eq 1 ] || fail "without HOME and XDG_DATA_HOME the writer exited $code, not 1"
case $said in
*"desktop-entry.sh: neither HOME nor XDG_DATA_HOME"*) ;;
*) fail "without HOME and XDG_DATA_HOME the writer said \"$said\"" ;;
esac
mkdir -p "$work/top/scripts" "$work/bin"
cp "$top/scripts/run.sh" "$top/scripts/desktop-entry.sh" "$work/top/scripts/"
for stub in "$work/top/scripts/install-deps.sh" "$work/top/scripts/build.sh" "$work/bin/cmake"; do
    printf '#!/bin/sh\n' >"$stub"
    chmod +x "$stub"
done
rm -f "$work/started"
said=$(env -u HOME -u XDG_DATA_HOME PATH="$work/bin:$PATH" bash "$work/top/scripts/run.sh" "$first" 2>&1)
code=$?
[ $code -eq 0 ] || fail "without HOME run.sh exited $code: $said"
[ "$(head -1 "$work/started" 2>/dev/null)" = "$first" ] || fail "without HOME run.sh did not start the program: $said"
case $said in *"neither HOME nor XDG_DATA_HOME"*) ;; *) fail "without HOME run.sh said \"$said\"" ;; esac

[ $status -eq 0 ] && echo "menu entries: passed"
exit $status
