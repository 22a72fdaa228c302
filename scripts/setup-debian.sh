#!/usr/bin/env bash
# Installs what building, running and testing Quipstack needs on Debian 12, when it is missing. Installing
# packages needs root; once they are there, scripts/run.sh may run as the user.
set -euo pipefail

packages=(
    build-essential cmake clang-format clang-tidy clazy clang libclang-rt-14-dev
    qt6-base-dev qt6-base-dev-tools libgl-dev libqscintilla2-qt6-dev libxcb1-dev pkg-config
    qt6-translations-l10n libqscintilla2-qt6-l10n
    fonts-dejavu-core
    gnucobol3 git
    xvfb xauth xdotool xclip x11-utils openbox imagemagick qt6ct
    mousepad dbus-daemon
    at-spi2-core python3-gi gir1.2-atspi-2.0
    qt6-wayland weston sway wtype libwayland-dev wayland-protocols qt6-base-private-dev
    desktop-file-utils appstream bash-completion
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    if [ "$(id -u)" -ne 0 ]; then
        echo "Missing packages: ${missing[*]} (run as root, or install them with apt-get)" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
