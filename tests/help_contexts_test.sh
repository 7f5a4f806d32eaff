#!/bin/sh
# Every help context the program's windows ask for has its section in the help
# document: <h2 id="context-N"> (context 0 is the contents, id="contents").
# Usage: help_contexts_test.sh <source root>
root=${1:?source root}
cd "$root" || exit 2
doc=resources/kestrun_help.html
[ -f "$doc" ] || { echo "no help document $doc"; exit 1; }

sources=$(ls -d */ | tr -d / | grep -vxE 'tests|bench|build.*')
ids=$( {
    grep -rhoE --include='*.cpp' --include='*.h' 'HelpContext[A-Za-z]*[[:space:]]*=[[:space:]]*[0-9]+' $sources
    grep -rhoE --include='*.cpp' --include='*.h' 'InstallFunctionKeys\([^,()]+,[[:space:]]*[0-9]+' $sources
    grep -rhoE --include='*.cpp' --include='*.h' 'ShowHelp\([[:space:]]*[0-9]+' $sources
} | grep -oE '[0-9]+$' | sort -nu)

status=0
for id in $ids; do
    if [ "$id" = 0 ]; then anchor=contents; else anchor=context-$id; fi
    if ! grep -qE "id=\"$anchor\"" "$doc"; then
        echo "help context $id has no section (id=\"$anchor\") in $doc"
        status=1
    fi
done
[ $status -eq 0 ] && echo "help sections for contexts:" $ids
exit $status
