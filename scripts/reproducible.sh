#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian packages of the last commit twice, from two clones at paths of different
# lengths, in different time zones and locales, and fails unless every .deb is the same byte
# for byte. Takes a few minutes (two full builds without ccache), so the test command leaves
# it out. KEEP=1 keeps the scratch folder.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scratch=$(mktemp -d /tmp/dorvash-reproducible-XXXXXX)
[ -n "${KEEP:-}" ] || trap 'rm -rf "$scratch"' EXIT

build() { # folder time-zone locale
    git clone -q --no-local "$root" "$1/dorvash"
    (cd "$1/dorvash" && TZ=$2 LC_ALL=$3 dpkg-buildpackage -us -uc -b >"$1/build.log" 2>&1) ||
        { tail -40 "$1/build.log"; echo "FAILED: the build in $1" >&2; exit 1; }
}
mkdir -p "$scratch/a" "$scratch/second/build/at/a/longer/path"
build "$scratch/a" UTC C.UTF-8 &
first=$!
build "$scratch/second/build/at/a/longer/path" Pacific/Auckland C &
second=$!
wait "$first"
wait "$second"

status=0
count=0
for deb in "$scratch"/a/*.deb; do
    name=$(basename "$deb")
    other="$scratch/second/build/at/a/longer/path/$name"
    count=$((count + 1))
    if ! cmp -s "$deb" "$other"; then
        echo "differs: $name" >&2
        status=1
        command -v diffoscope >/dev/null && diffoscope "$deb" "$other" | head -60 >&2
    fi
done
[ "$count" -ge 6 ] || { echo "FAILED: only $count packages were built" >&2; exit 1; }
[ "$status" -eq 0 ] || { echo "FAILED: the packages differ (KEEP=1 keeps $scratch)" >&2; exit 1; }
echo "reproducible: $count packages identical from two folders"
