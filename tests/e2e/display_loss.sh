#!/usr/bin/env bash
# Losing the display ends the real game by itself: the X server killed, the
# connection cut so that the game's next write meets its end (where SIGPIPE
# would end the game with status 141), or the game's window destroyed by
# another client. Each run must end on its
# own, with status 1 and one line on stderr, within a bound far beyond any
# real end (a loaded machine only slows it); never a hang or a core. The
# times are printed; how quickly the game ends is measured, not asserted,
# by tools/display_loss_time.sh.
set -u
root=$(cd "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}" && pwd)
source "$root/tests/e2e/lib/e2e.sh"

e2e_require strace python3
RUNS=${KX52_DISPLAY_LOSS_RUNS:-20}
# Seconds a run may take to end by itself before it counts as a hang.
BOUND=20

# Milliseconds since the epoch.
now_ms() {
  echo $(($(date +%s%N) / 1000000))
}

# Waits up to BOUND seconds for the game to end; prints "STATUS MS" counted
# from START (ms), or "hang" after killing it.
await_end() {
  local start=$1 end
  for _ in $(seq $((BOUND * 50))); do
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

# Counts the runs whose "STATUS MS LINES" in RESULTS is 1, within the
# bound, with one line; checks all RUNS (default $RUNS) did, and prints
# the times.
check_runs() {
  local what=$1 results=$2 runs=${3:-$RUNS} good times
  good=$(awk -v bound=$((BOUND * 1000)) '$1 == 1 && $2 <= bound && $3 == 1' "$results" | wc -l)
  times=$(awk '$2 ~ /^[0-9]+$/ { print $2 }' "$results" | sort -n)
  echo "$what: $good of $runs runs ended by themselves with status 1 and one line; ms to the end: $(echo "$times" | tr '\n' ' ')"
  echo "$what: median $(echo "$times" | awk '{ t[NR] = $1 } END { print t[int((NR + 1) / 2)] }') ms, slowest $(echo "$times" | tail -n 1) ms; statuses: $(awk '{ print $1 }' "$results" | sort | uniq -c | tr -s ' \n' ' ')"
  echo "$what: the line: $(e2e_game_messages)"
  e2e_check "$what: every run ended by itself with status 1 and one line" [ "$good" -eq "$runs" ]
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

# The connection cut on the game's side only (tests/e2e/lib/x_cut.py): the
# game's next write fails with EPIPE before any read sees the end, the way
# a killed server's connection sometimes ends, where SIGPIPE would end the
# game with status 141.
CUT_RUNS=${KX52_DISPLAY_LOSS_CUT_RUNS:-8}
e2e_start_xvfb
for run in $(seq "$CUT_RUNS"); do
  coproc CUT { exec python3 "$root/tests/e2e/lib/x_cut.py" "${DISPLAY#:}"; }
  # shellcheck disable=SC2153  # CUT_PID is set by coproc
  cut_pid=$CUT_PID
  read -r -t 10 cut_display <&"${CUT[0]}" || e2e_die "the cutting display did not start"
  # Under strace, whose stops at system calls let the main thread's write
  # meet the cut first now and then; without, Allegro's own thread, which
  # has SIGPIPE blocked, meets it first every time.
  tracer="strace -f -e trace=writev,poll,recvmsg -o /dev/null"
  E2E_GAME_LAUNCHER="$tracer env DISPLAY=:$cut_display" e2e_start_game >/dev/null
  sleep 0.5
  start=$(now_ms)
  kill -USR1 "$cut_pid"
  result=$(await_end "$start")
  kill -TERM "$cut_pid"
  wait "$cut_pid" 2>/dev/null
  echo "connection cut, run $run: $result"
  echo "$result $(message_lines)" >>"$E2E_TMP/cut"
done
check_runs "connection cut on the game's side" "$E2E_TMP/cut" "$CUT_RUNS"

# The window destroyed by another client, all runs on one server: a new
# one, the cut runs' server stopped first, or it would outlive the test.
_e2e_stop_pid "$E2E_XVFB_PID"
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
