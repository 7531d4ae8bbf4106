#!/usr/bin/env bash
# Short taps as xdotool makes them (press and release a few milliseconds
# apart, often between two turns of the game's loop) all count: an Esc tap
# ends the game with 0, a Space tap fires a shot, a Left tap moves the "@".
# Ctrl+Alt+End does nothing.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

RUNS=10

# Presses and releases KEY at once in the game window.
tap() {
  e2e_focus
  e2e_x xdotool key "$1"
}

# Counts the yellow pixels of a screenshot region X Y W H.
count_yellow() {
  e2e_count "$1" "$2" "$3" "$4" "$5" 'r==255 && g==255 && b==0'
}

# The leftmost x of the yellow "@" in rows 460..467, or -1.
player_left_x() {
  e2e_pixels "$1" 0 460 640 8 |
    awk '$3 == 255 && $4 == 255 && $5 == 0 { if (min == "" || $1 < min) min = $1 } END { print min == "" ? -1 : min }'
}

e2e_start_xvfb
# An empty text: nothing on the field is yellow but the shots and the "@".
: >"$E2E_TMP/empty.txt"
dir=$(e2e_make_run_folder "$E2E_TMP/empty.txt") || exit 1
cd "$dir" || exit 1

ended=0
for run in $(seq "$RUNS"); do
  e2e_start_game >/dev/null
  sleep 0.5
  tap Escape
  status=$(e2e_wait_exit 5)
  echo "Esc tap $run: status $status"
  [ "$status" = 0 ] && ended=$((ended + 1))
  [ "$status" = timeout ] && e2e_quit >/dev/null
done
e2e_check "$ended of $RUNS Esc taps ended the game with status 0" [ "$ended" -eq "$RUNS" ]

e2e_start_game >/dev/null
sleep 0.5
fired=0
for run in $(seq "$RUNS"); do
  tap space
  # The fastest shot leaves the window 0.77 s after it was fired.
  sleep 0.1
  e2e_screenshot "$E2E_TMP/shot.png"
  shot=$(count_yellow "$E2E_TMP/shot.png" 312 0 24 450)
  echo "Space tap $run: $shot yellow shot pixels above the player"
  [ "$shot" -gt 0 ] && fired=$((fired + 1))
  # The slowest shot leaves the window 2.3 s after it was fired.
  sleep 2.3
done
e2e_check "$fired of $RUNS Space taps fired a shot" [ "$fired" -eq "$RUNS" ]

e2e_screenshot "$E2E_TMP/before.png"
before=$(player_left_x "$E2E_TMP/before.png")
for _ in $(seq "$RUNS"); do
  tap Left
  sleep 0.1
done
sleep 0.2
e2e_screenshot "$E2E_TMP/after.png"
after=$(player_left_x "$E2E_TMP/after.png")
echo "$RUNS Left taps: the \"@\" went from x $before to x $after"
# One step is 4.2 pixels; ten taps make at least ten steps.
e2e_check "every Left tap moved the \"@\" at least one step" [ "$before" -ge 0 -a $((before - after)) -ge 42 ]

# Allegro's Ctrl+Alt+End exit is off: the game plays on.
tap ctrl+alt+End
sleep 0.5
e2e_check "Ctrl+Alt+End does not end the game" kill -0 "$E2E_GAME_PID"

status=$(e2e_quit)
e2e_check "Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
e2e_finish
