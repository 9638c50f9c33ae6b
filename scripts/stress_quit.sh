#!/usr/bin/env bash
# Quits the program at random moments: each run starts it with the fake
# yt-dlp, fetches a listing, starts downloads (three running, the rest
# waiting) and quits by Ctrl+Q or by closing the window after a delay drawn
# from the run's seed. A run is clean when the program exits with status 0,
# reports no thread destroyed while running, leaves no yt-dlp behind, keeps
# the settings file as it was and leaves the .part file of every download it
# interrupted. Prints the count of clean runs.
#
#   scripts/stress_quit.sh [runs] [first seed]    (default: 20 runs, seed from the clock)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-20}"
first_seed="${2:-$(date +%s)}"
build="$root/build-test"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DKESTRUNE_SANITIZE=ON -DKESTRUNE_WERROR=ON >/dev/null
cmake --build "$build" --target stress_quit_at_random >/dev/null

export QT_QPA_PLATFORM=offscreen
export QT_LOGGING_RULES='qt.qpa.*=false'
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

clean=0
for ((run = 0; run < runs; ++run)); do
    if "$build/tests/stress_quit_at_random" "$((first_seed + run))"; then
        clean=$((clean + 1))
    fi
done
echo "$clean clean runs out of $runs"
[[ $clean -eq $runs ]]
