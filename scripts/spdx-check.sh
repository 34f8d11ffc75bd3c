#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a source file in the tree lacks its licence line
# "SPDX-License-Identifier: GPL-3.0-or-later" among its first three lines.
set -euo pipefail
cd "$(dirname "$0")/.."
git rev-parse --git-dir >/dev/null 2>&1 || { echo "SKIPPED: not a git checkout"; exit 77; }

mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.py' '*.sh' 'CMakeLists.txt' '*/CMakeLists.txt' \
    '*.cmake' 'debian/rules' | sort -u)
missing=()
for f in "${files[@]}"; do
    head -n 3 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || missing+=("$f")
done
if [ ${#missing[@]} -gt 0 ]; then
    printf 'no SPDX-License-Identifier line in: %s\n' "${missing[@]}" >&2
    echo "add \"// SPDX-License-Identifier: GPL-3.0-or-later\" (\"#\" in scripts) as the first line" >&2
    exit 1
fi
echo "licence headers: ${#files[@]} files"
