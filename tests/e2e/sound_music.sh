#!/usr/bin/env bash
# The music as it leaves the game: heard without a break from start-up on,
# with no stretch replayed from the stream's stale buffer (the mark of a
# player fed too rarely); and, when "tapeswirl.mod" is missing or broken,
# not heard at all (the output stays at exact silence until a shot sounds),
# with no message and a normal end.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

# Deviation from silence (of 32768) that a window of music must exceed.
MUSIC_FLOOR=64
# Start-up may pass before the music's first buffer reaches the output.
MUSIC_START=0.5
# The music stream loops over two buffers of 4096 samples at 22050 Hz; a
# buffer not refilled in time plays again, exactly one loop (in output
# frames) after its first playing.
STREAM_LOOP_FRAMES=$((2 * 4096 * E2E_SOUND_RATE / 22050))
# One stale buffer may come of a machine too busy to run the game; more are
# the game's fault.
STALE_FRAMES_ALLOWED=$((4096 * E2E_SOUND_RATE / 22050))

e2e_start_xvfb
# Spaces only: the text can never be lost, so no effect sounds unasked.
printf '      \n' >"$E2E_TMP/blank.txt"

# A run with the module: no quarter second after start-up is quiet.
cd "$(e2e_make_run_folder "$E2E_TMP/blank.txt")" || exit 1
[ -e tapeswirl.mod ] || e2e_die "no tapeswirl.mod in $KX52_RUN_DIR: generate the asset and re-run cmake"
e2e_sound_start_game
e2e_sound_wait_until 4.5 30 || e2e_die "the capture stopped growing at $(e2e_sound_seconds) s"
echo "music: capture pace $(e2e_sound_pace)"
status=$(e2e_quit)
e2e_sound_keep music
quiet=$(e2e_sound_quiet_windows "$E2E_SOUND_FILE" "$MUSIC_START" 4.5 0.25 "$MUSIC_FLOOR")
read -r stale_runs stale_frames < <(e2e_sound_repeats "$E2E_SOUND_FILE" "$MUSIC_START" 4.5 "$STREAM_LOOP_FRAMES" 2048)
echo "music: first sound at $(e2e_sound_onset "$E2E_SOUND_FILE" 0) s of capture; $stale_runs replayed stretch(es), $stale_frames frames"
e2e_sound_levels "$E2E_SOUND_FILE" 0.5 | sed 's/^/  start, peak, rms: /'
e2e_check "music: status 0" [ "$status" = 0 ]
e2e_check "music: nothing printed" [ -z "$(e2e_game_messages)" ]
e2e_check "music: every 0.25 s from $MUSIC_START s to 4.5 s peaks above $MUSIC_FLOOR" [ "$quiet" = 0 ]
e2e_check "music: at most one buffer replayed stale" [ "$stale_frames" -le "$STALE_FRAMES_ALLOWED" ]

# The module is made unusable by CASE in the current run folder: truncated
# keeps the header and the first patterns, none of the sample data; garbage
# keeps the size but fills song length, order table and tag with 0xFF.
break_module() {
  e2e_spoil_file tapeswirl.mod "$1" 2000 950 134
}

# Without usable music the output is exact silence until Space fires a
# shot, whose sound then comes.
for broken in missing empty truncated garbage; do
  cd "$(e2e_make_run_folder "$E2E_TMP/blank.txt")" || exit 1
  break_module "$broken"
  e2e_sound_check_silence_then_shot "$broken module" "music-$broken" 2
done
e2e_finish
