#!/usr/bin/env bash
# Short taps as xdotool makes them (press and release a few milliseconds
# apart, often between two turns of the game's loop) all count: an Esc tap
# ends the game with 0, a Space tap fires a shot, a Left tap moves the "@".
# Ctrl+Alt+End does nothing.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

RUNS=10
# Seconds a tap's effect may take to show: a bound for "it came at all", far
# beyond a frame on a busy machine.
BOUND=10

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

# The yellow shot pixels above the player on the screen now.
shot_pixels() {
  e2e_screenshot "$E2E_TMP/shot.png"
  count_yellow "$E2E_TMP/shot.png" 312 0 24 450
}

# Whether a shot is in flight, or none, on the screen now.
shot_in_flight() {
  [ "$(shot_pixels)" -gt 0 ]
}
no_shot_in_flight() {
  [ "$(shot_pixels)" -eq 0 ]
}

# Whether the "@" stands left of X on the screen now; leaves its x in
# $E2E_TMP/x.
player_left_of() {
  e2e_screenshot "$E2E_TMP/now.png"
  player_left_x "$E2E_TMP/now.png" >"$E2E_TMP/x"
  [ "$(cat "$E2E_TMP/x")" -ge 0 ] && [ "$(cat "$E2E_TMP/x")" -lt "$1" ]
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
  status=$(e2e_wait_exit "$BOUND")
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
  # The fastest shot stays 0.77 s in the window, a dozen screenshots.
  if e2e_wait_for "$BOUND" shot_in_flight; then
    echo "Space tap $run: a shot above the player"
    fired=$((fired + 1))
  else
    echo "Space tap $run: no shot within $BOUND s"
  fi
  # The next tap once this shot has left (the slowest takes 2.3 s).
  e2e_wait_for "$BOUND" no_shot_in_flight
done
e2e_check "$fired of $RUNS Space taps fired a shot" [ "$fired" -eq "$RUNS" ]

e2e_screenshot "$E2E_TMP/before.png"
x=$(player_left_x "$E2E_TMP/before.png")
moved=0
# Each tap must move the "@" left of where the one before left it.
for run in $(seq "$RUNS"); do
  tap Left
  if e2e_wait_for "$BOUND" player_left_of "$x"; then
    moved=$((moved + 1))
    echo "Left tap $run: the \"@\" went from x $x to x $(cat "$E2E_TMP/x")"
    x=$(cat "$E2E_TMP/x")
  else
    echo "Left tap $run: the \"@\" stayed at x $x"
  fi
done
e2e_check "$moved of $RUNS Left taps moved the \"@\" a step" [ "$moved" -eq "$RUNS" ]

# Allegro's Ctrl+Alt+End exit is off: the game plays on.
tap ctrl+alt+End
sleep 0.5
e2e_check "Ctrl+Alt+End does not end the game" kill -0 "$E2E_GAME_PID"

status=$(e2e_quit)
e2e_check "Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
e2e_finish
