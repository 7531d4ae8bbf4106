#!/usr/bin/env bash
# Losing the display ends the real game by itself: the X server killed, or
# the game's window destroyed by another client. Each run must end within
# 1 s with status 1 and one line on stderr; never a hang or a core.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

RUNS=20

# Milliseconds since the epoch.
now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

# Waits up to 5 s for the game to end; prints "STATUS MS" counted from START
# (ms), or "hang" after killing it.
await_end() {
  local start=$1 end
  for _ in $(seq 250); do
    [ -e "$E2E_GAME_STATUS_FILE" ] && break
    sleep 0.02
  done
  end=$(now_ms)
  if [ ! -e "$E2E_GAME_STATUS_FILE" ]; then
    _e2e_stop_pid "$E2E_GAME_PID"
    echo hang
    return
  fi
  echo "$(cat "$E2E_GAME_STATUS_FILE") $((end - start))"
}

# Counts the runs whose "STATUS MS" in RESULTS is 1 within 1000 ms and
# whose game wrote exactly one line; checks all did.
check_runs() {
  local what=$1 results=$2 good slowest
  good=$(awk '$1 == 1 && $2 <= 1000 && $3 == 1' "$results" | wc -l)
  slowest=$(awk '{ print $2 }' "$results" | sort -n | tail -1)
  echo "$what: $good of $RUNS runs ended with status 1 and one line within 1 s; slowest $slowest ms; statuses: $(awk '{ print $1 }' "$results" | sort | uniq -c | tr -s ' \n' ' ')"
  echo "$what: the line: $(e2e_game_messages)"
  e2e_check "$what: every run ended within 1 s with status 1 and one line" [ "$good" -eq "$RUNS" ]
}

# The game's lines beyond ALSA's, counted.
message_lines() {
  e2e_game_messages | grep -c . || true
}

dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1

# The X server killed under the running game, with SIGKILL and SIGTERM in turn.
for run in $(seq "$RUNS"); do
  e2e_start_xvfb
  e2e_start_game >/dev/null
  sleep 0.5
  signal=$([ $((run % 2)) -eq 0 ] && echo KILL || echo TERM)
  start=$(now_ms)
  kill -"$signal" "$E2E_XVFB_PID"
  result=$(await_end "$start")
  wait "$E2E_XVFB_PID" 2>/dev/null
  echo "server killed (SIG$signal), run $run: $result"
  echo "$result $(message_lines)" >>"$E2E_TMP/killed"
done
check_runs "X server killed" "$E2E_TMP/killed"

# The window destroyed by another client, all runs on one server.
e2e_start_xvfb
for run in $(seq "$RUNS"); do
  e2e_start_game >/dev/null
  sleep 0.5
  start=$(now_ms)
  e2e_x xdotool windowclose "$E2E_WID"
  result=$(await_end "$start")
  echo "window destroyed, run $run: $result"
  echo "$result $(message_lines)" >>"$E2E_TMP/destroyed"
done
check_runs "window destroyed" "$E2E_TMP/destroyed"
e2e_finish
