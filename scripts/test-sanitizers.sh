#!/usr/bin/env bash
# Builds the unit tests with the address and undefined-behaviour sanitizers into
# build-san/ and runs them: an overflow, an out-of-bounds access or a use after free
# in the logic fails the run. Uses at most KESTRUN_JOBS parallel compile jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_SAN_BUILD:-$top/build-san}
"$top/scripts/install-deps.sh"
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUN_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
rm -f "$build"/*_autogen/timestamp "$build"/tests/*_autogen/timestamp
cmake --build "$build" -j"${KESTRUN_JOBS:-$(nproc)}" --target unit_tests
cd "$build"
# Leaks are not checked: Qt and fontconfig keep their caches to the end of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
KESTRUN_BUILD_DIR="$build" QT_QPA_PLATFORM=offscreen ./tests/unit_tests "$@"
