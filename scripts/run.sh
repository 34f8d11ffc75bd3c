#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the program and the lobby server, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
# Without the tests and benchmarks, whose libraries only the test command installs; everything
# `cmake --install build` puts in place is built.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDORVASH_TESTS=OFF \
    -DDORVASH_BENCH=OFF >/dev/null
cmake --build build -j "$(nproc)" --target dorvash dorvash_play dorvash-server \
    dorvash_cluster_module dorvash_manuals
exec build/src/app/dorvash "$@"
