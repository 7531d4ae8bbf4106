#!/usr/bin/env bash
# Texts that never end or block: /dev/zero reads as a text of empty lines up
# to the read bound, and the game plays and ends on Esc; a FIFO with no
# writer blocks the text's opening, and SIGTERM and SIGINT still end the game.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

e2e_start_xvfb
dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1

e2e_start_game /dev/zero >/dev/null
sleep 1
e2e_screenshot "$E2E_TMP/zero.png"
player=$(e2e_count "$E2E_TMP/zero.png" 300 456 40 16 'r==255 && g==255 && b==0')
text=$(e2e_count "$E2E_TMP/zero.png" 0 0 640 440 'r==0 && g==255 && b==0')
echo "/dev/zero: $player yellow pixels of the \"@\", $text bright green text pixels"
e2e_check "/dev/zero: the game plays (the \"@\" is drawn)" [ "$player" -gt 0 ]
e2e_check "/dev/zero: its lines are empty" [ "$text" -eq 0 ]
status=$(e2e_quit)
e2e_check "/dev/zero: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]

mkfifo "$E2E_TMP/text.fifo" || e2e_die "mkfifo"
for signal in TERM INT; do
  want=$([ "$signal" = TERM ] && echo 143 || echo 130)
  # A background job of a script has SIGINT ignored; reset it to default.
  E2E_GAME_LAUNCHER="env --default-signal=INT" e2e_start_game "$E2E_TMP/text.fifo" >/dev/null
  sleep 0.5
  e2e_check "FIFO with no writer: start-up waits in its opening" kill -0 "$E2E_GAME_PID"
  kill -"$signal" "$E2E_GAME_PID"
  status=$(e2e_wait_exit 5)
  echo "FIFO with no writer, SIG$signal: status $status"
  e2e_check "FIFO with no writer: SIG$signal ends the game with status $want" [ "$status" = "$want" ]
done
e2e_finish
