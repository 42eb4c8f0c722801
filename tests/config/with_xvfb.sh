#!/usr/bin/env bash
# Runs a command under an X server of its own: a fresh Xvfb on a free display
# (chosen by the server itself), stopped again when the command ends.
set -euo pipefail

scratch=$(mktemp -d)
xvfb_pid=
cleanup() {
    if [[ -n $xvfb_pid ]]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# -noreset: without it the server resets whenever its last client leaves (a
# dialog that ends before the game connects), refusing connections meanwhile.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3>"$scratch/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $scratch/display ]] && break
    sleep 0.05
done
if [[ ! -s $scratch/display ]]; then
    echo "Xvfb did not start" >&2
    exit 1
fi
export DISPLAY=":$(head -n1 "$scratch/display")"
unset WAYLAND_DISPLAY
"$@"
