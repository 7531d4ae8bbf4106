#!/usr/bin/env bash
# Measures whether the win and the loss play to their end with Space held
# throughout in the real game, in RUNS games of each (KX52_SOUND_RUNS,
# default 20), and prints the count against the target of every game; the
# offline check sound_balance_of_committed_assets asserts it on the game's
# own calls. In each game the shots (and, up to the loss, the hits) sound all
# around them and must never take their voice. The games run LANES at a
# time, each lane a process of this script with its own Xvfb; without
# music, so nothing but the effects shares the mixer.
#
# sound_report renders the win and the loss alone; `sound_report --whole`
# finds each in its capture and checks that it is there to its end, 50 ms
# at a time.
#
# Usage: tools/sound_ends_under_fire.sh (the game from $KX52_RUN_DIR, by
# default build/run), or (internally) --lane COUNT REFERENCE_DIR:
# COUNT games of each end, one line "END N: FIGURES" per game.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run} KX52_SOURCE_DIR=$root
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

REPORT=${KX52_SOUND_REPORT:-$KX52_RUN_DIR/../sound_report}
RUNS=${KX52_SOUND_RUNS:-20}
LANES=${KX52_SOUND_LANES:-4}
# Capture seconds until the end: the game ends in tick 488 or 489, a little
# over 8 s after its timer starts, shortly after the capture does.
END_SECONDS=8.6
# Capture seconds waited past the end sound's own length.
AFTER_SECONDS=1.5

# Plays one game on TEXT with Space held at the centre until the end sound
# of LENGTH seconds has played out; prints sound_report's check of REFERENCE
# on one line.
play_end_under_fire() {
  local text=$1 length=$2 reference=$3 until pace
  cd "$(e2e_make_run_folder "$text")" || exit 1
  rm -f tapeswirl.mod
  e2e_sound_start_game
  e2e_keydown space >/dev/null
  until=$(awk -v e="$END_SECONDS" -v l="$length" -v a="$AFTER_SECONDS" 'BEGIN { print e + l + a }')
  e2e_sound_wait_until "$until" 60 || echo "the capture stopped at $(e2e_sound_seconds) s" >&2
  e2e_keyup space >/dev/null
  pace=$(e2e_sound_pace)
  e2e_quit >/dev/null
  "$REPORT" --whole "$E2E_SOUND_FILE" "$reference" | tr '\n' ' '
  echo "(pace $pace)"
}

# One lane: COUNT games of each end in turn, on the lane's own Xvfb.
run_lane() {
  local count=$1 reference=$2 k win_length loss_length
  e2e_start_xvfb
  : >"$E2E_TMP/empty.txt"
  # Sixty lines with an "x" in the first and the middle column: the shots
  # up the middle hit one in every line, the first column's loses the game
  # at tick 488. Two letters a line keep the frames cheap to draw, so four
  # games at once leave their sound threads time to keep up.
  awk 'BEGIN { for (i = 0; i < 60; i++) printf "x%39sx\n", "" }' >"$E2E_TMP/lose.txt"
  win_length=$(e2e_sound_sample_seconds "$KX52_RUN_DIR/sounds.dat" 0) || e2e_die "no win sample"
  loss_length=$(awk -v s="$(e2e_sound_sample_seconds "$KX52_RUN_DIR/sounds.dat" 1)" 'BEGIN { print s * 5 }')
  # Each game in this shell, not in $(...), so the lane ends any it started.
  for k in $(seq "$count"); do
    printf 'win %s: ' "$k"
    play_end_under_fire "$E2E_TMP/empty.txt" "$win_length" "$reference/win.wav"
    printf 'loss %s: ' "$k"
    play_end_under_fire "$E2E_TMP/lose.txt" "$loss_length" "$reference/loss.wav"
  done
}

if [ "${1:-}" = --lane ]; then
  run_lane "$2" "$3"
  exit 0
fi

[ -x "$REPORT" ] || e2e_die "no sound_report at $REPORT: build the sound_report target"
e2e_require Xvfb xdotool sox
mkdir -p "$E2E_TMP/reference"
"$REPORT" "$KX52_RUN_DIR/sounds.dat" "$KX52_RUN_DIR/tapeswirl.mod" "$E2E_TMP/reference" >/dev/null ||
  e2e_die "sound_report failed"
started=$SECONDS
per_lane=$(((RUNS + LANES - 1) / LANES))
lane_pids=()
for lane in $(seq "$LANES"); do
  bash "$0" --lane "$per_lane" "$E2E_TMP/reference" >"$E2E_TMP/lane-$lane.out" 2>"$E2E_TMP/lane-$lane.err" &
  lane_pids+=($!)
done
for pid in "${lane_pids[@]}"; do
  wait "$pid"
done
cat "$E2E_TMP"/lane-*.out
grep -h "FAIL\|stopped" "$E2E_TMP"/lane-*.err | head -n 20
echo "$((LANES * per_lane)) games of each end, $LANES at a time, in $((SECONDS - started)) s"

# Counts the games of END in which sound_report found the end sound whole.
whole_games() {
  awk -v end="$1" '$1 == end {
      for (i = 1; i <= NF; i++) if ($i == "whole_verdict" && $(i + 1) == "whole") n++
    } END { print n + 0 }' "$E2E_TMP"/lane-*.out
}
for end in win loss; do
  whole=$(whole_games "$end")
  e2e_target "the $end plays to its end with Space held, in $whole of $RUNS games" [ "$whole" -ge "$RUNS" ]
done
e2e_finish
