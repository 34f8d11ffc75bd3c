#!/usr/bin/env bash
# Builds everything and runs every test: the unit and window tests, the format check and
# a short bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300

scripts/format-check.sh
# The artwork and help pages are generated; their checks guard colours, shapes and links.
python3 -m unittest discover -s tools/art
scripts/fuzz.sh
