# Shared by the install tests (sourced, run inside tests/config/with_xvfb.sh):
# start the game as a player would, answer the settings dialog when it
# appears, wait for the game's window, take a screenshot, close it with
# Alt+F4 and expect exit code 0.

fail() {
    echo "FAIL: $*" >&2
    [[ -n ${game_log:-} && -s $game_log ]] && sed 's/^/game: /' "$game_log" >&2
    exit 1
}

# install_into_scratch <build folder>
# A scratch folder ($scratch, removed on exit with any game still running)
# and the build installed into $scratch/prefix ($prefix).
install_into_scratch() {
    scratch=$(mktemp -d)
    game_pid=
    game_log=$scratch/game.log
    trap 'if [[ -n $game_pid ]]; then kill -KILL "$game_pid" 2>/dev/null || true; fi; rm -rf "$scratch"' EXIT
    prefix=$scratch/prefix
    cmake --install "$1" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
}

# menu_command <desktop file>
# The command the menu entry starts, as a launcher runs it with no file to
# open: the main entry's Exec line (not an action's) without its field codes.
menu_command() {
    sed -n '/^\[Desktop Entry\]/,/^\[Desktop Action/ s/^Exec=//p' "$1" | sed 's/ %[fFuU]//g'
}

# Presses a key as a hand does: down, a short wait, up.
press() {
    xdotool keydown "$1"
    sleep 0.06
    xdotool keyup "$1"
}

# play_once <expect-config: yes|no> <screenshot> <command...>
# Runs the command in the background (its output in $game_log) and plays one
# short game with it.
play_once() {
    local expect_config=$1 screenshot=$2
    shift 2
    "$@" >"$game_log" 2>&1 &
    game_pid=$!
    if [[ $expect_config == yes ]]; then
        dialog=$(timeout 10 xdotool search --sync --onlyvisible --name '^ZEKConfig$' | head -n1) ||
            fail "the settings program did not open"
        xdotool windowfocus --sync "$dialog"
        sleep 0.3
        press Return
    fi
    window=$(timeout 10 xdotool search --sync --onlyvisible --name '^Quillmere$' | head -n1) ||
        fail "the game's window did not open"
    if [[ $expect_config == no ]] && xdotool search --name '^ZEKConfig$' >/dev/null 2>&1; then
        fail "the settings program opened although the settings exist"
    fi
    sleep 0.8  # the first fade-in
    import -window root "$screenshot" || true
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool keydown alt+F4
    sleep 0.06
    xdotool keyup alt+F4
    expect_ends_with_zero "the game, after Alt+F4,"
}

# expect_ends_with_zero <what>: waits (at most 10 s) for $game_pid to end and
# expects exit code 0.
expect_ends_with_zero() {
    for _ in $(seq 100); do
        kill -0 "$game_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$game_pid" 2>/dev/null && fail "$1 did not end"
    local status=0
    wait "$game_pid" || status=$?
    game_pid=
    (( status == 0 )) || fail "$1 ended with exit code $status"
}

# A list of everything under the given folders: path, type, mode, size, link target.
file_list() {
    find "$@" -printf '%p %y %m %s %l\n' 2>/dev/null | sort
}
