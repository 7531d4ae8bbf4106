#!/usr/bin/env bash
# The Windows game's sound stream under Wine, as Wine's audio driver is
# asked for it (its ALSA one here, the capture of tests/e2e/lib/sound.sh
# behind it): the game's own WASAPI driver opens a shared, event-driven
# stream three device periods long, the length a player's allegro.cfg
# names when it names one, and DirectSound's when the player picks
# Allegro's DirectSound mixer. Wine's trace of the driver gives every
# IAudioClient::Initialize, its flags and length in 100 ns; the last is the
# stream that plays. The music is heard through each. No time is checked.
# tools/windows.sh runs it with Wine as E2E_GAME_LAUNCHER.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

e2e_start_xvfb
# Wine's mixer picks its own format: the plug converts it to the capture's.
# shellcheck disable=SC2034  # read by e2e_sound_prepare
E2E_SOUND_CONVERT=1
launcher=$E2E_GAME_LAUNCHER

# Runs the game with the allegro.cfg SETTINGS (one per line, none when
# empty) beside it and sets OPENED to the last stream Wine was asked for:
# "flags=F length=L", both in hex as Wine prints them; HEARD to yes when
# the music was captured.
opened_stream() {
  local dir
  OPENED="" HEARD=no
  dir=$(e2e_make_run_folder) || exit 1
  [ -n "$1" ] && printf '[sound]\n%s\n' "$1" >"$dir/allegro.cfg"
  cd "$dir" || exit 1
  E2E_GAME_LAUNCHER="env WINEDEBUG=-all,err+all,trace+alsa $launcher" e2e_sound_start_game
  e2e_sound_wait_sound 0 30 64 >/dev/null && HEARD=yes
  e2e_quit 20 >/dev/null
  OPENED=$(tr -d '\r' <"$E2E_GAME_ERR" | sed -n 's/.*AudioClient_Initialize ([^)]*)->(0, \([0-9a-f]*\), \([0-9a-f]*\), .*/flags=\1 length=\2/p' | tail -n 1)
  wineserver --kill 2>/dev/null
  wineserver --wait 2>/dev/null
  cd "$E2E_TMP" || exit 1
}

# allegro.cfg's [sound] | the stream opened (event-driven is flag 40000;
# DirectSound adds NOPERSIST, 80000, and asks for 80 ms)
cases=(
  "|flags=40000 length=493e0"
  "wasapi_periods = 5|flags=40000 length=7a120"
  "digi_card = AXA|flags=c0000 length=c3500"
)
for c in "${cases[@]}"; do
  settings=${c%|*}
  want=${c##*|}
  opened_stream "$settings"
  e2e_check "stream: with [sound] ${settings:-as the game leaves it} Wine is asked for $want (got: ${OPENED:-nothing})" \
    [ "$OPENED" = "$want" ]
  e2e_check "stream: with [sound] ${settings:-as the game leaves it} the music is heard" [ "$HEARD" = yes ]
done
e2e_finish
