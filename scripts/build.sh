#!/usr/bin/env bash
# Configures and builds Kestrun, the bridge library, the tests and the benchmarks in build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_BUILD:-$top/build}
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)"
