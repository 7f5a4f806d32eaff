#!/usr/bin/env bash
# Builds the unit tests under a sanitizer and runs them. Uses at most KESTRUN_JOBS
# parallel compile jobs.
#
#   scripts/test-sanitizers.sh [test options]
#     The address and undefined-behaviour sanitizers, in build-san/, every unit test:
#     an overflow, an out-of-bounds access or a use after free in the logic fails the run.
#   scripts/test-sanitizers.sh --thread [test options]
#     ThreadSanitizer, in build-tsan/, every test that runs the timing threads: the
#     board's and the USB module's owner threads, the lane event queue, the clock's
#     wake, the run loop, the races on each simulated board and those whose window
#     thread is held, the slow board under each grant of real-time priority, and every
#     suite of a test file that starts an owner thread. Any data race reported outside
#     the suppressions in tests/tsan.supp (Qt's own libraries, which are not built with
#     the sanitizer) fails the run.
#
# Test options go to the test program (e.g. --gtest_filter=...).
#
# Either run leaves nothing behind: the tests' temporary folders are made in a folder
# of the run's own, and what is left there or still running from there once the test
# program has ended (a helper a test started, a test child's folder) is named, removed
# and fails the run. Where the test program is killed (by the kernel, or the
# sanitizer's abort), the run says by which signal and during which test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
thread=false
if [ "${1:-}" = "--thread" ]; then
  thread=true
  shift
fi
"$top/scripts/install-deps.sh"

