#!/usr/bin/env bash
# Configures and builds Kestrun, the bridge library, the tests and the benchmarks in build/;
# with target names (build.sh kestrun Zelbridge ...), only those and what they need.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# A header that gains Q_OBJECT after the first configure is only seen by moc when
# the autogen step rescans: drop its timestamps so every build rescans (cheap).
rm -f "$build"/*_autogen/timestamp "$build"/tests/*_autogen/timestamp
targets=()
for target in "$@"; do targets+=(--target "$target"); done
cmake --build "$build" -j"${KESTRUN_JOBS:-$(nproc)}" "${targets[@]}"
