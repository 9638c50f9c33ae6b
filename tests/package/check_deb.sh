#!/usr/bin/env bash
# Builds the .deb from a configured build tree and checks what a user installs:
# the file list, the control fields, and that the desktop entry and the
# AppStream file pass their validators.
# Usage: check_deb.sh BUILD_DIR
set -euo pipefail
build="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log" >&2; fail "cpack could not build the package"; }
deb="$(ls "$work"/*.deb)"
[ -f "$deb" ] || fail "no .deb produced"

files="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for expected in ./usr/bin/kestrune \
                ./usr/share/kestrune/icon.png \
                ./usr/share/kestrune/cacert.pem \
                ./usr/share/applications/kestrune.desktop \
                ./usr/share/icons/hicolor/256x256/apps/kestrune.png \
                ./usr/share/metainfo/org.kestrune.Kestrune.metainfo.xml; do
    grep -qx -- "$expected" <<<"$files" || fail "missing $expected"
done
# Nothing from the build or test tree may slip into the package.
if grep -E 'tst_|/tests/|\.a$|CMake' <<<"$files"; then
    fail "build or test files in the package"
fi

[ "$(dpkg-deb -f "$deb" Package)" = kestrune ] || fail "package name"
depends="$(dpkg-deb -f "$deb" Depends)"
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 yt-dlp ffmpeg ca-certificates; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/kestrune.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.kestrune.Kestrune.metainfo.xml" >/dev/null \
    || fail "AppStream metainfo does not validate"
echo "package ok: $(basename "$deb")"
