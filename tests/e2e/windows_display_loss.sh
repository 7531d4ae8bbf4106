#!/usr/bin/env bash
# The Windows game under Wine when its X server is killed: Wine's threads
# that meet the lost display never end the process, and the game spun on,
# so the game must end, in each of RUNS runs, within a bound far beyond any
# real end (the times are printed): by itself, with status 1 and its one
# line. Now and then Xlib's own handler, in one of Wine's threads, ends
# the process first: status 1 with Xlib's line ("X connection to ...
# broken") instead of the game's, or, when Wine crashes in that exit(), a
# status above 128 and no line; both count as ended. The statuses and the
# lines are printed. tools/windows.sh runs it with Wine as E2E_GAME_LAUNCHER and its
# own WINEPREFIX.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"

RUNS=${KX52_WINDOWS_DISPLAY_LOSS_RUNS:-3}
BOUND=20
LINE='kx52: the display no longer answers: it was lost'
XLIB_LINE='X connection to'

cd "$(e2e_make_run_folder)" || exit 1
for run in $(seq "$RUNS"); do
  e2e_start_xvfb
  e2e_start_game >/dev/null
  e2e_wait_text 30
  start=$SECONDS
  kill -KILL "$E2E_XVFB_PID"
  wait "$E2E_XVFB_PID" 2>/dev/null
  status=$(e2e_wait_exit "$BOUND")
  echo "run $run: status $status after about $((SECONDS - start)) s; it said: $(e2e_game_messages | tr -d '\r' | tr '\n' '|')"
  e2e_check "run $run: the game ended within $BOUND s (got $status)" [ "$status" != timeout ]
  if [ "$status" = timeout ] || [ "$status" -le 128 ]; then
    e2e_check "run $run: status 1 (got $status)" [ "$status" = 1 ]
    e2e_check "run $run: the game or Xlib said the display was lost" \
      grep -qF -e "$LINE" -e "$XLIB_LINE" <(tr -d '\r' <"$E2E_GAME_ERR")
  fi
  wineserver --kill 2>/dev/null
  wineserver --wait 2>/dev/null
done
e2e_finish
