#!/usr/bin/env bash
# Writes the desktop's menu entry for an installed program folder into the user's
# applications folder ($XDG_DATA_HOME/applications, by default
# ~/.local/share/applications): it starts the folder's program in the folder, with
# the folder's "kestrun.png" as its icon, and its name says which folder. The file is
# "kestrun-" and the first 12 hexadecimal digits of the SHA-256 of the folder's path
# (symbolic links resolved), ".desktop": each folder has an entry of its own, and
# writing again for the same folder replaces it. The program names itself by the same
# rule (app/desktop_identity.h), so the desktop matches its windows to the entry.
# Usage: desktop-entry.sh FOLDER
set -euo pipefail
me=${0##*/}
folder=$(cd "${1:?program folder}" && pwd -P)
program=$folder/Kestrun
icon=$folder/kestrun.png
[ -x "$program" ] || { echo "$me: no program $program" >&2; exit 1; }
[ -f "$icon" ] || { echo "$me: no icon $icon" >&2; exit 1; }
case $folder in
*[[:cntrl:]]*)
    echo "$me: a menu entry cannot start a folder whose name holds a control character" >&2
    exit 1 ;;
esac

data=${XDG_DATA_HOME:-}
case $data in /*) ;; *) data=$HOME/.local/share ;; esac
applications=$data/applications
id=kestrun-$(printf '%s' "$folder" | sha256sum | cut -c1-12)

# A string value as the entry holds it: a backslash is written twice.
value() { printf '%s' "${1//\\/\\\\}"; }

# The Exec value: the program in double quotes, with '"', '`', '$' and '\' escaped by
# a backslash inside them, then written as a string value, and '%' written twice so
# it is not taken for a field code.
exec_value() {
    local arg=$1
    arg=${arg//\\/\\\\}
    arg=${arg//\"/\\\"}
    arg=${arg//\`/\\\`}
    arg=${arg//\$/\\\$}
    arg=$(value "\"$arg\"")
    printf '%s' "${arg//%/%%}"
}

# The folder as its owner calls it: "~" for the home folder.
shown=$folder
home=$(cd "$HOME" 2>/dev/null && pwd -P || true)
if [ -n "$home" ] && [ "$home" != / ]; then
    case $folder in
    "$home") shown="~" ;;
    "$home"/*) shown="~${folder#"$home"}" ;;
    esac
fi

mkdir -p "$applications"
entry=$applications/$id.desktop
temp=$(mktemp "$applications/.$id.XXXXXX")
trap 'rm -f "$temp"' EXIT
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
} >"$temp"
chmod 644 "$temp"
sync "$temp"
mv -f "$temp" "$entry"
trap - EXIT
sync "$applications"
echo "Menu entry: $entry"
