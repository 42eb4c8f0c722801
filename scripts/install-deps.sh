#!/bin/sh
# Installs the Debian packages that building, playing and testing need.
# Quiet and quick when everything is already there; needs root otherwise.
set -eu

packages="
build-essential cmake pkg-config clang libclang-rt-14-dev
libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev nlohmann-json3-dev
libgl-dev libglu1-mesa-dev libgl1-mesa-dri libegl-dev
qt6-base-dev qt6-qpa-plugins libqt6test6
libgtest-dev libgmock-dev libbenchmark-dev
espeak-ng lame sox
xvfb xdotool x11-utils x11-xserver-utils imagemagick
xserver-xorg-core xserver-xorg-video-dummy libx11-dev libxfixes-dev
assimp-testmodels libassimp-dev libstb-dev
python3 fonts-dejavu-core xfonts-base
desktop-file-utils appstream dpkg-dev file
"

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" != 0 ]; then
    echo "These packages are missing:$missing" >&2
    echo "Run 'make deps' as root (or install them with apt-get) and try again." >&2
    exit 1
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq --no-install-recommends $missing >/dev/null
