#!/bin/bash
# Every C++ file of the project is as clang-format writes it (the root .clang-format).
# Usage: check-format.sh SOURCE_DIR CLANG_FORMAT
set -euo pipefail
cd "$1"
formatter=$2
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files '*.cpp' '*.h')
else
    # An unpacked copy without its history: every source outside the build folders.
    mapfile -t files < <(find . -path './build*' -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if [[ ${#files[@]} -eq 0 ]]; then
    echo "no sources found in $1" >&2
    exit 1
fi
"$formatter" --dry-run -Werror "${files[@]}"
