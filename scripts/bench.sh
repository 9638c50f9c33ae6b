#!/usr/bin/env bash
# Builds an optimised tree and runs every benchmark in it. Benchmarks print
# their own ratios against a baseline measured in the same run; they are not
# part of the test run. Arguments are passed to every benchmark.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=ON >/dev/null
cmake --build "$build"

export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
status=0
said="$(mktemp)"
trap 'rm -f "$said"' EXIT
for bench in "$build"/bench/bench_*; do
    [ -f "$bench" ] && [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    "$bench" "$@" | tee -a "$said" || status=1
done
# Every figure with a target, together: the table the benchmarks answer.
echo "== summary"
grep -E '\(target' "$said" || true
exit $status
