#!/usr/bin/env bash
# A sound device that does not answer cannot hold the start or Esc: with a
# private PipeWire stopped by SIGSTOP (the game reaching it through
# pipewire-alsa), and with ALSA's file device on a FIFO that nobody opens,
# the window opens within a bound, the game says in one line that it plays
# without sound, and Esc ends it with status 0. A running PipeWire gets the
# music, with nothing said. With no sound card at all ALSA's own complaints
# stay off stderr and the game's one line says so, unless KX52_ALSA_ERRORS
# asks for ALSA's.
set -u
root=$(cd "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}" && pwd)
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tools/lib/sound_server.sh"
e2e_require pipewire wireplumber pipewire-pulse pactl pw-record sox
RUNS=${KX52_SOUND_DEVICE_RUNS:-3}
# Seconds the window may take: far beyond the game's 2 s for the device.
WINDOW_BOUND=15
NO_ANSWER='^kx52: the sound device did not answer: playing without sound$'
NO_DEVICE='^kx52: no sound device could be opened: playing without sound$'
e2e_on_exit sound_server_stop

# Makes a private HOME whose .allegrorc names DRIVER (default none: the
# game's own ALSA driver is the first tried) and whose .asoundrc, when
# given on stdin, is ALSA's configuration; exports it.
private_home() {
  HOME=$(mktemp -d "$E2E_TMP/home.XXXXXX") || e2e_die "mktemp"
  printf '[sound]\n%s\n' "${DRIVER:+digi_card = $DRIVER}" >"$HOME/.allegrorc"
  [ -t 0 ] || cat >"$HOME/.asoundrc"
  export HOME
}

# Starts the game and checks its window came within the bound, it said
# LINE (a pattern) and nothing else, and Esc ends it with status 0.
check_silent_start() {
  local what=$1 line=$2 start took status
  start=$SECONDS
  E2E_START_TIMEOUT=$WINDOW_BOUND e2e_start_game >/dev/null
  took=$((SECONDS - start))
  e2e_check "$what: the window opened (after about $took s)" [ "$took" -le "$WINDOW_BOUND" ]
  status=$(e2e_quit 15)
  echo "$what: it said: $(tr '\n' '|' <"$E2E_GAME_ERR")"
  e2e_check "$what: one line, that it plays without sound" \
    [ "$(grep -c . "$E2E_GAME_ERR")" = 1 ] && grep -q "$line" "$E2E_GAME_ERR"
  e2e_check "$what: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
}

e2e_start_xvfb
cd "$(e2e_make_run_folder)" || exit 1

# A running PipeWire: the music reaches its sink, and nothing is said,
# through the game's own driver and through Allegro's.
sound_server_start "$E2E_TMP/pipewire" || e2e_die "no PipeWire could be started"
for DRIVER in "" ALSA; do
  what="running PipeWire, ${DRIVER:-own} driver"
  private_home </dev/null
  sound_server_record "$E2E_TMP/sink-$DRIVER.raw" || e2e_die "the sink cannot be recorded"
  e2e_start_game >/dev/null
  sleep 3
  status=$(e2e_quit 15)
  peak=$(sox -t raw -e signed -b 16 -L -r 44100 -c 2 "$E2E_TMP/sink-$DRIVER.raw" -n stat 2>&1 |
    awk '/^Maximum amplitude/ { print $3 }')
  echo "$what: the sink's peak $peak; the game said: $(tr '\n' '|' <"$E2E_GAME_ERR")"
  e2e_check "$what: the music reaches the sink (peak $peak)" awk -v p="$peak" 'BEGIN { exit !(p > 0.01) }'
  e2e_check "$what: nothing said" [ ! -s "$E2E_GAME_ERR" ]
  e2e_check "$what: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
done
DRIVER=""

# The same PipeWire stopped, every one of its processes.
mapfile -t servers < <(sound_server_pids)
kill -STOP "${servers[@]}"
for run in $(seq "$RUNS"); do
  check_silent_start "PipeWire stopped, run $run" "$NO_ANSWER"
done
kill -CONT "${servers[@]}"
sound_server_stop

# ALSA's file device on a FIFO that nobody opens: its open waits for ever.
mkfifo "$E2E_TMP/unread.fifo" || e2e_die "mkfifo"
for run in $(seq "$RUNS"); do
  private_home <<EOF2
pcm.!default {
  type file
  slave.pcm "null"
  file "$E2E_TMP/unread.fifo"
  format "raw"
}
EOF2
  check_silent_start "FIFO nobody opens, run $run" "$NO_ANSWER"
done

# No sound card: the default device is the first card's, which is not
# there (ALSA complains of it as on a machine without pipewire-alsa).
no_card() {
  private_home <<EOF2
pcm.!default front
EOF2
}
no_card
check_silent_start "no sound card" "$NO_DEVICE"
e2e_check "no sound card: none of ALSA's complaints" [ "$(grep -c '^ALSA lib' "$E2E_GAME_ERR")" = 0 ]
no_card
KX52_ALSA_ERRORS=1 e2e_start_game >/dev/null
e2e_quit 15 >/dev/null
e2e_check "no sound card, KX52_ALSA_ERRORS=1: ALSA's complaints are shown" \
  [ "$(grep -c '^ALSA lib' "$E2E_GAME_ERR")" -gt 0 ]
e2e_finish
