# Sourced by run.sh and test.sh: installs the Debian packages that are missing,
# and only those, so a second run installs nothing.
kestrune_install_packages() {
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        sudo="sudo"
    fi
    echo "Installing: ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# qt6-tools-dev holds CMake's LinguistTools package, qt6-l10n-tools the
# lupdate and lrelease it runs.
KESTRUNE_BUILD_PACKAGES=(qt6-base-dev qt6-base-dev-tools libgl-dev cmake g++ ninja-build
                         nlohmann-json3-dev pkg-config libarchive-dev qt6-tools-dev qt6-l10n-tools)
# qt6-translations-l10n: Qt's own texts (standard buttons, file dialogs) in
# the user's language.
KESTRUNE_RUNTIME_PACKAGES=(yt-dlp ffmpeg ca-certificates qt6-qpa-plugins libarchive13
                           libqt6sql6-sqlite qt6-translations-l10n)
# The accessibility test reads the window through AT-SPI from a private D-Bus
# session: the bus and registry (at-spi2-core), dbus-run-session (dbus) and
# Python's AT-SPI client.
KESTRUNE_TEST_PACKAGES=(xvfb xauth python3 fonts-dejavu-core desktop-file-utils appstream openssl lintian
                        xdotool dbus at-spi2-core python3-pyatspi)
# The Windows syntax check (scripts/windows_compile.sh): MinGW-w64's g++ with
# the POSIX thread model, whose standard library has std::stop_token.
KESTRUNE_WINDOWS_CHECK_PACKAGES=(g++-mingw-w64-x86-64-posix)
