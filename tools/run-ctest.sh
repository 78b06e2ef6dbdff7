#!/bin/bash
# Runs the tests of a build folder and fails when any test failed, and also when any test
# did not run: one that skipped itself (GTEST_SKIP), was disabled or could not be started.
# A skip would otherwise count as a pass. Usage: tools/run-ctest.sh BUILD_DIR [CTEST_ARG...]
set -uo pipefail
build=$1
shift
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(cd "$build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --no-tests=error "$@") 2>&1 |
    tee "$log"
status=${PIPESTATUS[0]}
if grep -q "The following tests did not run:" "$log"; then
    echo "error: the tests listed above as not run (skipped, disabled or not started) count" \
        "as failures; install what they need through tools/debian-packages.txt" >&2
    exit 1
fi
exit "$status"
