#!/usr/bin/env bash
# Quits the program at random moments: each run starts it with the fake
# yt-dlp, fetches a listing, starts downloads (three running, the rest
# waiting) and quits by Ctrl+Q, by closing the window or by SIGTERM, SIGINT or
# SIGHUP after a delay drawn from the run's seed. A run is clean when the
# program exits with status 0 (128 + the signal's number after a signal),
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

# Every fourth run quits an audio-only download of the real yt-dlp and FFmpeg
# (Debian's 2023.03.04 and the current one by turns), during the download or
# the extraction, or every eighth a video download during the program's own
# conversion to 3GP, and also checks that no engine or FFmpeg process is left
# and that no cut-short file counts as finished. Every eighth run quits an
# install of yt-dlp from a local release server instead. These may also end
# by SIGKILL. Needs yt-dlp, ffmpeg and python3; the clips are made here and
# served on 127.0.0.1.
current_engine="$root/../shared/engines/yt-dlp-2026.08.19/yt-dlp"
if command -v yt-dlp >/dev/null && command -v ffmpeg >/dev/null && [[ -x $current_engine ]]; then
    media="$(mktemp -d)"
    clip_seconds=1200
    ffmpeg -loglevel error -y -f lavfi -i "sine=frequency=440:sample_rate=22050:duration=$clip_seconds" \
           -ac 1 -c:a pcm_s16le "$media/talk.wav"
    # A video that Kestrune converts to 3GP with its own FFmpeg after the
    # engine has downloaded it.
    video_seconds=90
    ffmpeg -loglevel error -y -f lavfi -i "testsrc=duration=$video_seconds:size=640x360:rate=25" \
           -f lavfi -i "sine=duration=$video_seconds" -shortest -c:v libx264 -preset ultrafast \
           -c:a aac "$media/show.mp4"
    python3 -u -m http.server --bind 127.0.0.1 --directory "$media" 0 >"$media/server.log" 2>&1 &
    server=$!
    trap 'kill $server; rm -rf "$media"' EXIT
    for _ in $(seq 100); do
        grep -q "port" "$media/server.log" 2>/dev/null && break
        sleep 0.1
    done
    port="$(sed -n 's/.*port \([0-9]*\).*/\1/p' "$media/server.log" | head -1)"
    export KESTRUNE_STRESS_CLIP_URL="http://127.0.0.1:$port/talk.wav"
    export KESTRUNE_STRESS_CLIP_SECONDS=$clip_seconds
    export KESTRUNE_STRESS_VIDEO_URL="http://127.0.0.1:$port/show.mp4"
    export KESTRUNE_STRESS_VIDEO_SECONDS=$video_seconds
    export KESTRUNE_STRESS_CURRENT_ENGINE="$(cd "$(dirname "$current_engine")" && pwd)/yt-dlp"
else
    echo "yt-dlp, ffmpeg or $current_engine missing: runs with the fake yt-dlp only"
fi

clean=0
for ((run = 0; run < runs; ++run)); do
    if "$build/tests/stress_quit_at_random" "$((first_seed + run))"; then
        clean=$((clean + 1))
    fi
done
echo "$clean clean runs out of $runs"
[[ $clean -eq $runs ]]
