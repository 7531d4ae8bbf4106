#!/usr/bin/env bash
# A sound output that takes nothing: ALSA's file plugin writes into a FIFO
# that a reader holds open and never reads, so once the pipe is full every
# write of Allegro's sound thread blocks for ever. That thread also reads
# the X keyboard in Allegro's design. The same holds for the feeder of the
# game's own ALSA driver, which the player gets by naming no driver. Esc,
# SIGTERM and SIGINT must still
# end the game, with status 0, 143 and 130, within BOUND seconds: a bound
# for "it ended", far beyond the 1 s target that tools/stalled_sound_time.sh
# measures against. A text that cannot be opened still ends it with 255,
# and a silent text pipe leaves Esc working. Last, a reader too slow for
# the sound must not hold the end.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

RUNS=${KX52_STALLED_RUNS:-3}
BOUND=15

# Milliseconds since the epoch.
now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

# Starts the game (ARGS) with its sound going into a FIFO that is never
# read, and waits until the pipe is full (the game has played a while);
# leaves the FIFO's holder on fd 7. STALL_START, e2e_start_game unless set,
# starts it: e2e_launch_game for a game that may end before its window.
# STALL_DRIVER=own leaves the driver to the game (no digi_card).
start_stalled_game() {
  local saved_home=$HOME
  e2e_sound_prepare
  [ "${STALL_DRIVER:-}" = own ] && sed -i '/^digi_card/d' "$E2E_SOUND_HOME/.allegrorc"
  rm -f "$E2E_SOUND_FILE"
  mkfifo "$E2E_SOUND_FILE" || e2e_die "mkfifo"
  # Opened for reading and writing, so neither end waits; nothing reads.
  # The pipe is filled first, so the game's first write of sound blocks.
  exec 7<>"$E2E_SOUND_FILE"
  head -c 65536 /dev/zero >&7
  export HOME=$E2E_SOUND_HOME
  # A background job of a script has SIGINT ignored; reset it to default.
  E2E_GAME_LAUNCHER="env -u ALLEGRO -u ALSA_CONFIG_PATH --default-signal=INT" \
    "${STALL_START:-e2e_start_game}" "$@" >/dev/null
  export HOME=$saved_home
  # 64 kB of pipe are 0.4 s of sound: by 2 s the writes have long blocked.
  sleep 2
}

# Ends the FIFO's holder, which lets a game still writing go on.
stop_stalled_game() {
  exec 7<&-
}

# Records "STATUS MS" of one ending of run RUN, counted from START.
record_end() {
  local what=$1 run=$2 start=$3 status took
  status=$(e2e_wait_exit "$BOUND")
  took=$(($(now_ms) - start))
  echo "$status $took" >>"$E2E_TMP/$what"
  echo "$what, run $run: status, ms: $status $took"
}

# Checks every run of WHAT ended with WANT.
check_runs() {
  local what=$1 want=$2 good
  good=$(awk -v want="$want" '$1 == want' "$E2E_TMP/$what" | wc -l)
  e2e_check "$what: $good of $RUNS runs ended with status $want" [ "$good" -eq "$RUNS" ]
}

e2e_start_xvfb
cd "$(e2e_make_run_folder)" || exit 1

for run in $(seq "$RUNS"); do
  start_stalled_game
  e2e_check "run $run: the game is still up with its sound stalled" kill -0 "$E2E_GAME_PID"
  e2e_keydown Escape
  record_end Esc "$run" "$(now_ms)"
  e2e_x xdotool keyup Escape >/dev/null 2>&1
  stop_stalled_game
  for signal in TERM INT; do
    start_stalled_game
    kill -"$signal" "$E2E_GAME_PID"
    record_end "SIG$signal" "$run" "$(now_ms)"
    stop_stalled_game
  done
done
check_runs Esc 0
check_runs SIGTERM 143
check_runs SIGINT 130

# The game's own driver, its feeder blocked the same way.
STALL_DRIVER=own start_stalled_game
e2e_check "game's driver: the game is still up with its sound stalled" kill -0 "$E2E_GAME_PID"
status=$(e2e_quit "$BOUND")
e2e_check "game's driver, stalled sound: Esc ends the game with 0 (got $status; said: $(e2e_game_messages))" [ "$status" = 0 ]
stop_stalled_game
STALL_DRIVER=own start_stalled_game
kill -TERM "$E2E_GAME_PID"
status=$(e2e_wait_exit "$BOUND")
e2e_check "game's driver, stalled sound: SIGTERM ends the game with 143 (got $status)" [ "$status" = 143 ]
stop_stalled_game

# A text file that cannot be opened: the game ends with 255 as it would
# with its sound working, the sound left unclosed.
STALL_START=e2e_launch_game start_stalled_game missing.txt
status=$(e2e_wait_exit 10)
e2e_check "stalled sound, missing text: status 255 (got $status)" [ "$status" = 255 ]
stop_stalled_game

# A text from a pipe whose writer says nothing: the window is up, and Esc
# held ends the game with 0.
mkfifo "$E2E_TMP/silent-text"
exec 8<>"$E2E_TMP/silent-text"
start_stalled_game "$E2E_TMP/silent-text"
status=$(e2e_quit 10)
e2e_check "stalled sound, silent text pipe: Esc ends the game with 0 (got $status)" [ "$status" = 0 ]
exec 8<&-
stop_stalled_game

# A reader that takes the sound at a tenth of its rate (1764 bytes every
# 0.1 s), with ALSA's buffer made 128 fragments (1.3 s of sound): closing
# the output would write out the rest of that buffer at the reader's pace,
# some 13 s, while Allegro's thread still turns. Esc ends the game with 0
# well before.
e2e_sound_prepare
echo "alsa_numfrags = 128" >>"$E2E_SOUND_HOME/.allegrorc"
rm -f "$E2E_SOUND_FILE"
mkfifo "$E2E_SOUND_FILE" || e2e_die "mkfifo"
(while :; do dd bs=1764 count=1 status=none of=/dev/null; sleep 0.1; done) <"$E2E_SOUND_FILE" &
slow_reader=$!
e2e_on_exit "kill $slow_reader"
saved_home=$HOME
export HOME=$E2E_SOUND_HOME
E2E_GAME_LAUNCHER="env -u ALLEGRO -u ALSA_CONFIG_PATH" e2e_start_game >/dev/null
export HOME=$saved_home
sleep 2
start=$(now_ms)
status=$(e2e_quit 20)
took=$(($(now_ms) - start))
echo "slow sound reader: status $status after $took ms; the game said: $(e2e_game_messages)"
e2e_check "slow sound reader: Esc ends the game with 0" [ "$status" = 0 ]
e2e_check "slow sound reader: the end is not held for the buffer (8 s at most)" [ "$took" -le 8000 ]
echo "the game said: $(e2e_game_messages)"
e2e_finish
