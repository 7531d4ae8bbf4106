#!/usr/bin/env bash
# Measures the CPU time the real game takes per second of play, as a share
# of one core, against the bare loop (build/kx52_bare_loop: the same window
# mode, two video pages, 60 Hz timer, page flip and vsync, nothing drawn),
# both under one private Xvfb. hyperfine times each program through one
# play: started (the game with its sound written to a file), left a second
# to settle, then SECONDS of watching (no keys) or of shooting while
# sweeping left and right (Space held, the arrows in turn), then Esc. Each
# is also timed with no seconds of play; the difference of the user plus
# system times over SECONDS is the share. The bare loop gets the same keys,
# so the key-sending tools' own CPU falls on both sides. Rounds of hyperfine
# turn the order of the plays; the medians over the rounds are printed, and
# the game's as a multiple of the bare loop's (the median of the rounds'
# ratios). With SCALES, both play at each window scale in the same rounds,
# side by side. Last, each scale's frames are timed on one more play of the
# game watching and one of the bare loop, with build/libkx52_frame_clock.so
# preloaded (it notes every whole frame put into the window): frames a
# second, the share of frames shown within 25 ms of the one before (one
# retrace late at most), and the longest gap.
#
# Usage: tools/cpu_share.sh [BUILD_DIR [SECONDS [ROUNDS [SCALES]]]]
#   BUILD_DIR  a build folder holding run/kx52 and kx52_bare_loop (default build)
#   SECONDS    length of each measured stretch (default 10)
#   ROUNDS     rounds of hyperfine, one play of each kind per round (default 3)
#   SCALES     window scales, as one word: "1 2 3" (default 1)
set -u
root=$(cd "$(dirname "$0")/.." && pwd)

# One play, as hyperfine runs it: cpu_share.sh --play FOLDER KIND SECONDS
# SCALE, with FOLDER holding ./kx52 (the game or the bare loop), KIND
# watching or shooting, and DISPLAY the measuring run's Xvfb.
if [ "${1:-}" = --play ]; then
  folder=$2 kind=$3 seconds=$4 scale=$5
  export KX52_RUN_DIR=$folder E2E_WINDOW_SIZE="$((640 * scale)) $((480 * scale))"
  source "$root/tests/e2e/lib/e2e.sh"
  source "$root/tests/e2e/lib/sound.sh"
  cd "$folder" || exit 1
  # The game's sound goes to a file; the bare loop has none.
  if [ -e sounds.dat ]; then
    e2e_sound_start_game --scale "$scale"
  else
    e2e_start_game --scale "$scale" >/dev/null
  fi
  sleep 1
  # A clock of the frames (see the end of this script) counts the stretch
  # only; its log is opened for appending.
  if [ -n "${KX52_FRAME_LOG:-}" ]; then : >"$KX52_FRAME_LOG"; fi
  end=$((SECONDS + seconds))
  if [ "$kind" = shooting ] && [ "$seconds" -gt 0 ]; then
    # Focused once, then one xdotool a key, to keep the driver's own CPU small.
    e2e_keydown space
    while [ "$SECONDS" -lt "$end" ]; do
      xdotool keydown Right
      sleep 1
      xdotool keyup Right keydown Left
      sleep 1
      xdotool keyup Left
    done
    e2e_keyup space
  else
    sleep "$seconds"
  fi
  status=$(e2e_quit)
  [ "$status" = 0 ] || e2e_die "$folder/kx52 ended with status $status"
  exit 0
fi

build=$(cd "${1:-$root/build}" && pwd) || exit 1
seconds=${2:-10}
rounds=${3:-3}
read -r -a scales <<<"${4:-1}"
export KX52_RUN_DIR=$build/run
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tools/lib/hyperfine.sh"
e2e_require hyperfine sox
# The game, its run folder and the bare loop, built if they are not yet.
cmake --build "$build" --target kx52 kx52_run_data kx52_bare_loop kx52_frame_clock >/dev/null ||
  e2e_die "cannot build the game and the bare loop in $build"

