#!/usr/bin/env bash
# The balance of the sound as the real game plays it, measured by
# tools/sound_report on captures of the game's output:
# - the win, alone, leaves the game exactly as sound_report's offline mix of
#   it, sample for sample: the report's mixer is the game's;
# - with Space held and the player sweeping a field of targets, the effects
#   are within 3 dB of the music, and the mix peaks at -1 dBFS or lower
#   without a clipped sample. The effects cannot be taken out of the mix,
#   so their loudness is derived: a run with the same text and no keys gives
#   the music's loudness over the same stretch, and the mix's excess over
#   it gives the effects' share (powers add).
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

REPORT=${KX52_SOUND_REPORT:-$KX52_RUN_DIR/../sound_report}
# The stretch of capture measured: past start-up, the intro and the theme.
FROM=2
TO=30
# Effects within this many dB of the music.
BALANCE_DB=3
PEAK_LIMIT_DBFS=-1
# Frames of the win that must come out of the game as sound_report mixes
# them: a quarter of a second, before a busy machine can make the sound
# thread skip a fragment.
MATCH_FRAMES=11025

[ -x "$REPORT" ] || e2e_die "no sound_report at $REPORT: build the sound_report target"
e2e_start_xvfb
: >"$E2E_TMP/empty.txt"
# Lines of control bytes: targets for the shots that can never lose the
# game, since only printable bytes do; 400 lines pass in 53 s.
awk 'BEGIN { for (i = 0; i < 400; i++) { s = ""; for (j = 0; j < 79; j++) s = s "\001"; print s } }' \
  >"$E2E_TMP/targets.txt"

# Prints figure NAME of sound_report's output OUTPUT.
figure() {
  awk -v n="$1" '$1 == n { print $2 }' <<<"$2"
}

# The win, alone: the empty text wins at once; no music.
"$REPORT" "$KX52_RUN_DIR/sounds.dat" "$KX52_RUN_DIR/tapeswirl.mod" "$E2E_TMP" >/dev/null ||
  e2e_die "sound_report failed"
cd "$(e2e_make_run_folder "$E2E_TMP/empty.txt")" || exit 1
rm -f tapeswirl.mod
e2e_sound_start_game
e2e_sound_wait_sound 0 40 >/dev/null || e2e_die "no win sound"
e2e_sound_wait_until "$(awk -v t="$(e2e_sound_onset "$E2E_SOUND_FILE" 0)" 'BEGIN { print t + 3 }')" 40
e2e_quit >/dev/null
match=$("$REPORT" --match "$E2E_SOUND_FILE" "$E2E_TMP/win.wav")
echo "win: $(figure match_frames "$match") frames equal to sound_report's, of $(figure match_reference_frames "$match")"
e2e_check "the win leaves the game as sound_report mixes it (first $MATCH_FRAMES frames at least)" \
  awk -v n="$(figure match_frames "$match")" -v m="$MATCH_FRAMES" 'BEGIN { exit !(n >= m) }'

# Runs the game on the targets until the capture reaches TO; with "fire",
# Space is held and the player sweeps left and right over the middle.
# Prints sound_report's figures of the capture from FROM to TO.
captured_run() {
  cd "$(e2e_make_run_folder "$E2E_TMP/targets.txt")" || exit 1
  e2e_sound_start_game
  local deadline=$((SECONDS + 120))
  if [ "$1" = fire ]; then
    e2e_keydown space
    while ! _e2e_sound_reached "$TO" && [ "$SECONDS" -lt "$deadline" ]; do
      e2e_keydown Left && sleep 0.4 && e2e_keyup Left
      e2e_keydown Right && sleep 0.4 && e2e_keyup Right
    done
    e2e_keyup space
  fi
  e2e_sound_wait_until "$TO" $((deadline - SECONDS)) || e2e_die "$1: the capture stopped at $(e2e_sound_seconds) s"
  echo "$1: capture pace $(e2e_sound_pace)" >&2
  e2e_quit >/dev/null
  e2e_sound_keep "balance-$1" >&2
  "$REPORT" --capture "$E2E_SOUND_FILE" "$FROM" "$TO"
}

music=$(captured_run listen)
mixed=$(captured_run fire)
music_lufs=$(figure capture_loudness_lufs "$music")
mixed_lufs=$(figure capture_loudness_lufs "$mixed")
effects_db=$(awk -v m="$music_lufs" -v x="$mixed_lufs" \
  'BEGIN { g = 10 ^ ((x - m) / 10) - 1; if (g <= 0) print -99; else printf "%.1f\n", 10 * log(g) / log(10) }')
peak=$(figure capture_peak_dbfs "$mixed")
clipped=$(figure capture_clipped_samples "$mixed")
echo "music alone $music_lufs LUFS; with Space held $mixed_lufs LUFS: effects $effects_db dB against the music; peak $peak dBFS, $clipped clipped"
e2e_check "effects within $BALANCE_DB dB of the music ($effects_db)" \
  awk -v e="$effects_db" -v b="$BALANCE_DB" 'BEGIN { exit !(e >= -b && e <= b) }'
e2e_check "the mix peaks at $PEAK_LIMIT_DBFS dBFS or lower ($peak)" \
  awk -v p="$peak" -v l="$PEAK_LIMIT_DBFS" 'BEGIN { exit !(p <= l) }'
e2e_check "no clipped sample" [ "${clipped%.*}" = 0 ]
e2e_finish
