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
# The races that run alone (tests/CMakeLists.txt) take two of the cores this run may
# use each, side by side once every other test has ended: the pairs, written into
# CTest's resources file as the resource "core_pair".
cpus=()
for part in $(taskset -cp $$ | sed 's/.*: //' | tr , ' '); do
    case $part in
    *-*) mapfile -t -O "${#cpus[@]}" cpus < <(seq "${part%-*}" "${part#*-}") ;;
    *) cpus+=("$part") ;;
    esac
done
pairs=
for ((i = 0; i < ${#cpus[@]}; i += 2)); do
    id="cpus_${cpus[i]}${cpus[i + 1]:+_${cpus[i + 1]}}"
    pairs="${pairs:+$pairs,}{\"id\":\"$id\",\"slots\":1}"
done
core_pairs=$PWD/core_pairs.json
printf '{"version":{"major":1,"minor":0},"local":[{"core_pair":[%s]}]}\n' "$pairs" >"$core_pairs"
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 300 \
    --resource-spec-file "$core_pairs"