# A screen that holds the window at scale 3.
E2E_XVFB_SIZE=2048x1536 e2e_start_xvfb
game_dir=$(e2e_make_run_folder)
bare_dir=$(mktemp -d "$E2E_TMP/bare.XXXXXX") || e2e_die "mktemp"
# Launched as ./kx52 in a folder of its own, so the game's helpers run it.
cp -- "$build/kx52_bare_loop" "$bare_dir/kx52" || e2e_die "cannot copy the bare loop"

# The hyperfine command of one play: PROGRAM_FOLDER KIND SECONDS SCALE.
play() {
  printf "bash '%s' --play '%s' %s %s %s" "$root/tools/cpu_share.sh" "$1" "$2" "$3" "$4"
}

# Every program, kind and scale in each round; a play's name is
# PROGRAM-KIND-SCALE.
commands=()
for scale in "${scales[@]}"; do
  for program in game bare; do
    [ "$program" = game ] && folder=$game_dir || folder=$bare_dir
    commands+=("$program-start-$scale" "$(play "$folder" watching 0 "$scale")")
    for kind in watching shooting; do
      commands+=("$program-$kind-$scale" "$(play "$folder" "$kind" "$seconds" "$scale")")
    done
  done
done
hyperfine_rounds "$rounds" "${commands[@]}" -- --runs 1 || e2e_die "hyperfine failed"

# Prints, one a round, the share of a core PROGRAM takes while KIND at
# SCALE: the user plus system time beyond its start-and-quit play, over
# SECONDS.
share() {
  paste <(hyperfine_column "$1-$2-$3" user) <(hyperfine_column "$1-$2-$3" system) \
        <(hyperfine_column "$1-start-$3" user) <(hyperfine_column "$1-start-$3" system) |
    awk -v s="$seconds" '{ printf "%.2f\n", 100 * (($1 + $2) - ($3 + $4)) / s }'
}

echo "medians over $rounds rounds of $seconds s (game as a multiple of the bare loop):"
for scale in "${scales[@]}"; do
  for kind in watching shooting; do
    awk -v kind="$kind" -v scale="$scale" -v g="$(share game "$kind" "$scale" | hyperfine_median)" \
        -v b="$(share bare "$kind" "$scale" | hyperfine_median)" \
        -v r="$(paste <(share game "$kind" "$scale") <(share bare "$kind" "$scale") |
          awk '$2 > 0 { print $1 / $2 }' | hyperfine_median)" '
      BEGIN { printf "  scale %s, %-9s game %5.1f %% of a core, bare loop %5.1f %%, %.2f x the bare loop\n",
              scale, kind ":", g, b, r }'
  done
done

# Prints the frames of a log of frame times: frames a second, the share
# shown within 25 ms of the one before, the longest gap.
frame_figures() {
  awk 'NR > 1 { gap = $1 - last; n++; if (gap < 0.025) on++; if (gap > longest) longest = gap }
       NR == 1 { first = $1 } { last = $1 }
       END { if (n < 1) { print "no frames"; exit }
             printf "%.1f frames a second, %.2f %% on time, longest gap %.1f ms\n",
               n / (last - first), 100 * on / n, 1000 * longest }' "$1"
}

echo "frames while watching, $seconds s of one play each:"
for scale in "${scales[@]}"; do
  for program in game bare; do
    [ "$program" = game ] && folder=$game_dir || folder=$bare_dir
    log=$E2E_TMP/frames-$program-$scale
    KX52_FRAME_LOG=$log LD_PRELOAD=$build/libkx52_frame_clock.so \
      bash "$root/tools/cpu_share.sh" --play "$folder" watching "$seconds" "$scale" >/dev/null ||
      e2e_die "the timed play of $program at scale $scale failed"
    printf "  scale %s, %-5s %s\n" "$scale" "$program:" "$(frame_figures "$log")"
  done
done
