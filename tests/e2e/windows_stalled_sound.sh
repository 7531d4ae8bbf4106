#!/usr/bin/env bash
# The Windows game under Wine with a sound output that takes nothing: Wine's
# ALSA driver reads the private HOME's .asoundrc, whose file plugin writes
# into a FIFO held open and never read, so once the pipe is full every
# write of Wine's mixer blocks for ever. Esc must still end the game, with
# status 0, well within 20 s. tools/windows.sh runs it with Wine as
# E2E_GAME_LAUNCHER and its own WINEPREFIX.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

e2e_start_xvfb
cd "$(e2e_make_run_folder)" || exit 1

# Wine's mixer picks its own format: the plug converts it on its way to
# the file, as in the sound check of windows.sh.
# shellcheck disable=SC2034  # read by e2e_sound_prepare
E2E_SOUND_CONVERT=1
e2e_sound_prepare
rm -f "$E2E_SOUND_FILE"
mkfifo "$E2E_SOUND_FILE" || e2e_die "mkfifo"
# Opened for reading and writing, so neither end waits; nothing reads. The
# game's first sound fills the pipe: its 64 kB are well under a second.
exec 7<>"$E2E_SOUND_FILE"
saved_home=$HOME
export HOME=$E2E_SOUND_HOME
E2E_GAME_LAUNCHER="env -u ALLEGRO -u ALSA_CONFIG_PATH $E2E_GAME_LAUNCHER" e2e_start_game >/dev/null
export HOME=$saved_home
# Some seconds of play: by then the mixer's writes have long blocked.
sleep 4
e2e_check "the game is still up with its sound stalled" kill -0 "$E2E_GAME_PID"
start=$(date +%s%N)
status=$(e2e_quit 20)
took=$((($(date +%s%N) - start) / 1000000))
echo "stalled sound: status $status after $took ms; the game said: $(e2e_game_messages | tr -d '\r')"
e2e_check "stalled sound: Esc ends the game with status 0 within 20 s (got $status)" [ "$status" = 0 ]
exec 7<&-
e2e_finish
