#!/usr/bin/env bash
# Builds the unit tests with the address and undefined-behaviour sanitizers into
# build-san/ and runs them: an overflow, an out-of-bounds access or a use after free
# in the logic fails the run. Uses at most KESTRUN_JOBS parallel compile jobs.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${KESTRUN_SAN_BUILD:-$top/build-san}
"$top/scripts/install-deps.sh"
# float-cast-overflow is not part of "undefined" in g++: a number read from a file
# cast to an integer out of its range must fail too.
flags="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKESTRUN_BUILD_BENCH=OFF \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_C_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" \
  -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined,float-cast-overflow" >/dev/null
rm -f "$build"/*_autogen/timestamp "$build"/tests/*_autogen/timestamp
cmake --build "$build" -j"${KESTRUN_JOBS:-$(nproc)}" --target unit_tests
cd "$build"
# Leaks are not checked: Qt and fontconfig keep their caches to the end of the process.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
KESTRUN_BUILD_DIR="$build" QT_QPA_PLATFORM=offscreen ./tests/unit_tests "$@"
