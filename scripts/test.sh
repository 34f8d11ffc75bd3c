#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything and runs every test: the unit and window tests, a smoke run of the
# click-latency benchmark, the format check and a short bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh

jobs=$(nproc)

# The run command may have left the tests and benchmarks switched off in the build folder.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVASH_TESTS=ON \
    -DDORVASH_BENCH=ON >/dev/null
cmake --build build -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure -j "$jobs" --timeout 300
# Two real game windows under a virtual display, clicks through the real server: a check that
# the latency benchmark still runs, not a measurement.
xvfb-run -a -s "-screen 0 1280x1024x24" build/bench/latency/latency_bench --smoke

scripts/format-check.sh
# The artwork and help pages are generated; their checks guard colours, shapes and links.
python3 -m unittest discover -s tools/art
scripts/fuzz.sh
