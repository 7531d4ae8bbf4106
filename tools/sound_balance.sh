#!/usr/bin/env bash
# Measures the balance of the sound as the real game plays it in real time,
# with tools/sound_report on captures of the game's output, and prints each
# figure against its target; a figure off target fails nothing, as a busy
# machine moves them (sound_balance_of_committed_assets checks the same
# targets on the game's own calls, mixed offline). The targets:
# - the win, alone, leaves the game exactly as sound_report's offline mix of
#   it, sample for sample: the report's mixer is the game's;
# - with Space held, the effects are within 3 dB of the music at the centre
#   of a wall of targets, still, and sweeping 100 pixels either way over a
#   field shaped like source code; at the left edge, where the shots' pan
#   is 448, no more than 6 dB over it; and the mix's true peak stays at
#   -1 dBFS or lower without a clipped sample. The effects cannot be taken
#   out of the mix, so their loudness is derived: a run with no keys gives
#   the music's loudness over the same stretch, and the mix's excess over it
#   gives the effects' share (powers add).
# Usage: tools/sound_balance.sh; the game comes from $KX52_RUN_DIR, by
# default build/run, and the report from beside it.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run} KX52_SOURCE_DIR=$root
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

REPORT=${KX52_SOUND_REPORT:-$KX52_RUN_DIR/../sound_report}
# The stretch of capture measured: past start-up, the intro and the theme,
# as sound_report measures held fire.
FROM=2
TO=30
# Effects within this many dB of the music; at the left edge no more than
# EDGE_DB over it.
BALANCE_DB=3
EDGE_DB=6
PEAK_LIMIT_DBFS=-1
# Frames of the win that must come out of the game as sound_report mixes
# them: a quarter of a second, before a busy machine can make the sound
# thread skip a fragment.
MATCH_FRAMES=11025

[ -x "$REPORT" ] || e2e_die "no sound_report at $REPORT: build the sound_report target"
e2e_start_xvfb
: >"$E2E_TMP/empty.txt"
# Lines of control bytes: targets for the shots that can never lose the
# game, since only printable bytes do; 400 lines pass in 53 s. The wall
# fills every cell; the code-like field is sound_report's own.
awk 'BEGIN { for (i = 0; i < 400; i++) { s = ""; for (j = 0; j < 79; j++) s = s "\001"; print s } }' \
  >"$E2E_TMP/wall.txt"
"$REPORT" --field "$E2E_TMP/code.txt" || e2e_die "sound_report --field failed"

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
e2e_target "the win leaves the game as sound_report mixes it (first $MATCH_FRAMES frames at least)" \
  awk -v n="$(figure match_frames "$match")" -v m="$MATCH_FRAMES" 'BEGIN { exit !(n >= m) }'

# Runs the game on TEXT until the capture reaches TO, with Space held in
# STANCE: centre (still), sweep (100 px either way of the centre), left
# (the left edge) or none (no keys). Prints sound_report's figures of the
# capture from FROM to TO.
captured_run() {
  local stance=$1 text=$2 deadline
  cd "$(e2e_make_run_folder "$text")" || exit 1
  e2e_sound_start_game
  deadline=$((SECONDS + 120))
  case $stance in
    centre) e2e_keydown space ;;
    left) e2e_keydown space && e2e_keydown Left ;;
    sweep)
      # Each hold in one xdotool call, timed by xdotool itself: 0.8 s is
      # 48 ticks, 202 pixels; the focus is set once, as between holds it
      # would lengthen them.
      e2e_keydown space
      e2e_x xdotool keydown Right sleep 0.4 keyup Right
      while ! _e2e_sound_reached "$TO" && [ "$SECONDS" -lt "$deadline" ]; do
        e2e_x xdotool keydown Left sleep 0.8 keyup Left keydown Right sleep 0.8 keyup Right
      done
      ;;
  esac
  e2e_sound_wait_until "$TO" $((deadline - SECONDS)) || e2e_die "$stance: the capture stopped at $(e2e_sound_seconds) s"
  e2e_keyup space && e2e_keyup Left
  echo "$stance: capture pace $(e2e_sound_pace)" >&2
  e2e_quit >/dev/null
  e2e_sound_keep "balance-$stance" >&2
  "$REPORT" --capture "$E2E_SOUND_FILE" "$FROM" "$TO"
}

# Prints the effects' loudness against the music's, in dB, from the
# loudness of the mix and of the music alone over the same stretch.
effects_db() {
  awk -v m="$1" -v x="$2" \
    'BEGIN { g = 10 ^ ((x - m) / 10) - 1; if (g <= 0) print -99; else printf "%.1f\n", 10 * log(g) / log(10) }'
}

music_lufs=$(figure capture_loudness_lufs "$(captured_run none "$E2E_TMP/wall.txt")")
for run in "centre wall $BALANCE_DB" "sweep code $BALANCE_DB" "left wall $EDGE_DB"; do
  read -r stance field limit <<<"$run"
  mixed=$(captured_run "$stance" "$E2E_TMP/$field.txt")
  mixed_lufs=$(figure capture_loudness_lufs "$mixed")
  effects=$(effects_db "$music_lufs" "$mixed_lufs")
  peak=$(figure capture_true_peak_dbfs "$mixed")
  clipped=$(figure capture_clipped_samples "$mixed")
  echo "$stance: music alone $music_lufs LUFS; with Space held $mixed_lufs LUFS: effects $effects dB against the music; true peak $peak dBFS, $clipped clipped"
  if [ "$stance" = left ]; then
    e2e_target "$stance: effects no more than $limit dB over the music ($effects)" \
      awk -v e="$effects" -v b="$limit" 'BEGIN { exit !(e <= b) }'
  else
    e2e_target "$stance: effects within $limit dB of the music ($effects)" \
      awk -v e="$effects" -v b="$limit" 'BEGIN { exit !(e >= -b && e <= b) }'
  fi
  e2e_target "$stance: the mix's true peak is $PEAK_LIMIT_DBFS dBFS or lower ($peak)" \
    awk -v p="$peak" -v l="$PEAK_LIMIT_DBFS" 'BEGIN { exit !(p <= l) }'
  e2e_target "$stance: no clipped sample" [ "${clipped%.*}" = 0 ]
done
e2e_finish
