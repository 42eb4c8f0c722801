#!/bin/sh
# Runs every benchmark program of a build folder: each executable under
# <build>/bench/<area>/. Usage: bench/run.sh <build folder>
set -u

build=${1:?usage: bench/run.sh <build folder>}
[ -d "$build/bench" ] || { echo "no benchmarks in $build/bench (build it first)" >&2; exit 1; }

failed=0
for program in $(find "$build/bench" -type f -perm -u+x -not -path '*/CMakeFiles/*' | sort); do
    echo "== $(basename "$program")"
    if ! "$program"; then
        echo "!! $(basename "$program") missed a goal or failed" >&2
        failed=1
    fi
    echo
done
exit $failed
