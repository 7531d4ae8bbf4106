#!/usr/bin/env bash
# A display that does not answer at start-up: the X server is stopped
# (SIGSTOP), so the game's connection is accepted and then never served,
# and the library's start waits on it for ever. SIGINT, SIGTERM and SIGHUP
# must end the game as soon as they come, with the signal's status: within
# 15 s here, a bound for "it ended" that load cannot break; the times are
# printed.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

RUNS=3

e2e_start_xvfb
cd "$(e2e_make_run_folder)" || exit 1
kill -STOP "$E2E_XVFB_PID"
# A stopped server is let go on exit, so it can be ended.
e2e_on_exit "kill -CONT $E2E_XVFB_PID 2>/dev/null"

for signal in INT TERM HUP; do
  want=$((128 + $(kill -l "$signal")))
  good=0
  for run in $(seq "$RUNS"); do
    # A background job of a script has SIGINT ignored; reset it to default.
    E2E_GAME_LAUNCHER="env --default-signal=INT" e2e_launch_game
    sleep 1
    if ! kill -0 "$E2E_GAME_PID" 2>/dev/null; then
      echo "SIG$signal, run $run: the game ended by itself: $(e2e_game_messages)"
      continue
    fi
    start=$(date +%s%N)
    kill -"$signal" "$E2E_GAME_PID"
    status=$(e2e_wait_exit 15)
    took=$((($(date +%s%N) - start) / 1000000))
    echo "SIG$signal, run $run: status $status after $took ms"
    [ "$status" = "$want" ] && good=$((good + 1))
  done
  e2e_check "SIG$signal: $good of $RUNS games waiting on the display ended with status $want" \
    [ "$good" -eq "$RUNS" ]
done
e2e_finish
