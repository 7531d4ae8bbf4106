#!/usr/bin/env bash
# Measures the CPU time the real game takes per second of play, as a share
# of one core: the game runs under a private Xvfb with its sound written to
# a file, and its user and system time are read from /proc before and after
# a fixed stretch of play, first watching the text fall, then shooting while
# sweeping left and right. The X server's share is printed beside it, since
# it does the work of showing each page.
#
# Usage: tools/cpu_share.sh [BUILD_DIR [SECONDS]]
#   BUILD_DIR  a build folder holding run/kx52 (default build)
#   SECONDS    length of each of the two stretches (default 10)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd) || exit 1
seconds=${2:-10}
export KX52_RUN_DIR=$build/run
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

TICKS_PER_SECOND=$(getconf CLK_TCK)

# Prints the user plus system time of a process so far, in clock ticks.
cpu_ticks() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || e2e_die "process $1 is gone"
  # Fields 14 and 15 (utime, stime); the name in parentheses may hold spaces.
  awk '{ print $12 + $13 }' <<<"${stat##*) }"
}

# Prints the wall clock in seconds.
now() {
  date +%s.%N
}

# Holds Space while sweeping: a second to the right, a second to the left.
shoot_and_sweep() {
  local end=$((SECONDS + seconds))
  e2e_keydown space
  while [ "$SECONDS" -lt "$end" ]; do
    e2e_keydown Right
    sleep 1
    e2e_keyup Right
    e2e_keydown Left
    sleep 1
    e2e_keyup Left
  done
  e2e_keyup space
}

# Measures the game and Xvfb while a command plays; prints their shares.
measure() {
  local what=$1 game0 x0 t0 game1 x1 t1
  shift
  game0=$(cpu_ticks "$E2E_GAME_PID")
  x0=$(cpu_ticks "$E2E_XVFB_PID")
  t0=$(now)
  "$@"
  game1=$(cpu_ticks "$E2E_GAME_PID")
  x1=$(cpu_ticks "$E2E_XVFB_PID")
  t1=$(now)
  awk -v what="$what" -v g="$((game1 - game0))" -v x="$((x1 - x0))" \
      -v hz="$TICKS_PER_SECOND" -v t0="$t0" -v t1="$t1" 'BEGIN {
    wall = t1 - t0
    printf "%-28s game %5.1f %% of a core, Xvfb %5.1f %% (%.1f s of play)\n",
           what, 100 * g / hz / wall, 100 * x / hz / wall, wall
  }'
}

e2e_start_xvfb
cd "$(e2e_make_run_folder)" || exit 1
e2e_sound_start_game
# Start-up (module preparation, text reading) is not part of play.
sleep 1
measure "watching the text fall:" sleep "$seconds"
measure "shooting while sweeping:" shoot_and_sweep
status=$(e2e_quit)
[ "$status" = 0 ] || e2e_die "the game ended with status $status"
