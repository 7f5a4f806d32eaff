#!/bin/sh
# The include layers: core/ is the ground floor and includes only core/, platform/
# and files/; app/ is the shell on top and nothing but app/ and the tests includes it.
# Usage: include_layering_test.sh <source root>
root=${1:?source root}
cd "$root" || exit 2
status=0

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

[ $status -eq 0 ] && echo "include layers hold"
exit $status
