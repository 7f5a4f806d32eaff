#!/bin/sh
# The include layers: core/ is the ground floor and includes only core/, platform/
# and files/; app/ is the shell on top and nothing but app/ and the tests includes it.
# Below app/, the layout table names for each source folder the folders it must not
# include; every source folder has its row, so a new folder gets its rules too.
# Usage: include_layering_test.sh <source root>
root=${1:?source root}
cd "$root" || exit 2
status=0

# The layout table: a folder, then the folders it must never include.
# results/ (the shared reading of stored results files) lies below the sorts, the
# result displays and the records viewer; the sorts open the displays, never the
# other way round; none of them reaches into the live race window; track/ holds the
# boards, detection and diagnostics windows and opens no race window. The sequence
# windows open the manual editor's views and the setup's handicap windows, and the
# setup opens the automatic handicap sort, only through openers that app/ wires.
layout='
core
platform
files
zelbridge
track       race
race
sequences   manual_sequences setup
manual_sequences
setup       race sorts
results     race sorts displays viewer
sorts       race
displays    race sorts
viewer      race
app
'

# Quoted includes naming a folder ("dir/file.h"), as "file:line:folder".
includes() {
    grep -rnE --include='*.cpp' --include='*.h' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"/]+/' "$@" \
        | sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)\/.*/\1:\2/'
}

bad=$(includes core | grep -vE ':(core|platform|files)$')
if [ -n "$bad" ]; then
    echo "core/ includes a folder above it:"
    echo "$bad"
    status=1
fi

others=$(ls -d */ | tr -d / | grep -vxE 'app|tests|build.*')
bad=$(includes $others | grep -E ':app$')
if [ -n "$bad" ]; then
    echo "app/ is included from below it:"
    echo "$bad"
    status=1
fi

# Every folder of the program holding sources has its row in the layout table (the
# benchmarks and the build's helper programs stand outside the layers, as the tests do).
for dir in $(echo "$others" | grep -vxE 'bench|scripts'); do
    [ -n "$(find "$dir" \( -name '*.cpp' -o -name '*.h' \) -print | head -n 1)" ] || continue
    if ! echo "$layout" | grep -qE "^$dir( |\$)"; then
        echo "$dir/ holds sources but has no row in the layout table"
        status=1
    fi
done

# Each row's forbidden folders.
rows=$(echo "$layout" | awk 'NF > 1')
while read -r dir forbidden; do
    [ -d "$dir" ] || continue
    pattern=$(echo "$forbidden" | tr -s ' ' '|')
    bad=$(includes "$dir" | grep -E ":($pattern)\$")
    if [ -n "$bad" ]; then
        echo "$dir/ includes a folder it must not ($forbidden):"
        echo "$bad"
        status=1
    fi
done <<ROWS
$rows
ROWS

[ $status -eq 0 ] && echo "include layers hold"
exit $status
