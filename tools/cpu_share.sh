#!/usr/bin/env bash
# Measures the CPU time the real game takes per second of play, as a share
# of one core, against the bare loop (build/kx52_bare_loop: the same window
# mode, two video pages, 60 Hz timer, page flip and vsync, nothing drawn),
# both under one private Xvfb, in alternating rounds so that both see the
# same machine load. In each round the game runs with its sound written to
# a file, first watching the text fall, then shooting while sweeping left
# and right; then the bare loop runs for the same time. User and system
# time are read from /proc. The X server's share is printed beside each,
# since it does the work of showing each page. The last lines give the
# medians over the rounds and the game's median as a multiple of the bare
# loop's.
#
# Usage: tools/cpu_share.sh [BUILD_DIR [SECONDS [ROUNDS]]]
#   BUILD_DIR  a build folder holding run/kx52 and kx52_bare_loop (default build)
#   SECONDS    length of each measured stretch (default 10)
#   ROUNDS     game and bare-loop runs, taken in turn (default 3)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd) || exit 1
seconds=${2:-10}
rounds=${3:-3}
export KX52_RUN_DIR=$build/run
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"
[ -x "$build/kx52_bare_loop" ] || e2e_die "no $build/kx52_bare_loop: build the kx52_bare_loop target"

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

# Measures the running program and Xvfb while a command runs; prints their
# shares of a core and appends the program's to the file named KIND.
measure() {
  local what=$1 kind=$2 game0 x0 t0 game1 x1 t1
  shift 2
  game0=$(cpu_ticks "$E2E_GAME_PID")
  x0=$(cpu_ticks "$E2E_XVFB_PID")
  t0=$(now)
  "$@"
  game1=$(cpu_ticks "$E2E_GAME_PID")
  x1=$(cpu_ticks "$E2E_XVFB_PID")
  t1=$(now)
  awk -v what="$what" -v g="$((game1 - game0))" -v x="$((x1 - x0))" \
      -v hz="$TICKS_PER_SECOND" -v t0="$t0" -v t1="$t1" -v out="$E2E_TMP/$kind" 'BEGIN {
    wall = t1 - t0
    share = 100 * g / hz / wall
    printf "%-30s %5.1f %% of a core, Xvfb %5.1f %% (%.1f s)\n",
           what, share, 100 * x / hz / wall, wall
    printf "%.2f\n", share >> out
  }'
}

# Prints the median of the numbers in a file, one a line.
median() {
  sort -n "$1" | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Ends the running program with Esc; stops the script if it fails.
quit_program() {
  local status
  status=$(e2e_quit)
  [ "$status" = 0 ] || e2e_die "$1 ended with status $status"
}

e2e_start_xvfb
game_dir=$(e2e_make_run_folder)
bare_dir=$(mktemp -d "$E2E_TMP/bare.XXXXXX") || e2e_die "mktemp"
# Launched as ./kx52 in a folder of its own, so the game's helpers run it.
cp -- "$build/kx52_bare_loop" "$bare_dir/kx52" || e2e_die "cannot copy the bare loop"

for round in $(seq 1 "$rounds"); do
  echo "round $round"
  cd "$game_dir" || exit 1
  e2e_sound_start_game
  # Start-up (module preparation, text reading) is not part of play.
  sleep 1
  measure "  game, watching the text fall:" watching sleep "$seconds"
  measure "  game, shooting while sweeping:" shooting shoot_and_sweep
  quit_program "the game"
  cd "$bare_dir" || exit 1
  e2e_start_game >/dev/null
  sleep 1
  measure "  bare loop:" bare sleep "$seconds"
  quit_program "the bare loop"
done

bare=$(median "$E2E_TMP/bare")
echo "medians over $rounds rounds (game as a multiple of the bare loop):"
for kind in watching shooting; do
  awk -v kind="$kind" -v g="$(median "$E2E_TMP/$kind")" -v b="$bare" 'BEGIN {
    printf "  game, %-9s %5.1f %% of a core   %.2f x the bare loop\n", kind ":", g, (b > 0 ? g / b : 0) }'
done
printf "  bare loop:        %5.1f %% of a core\n" "$bare"
