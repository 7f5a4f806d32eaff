#!/usr/bin/env bash
# Installs what is missing, builds the program and what its folder holds (not the tests
# nor the benchmarks: scripts/test.sh builds those), installs the program into its program folder
# (default ~/Kestrun, or the folder given), writes the desktop's menu entry for that
# folder (scripts/desktop-entry.sh) and starts the program there.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ] && [ -z "${HOME:-}" ]; then
    echo "run.sh: HOME is not set, so the default program folder ~/Kestrun is not known; give the folder: run.sh FOLDER" >&2
    exit 1
fi
folder=${1:-$HOME/Kestrun}
"$top/scripts/install-deps.sh"
# What the install puts into the folder: the program, its bridge library and the
# writer of the default files (the install runs it).
KESTRUN_BUILD=${KESTRUN_BUILD:-$top/build} "$top/scripts/build.sh" kestrun Zelbridge place_default_files
mkdir -p "$folder"
cmake --install "${KESTRUN_BUILD:-$top/build}" --prefix "$folder" >/dev/null
"$top/scripts/desktop-entry.sh" "$folder" ||
    echo "run.sh: no menu entry for $folder; the program starts all the same" >&2
cd "$folder"
exec "$folder/Kestrun"
