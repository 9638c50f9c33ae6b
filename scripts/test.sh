#!/usr/bin/env bash
# Installs what the build and the tests need, builds a separate test build with
# AddressSanitizer, UndefinedBehaviorSanitizer and warnings as errors, and runs
# every test headless. Only what the tests run is built: benchmarks and fuzz
# targets that no test uses are left to scripts/bench.sh and scripts/fuzz.sh.
# The release program is also built, outside the source tree, for the package.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=deps.sh
source "$root/scripts/deps.sh"

kestrune_install_packages "${KESTRUNE_BUILD_PACKAGES[@]}" "${KESTRUNE_RUNTIME_PACKAGES[@]}" \
                          "${KESTRUNE_TEST_PACKAGES[@]}" "${KESTRUNE_WINDOWS_CHECK_PACKAGES[@]}"

build="$root/build-test"
# Labels of tests that have scripts of their own and stay out of this run.
excluded='^(stress|bench)$'

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WERROR=ON "${launcher[@]}" >/dev/null

mapfile -t programs < <(python3 "$root/scripts/test_programs.py" "$build" "$excluded")
cmake --build "$build" --target kestrune "${programs[@]}"

# The Windows-only code, compiled for Windows (syntax only) from this tree's
# definitions and generated layouts; stops the run at the first error.
"$root/scripts/windows_compile.sh" "$build"

# The release program, built the way distributions and Qt Creator build it:
# Ninja, in a folder outside the source tree (one per clone, kept for the next
# run). The package test makes its .deb from this tree. The two table and
# queue benchmarks are built there too: their ratios compare our code with
# Qt's, which only means something when both are optimised alike.
release="${TMPDIR:-/tmp}/kestrune-release-$(printf '%s' "$root" | md5sum | cut -c1-12)"
quick_benches=(bench_table bench_downloads)
cmake -S "$root" -B "$release" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=ON "${launcher[@]}" >/dev/null
cmake --build "$release" --target kestrune "${quick_benches[@]}"
export KESTRUNE_PACKAGE_BUILD_DIR="$release"

export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --label-exclude "$excluded" -j "$(nproc)"

# Quick runs of the benchmarks, alone on the machine after the tests: they
# print their ratios and fail only on a gross miss (twice a target), so a
# regression such as a rebuild several times dearer cannot land unseen while a
# busy machine cannot block a landing.
for bench in "${quick_benches[@]}"; do
    echo "== $bench --quick"
    "$release/bench/$bench" --quick
done
