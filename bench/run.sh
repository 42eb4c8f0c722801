#!/bin/sh
# Runs every benchmark program of a build folder: each executable under
# <build>/bench/<area>/. Google Benchmark programs run every benchmark
# REPETITIONS times (10 unless set) in a random interleaving and report the
# median, mean and spread; the timing programs repeat their own measurements
# and judge their goals by the median.
# Usage: bench/run.sh <build folder>
set -u

build=${1:?usage: bench/run.sh <build folder>}
[ -d "$build/bench" ] || { echo "no benchmarks in $build/bench (build it first)" >&2; exit 1; }
repetitions=${REPETITIONS:-10}

failed=0
for program in $(find "$build/bench" -type f -perm -u+x -not -path '*/CMakeFiles/*' | sort); do
    echo "== $(basename "$program")"
    if ldd "$program" 2>/dev/null | grep -q 'libbenchmark\.'; then
        set -- --benchmark_repetitions="$repetitions" --benchmark_enable_random_interleaving=true \
            --benchmark_report_aggregates_only=true
    else
        set -- --repetitions="$repetitions"
    fi
    if ! "$program" "$@"; then
        echo "!! $(basename "$program") missed a goal or failed" >&2
        failed=1
    fi
    echo
done
exit $failed
