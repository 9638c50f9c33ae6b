#!/usr/bin/env bash
# Builds every libFuzzer target with clang (AddressSanitizer and UBSan on) and
# runs each for the given number of seconds (default 60), starting from the
# committed seeds in fuzz/corpus/<name>/. New inputs go to a scratch corpus;
# a crash is reported with the file that reproduces it. Copy such a file into
# fuzz/regressions/<name>/ once fixed: the normal test run replays it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
# shellcheck source=deps.sh
source "$root/scripts/deps.sh"
kestrune_install_packages "${KESTRUNE_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKESTRUNE_FUZZ=ON -DKESTRUNE_SANITIZE=ON -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
targets=$(cd "$root/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build "$build" --target $targets

scratch="$build/scratch"
failed=0
for target in $targets; do
    name="${target#fuzz_}"
    mkdir -p "$scratch/$name/corpus" "$scratch/$name/crashes"
    echo "== $target for ${seconds}s"
    if ! ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$target" -max_total_time="$seconds" \
            -artifact_prefix="$scratch/$name/crashes/" -print_final_stats=1 \
            "$scratch/$name/corpus" "$root/fuzz/corpus/$name" 2>"$scratch/$name/log"; then
        failed=1
        echo "CRASH in $target: see $scratch/$name/crashes/ and $scratch/$name/log"
    fi
    grep -E '^stat::number_of_executed_units|^#.*DONE' "$scratch/$name/log" | tail -2 || true
done
exit $failed
