#!/usr/bin/env bash
# The buffer the game's sound opens with, as ALSA gets it, through a
# desktop's sound server (a private PipeWire, ALSA's default device going
# to it through pipewire-alsa): the game's own short periods when the
# player's ~/.allegrorc names no buffer, the player's figures when it does;
# through the game's own driver unless the player names Allegro's
# (digi_card = ALSA). The two tell apart by the fill at which the stream
# starts: the game's driver starts it full, Allegro's after one period.
# The probe preloaded into the game (tools/sound_latency/alsa_probe.cpp)
# logs the parameters every stream was opened with. No time is checked.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tools/lib/sound_server.sh"

e2e_require pipewire wireplumber pipewire-pulse pactl dbus-daemon
[ -n "${KX52_ALSA_PROBE:-}" ] || { echo "SKIP: no ALSA probe built (KX52_ALSA_PROBE)"; exit 77; }
e2e_start_xvfb
e2e_on_exit sound_server_stop
sound_server_start "$E2E_TMP/server" || e2e_die "the sound server did not start"

# Runs the game with the player's [sound] settings SETTINGS (one per line)
# and sets OPENED to the buffer its ALSA stream was opened with and the
# fill it starts at: "period=P periods=N start=S".
opened_buffer() {
  local dir
  OPENED=""
  dir=$(e2e_make_run_folder) || exit 1
  printf '[sound]\n%s\n' "$1" >"$dir/.allegrorc"
  cd "$dir" || exit 1
  E2E_GAME_LAUNCHER="env -u ALLEGRO -u ALSA_CONFIG_PATH HOME=$dir LD_PRELOAD=$KX52_ALSA_PROBE KX52_ALSA_LOG=$dir/alsa.log" \
    e2e_start_game >/dev/null
  e2e_quit >/dev/null
  # The sound is installed before the window opens. The game's first look
  # at the device (whether it answers at all) opens a stream of its own
  # before Allegro's: Allegro's is the last.
  OPENED="$(grep '^hw_params' alsa.log | tail -n 1 | grep -o 'period=[0-9]* periods=[0-9]*')"
  OPENED+=" $(grep '^sw_params' alsa.log | tail -n 1 | grep -o 'start=[0-9]*')"
  cd "$E2E_TMP" || exit 1
}

# Player's settings | buffer opened, and the fill it starts at
cases=(
  "|period=256 periods=3 start=768"
  "sound_freq = 44100|period=256 periods=3 start=768"
  "alsa_fragsize = 1024
alsa_numfrags = 4|period=1024 periods=4 start=4096"
  "alsa_fragsize = 2048|period=2048 periods=5 start=10240"
  "digi_card = ALSA|period=512 periods=3 start=512"
  "digi_card = ALSA
alsa_numfrags = 4|period=2048 periods=4 start=2048"
)
for c in "${cases[@]}"; do
  settings=${c%|*}
  want=${c##*|}
  opened_buffer "$settings"
  e2e_check "buffer: with the player's [${settings//$'\n'/, }] the stream opens with $want (got: ${OPENED:-nothing})" \
    [ "$OPENED" = "$want" ]
done
e2e_finish
