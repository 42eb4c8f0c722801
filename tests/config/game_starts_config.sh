#!/usr/bin/env bash
# End to end (run inside with_xvfb.sh): the real game, linked into a folder
# without ZEK.cfg, starts the real settings program beside it and waits; a key press in
# the dialog ends it, and the game then opens its window with those settings.
# With "fifo" as the last argument ZEK.cfg is a FIFO nobody writes to: neither
# program may wait on it, config leaves it alone and the game takes the defaults.
# Usage: game_starts_config.sh <game> <config> <data folder> <key> <expected ZEK.cfg bytes|none|fifo> <artefact folder> [fifo]
set -euo pipefail
game=$(realpath "$1")
program=$(realpath "$2")
data=$(realpath "$3")
key=$4
expected=$5
artefacts=$6
settings=${7:-missing}
[[ $settings == fifo ]] && key_case="$key-fifo" || key_case=$key
mkdir -p "$artefacts"

# The build paints the pictures; without them the game ends before it reads its settings.
if [[ ! -f $data/Game00.bmp ]]; then
    echo "FAIL: $data has no Game00.bmp: the build should have painted the pictures" >&2
    exit 1
fi

work=$(mktemp -d)
game_pid=
cleanup() {
    if [[ -n $game_pid ]]; then kill -KILL "$game_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    [[ -s $work/game.log ]] && sed 's/^/game: /' "$work/game.log" >&2
    exit 1
}

cd "$work"
# A folder of links to the build: the game keeps its files where it stands,
# and starts the settings program that stands beside it.
ln -s "$game" quillmere
ln -s "$data" data
[[ $(dirname "$game") == $(dirname "$program") ]] || fail "config does not stand beside the game"
[[ $settings == fifo ]] && mkfifo ZEK.cfg

QUILLMERE_NO_MESSAGE_BOXES=1 SDL_AUDIODRIVER=dummy ./quillmere >"$work/game.log" 2>&1 &
game_pid=$!

dialog=$(timeout 5 xdotool search --sync --onlyvisible --name '^ZEKConfig$' | head -n1) ||
    fail "the game did not start config"
# The game has no window while it waits for the dialog.
if xdotool search --name '^Quillmere$' >/dev/null 2>&1; then
    fail "the game opened its window before config ended"
fi
xdotool windowfocus --sync "$dialog"
sleep 0.2
xdotool key "$key"

window=$(timeout 5 xdotool search --sync --onlyvisible --name '^Quillmere$' | head -n1) ||
    fail "the game did not open its window after config ended"
xdotool search --name '^ZEKConfig$' >/dev/null 2>&1 && fail "the dialog is still open"

if [[ $expected == fifo ]]; then
    [[ -p ZEK.cfg ]] || fail "ZEK.cfg is no longer the FIFO"
elif [[ $expected == none ]]; then
    [[ ! -e ZEK.cfg ]] || fail "ZEK.cfg written: $(od -An -tx1 ZEK.cfg)"
else
    [[ -f ZEK.cfg ]] || fail "no ZEK.cfg"
    actual=$(od -An -tx1 -v ZEK.cfg | tr -d ' \n')
    [[ $actual == "$expected" ]] || fail "ZEK.cfg holds $actual, expected $expected"
fi

sleep 0.5
import -window root "$artefacts/game-after-config-$key_case.png" || true

# Closing the game ends it at once with exit code 0.
kill -TERM "$game_pid"
for _ in $(seq 50); do
    kill -0 "$game_pid" 2>/dev/null || break
    sleep 0.1
done
kill -0 "$game_pid" 2>/dev/null && fail "the game did not end after SIGTERM"
status=0
wait "$game_pid" || status=$?
game_pid=
(( status == 0 )) || fail "the game ended with exit code $status"
echo "config wrote ${expected}; the game opened its window and closed with exit code 0"
