#!/usr/bin/env bash
# Installs what the build and the tests need, builds a separate test build with
# AddressSanitizer, UndefinedBehaviorSanitizer and warnings as errors, and runs
# every test headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=deps.sh
source "$root/scripts/deps.sh"

kestrune_install_packages "${KESTRUNE_BUILD_PACKAGES[@]}" "${KESTRUNE_RUNTIME_PACKAGES[@]}" \
                          "${KESTRUNE_TEST_PACKAGES[@]}"

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WERROR=ON >/dev/null
cmake --build "$build"

export QT_QPA_PLATFORM=offscreen
cd "$build"
ctest --output-on-failure --label-exclude 'stress|bench' -j "$(nproc)"
