#!/bin/bash
# tools/run-ctest.sh passes a run where every test passed, and fails one where a test
# skipped itself, was disabled or could not start, though ctest itself passes those.
# Usage: run-ctest-refuses-skips.sh SOURCE_DIR CMAKE
set -euo pipefail
source_dir=$1
cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
# project KIND: a CTest project with one passing test and, unless KIND is "pass", one of KIND.
project() {
    local dir="$work/$1"
    mkdir -p "$dir/src"
    {
        echo 'cmake_minimum_required(VERSION 3.25)'
        echo 'project(probe NONE)'
        echo 'enable_testing()'
        echo 'add_test(NAME passes COMMAND true)'
        case $1 in
        skipped)
            echo 'add_test(NAME skips COMMAND echo "[  SKIPPED ] no tool")'
            echo 'set_tests_properties(skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")' ;;
        disabled)
            echo 'add_test(NAME disabled COMMAND true)'
            echo 'set_tests_properties(disabled PROPERTIES DISABLED TRUE)' ;;
        missing)
            echo 'add_test(NAME missing COMMAND no-such-program-anywhere)' ;;
        esac
    } >"$dir/src/CMakeLists.txt"
    "$cmake" -S "$dir/src" -B "$dir/build" >/dev/null
    echo "$dir/build"
}
if ! "$source_dir/tools/run-ctest.sh" "$(project pass)" >"$work/pass.log" 2>&1; then
    echo "FAIL: a run where every test passed was refused"
    cat "$work/pass.log"
    status=1
fi
for kind in skipped disabled missing; do
    if "$source_dir/tools/run-ctest.sh" "$(project $kind)" >"$work/$kind.log" 2>&1; then
        echo "FAIL: a run with a $kind test passed"
        cat "$work/$kind.log"
        status=1
    fi
done
exit $status
