#!/usr/bin/env bash
# The settings at hand (run inside tests/config/with_xvfb.sh): the game
# installed into a temporary prefix; its menu entry's Settings action and
# `quillmere --settings` open the settings program for the player's folder,
# whose OK writes the player's ZEK.cfg and whose Cancel writes nothing, and
# the game itself never starts. The installed settings program started by hand
# from another folder writes the player's ZEK.cfg too, not one in that folder.
# Usage: settings_at_hand.sh <build folder> <app id>
set -euo pipefail
build=$(realpath "$1")
app_id=$2
source "$(dirname "$0")/play.sh"

install_into_scratch "$build"
desktop=$prefix/share/applications/$app_id.desktop
desktop-file-validate "$desktop" || fail "desktop-file-validate refused the menu entry"
grep -qx 'Actions=Settings;' "$desktop" || fail "the menu entry names no Settings action"
action=$(sed -n '/^\[Desktop Action Settings\]/,/^\[/ s/^Exec=//p' "$desktop")
[[ $action == "$prefix/games/quillmere --settings" ]] || fail "the Settings action starts '$action'"

home=$scratch/home
xdg=$scratch/xdg
elsewhere=$scratch/elsewhere
mkdir -p "$home" "$elsewhere"
player=$xdg/quillmere
defaults=01020000000100000003000000

# settings_once <key> <command...>: runs the command from $elsewhere as the
# player, answers the settings dialog with the key and expects exit code 0,
# without the game's window ever opening.
settings_once() {
    local key=$1
    shift
    (cd "$elsewhere" && env HOME="$home" XDG_DATA_HOME="$xdg" QUILLMERE_NO_MESSAGE_BOXES=1 \
        SDL_AUDIODRIVER=dummy "$@") >"$game_log" 2>&1 &
    game_pid=$!
    local dialog
    dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^ZEKConfig$' | head -n1) ||
        fail "the settings program did not open for: $*"
    xdotool windowfocus --sync "$dialog"
    sleep 0.3
    press "$key"
    expect_ends_with_zero "'$*', after $key in the dialog,"
    if xdotool search --name '^Quillmere$' >/dev/null 2>&1; then fail "the game started: $*"; fi
    [[ ! -e $elsewhere/ZEK.cfg ]] || fail "ZEK.cfg written in the folder it was started from: $*"
    [[ ! -e $player/Quillmere.sav ]] || fail "the game ran and saved: $*"
}
player_settings() { od -An -tx1 -v "$player/ZEK.cfg" 2>/dev/null | tr -d ' \n'; }

# The menu entry's action, as the desktop runs it: OK writes the defaults.
# shellcheck disable=SC2086
settings_once Return sh -c "$action"
[[ $(player_settings) == "$defaults" ]] || fail "the Settings action wrote '$(player_settings)'"
[[ $(stat -c %a "$player") == 700 ]] || fail "the player's folder is not private"

# quillmere --settings, then Cancel: the file stays as it was.
printf '\000\000\000\000\000\001\000\000\000\007\000\000\000' >"$player/ZEK.cfg"
kept=$(player_settings)
settings_once Escape "$prefix/games/quillmere" --settings
[[ $(player_settings) == "$kept" ]] || fail "Cancel changed the player's settings"

# The installed settings program by hand, from a terminal in another folder.
rm "$player/ZEK.cfg"
settings_once Return "$prefix/libexec/quillmere/config"
[[ $(player_settings) == "$defaults" ]] || fail "config by hand wrote '$(player_settings)'"
echo "the Settings action, quillmere --settings and config by hand all kept the player's ZEK.cfg"
