#!/usr/bin/env bash
# Stops the game (SIGSTOP, as Ctrl-Z or a suspend would) for 10 s: on
# SIGCONT it goes on where it stood instead of running every missed tick at
# once, which would lose it on the spot (the text leaves the window in 8 s).
# Then stops the X server in play: SIGTERM, SIGINT and SIGHUP still end the
# game, by the signal, while the server stands still.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"

# Counts the red pixels of "GAME OVER" at the window's centre in PNG.
game_over_pixels() {
  e2e_count "$1" 240 232 160 16 'r==255 && g==0 && b==0'
}

e2e_start_xvfb
cd "$(e2e_make_run_folder)" || exit 1

e2e_start_game >/dev/null
e2e_wait_text 20
kill -STOP "$E2E_GAME_PID"
sleep 10
kill -CONT "$E2E_GAME_PID"
sleep 0.5
e2e_screenshot "$E2E_TMP/resumed.png"
red=$(game_over_pixels "$E2E_TMP/resumed.png")
echo "resumed after a 10 s stop: $red pixels of GAME OVER"
e2e_check "stopped 10 s: the game goes on, not lost" [ "$red" -eq 0 ]
e2e_check "stopped 10 s: the text still shows" _e2e_text_shown 0 0 640 480
status=$(e2e_quit 10)
e2e_check "stopped 10 s: Esc then ends the game with 0 (got $status)" [ "$status" = 0 ]

# A background job of a script has SIGINT ignored; reset it to default.
# shellcheck disable=SC2034  # read by e2e_launch_game
E2E_GAME_LAUNCHER="env --default-signal=INT"
for signal in TERM:143 INT:130 HUP:129; do
  e2e_start_game >/dev/null
  e2e_wait_text 20
  kill -STOP "$E2E_XVFB_PID"
  sleep 0.5
  kill -"${signal%:*}" "$E2E_GAME_PID"
  status=$(e2e_wait_exit 10)
  kill -CONT "$E2E_XVFB_PID"
  echo "X server stopped, SIG${signal%:*}: status $status"
  e2e_check "X server stopped: SIG${signal%:*} ends the game with ${signal#*:}" [ "$status" = "${signal#*:}" ]
done
e2e_finish
