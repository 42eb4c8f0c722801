#!/usr/bin/env bash
# The Debian packages (run inside tests/config/with_xvfb.sh, as root): built by
# CPack, the game's and the data's installed together with dpkg -i, the game
# started from the menu entry's Exec line as a desktop session would, both
# removed with dpkg -r, and nothing of either left behind. Removed again
# whatever happens in between.
# Usage: package.sh <build folder> <app id> <artefact folder>
set -euo pipefail
build=$(realpath "$1")
app_id=$2
artefacts=$3
mkdir -p "$artefacts"
source "$(dirname "$0")/play.sh"
source "$(dirname "$0")/packages.sh"

[[ $(id -u) == 0 ]] || skip "installing a package needs root"
for package in quillmere quillmere-data; do
    if dpkg-query -W -f='${Status}' $package 2>/dev/null | grep -q 'ok installed'; then
        skip "a $package package is installed already; this test leaves it alone"
    fi
done

# Runs dpkg, waiting (up to five minutes) while another program holds its lock.
dpkg_waiting() {
    local tries=0
    until dpkg "$@" >"$scratch/dpkg.log" 2>&1; do
        if ! grep -q 'lock' "$scratch/dpkg.log" || (( ++tries > 150 )); then
            cat "$scratch/dpkg.log" >&2
            return 1
        fi
        sleep 2
    done
}

scratch=$(mktemp -d)
game_pid=
game_log=$scratch/game.log
installed=no
cleanup() {
    if [[ -n $game_pid ]]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
    if [[ $installed == yes ]]; then dpkg_waiting -r quillmere quillmere-data || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

make_packages "$build" "$scratch"
depends=$(dpkg-deb -f "$game_deb" Depends)
echo "Depends: $depends"
for library in libsdl2 libsdl2-mixer libqt6widgets6 libglu1 qt6-qpa-plugins; do
    grep -q "$library" <<<"$depends" || fail "the package does not depend on $library"
done

installed=yes
dpkg_waiting -i "$game_deb" "$data_deb" || fail "dpkg -i failed"
files=$(dpkg -L quillmere quillmere-data)
desktop=/usr/share/applications/$app_id.desktop
[[ -f $desktop ]] || fail "no menu entry at $desktop"
[[ -x /usr/games/quillmere ]] || fail "no /usr/games/quillmere"

# The command as the menu starts it, with a desktop session's search path.
exec_line=$(menu_command "$desktop")
home=$scratch/home
mkdir -p "$home" "$scratch/elsewhere"
cd "$scratch/elsewhere"
play_once yes "$artefacts/package-game.png" \
    env HOME="$home" PATH=/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games \
    QUILLMERE_NO_MESSAGE_BOXES=1 SDL_AUDIODRIVER=dummy sh -c "$exec_line"
[[ -f $home/.local/share/quillmere/ZEK.cfg ]] || fail "no settings in the player's folder"
cd /

dpkg_waiting -r quillmere quillmere-data || fail "dpkg -r failed"
installed=no
for package in quillmere quillmere-data; do
    status=$(dpkg-query -W -f='${Status}' $package 2>/dev/null || true)
    [[ -z $status || $status == *not-installed ]] || fail "after dpkg -r $package is '$status'"
done
left=""
while IFS= read -r path; do
    [[ -z $path || $path == /. ]] && continue
    # Folders the package shares with others (/usr/games, /usr/share/...) stay.
    if [[ -e $path && ! -d $path ]] || [[ -d $path && $path == *quillmere* ]]; then
        left+=" $path"
    fi
done <<<"$files"
[[ -z $left ]] || fail "left behind after dpkg -r:$left"
echo "built, installed, started from the menu's command, removed; nothing left"
