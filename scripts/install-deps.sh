#!/bin/sh
# Installs the Debian packages a task needs, by the set it names:
#   play     building the game, the settings program and the data, and playing
#   package  the same, and making the Debian packages
#   check    the same, and every test, benchmark and packaging check (the default)
# Quiet and quick when everything is already there: it asks for nothing. Run
# it as yourself; only when packages are missing does it ask for root, through
# sudo (as root, apt-get runs as it is).
set -eu

play="
build-essential cmake pkg-config
libsdl2-dev libsdl2-mixer-dev libsdl2-ttf-dev libfontconfig-dev
libx11-dev nlohmann-json3-dev
libgl-dev libglu1-mesa-dev libgl1-mesa-dri libwayland-dev
qt6-base-dev qt6-qpa-plugins fonts-dejavu-core libdecor-0-plugin-1-cairo
festival festvox-us-slt-hts sox lame libstb-dev libxxhash-dev
libjpeg62-turbo-dev libpng-dev libwebp-dev libgif-dev libtiff-dev libheif-dev libexif-dev
libseccomp-dev
"
package="$play
dpkg-dev file
"
check="$package
clang libclang-rt-14-dev libegl-dev
libgtest-dev libgmock-dev libbenchmark-dev libqt6test6
python3 imagemagick strace
libjpeg-turbo-progs webp libheif-examples libimage-exiftool-perl libvips-tools
xvfb xdotool x11-utils x11-xserver-utils xfonts-base libxfixes-dev openbox
xserver-xorg-core xserver-xorg-video-dummy weston
assimp-testmodels libassimp-dev
desktop-file-utils appstream lintian devscripts
"

set_name=${1:-check}
case "$set_name" in
play) packages=$play ;;
package) packages=$package ;;
check) packages=$check ;;
*)
    echo "usage: $0 [play|package|check]" >&2
    exit 2
    ;;
esac

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" = 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root=sudo
    echo "Installing needs root: sudo may ask for your password."
else
    echo "These packages are missing:$missing" >&2
    echo "Installing them needs root, and sudo is not installed: run '$0 $set_name' as root and try again." >&2
    exit 1
fi

echo "Installing:$missing"
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
