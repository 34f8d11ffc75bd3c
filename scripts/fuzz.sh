#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the fuzz targets with clang and runs each for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-5}
CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDORVASH_FUZZ=ON -DDORVASH_WITH_QT=OFF -DDORVASH_TESTS=OFF -DDORVASH_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$(nproc)"

mapfile -t targets < <(find build-fuzz/fuzz -type f -name 'fuzz_*' -perm -u+x | sort)
for t in "${targets[@]}"; do
    [ -x "$t" ] || continue
    name=$(basename "$t")
    corpus=fuzz/corpus/${name#fuzz_}
    mkdir -p build-fuzz/corpus/"$name"
    seeds=()
    [ -d "$corpus" ] && seeds=("$corpus")
    echo "fuzzing $name for ${seconds}s"
    "$t" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 \
        build-fuzz/corpus/"$name" "${seeds[@]}" 2>build-fuzz/"$name".log ||
        { tail -50 build-fuzz/"$name".log; exit 1; }
done
echo "fuzz: ${#targets[@]} targets ran clean"