# Configures and builds the unit tests in $1 with the sanitizer flags $2 (compile)
# and $3 (link).
build_unit_tests() {
  cmake -S "$top" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRUN_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="$2" -DCMAKE_C_FLAGS="$2" \
    -DCMAKE_EXE_LINKER_FLAGS="$3" -DCMAKE_SHARED_LINKER_FLAGS="$3" >/dev/null
  rm -f "$1"/*_autogen/timestamp "$1"/tests/*_autogen/timestamp
  cmake --build "$1" -j"${KESTRUN_JOBS:-$(nproc)}" --target unit_tests
}

# The run's own temporary folder, and its output.
run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/kestrun-sanitizer-run-XXXXXX")
log="$run_tmp.log"
trap 'rm -rf "$run_tmp" "$log"' EXIT

# Runs the test program (with its options) in the run's temporary folder, its output
# also in $log; its exit status. Killed, it says by what and during which test.
run_tests() {
  local status
  set +e
  TMPDIR="$run_tmp" KESTRUN_BUILD_DIR="$build" QT_QPA_PLATFORM=offscreen "$@" 2>&1 | tee "$log"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -gt 128 ]; then
    local signal test
    signal=SIG$(kill -l "$((status - 128))" 2>/dev/null || echo "$((status - 128))")
    # The last test started that never said how it ended.
    test=$(awk '/^\[ RUN      \] / { open = $4 }
                /^\[       OK \] |^\[  FAILED  \] |^\[  SKIPPED \] / { if ($4 == open) open = "" }
                END { print open }' "$log")
    if [ -n "$test" ]; then
      echo "unit_tests killed by $signal during $test"
    else
      echo "unit_tests killed by $signal between tests"
    fi
  fi
  return "$status"
}

# What the run left behind once the test program has ended: processes started from
# its temporary folder (their command lines name it) and anything left in it. Each is
# named and ended or removed; false when there was any.
left_behind() {
  local clean=true pids entries
  pids=$(pgrep -f -- "$run_tmp/" || true)
  if [ -n "$pids" ]; then
    clean=false
    echo "Left running after the tests:"
    ps -o pid=,args= -p "$(echo $pids | tr ' ' ',')" || true
    # shellcheck disable=SC2086
    kill -KILL $pids 2>/dev/null || true
  fi
  entries=$(find "$run_tmp" -mindepth 1 -maxdepth 1 -printf '%f\n' | sort)
  if [ -n "$entries" ]; then
    clean=false
    echo "Left in the temporary folder after the tests:"
    echo "$entries" | sed 's/^/  /'
    rm -rf "${run_tmp:?}"/*
  fi
  $clean
}

if ! $thread; then
  build=${KESTRUN_SAN_BUILD:-$top/build-san}
  # float-cast-overflow is not part of "undefined" in g++: a number read from a file
  # cast to an integer out of its range must fail too.
  build_unit_tests "$build" \
    "-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer" \
    "-fsanitize=address,undefined,float-cast-overflow"
  cd "$build"
  # Leaks are not checked: Qt and fontconfig keep their caches to the end of the process.
  export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0:abort_on_error=1}
  export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
  status=0
  run_tests ./tests/unit_tests "$@" || status=$?
  left_behind || status=1
  exit "$status"
fi

build=${KESTRUN_TSAN_BUILD:-$top/build-tsan}
build_unit_tests "$build" "-fsanitize=thread -fno-omit-frame-pointer" "-fsanitize=thread"
cd "$build"
# Every test that runs the timing's threads, taken in by suite (a parameterised suite
# by its own name, whatever its instantiation is called), so that a test added to one
# of them is run too: the owner threads and their queue and wake, the run loop, the
# races held while the owner threads go on and those whose green light the board takes
# late (the window thread held from the go in two of them).
filter="OwnerPacing.*:BoardOwner*:LaneEventQueue.*:LapWatchTest.*:ClockWake.*:RunLoopTest.*"
filter+=":*HeldLoop*:*LateGreenTest.*"
# The races on each simulated board, and the owners on a board whose every access
# holds the processor under each grant of real-time priority.
filter+=":Boards/*:Grants/*:*SlowBoardTest.*"
# The crash report written on an owner thread whose stack ran out.
filter+=":*CrashReportOfAStackOverflow.*"
# The asks of the desktop's real-time service: the asking thread, its answers and
# the owners and the window thread they raise (the tests take the system's rights away,
# so the asks are made).
filter+=":RealtimeKit*"
# Every report is counted (the run goes on after one), and the test program's exit
# status is 66 when there was any. Qt's own libraries are not built with the
# sanitizer: what they do inside is invisible to it, so reports there are suppressed
# (each suppression says why). A suppression matches a report by the calls of both
# its sides, so the history kept of each thread is the longest the sanitizer keeps:
# with a shorter one, the window thread's side of a hand-over to Qt's pool that the
# pool thread took up late was lost ("failed to restore the stack") and the report
# could not be matched.
export TSAN_OPTIONS="suppressions=$top/tests/tsan.supp exitcode=66 history_size=7 second_deadlock_stack=1 ${TSAN_OPTIONS:-}"
# g++ 12's ThreadSanitizer expects the memory layout of a kernel that places mappings
# less randomly than newer kernels may ("FATAL: ThreadSanitizer: unexpected memory
# mapping"): the tests run with address randomisation off where setarch can do that.
norandom=()
if setarch "$(uname -m)" -R true 2>/dev/null; then
  norandom=(setarch "$(uname -m)" -R)
fi
# What the file hides of our own data: a race on a buffer of ours copied inside Qt
# Core, and one on a QList of ours whose storage Qt Core moves as it grows, must be
# reported under it; one on a buffer of ours copied by QImage::copy inside Qt Gui is
# reported without it, and the self-test says whether the file hides it.
supp_ok=true
if supp_out=$(sh "$top/tests/tsan/tsan_suppressions_test.sh" ./tests/tsan_qt_copy_race "$top/tests/tsan.supp"); then
  echo "$supp_out" | grep -E '^(PASS|HIDDEN|REPORTED): '
else
  echo "$supp_out"
  supp_ok=false
fi
# A test added beside those that start an owner thread is run too: every suite with a
# test written in a file of tests/unit that starts one (an owner made there, simulated
# boards given one) joins the filter; the run names those the filter left out.
owner_files=$({ grep -lE 'SetBoardOwnerForSimulatedBoards\(true\)|StartOwnerThread|(BoardOwner|UsbModuleOwner) [A-Za-z_]+[({;]' \
  "$top"/tests/unit/*.cpp || true; } | xargs -rn1 basename | tr '\n' ' ')
listing="$run_tmp.tests.json"
trap 'rm -rf "$run_tmp" "$log" "$listing"' EXIT
# Lists each suite once per line, as "Suite." (the program's plain listing).
listed_suites() {
  TMPDIR="$run_tmp" QT_QPA_PLATFORM=offscreen "${norandom[@]}" ./tests/unit_tests --gtest_list_tests "$@" |
    { grep -v '^ ' || true; } | sort -u
}
in_filter=$(listed_suites --gtest_filter="$filter")
listed_suites --gtest_output=json:"$listing" >/dev/null
owner_suites=$(awk -v files=" $owner_files" '
  /"name": / { name = $0; sub(/^[^:]*: "/, "", name); sub(/",?$/, "", name); gsub(/\\\//, "/", name); next }
  /"tests": / { suite = name; next }
  /"file": / {
    file = $0; sub(/^[^:]*: "/, "", file); sub(/",?$/, "", file); sub(/.*[\/]/, "", file)
    if (index(files, " " file " ")) print suite "."
  }' "$listing" | sort -u)
added=$(comm -13 <(echo "$in_filter") <(echo "$owner_suites"))
for suite in $added; do
  filter+=":$suite*"
done
if [ -n "$added" ]; then
  echo "Also run, from the files that start an owner thread: ${added//$'\n'/ }"
fi
status=0
run_tests "${norandom[@]}" ./tests/unit_tests --gtest_filter="$filter" "$@" || status=$?
reports=$(grep -c '^WARNING: ThreadSanitizer:' "$log" || true)
echo "ThreadSanitizer: $reports reports outside the suppressions; test program's status $status"
clean=true
left_behind || clean=false
if [ "$reports" -ne 0 ] || [ "$status" -ne 0 ] || ! $clean || ! $supp_ok; then
  exit 1
fi
