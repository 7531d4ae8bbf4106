#!/usr/bin/env bash
# The loss and the win as they leave the game, without the music: silence
# until the game ends (tick 488 or 489, a little over 8 s), then the one
# sound, at a fifth of its rate for the loss and at its own rate for the
# win, so for five times or once the length of its sample.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

# Seconds from launch to the tick of the end, at 60 ticks a second.
END_TICK_SECONDS=8.13
# How late after that the sound may show up and still pass: a bound for "it
# came at all", far beyond start-up, the mixer's fragments and polling on
# a busy machine; how late it came is printed.
LATE_BOUND=30
# How far a sound's length in the capture may stray from the expected one.
LENGTH_TOLERANCE=0.15

e2e_start_xvfb
[ -e "$KX52_RUN_DIR/sounds.dat" ] || e2e_die "no sounds.dat in $KX52_RUN_DIR: generate the asset and re-run cmake"
# Sixty lines of "x": the first reaches the bottom at tick 488 and loses;
# the win comes only at tick 969, long after this run.
yes x | head -n 60 >"$E2E_TMP/lose.txt"
: >"$E2E_TMP/empty.txt"

# Runs the game on TEXT without music until the end's sound has played out;
# checks silence before it, when it came and how long it lasted.
check_end_sound() {
  local what=$1 text=$2 object=$3 rate=$4 sample expected heard onset seen_at end status
  sample=$(e2e_sound_sample_seconds "$KX52_RUN_DIR/sounds.dat" "$object") ||
    e2e_die "object $object of sounds.dat is not a sample"
  expected=$(awk -v s="$sample" -v r="$rate" 'BEGIN { printf "%.3f", s / r }')
  cd "$(e2e_make_run_folder "$text")" || exit 1
  rm -f tapeswirl.mod
  e2e_sound_start_game
  heard=$(e2e_sound_wait_sound 0 $((LATE_BOUND + 10))) || heard="-1 -1"
  read -r onset seen_at <<<"$heard"
  echo "$what: sound at $onset s of capture, seen $seen_at s after launch ($(awk -v w="$seen_at" -v t="$END_TICK_SECONDS" 'BEGIN { printf "%.2f", w - t }') s after the end's tick), capture pace $(e2e_sound_pace)"
  if [ "$onset" != -1 ]; then
    e2e_sound_wait_until "$(awk -v t="$onset" -v d="$expected" 'BEGIN { print t + d + 1 }')" 40 ||
      echo "$what: the capture stopped at $(e2e_sound_seconds) s"
  fi
  status=$(e2e_quit)
  e2e_sound_keep "$what"
  end=$(e2e_sound_end "$E2E_SOUND_FILE" 0)
  echo "$what: lasts from $onset s to $end s of capture; its sample lasts $sample s, played at rate $rate: $expected s"
  e2e_sound_levels "$E2E_SOUND_FILE" 0.5 | awk '$2 > 1' | sed 's/^/  start, peak, rms: /'
  e2e_check "$what: status 0" [ "$status" = 0 ]
  e2e_check "$what: a sound is heard" [ "$onset" != -1 ]
  e2e_check "$what: it is not heard before the end of the game ($END_TICK_SECONDS s)" \
    awk -v w="$seen_at" -v t="$END_TICK_SECONDS" 'BEGIN { exit !(w >= t) }'
  e2e_check "$what: it is heard, within $LATE_BOUND s of the end of the game" \
    awk -v w="$seen_at" -v t="$END_TICK_SECONDS" -v s="$LATE_BOUND" 'BEGIN { exit !(w >= 0 && w < t + s) }'
  e2e_check "$what: it lasts $expected s (within $LENGTH_TOLERANCE)" \
    awk -v a="$onset" -v b="$end" -v d="$expected" -v k="$LENGTH_TOLERANCE" \
    'BEGIN { exit !(a >= 0 && b - a > d * (1 - k) && b - a < d * (1 + k)) }'
}

check_end_sound loss "$E2E_TMP/lose.txt" 1 0.2
check_end_sound win "$E2E_TMP/empty.txt" 0 1
e2e_finish
