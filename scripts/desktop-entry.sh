#!/usr/bin/env bash
# Writes the desktop's menu entry for an installed program folder into the user's
# applications folder ($XDG_DATA_HOME/applications, by default
# ~/.local/share/applications): it starts the folder's program in the folder, with
# the folder's "kestrun.png" as its icon, and its name says which folder. The file is
# "kestrun-" and the first 12 hexadecimal digits of the SHA-256 of the folder's path
# (symbolic links resolved), ".desktop": each folder has an entry of its own, and
# writing again for the same folder replaces it. The program names itself by the same
# rule (app/desktop_identity.h), so the desktop matches its windows to the entry.
#
# An entry is the program's own when its file name is that rule applied to its Path
# (the folder). Every run first removes the program's own entries whose folder was
# deleted (see remove_stale_entries; a folder out of reach for a while, on a USB stick
# pulled out or a share not mounted, keeps its entry), and the temporary files of
# writers that were killed. Where no entry the desktop can start can be written (a
# folder whose name is not UTF-8 or holds a control character, a folder standing at
# the entry's file name, no HOME nor XDG_DATA_HOME to find the applications folder),
# it says why and exits 1.
# Usage: desktop-entry.sh FOLDER            writes the folder's entry
#        desktop-entry.sh --remove FOLDER   removes it
set -euo pipefail
shopt -s nullglob
unset CDPATH
me=${0##*/}
fail() { echo "$me: $*" >&2; exit 1; }

remove=
if [ "${1:-}" = --remove ]; then remove=1; shift; fi
given=${1:?program folder}

# XDG_DATA_HOME counts only as an absolute path, as the desktop reads it.
data=${XDG_DATA_HOME:-}
case $data in
/*) ;;
*)
    case ${HOME:-} in
    /*) data=$HOME/.local/share ;;
    *) fail "neither HOME nor XDG_DATA_HOME is set to a folder, so the desktop's applications folder is not known; set HOME and run again" ;;
    esac ;;
esac
applications=$data/applications

# The entry's file name without ".desktop" for a folder's path.
entry_id() { printf 'kestrun-%s' "$(printf '%s' "$1" | sha256sum | cut -c1-12)"; }

# A string value as the entry holds it: a backslash is written twice.
value() { printf '%s' "${1//\\/\\\\}"; }

# The folder an entry file starts its program in, when the entry is the program's own:
# a plain file whose name is the one its Path gives. Fails for any other file.
own_entry_folder() {
    local path
    [ -f "$1" ] && [ ! -L "$1" ] || return 1
    path=$(LC_ALL=C sed -n 's/^Path=//p' "$1" | LC_ALL=C sed -n '1{s/\\\\/\\/g;p;}') || return 1
    [ -n "$path" ] && [ "${1##*/}" = "$(entry_id "$path").desktop" ] || return 1
    printf '%s' "$path"
}

# The file system that holds path $1, as the entry notes it (X-Kestrun-FileSystem):
# the file system's ID from statfs, and the mount point that path is under. For ext4,
# XFS and Btrfs the ID is made from the file system's UUID, so it stays the same
# across remounts and restarts; other file systems give their device's number or an
# ID of the mount. The device number alone (stat's %d) will not do: a tmpfs or FUSE
# mount's is handed to the next such mount as soon as it is unmounted. The mount
# point (as /proc/self/mountinfo has it, so a bind mount counts) tells a folder on a
# bind mount that went from one deleted on the file system beneath. Prints nothing
# where either cannot be had, or where the ID is 0 (a file system that gives none):
# such a folder is never taken for deleted.
file_system_of() {
    local id target
    id=$(stat -f -c %i -- "$1" 2>/dev/null) || return 0
    target=$(findmnt -n -o TARGET --target "$1" 2>/dev/null) || return 0
    [ -n "$id" ] && [ -n "$target" ] && [ "${id//0/}" != "" ] || return 0
    printf '%s %s' "$id" "$target"
}

# Whether folder $1, whose entry noted file system $2, was deleted: the folder is no
# longer there, and the nearest path above it that is there is a folder that can be
# searched (so what is below it is known) on that same file system. A folder out of
# reach (its USB stick pulled out, its share not mounted) leaves the nearest path
# above it on another file system, and a folder whose program is missing for a while
# (an update) is still there: both keep their entries. So does every entry without
# the note (written before it was made) and every case that cannot be told.
folder_deleted() {
    local above=$1 noted=$2
    [ -n "$noted" ] || return 1
    [ -d "$above" ] && return 1
    while [ ! -e "$above" ] && [ ! -L "$above" ]; do
        [ "$above" = / ] && return 1
        above=$(dirname -- "$above")
    done
    [ "$above" = "$1" ] || { [ -d "$above" ] && [ -x "$above" ]; } || return 1
    [ "$(file_system_of "$above")" = "$noted" ]
}

# Removes the program's own entries whose folder was deleted: the desktop cannot
# start them, and no later write would replace them.
remove_stale_entries() {
    local entry folder noted
    for entry in "$applications"/kestrun-*.desktop; do
        folder=$(own_entry_folder "$entry") || continue
        noted=$(LC_ALL=C sed -n 's/^X-Kestrun-FileSystem=//p' "$entry" |
            LC_ALL=C sed -n '1{s/\\\\/\\/g;p;}') || continue
        folder_deleted "$folder" "$noted" || continue
        rm -f "$entry"
        echo "Menu entry removed: $entry (its folder $folder was deleted)"
    done
}

