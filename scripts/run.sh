#!/usr/bin/env bash
# Installs what Kestrune needs, builds a release build and starts it.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# shellcheck source=deps.sh
source "$root/scripts/deps.sh"

kestrune_install_packages "${KESTRUNE_BUILD_PACKAGES[@]}" "${KESTRUNE_RUNTIME_PACKAGES[@]}"

build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
# One compiler per core: more only competes for memory and the processor.
cmake --build "$build" --target kestrune -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    # The virtual display we suggest is installed here, so that the command
    # works as printed on a fresh machine.
    kestrune_install_packages xvfb xauth
    echo "No display found. Kestrune needs a desktop; to start it under a virtual display:"
    echo "    xvfb-run -a $build/kestrune"
    # The build succeeded; only the window could not be shown.
    exit 0
fi
exec "$build/kestrune" "$@"
