#!/usr/bin/env bash
# Builds the release program the way distributions and Qt Creator do (Ninja,
# in a build folder outside the source tree), makes the .deb from it, and
# checks what a user installs: the file list, the control fields, lintian,
# and that the desktop entry and the AppStream file pass their validators.
#
# Usage: check_deb.sh [BUILD_DIR]
# The build folder is kept between runs so that a second run rebuilds only what
# changed; by default it is one per source tree under ${TMPDIR:-/tmp}.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="${1:-${TMPDIR:-/tmp}/kestrune-release-$(printf '%s' "$root" | md5sum | cut -c1-12)}"
case "$build/" in
    "$root"/*) echo "FAIL: $build is inside the source tree" >&2; exit 1 ;;
esac
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }

launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DKESTRUNE_BUILD_TESTS=OFF -DKESTRUNE_BUILD_BENCH=OFF "${launcher[@]}" >"$work/configure.log" 2>&1 \
    || { cat "$work/configure.log" >&2; fail "configuring the release build out of tree"; }
cmake --build "$build" --target kestrune -j "$(nproc)" >"$work/build.log" 2>&1 \
    || { tail -40 "$work/build.log" >&2; fail "building the release program out of tree with Ninja"; }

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
for dep in libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 yt-dlp ffmpeg ca-certificates; do
    grep -qE "(^|, )$dep( |,|$)" <<<"$depends" || fail "Depends lacks $dep: $depends"
done

# Errors fail the check; warnings are shown, and each one we accept is
# overridden in the package with its reason.
lintian --fail-on error,warning --display-level '>=warning' --no-tag-display-limit "$deb" \
    || fail "lintian"

dpkg-deb -x "$deb" "$work/root"
desktop-file-validate "$work/root/usr/share/applications/kestrune.desktop"
appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.kestrune.Kestrune.metainfo.xml" >/dev/null \
    || fail "AppStream metainfo does not validate"
echo "package ok: $(basename "$deb")"