# Removes the temporary files that killed writers left. A writer holds a lock on its
# temporary file from just after making it until it has renamed it into the entry,
# so a file that can be locked belongs to no running writer. The file is removed
# only while locked and while its name still leads to the locked file.
remove_stale_temporaries() {
    local temp
    for temp in "$applications"/.kestrun-*; do
        [[ ${temp##*/} =~ ^\.kestrun-[0-9a-f]{12}\.[A-Za-z0-9]{6}$ ]] || continue
        [ -f "$temp" ] && [ ! -L "$temp" ] || continue
        { flock -n 8 && [ "$temp" -ef /dev/fd/8 ] && rm -f "$temp"; } 2>/dev/null 8<>"$temp" || true
    done
}

remove_stale_temporaries
remove_stale_entries

# The folder's absolute path, symbolic links resolved ("." keeps a final newline).
if [ -d "$given" ]; then
    folder=$(cd -- "$given" && pwd -P && echo .)
    folder=${folder%$'\n.'}
elif [ -n "$remove" ]; then
    # A folder out of reach or deleted: the part of its path still there with its
    # symbolic links resolved, and the rest as given.
    above=$given
    case $above in /*) ;; *) above=$PWD/$above ;; esac
    while [ "${above%/}" != "$above" ]; do above=${above%/}; done
    rest=
    while [ ! -d "$above" ]; do
        rest=/${above##*/}$rest
        above=$(dirname -- "$above")
    done
    folder=$(cd -- "$above" && pwd -P && echo .)
    folder=${folder%$'\n.'}
    folder=${folder%/}$rest
else
    fail "no program folder $given"
fi
id=$(entry_id "$folder")
entry=$applications/$id.desktop

if [ -n "$remove" ]; then
    if own_entry_folder "$entry" >/dev/null; then
        rm -f "$entry"
        sync "$applications"
        echo "Menu entry removed: $entry"
    else
        echo "No menu entry for $folder"
    fi
    exit 0
fi

program=$folder/Kestrun
icon=$folder/kestrun.png
[ -f "$program" ] && [ -x "$program" ] || fail "no program $program"
[ -f "$icon" ] || fail "no icon $icon"
# A desktop entry is UTF-8 text with no way to write other bytes, and a key's value
# ends at the line's end. Such a name is shown in the shell's quoting.
printf '%s' "$folder" | iconv -f UTF-8 -t UTF-8 >/dev/null 2>&1 ||
    fail "no menu entry for $(printf '%q' "$folder"): its name is not valid UTF-8, which a menu entry cannot hold; rename the folder"
case $folder in
*[[:cntrl:]]*)
    fail "no menu entry for $(printf '%q' "$folder"): its name holds a control character, which a menu entry cannot hold; rename the folder" ;;
esac
if [ -d "$entry" ] && [ ! -L "$entry" ]; then
    fail "no menu entry for $folder: a folder stands at the entry's file name $entry; move it away and run again"
fi

# The Exec value: the program in double quotes, with '"', '`', '$' and '\' escaped by
# a backslash inside them, then written as a string value, and '%' written twice so
# it is not taken for a field code. GLib's launcher looks for the program before it
# turns "%%" back into "%", finds none, and will not load the entry; a program whose
# path holds '%' is therefore started through env, which the launcher finds on the
# PATH and which is given the path with '%' restored.
exec_value() {
    local arg=$1
    arg=${arg//\\/\\\\}
    arg=${arg//\"/\\\"}
    arg=${arg//\`/\\\`}
    arg=${arg//\$/\\\$}
    arg=$(value "\"$arg\"")
    case $arg in *%*) arg="env ${arg//%/%%}" ;; esac
    printf '%s' "$arg"
}

# The folder as its owner calls it: "~" for the home folder.
shown=$folder
home=$(cd "${HOME:-/}" 2>/dev/null && pwd -P || true)
if [ -n "$home" ] && [ "$home" != / ]; then
    case $folder in
    "$home") shown="~" ;;
    "$home"/*) shown="~${folder#"$home"}" ;;
    esac
fi

file_system=$(file_system_of "$folder")

mkdir -p "$applications"
# The temporary file, locked (see remove_stale_temporaries). Should another run remove
# it between its making and its locking, the name no longer leads to the locked file,
# and a new one is made. On a file system without locks it stays unlocked, and no run
# can lock, so none removes it.
while :; do
    temp=$(mktemp "$applications/.$id.XXXXXX")
    trap 'rm -f "$temp"' EXIT
    exec 9<>"$temp"
    flock 9 2>/dev/null || true
    [ "$temp" -ef /dev/fd/9 ] && break
    exec 9>&-
done
{
    printf '[Desktop Entry]\n'
    printf 'Type=Application\n'
    printf 'Version=1.4\n'
    printf 'Name=%s\n' "$(value "Kestrun ($shown)")"
    printf 'GenericName=Race Management\n'
    printf 'Comment=%s\n' "$(value "Slot-car race management in $folder")"
    printf 'Exec=%s\n' "$(exec_value "$program")"
    printf 'Path=%s\n' "$(value "$folder")"
    printf 'Icon=%s\n' "$(value "$icon")"
    printf 'Terminal=false\n'
    printf 'Categories=Education;Sports;\n'
    [ -n "$file_system" ] && printf 'X-Kestrun-FileSystem=%s\n' "$(value "$file_system")"
} >&9
chmod 644 "$temp"
sync "$temp"
mv -f -T "$temp" "$entry"
trap - EXIT
exec 9>&-
sync "$applications"
echo "Menu entry: $entry"
