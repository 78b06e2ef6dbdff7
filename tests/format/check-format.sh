#!/bin/bash
# Every C++ file of the project is as clang-format writes it (the root .clang-format).
set -euo pipefail
cd "$1"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run -Werror "${files[@]}"
