#!/usr/bin/env bash
# Modules that once held start-up (tests/unit/test_music.cpp builds them,
# the fuzz corpus keeps them): one whose pattern loops never end, one that
# lasts 22 hours. With either as "tapeswirl.mod" the game shows its first
# frame (within 15 s: a bound for "start-up ended", where a run-through of
# either would never end; the time is printed), plays on with the music heard, stays under 100 MB at
# its peak, and ends with status 0 on Esc.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

FIRST_FRAME_SECONDS=15
PEAK_LIMIT_KB=$((100 * 1024))
# Deviation from silence (of 32768) the music must reach.
MUSIC_FLOOR=64

# Prints the wall-clock seconds from launch to the first screenshot that
# shows the yellow "@" on the bottom row, or "none" after 20 s.
first_frame_seconds() {
  local deadline=$((SECONDS + 20)) shot=$E2E_TMP/first.png
  while [ "$SECONDS" -le "$deadline" ]; do
    if e2e_screenshot "$shot" &&
      [ "$(e2e_count "$shot" 0 440 640 40 'r==255 && g==255 && b==0')" -gt 0 ]; then
      e2e_sound_wall
      return 0
    fi
    sleep 0.05
  done
  echo none
}

# Prints the game's peak resident memory (VmHWM) in kB.
peak_kb() {
  awk '/^VmHWM:/ { print $2 }' "/proc/$E2E_GAME_PID/status" 2>/dev/null || echo 0
}

e2e_start_xvfb
printf 'hostile music\n' >"$E2E_TMP/text.txt"
for module in nested_pattern_loops long_pattern_delays; do
  cd "$(e2e_make_run_folder "$E2E_TMP/text.txt")" || exit 1
  cp -- "$root/fuzz/corpus/fuzz_module/$module" tapeswirl.mod || e2e_die "no $module in the fuzz corpus"
  e2e_sound_start_game
  first=$(first_frame_seconds)
  e2e_sound_wait_until 4 30 || e2e_die "$module: the capture stopped growing at $(e2e_sound_seconds) s"
  peak=$(peak_kb)
  status=$(e2e_quit)
  e2e_sound_keep "music-$module"
  music_peak=$(e2e_sound_peak "$E2E_SOUND_FILE" 0.5 4)
  echo "$module: first frame $first s after launch; peak memory $peak kB; music peak $music_peak"
  e2e_check "$module: first frame within $FIRST_FRAME_SECONDS s" \
    awk -v t="$first" -v limit="$FIRST_FRAME_SECONDS" 'BEGIN { exit !(t != "none" && t <= limit) }'
  e2e_check "$module: the music is heard" [ "$music_peak" -gt "$MUSIC_FLOOR" ]
  e2e_check "$module: peak memory under 100 MB" \
    awk -v kb="$peak" -v limit="$PEAK_LIMIT_KB" 'BEGIN { exit !(kb > 0 && kb < limit) }'
  e2e_check "$module: status 0 on Esc" [ "$status" = 0 ]
done
e2e_finish
