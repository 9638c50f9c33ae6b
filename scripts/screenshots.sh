#!/usr/bin/env bash
# Makes the README's pictures: runs the real application under a virtual X
# display with the fake yt-dlp of the tests first on PATH, lists a made-up
# channel, starts slow downloads (one fails, one is cancelled while it waits),
# and saves the main window and the Settings dialog as
# docs/screenshot-main.png and docs/screenshot-settings.png.
# Nothing leaves the machine: the fake answers every yt-dlp call.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ "${1:-}" != "--inside-xvfb" ]; then
    # shellcheck source=deps.sh
    source "$root/scripts/deps.sh"
    kestrune_install_packages "${KESTRUNE_BUILD_PACKAGES[@]}" "${KESTRUNE_TEST_PACKAGES[@]}" imagemagick
    build="$root/build-release"
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
          -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF >/dev/null
    cmake --build "$build" --target kestrune
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" --inside-xvfb "$build/kestrune"
fi

app="$2"
work="$(mktemp -d /tmp/kestrune-demo.XXXXXX)"
app_pid=""
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A home of its own: fresh default settings, downloads into $HOME/Downloads.
export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$HOME/Downloads"
# One video is already on disk, so its row shows "Complete" (file names have
# "_" for spaces).
echo "done" > "$HOME/Downloads/Feeding_the_garden_birds_in_winter.mp4"

# Channel listing, then downloads that report progress with speed and time
# left and then wait until they are ended.
python3 - "$work/scenario.json" <<'PY'
import json, sys
videos = [
    ("kstrnDemo01", "Feeding the garden birds in winter"),
    ("kstrnDemo02", "Building a nest box from one board"),
    ("kstrnDemo03", "Dawn chorus, recorded in the park"),
    ("kstrnDemo04", "A private rehearsal"),
    ("kstrnDemo05", "How to tell a chiffchaff from a willow warbler"),
    ("kstrnDemo06", "Cleaning the feeders: a quick guide"),
    ("kstrnDemo07", "Ten minutes at the pond"),
    ("kstrnDemo08", "Starlings over the marsh at dusk"),
]
progress = {"kstrnDemo02": (72.4, 3.1, 14), "kstrnDemo03": (35.0, 2.4, 41),
            "kstrnDemo05": (8.6, 1.7, 192)}
rules = [{"address_contains": "/channel/",
          "steps": [{"out": json.dumps({"id": i, "title": t})} for i, t in videos]}]
for vid, (percent, mib, eta) in progress.items():
    record = {"status": "downloading", "_percent_str": "%5.1f%%" % percent,
              "speed": mib * 1024 * 1024, "eta": eta}
    rules.append({"address_contains": vid, "steps": [
        {"write": "{output}.part", "text": "partial"},
        {"out": "kestrune-progress:" + json.dumps(record)},
        {"hang": True}]})
rules.append({"address_contains": "kstrnDemo04", "exit": 1, "steps": [{"err":
    "ERROR: [youtube] kstrnDemo04: Private video. Sign in if you've been granted access to this video"}]})
json.dump({"rules": rules, "default": {"steps": [{"hang": True}]}}, open(sys.argv[1], "w"))
PY
export KESTRUNE_FAKE_SCENARIO="$work/scenario.json"
export PATH="$root/tests/fakes:$PATH"

"$app" &
app_pid=$!
window="$(xdotool search --sync --onlyvisible --name '^Kestrune$' | head -1)"
sleep 2

# Positions inside the window: the address field, Fetch, Stop and Download
# sit in one row below the menu bar; the table's rows start below its header,
# all of one height (that of a row showing an icon), the first one complete.
click() { xdotool mousemove --window "$window" "$1" "$2" click 1; sleep 0.5; }
eval "$(xdotool getwindowgeometry --shell "$window")"
click 200 45
xdotool type --delay 20 "https://www.youtube.com/channel/UCkestruneDemoChannel01"
# Enter in the address field presses Fetch.
xdotool key Return
sleep 3
# Select All ticks every row but the complete one; three start, the private
# video fails and the next one starts in its place.
click 16 596
# Download is the last button of the row, which ends near the window's right
# edge whatever width the window took for the table.
eval "$(xdotool getwindowgeometry --shell "$window")"
click $((WIDTH - 60)) 45
sleep 3
# The seventh row (rows are 18 pixels apart) waits in the queue: cancel it
# with the Delete key; a real key press goes to the window clicked last.
click 300 219
xdotool key Delete
sleep 1
# The pointer rests where it shows no tool tip or hover.
xdotool mousemove --window "$window" 300 450
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/docs/screenshot-main.png"

xdotool key --window "$window" ctrl+s
settings="$(xdotool search --sync --onlyvisible --name '^Settings$' | head -1)"
sleep 2
import -window "$settings" "$root/docs/screenshot-settings.png"
# A plain kill quits as File, Exit does, with the dialog still open; keys sent
# to a window by xdotool are synthetic events, which Qt's shortcuts ignore.
kill -TERM "$app_pid"
wait "$app_pid" || true
app_pid=""
echo "Saved docs/screenshot-main.png and docs/screenshot-settings.png"
