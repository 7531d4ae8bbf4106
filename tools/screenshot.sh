#!/usr/bin/env bash
# Plays the real game for a few seconds under Xvfb, sweeping a spray of
# shots across the text, and saves a picture of the window mid-fire.
# Usage: tools/screenshot.sh [OUT.png] [TEXT]; OUT defaults to
# docs/screenshot.png, TEXT to the game's own source. The game is taken from
# $KX52_RUN_DIR, by default build/run (tools/setup.sh builds it).
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m -- "${1:-$root/docs/screenshot.png}")
text=${2:+$(realpath -- "$2")}
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run}
source "$root/tests/e2e/lib/e2e.sh"

e2e_start_xvfb
dir=$(e2e_make_run_folder "$text") || exit 1
cd "$dir" || exit 1
e2e_start_game >/dev/null

# Let some thirty rows of text scroll in, then sweep left and right firing.
sleep 3.5
e2e_keydown space
e2e_keydown Left
sleep 0.5
e2e_keyup Left
e2e_keydown Right
sleep 1
e2e_keyup Right
sleep 0.3
mkdir -p "$(dirname "$out")"
e2e_screenshot "$out" || e2e_die "no screenshot taken"
e2e_keyup space
status=$(e2e_quit)
[ "$status" = 0 ] || e2e_die "the game ended with status $status"
echo "saved $out"
