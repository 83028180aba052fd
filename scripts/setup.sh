#!/usr/bin/env bash
# Installs what building and testing Tessarin needs on Debian 12. Safe to run twice.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev
    ffmpeg
    xvfb xauth
    xdotool procps man-db
    dbus
    desktop-file-utils appstream
    locales dpkg-dev file lintian
    # systemd-analyze, which checks the watch mode's unit without systemd running.
    systemd
    # FFprobe's JSON, read by the conversion core (header-only, for Windows too).
    nlohmann-json3-dev
    # The command-line program's arguments (header-only, for Windows too), and
    # GNU parallel, which its tests drive it with.
    libcli11-dev parallel
    # The library memory of what each file holds.
    libsqlite3-dev
    # The desktop's own file chooser, as the package recommends it.
    qt6-gtk-platformtheme
    # The Windows build and its tests under Wine; ffmpeg.exe is built from
    # Debian's source with nasm and Debian's zlib for Windows.
    mingw-w64 googletest wine wine64 nasm libz-mingw-w64-dev debian-archive-keyring
    # SQLite for Windows: tclsh generates its amalgamation from Debian's source.
    tcl
    # The Win32 window's tests (a window manager, keys, screenshots) and the installer.
    openbox imagemagick nsis
    # res/icons/make_ico.sh
    icoutils
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    "${sudo_cmd[@]}" apt-get update
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
fi

# The locale test needs a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    "${sudo_cmd[@]}" sed -i 's/^# *de_DE.UTF-8 UTF-8/de_DE.UTF-8 UTF-8/' /etc/locale.gen
    grep -q '^de_DE.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | "${sudo_cmd[@]}" tee -a /etc/locale.gen >/dev/null
    "${sudo_cmd[@]}" locale-gen
fi
