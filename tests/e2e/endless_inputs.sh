#!/usr/bin/env bash
# Inputs that never end or block: /dev/zero reads as a text of empty lines
# up to the read bound, and the game plays and ends on Esc; a FIFO with no
# writer as the text or a data file blocks its opening, and SIGTERM and
# SIGINT still end the game; a text whose writer stays silent waits with
# the window up, and a held Esc still ends the game at once.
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

# Starts the game on TEXT, checks it waits, sends SIGNAL and checks the
# status WANT; WHAT names the FIFO.
check_fifo() {
  local what=$1 signal=$2 want=$3 status
  shift 3
  # A background job of a script has SIGINT ignored; reset it to default.
  E2E_GAME_LAUNCHER="env --default-signal=INT" e2e_start_game "$@" >/dev/null
  sleep 0.5
  e2e_check "$what with no writer: start-up waits in its opening" kill -0 "$E2E_GAME_PID"
  kill -"$signal" "$E2E_GAME_PID"
  status=$(e2e_wait_exit 5)
  echo "$what with no writer, SIG$signal: status $status"
  e2e_check "$what with no writer: SIG$signal ends the game with status $want" [ "$status" = "$want" ]
}

# A writer that opens the text and says nothing, as "sleep 15 | kx52
# /dev/stdin" does.
mkfifo "$E2E_TMP/silent.fifo" || e2e_die "mkfifo"
sleep 60 >"$E2E_TMP/silent.fifo" &
writer=$!
e2e_on_exit "kill $writer 2>/dev/null"
e2e_start_game "$E2E_TMP/silent.fifo" >/dev/null
sleep 1
e2e_check "a silent writer: the game waits for its text" kill -0 "$E2E_GAME_PID"
start=$(date +%s%N)
status=$(e2e_quit 15)
took=$((($(date +%s%N) - start) / 1000000))
echo "a silent writer: Esc held, status $status after $took ms"
e2e_check "a silent writer: a held Esc ends the game with status 0" [ "$status" = 0 ]
kill "$writer" 2>/dev/null

mkfifo "$E2E_TMP/text.fifo" || e2e_die "mkfifo"
check_fifo "a FIFO as the text" TERM 143 "$E2E_TMP/text.fifo"
check_fifo "a FIFO as the text" INT 130 "$E2E_TMP/text.fifo"
# The data files are opened earlier in start-up, with the window already up.
for data in sounds.dat tapeswirl.mod; do
  mv "$data" "$data.file" && mkfifo "$data" || e2e_die "cannot put a FIFO for $data"
  check_fifo "a FIFO as $data" TERM 143
  rm -f "$data" && mv "$data.file" "$data"
done
e2e_finish
