#!/bin/sh
# The menu entry that scripts/desktop-entry.sh writes, into a home of the test's own:
# for two program folders (one whose name holds a space, quotes, a backslash and a
# dollar sign) two entries, each clean under desktop-file-validate, naming its folder,
# with an icon that exists; the desktop's own launcher (gio launch) starts each
# folder's program in its folder; writing again for the first folder, also by a path
# through a symbolic link, replaces its entry. XDG_DATA_HOME chooses the applications
# folder, ~/.local/share when unset. The folders hold a stand-in program that writes
# where it was started and as what.
# Usage: desktop_entry_test.sh <source folder>. Skips (77) without desktop-file-validate or gio.
top=${1:?source folder}
for tool in desktop-file-validate gio; do
    command -v $tool >/dev/null 2>&1 || { echo "no $tool: skipped"; exit 77; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
    [ "$count" -eq 2 ] || fail "$count files in $apps, not the two entries: $(ls -A "$apps")"
    names=
    for folder in "$first" "$second"; do
        entry=$(entry_of "$folder")
        [ -n "$entry" ] || { fail "no entry starts in $folder"; continue; }
        report=$(desktop-file-validate "$entry" 2>&1) && [ -z "$report" ] ||
            fail "desktop-file-validate: $report"
        icon=$(key "$entry" Icon)
        cmp -s "$icon" "$top/resources/kestrun.png" || fail "$entry: the icon $icon is not the program's"
        name=$(key "$entry" Name)
        case $name in *"$folder"*) ;; *) fail "$entry: the name \"$name\" does not say $folder" ;; esac
        names="$names|$name"
        expected=$(printf '%s\n%s' "$folder" "$folder/Kestrun")
        got=$(launched "$entry")
        [ "$got" = "$expected" ] || fail "$entry started \"$got\", not \"$expected\""
    done
    [ "$names" != "|$name|$name" ] || fail "both entries have the name $name"
}

mkdir "$work/home"
real=$(cd "$work" && pwd -P)
first=$real/Kestrun
second="$real/club night \"A\\B\" \$1"
make_folder "$first"
make_folder "$second"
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

[ $status -eq 0 ] && echo "menu entries: passed"
exit $status
