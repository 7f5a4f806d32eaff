#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test; ends with CTest's summary.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
cd "${KESTRUN_BUILD:-$top/build}"
# The end-to-end tests' slots (tests/CMakeLists.txt): half the processors, 2 at least.
slots=$(($(nproc) / 2))
[ "$slots" -ge 2 ] || slots=2
printf '{"version": {"major": 1, "minor": 0}, "local": [{"e2e": [{"id": "0", "slots": %d}]}]}\n' \
    "$slots" >e2e_slots.json
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 300 --resource-spec-file e2e_slots.json
