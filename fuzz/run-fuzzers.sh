#!/bin/bash
# Runs every fuzz target for a bounded time from seeds that make_seeds writes.
# Usage: fuzz/run-fuzzers.sh BUILD_DIR SECONDS_EACH
set -euo pipefail
build=$1
seconds=${2:-30}
export QT_QPA_PLATFORM=offscreen
work="$build/fuzz-work"
rm -rf "$work/seeds"
"$build/fuzz/make_seeds" "$work/seeds"
status=0
for target in decode encode stretch text; do
    corpus="$work/corpus/$target"
    mkdir -p "$corpus" "$work/crashes/$target"
    echo "== fuzz_$target for ${seconds}s"
    # A unit over 30 s counts as a hang. Instrumented for coverage, the legal extremes take
    # a few seconds: a GIF of 257 x 129 distinct colours, an arithmetic-coded JPEG of 46 MP.
    if ! "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -rss_limit_mb=4096 \
        -timeout=30 -print_final_stats=1 \
        -artifact_prefix="$work/crashes/$target/" "$corpus" "$work/seeds/$target" \
        >"$work/$target.log" 2>&1; then
        echo "fuzz_$target FAILED; artifacts in $work/crashes/$target/"
        tail -60 "$work/$target.log"
        status=1
    else
        grep -E '^(#[0-9]+.*DONE|stat::number_of_executed_units)' "$work/$target.log" | tail -2 || true
    fi
done
exit $status
