#!/bin/bash
# Configures a copy of the project's top level in place, as `cmake -S . -B .` would, once
# with each generator, and checks that it fails, says why, and leaves the Makefile alone.
# Usage: in-source-refused.sh SOURCE_DIR CMAKE
set -euo pipefail
source_dir=$1
cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for generator in "Unix Makefiles" Ninja; do
    copy="$work/${generator// /-}"
    mkdir -p "$copy"
    cp -r "$source_dir/CMakeLists.txt" "$source_dir/Makefile" "$source_dir/cmake" "$copy/"
    if "$cmake" -S "$copy" -B "$copy" -G "$generator" >"$copy/out.log" 2>&1; then
        echo "FAIL ($generator): an in-source configure succeeded"
        status=1
    elif ! grep -q "In-source builds are refused" "$copy/out.log"; then
        echo "FAIL ($generator): the configure failed without saying why:"
        cat "$copy/out.log"
        status=1
    fi
    if ! cmp -s "$source_dir/Makefile" "$copy/Makefile"; then
        echo "FAIL ($generator): the hand-written Makefile was changed"
        status=1
    fi
    if [[ -e "$copy/build.ninja" ]]; then
        echo "FAIL ($generator): build files were generated"
        status=1
    fi
done
exit $status
