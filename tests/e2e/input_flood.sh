#!/usr/bin/env bash
# Floods of X input as fast as XTest makes them, while the game plays:
# pointer motion over the window, and presses and releases of a key the
# game does not use. The game's memory must stay bounded, and a held Esc
# must still end it, with status 0, within the 10 s that e2e_quit waits
# (it takes well under a second on an idle machine; the time is printed,
# not held to a limit that load can break). Allegro alone queued such
# floods without bound: hundreds of megabytes, and Esc not honoured for
# minutes.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

FLOOD_SECONDS=8
[ -x "${KX52_X_FLOOD:-}" ] || e2e_die "KX52_X_FLOOD does not name the x_flood driver: build it"

# The game's resident memory in kB.
game_rss() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$E2E_GAME_PID/status" 2>/dev/null || echo 0
}

e2e_start_xvfb
cd "$(e2e_make_run_folder)" || exit 1

# Last, the key flood again with Esc tapped, pressed and released a few ms
# apart: the tap must still end the game.
for run in motion keys keys-tap; do
  kind=${run%-tap}
  e2e_start_game >/dev/null
  e2e_wait_text 10 || e2e_die "$kind: no text appeared"
  e2e_focus
  e2e_x xdotool mousemove --window "$E2E_WID" 320 240 >/dev/null 2>&1
  before=$(game_rss)
  "$KX52_X_FLOOD" "$kind" "$FLOOD_SECONDS" >"$E2E_TMP/rate" &
  flood=$!
  e2e_on_exit "kill $flood 2>/dev/null"
  peak=$before
  for _ in $(seq $((FLOOD_SECONDS - 3))); do
    sleep 1
    now=$(game_rss)
    [ "$now" -gt "$peak" ] && peak=$now
  done
  # Esc held, or tapped, while the flood goes on.
  start=$(date +%s%N)
  if [ "$run" = keys-tap ]; then
    e2e_focus
    e2e_x xdotool keydown Escape keyup Escape
    status=$(e2e_wait_exit 10)
  else
    status=$(e2e_quit 10)
  fi
  took=$((($(date +%s%N) - start) / 1000000))
  wait "$flood"
  echo "$run flood at $(cat "$E2E_TMP/rate") events/s: memory $before kB before, $peak kB at most; Esc: status $status after $took ms"
  e2e_check "$run flood: memory grew by less than 16 MB" [ $((peak - before)) -lt 16384 ]
  e2e_check "$run flood: Esc ended the game with status 0" [ "$status" = 0 ]
done
e2e_finish
