#!/usr/bin/env bash
# Pictures of the main window on small screens, for checking how it reads:
#
#   scripts/small_screens.sh PROGRAM [OUT_DIR]
#
# runs PROGRAM (a built kestrune) under a virtual X display of 1366x768 and
# of 800x600, with the fake yt-dlp of the tests first on PATH answering a
# channel of long titles, starts downloads with the keyboard (Ctrl+A, Space,
# Ctrl+D) and saves OUT_DIR/a11y-1366.png and OUT_DIR/a11y-800.png (OUT_DIR
# defaults to /tmp). Nothing leaves the machine.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
program="$(realpath "$1")"
out="$(realpath "${2:-/tmp}")"

if [ "${3:-}" != "--inside-xvfb" ]; then
    for size in 1366x768 800x600; do
        xvfb-run -a -s "-screen 0 ${size}x24" "$0" "$program" "$out" --inside-xvfb "$size"
    done
    exit 0
fi

size="$4"
work="$(mktemp -d /tmp/kestrune-small.XXXXXX)"
app_pid=""
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/Downloads"
echo "done" > "$HOME/Downloads/Feeding_the_garden_birds_in_winter_at_the_edge_of_the_old_orchard.mp4"

python3 - "$work/scenario.json" <<'PY'
import json, sys
videos = [
    ("kstrnSmall1", "Feeding the garden birds in winter at the edge of the old orchard"),
    ("kstrnSmall2", "Building a nest box from one board of untreated larch, step by step"),
    ("kstrnSmall3", "Dawn chorus recorded in the park on the first warm morning of May"),
    ("kstrnSmall4", "A private rehearsal"),
    ("kstrnSmall5", "How to tell a chiffchaff from a willow warbler by song alone"),
    ("kstrnSmall6", "Cleaning the feeders: a quick guide"),
    ("kstrnSmall7", "Ten minutes at the pond"),
    ("kstrnSmall8", "Starlings over the marsh at dusk, filmed from the sea wall in November"),
]
progress = {"kstrnSmall2": 72.4, "kstrnSmall3": 35.0, "kstrnSmall5": 8.6}
rules = [{"address_contains": "/channel/",
          "steps": [{"out": json.dumps({"id": i, "title": t})} for i, t in videos]}]
for vid, percent in progress.items():
    record = {"status": "downloading", "_percent_str": "%5.1f%%" % percent,
              "speed": 2.1 * 1024 * 1024, "eta": 41}
    rules.append({"address_contains": vid, "steps": [
        {"write": "{output}.part", "text": "partial"},
        {"out": "kestrune-progress:" + json.dumps(record)}, {"hang": True}]})
rules.append({"address_contains": "kstrnSmall4", "exit": 1, "steps": [{"err":
    "ERROR: [youtube] kstrnSmall4: Private video. Sign in if you've been granted access"}]})
json.dump({"rules": rules, "default": {"steps": [{"hang": True}]}}, open(sys.argv[1], "w"))
PY
export KESTRUNE_FAKE_SCENARIO="$work/scenario.json"
export KESTRUNE_RELEASES_BASE="http://127.0.0.1:9"
export PATH="$root/tests/fakes:$PATH"
export QT_QPA_PLATFORM=xcb
export ASAN_OPTIONS=detect_leaks=0

"$program" >/dev/null 2>&1 &
app_pid=$!
window="$(xdotool search --sync --onlyvisible --name 'Kestrune' | head -1)"
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
# With no window manager the keys go to the window under the pointer; the
# address field has the focus from the start.
xdotool mousemove --window "$window" 200 45
xdotool type --delay 20 "https://www.youtube.com/channel/UCkestruneSmallScreens"
xdotool key Return
sleep 10
# Fetch, the tabs, the table: every row selected, ticked with Space, downloaded.
xdotool key Tab Tab Tab
xdotool key ctrl+a space ctrl+d
sleep 8
xdotool mousemove --window "$window" 5 5
sleep 1
import -window root "$out/a11y-${size%x*}.png"
echo "Saved $out/a11y-${size%x*}.png"
