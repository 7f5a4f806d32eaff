#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; ends with CTest's summary.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${KESTRUN_BUILD:-$top/build}"
# Half as many tests again as there are cores: the end-to-end races spend most of
# their time waiting on the race (its start lights, its laps), and with one test a
# core a third of the machine stood idle while they ran.
jobs=$(($(nproc) * 3 / 2))
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 300
