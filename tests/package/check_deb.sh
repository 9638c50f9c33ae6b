#!/usr/bin/env bash
# Makes the .deb from a configured build tree and checks what a user installs:
# the file list, the control fields, lintian, and that the desktop entry and
# the AppStream file pass their validators.
#
# Usage: check_deb.sh BUILD_DIR
# KESTRUNE_PACKAGE_BUILD_DIR, when set, names the tree to package instead:
# scripts/test.sh points it at the release build it made outside the source
# tree, so that the package checked is the one a user would get.
set -euo pipefail
build="${KESTRUNE_PACKAGE_BUILD_DIR:-$1}"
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
                ./usr/share/icons/hicolor/48x48/apps/kestrune.png \
                ./usr/share/icons/hicolor/256x256/apps/kestrune.png \
                ./usr/share/icons/hicolor/scalable/apps/kestrune.svg \
                ./usr/share/metainfo/org.kestrune.Kestrune.metainfo.xml \
                ./usr/share/man/man1/kestrune.1.gz \
                ./usr/share/doc/kestrune/copyright \
                ./usr/share/doc/kestrune/changelog.Debian.gz; do
    grep -qx -- "$expected" <<<"$files" || fail "missing $expected"
done
# Nothing from the build or test tree may slip into the package.
if grep -E 'tst_|/tests/|\.a$|CMake' <<<"$files"; then
    fail "build or test files in the package"
fi

[ "$(dpkg-deb -f "$deb" Package)" = kestrune ] || fail "package name"
depends="$(dpkg-deb -f "$deb" Depends)"
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 qt6-translations-l10n yt-dlp ffmpeg \
           ca-certificates; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# Errors fail the check; warnings are shown (the package has none today, and
# each one accepted is overridden in the package with its reason).
lintian --fail-on error --display-level '>=warning' --tag-display-limit 0 "$deb" \
    || fail "lintian"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/kestrune.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.kestrune.Kestrune.metainfo.xml" >/dev/null \
    || fail "AppStream metainfo does not validate"
echo "package ok: $(basename "$deb")"
