#!/bin/sh
# Every CTest test runs with the environment that keeps it off the desktop (the end
# of tests/CMakeLists.txt): printouts into PDF files, the print system and the sound
# server unreachable. Counts the tests CTest lists and those that carry it.
# Usage: desktop_isolation_test.sh <ctest> <build folder>
ctest=${1:?ctest}
cd "${2:?build folder}" || exit 2
"$ctest" --show-only=json-v1 >desktop_isolation.json 2>desktop_isolation.err ||
    { cat desktop_isolation.err; exit 1; }
total=$("$ctest" -N | sed -n 's/^Total Tests: *//p')
count() { grep -c "\"$1" desktop_isolation.json; }
status=0
for setting in KESTRUN_NO_PRINTER=set:1 CUPS_SERVER=set: PULSE_SERVER=set: DBUS_SYSTEM_BUS_ADDRESS=set: \
    HOME=set: DISPLAY=unset:; do
    n=$(count "$setting")
    if [ "$n" -ne "$total" ]; then
        echo "$n of $total tests have $setting"
        status=1
    fi
done
[ "$total" -gt 0 ] || { echo "CTest lists no test"; status=1; }
[ $status -eq 0 ] && echo "all $total tests run off the desktop"
exit $status
