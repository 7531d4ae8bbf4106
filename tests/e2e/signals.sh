#!/usr/bin/env bash
# SIGTERM, SIGINT and SIGHUP end the real game as Esc does, at any moment of
# start-up or play, and the parent then sees the game ended by that signal:
# never an abort, a core or a hang. A signal ignored when the game started
# stays ignored. Games run several at a time on one display to keep it short.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

RUNS=50       # games per signal
PARALLEL=6    # games at a time

# Ends every game this test started and left running.
kill_started_games() {
  local pid
  for pid in $(cat "$E2E_TMP"/pids.* 2>/dev/null); do
    kill -KILL "$pid" 2>/dev/null || true
  done
}
e2e_on_exit kill_started_games

# One game sent SIGNAL after DELAY seconds; writes "STATUS MS-TO-END" or
# "hang" to OUT.status, and the game's messages (less ALSA's and its no-sound line) to OUT.err.
signal_run() {
  local sig=$1 delay=$2 out=$3 pid status start end
  # A background job of a script has SIGINT ignored; reset it to default.
  env --default-signal=INT ./kx52 >/dev/null 2>"$out.stderr" </dev/null &
  pid=$!
  echo "$pid" >"$E2E_TMP/pids.$pid"
  sleep "$delay"
  start=$(date +%s%N)
  kill -"$sig" "$pid"
  for _ in $(seq 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid"
    wait "$pid" 2>/dev/null
    echo hang >"$out.status"
  else
    wait "$pid" 2>/dev/null
    status=$?
    end=$(date +%s%N)
    echo "$status $(((end - start) / 1000000))" >"$out.status"
  fi
  rm -f "$E2E_TMP/pids.$pid"
  grep -v -e '^ALSA lib ' -e '^kx52: .*: playing without sound$' "$out.stderr" >"$out.err"
}

# Runs RUNS games sent SIGNAL, PARALLEL at a time, at delays from 0.05 s
# (start-up) to 2.5 s (play); checks every one ended with WANT.
check_signal() {
  local sig=$1 want=$2 run ends statuses messages batch=()
  for run in $(seq "$RUNS"); do
    signal_run "$sig" "$(awk -v k="$run" 'BEGIN { printf "%.2f", 0.05 + (k * 7 % 25) / 10 }')" \
      "$E2E_TMP/$sig.$run" 2>/dev/null &
    batch+=($!)
    if [ "${#batch[@]}" -eq "$PARALLEL" ] || [ "$run" -eq "$RUNS" ]; then
      wait "${batch[@]}"
      batch=()
    fi
  done
  statuses=$(cat "$E2E_TMP/$sig".*.status | awk '{ print $1 }' | sort | uniq -c | tr -s ' \n' ' ')
  ends=$(grep -lx "$want [0-9]*" "$E2E_TMP/$sig".*.status | wc -l)
  messages=$(cat "$E2E_TMP/$sig".*.err | grep -c . || true)
  echo "SIG$sig: $ends of $RUNS runs ended with status $want (runs and status:$statuses); slowest end $(cat "$E2E_TMP/$sig".*.status | awk '{ print $2 }' | sort -n | tail -1) ms"
  e2e_check "SIG$sig: all $RUNS games ended by the signal, none aborted, dumped or hung" [ "$ends" -eq "$RUNS" ]
  e2e_check "SIG$sig: no game wrote a message" [ "$messages" -eq 0 ]
}

e2e_start_xvfb
dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1

check_signal TERM 143
check_signal INT 130
check_signal HUP 129

# Started with SIGINT ignored, as a background job of a script is: the game
# survives SIGINT and Esc still ends it with 0.
E2E_GAME_LAUNCHER="env --ignore-signal=INT" e2e_start_game >/dev/null
sleep 0.5
for _ in 1 2 3; do
  kill -INT "$E2E_GAME_PID"
  sleep 0.3
done
e2e_check "a game started with SIGINT ignored survives SIGINT" kill -0 "$E2E_GAME_PID"
status=$(e2e_quit)
e2e_check "it then ends with status 0 on Esc (got $status)" [ "$status" = 0 ]
e2e_finish
