#!/usr/bin/env bash
# Start-up in a hostile environment: the standard descriptors closed (the
# game must open its window and end on Esc with 0, or end with 255 on a
# missing text, never hang), and an address space too small to start in
# (the game says what failed).
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"

# Writes a launcher that runs its command with the given redirections
# (e.g. "2>&-") after a first line of shell (e.g. "ulimit -v 28000");
# echoes its path.
make_launcher() {
  local name=$1 redirections=$2 first=${3:-}
  printf '#!/bin/sh\n%s\nexec "$@" %s\n' "$first" "$redirections" >"$E2E_TMP/$name"
  chmod +x "$E2E_TMP/$name"
  echo "$E2E_TMP/$name"
}

# Checks that the game started by the launcher opens its window and ends on
# Esc with status 0.
check_plays() {
  local what=$1 status
  e2e_start_game >/dev/null
  sleep 0.5
  status=$(e2e_quit 10)
  echo "$what: status $status"
  e2e_check "$what: the window opens and Esc ends the game with 0" [ "$status" = 0 ]
}

e2e_start_xvfb
cd "$(e2e_make_run_folder)" || exit 1

for closed in "2>&-" "<&- >&- 2>&-"; do
  # shellcheck disable=SC2034  # read by e2e_launch_game
  E2E_GAME_LAUNCHER=$(make_launcher closed "$closed")
  check_plays "descriptors closed ($closed)"
  e2e_launch_game missing.txt
  status=$(e2e_wait_exit 20)
  echo "missing text, $closed: status $status"
  e2e_check "missing text with $closed: status 255" [ "$status" = 255 ]
done

# Too little address space for the library's threads: one line that says
# so, status 1. (24 MB: the game and its libraries load in 22.)
# shellcheck disable=SC2034  # read by e2e_launch_game
E2E_GAME_LAUNCHER=$(make_launcher small "" "ulimit -v 24000")
e2e_launch_game
status=$(e2e_wait_exit 20)
echo "ulimit -v 24000: status $status: $(e2e_game_messages)"
e2e_check "ulimit -v 24000: status 1" [ "$status" = 1 ]
e2e_check "ulimit -v 24000: the message says memory ran short" grep -q "not enough memory" "$E2E_GAME_ERR"
unset E2E_GAME_LAUNCHER
e2e_finish
