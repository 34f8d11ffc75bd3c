#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages that are missing: `deps.sh run` what building, installing and
# playing need; `deps.sh` (or `deps.sh test`) those and what the tests, checks, fuzzing,
# packaging and benchmarks need besides.
set -euo pipefail

packages=(
    cmake ninja-build g++
    qt6-base-dev qt6-multimedia-dev qt6-svg-dev libgl-dev
    libasio-dev libnats-dev libssl-dev libsystemd-dev fonts-dejavu-core
)
if [ "${1:-test}" != run ]; then
    packages+=(
        clang clang-format libclang-rt-14-dev
        libgtest-dev libgmock-dev libbenchmark-dev nats-server
        xvfb xauth python3 libx11-dev libxdamage-dev libxtst-dev
        dpkg-dev lintian desktop-file-utils appstream
    )
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
