#!/bin/sh
# Runs the micro-benchmarks of a build folder, five repetitions each, and reports the
# aggregates (the median is the figure to quote). Usage: run-bench.sh [build-folder] [flags...]
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
exec "$build/bench/uzhimchik-microbench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true "$@"
