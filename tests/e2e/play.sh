#!/usr/bin/env bash
# Plays the real game under Xvfb: held Space clears the text in the player's
# column (shots climb the whole window), held Left moves the "@" away.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

# Line k is 79 copies of one letter, so every column holds the same glyphs
# and the player's column can be weighed against its neighbours.
make_letter_text() {
  local k letters=ABCDEFGHIJKLMNOPQRSTUVWXYZ
  for k in $(seq 0 199); do
    printf '%079d\n' 0 | tr 0 "${letters:k%26:1}"
  done
}

# Counts exact (R,G,B) pixels in a region X Y W H of a PNG.
count_colour() {
  e2e_count "$1" "$2" "$3" "$4" "$5" "r==$6 && g==$7 && b==$8"
}

# True when A differs from B by at most a tenth of B (a frame caught mid-update may tear).
within_tenth() {
  local d=$(($1 - $2))
  [ $((10 * (d < 0 ? -d : d))) -le "$2" ]
}

e2e_start_xvfb
make_letter_text >"$E2E_TMP/letters.txt"
dir=$(e2e_make_run_folder "$E2E_TMP/letters.txt") || exit 1
cd "$dir" || exit 1
e2e_start_game >/dev/null

# Column 40 (x 320..327) is the player's; column 38 (x 304..311) is its control.
e2e_wait_text 20 304 0 8 440
sleep 0.5
e2e_screenshot "$E2E_TMP/before.png"
player_before=$(count_colour "$E2E_TMP/before.png" 320 0 8 440 0 255 0)
control_before=$(count_colour "$E2E_TMP/before.png" 304 0 8 440 0 255 0)
echo "before firing: bright green pixels in column 40: $player_before, in column 38: $control_before"
e2e_check "text has entered the player's column before firing" [ "$player_before" -gt 0 ]
e2e_check "the player's column holds as much text as its neighbour" within_tenth "$player_before" "$control_before"

# True once the screenshot OUT.png shows the player's column mostly erased
# and shots in flight.
column_cleared() {
  e2e_screenshot "$1" &&
    [ $(($(count_colour "$1" 320 0 8 440 0 255 0) * 4)) -lt "$(count_colour "$1" 304 0 8 440 0 255 0)" ] &&
    [ "$(count_colour "$1" 312 0 24 450 255 255 0)" -gt 0 ]
}

# True once the screenshot OUT.png shows the "@" left of x 312.
player_moved_left() {
  e2e_screenshot "$1" && [ "$(count_colour "$1" 0 460 312 8 255 255 0)" -gt 10 ]
}

# Shots climb the whole window within 2 s of holding Space; a machine too
# busy to keep the game's pace (the Windows build under Wine, on a loaded
# machine) is given up to 10 s.
e2e_keydown space
sleep 2
e2e_wait_for 8 column_cleared "$E2E_TMP/firing.png"
e2e_keyup space
player_firing=$(count_colour "$E2E_TMP/firing.png" 320 0 8 440 0 255 0)
control_firing=$(count_colour "$E2E_TMP/firing.png" 304 0 8 440 0 255 0)
shot_pixels=$(count_colour "$E2E_TMP/firing.png" 312 0 24 450 255 255 0)
echo "after 2 s or more of Space: bright green in column 40: $player_firing, in column 38: $control_firing; yellow shot pixels in x 312..335: $shot_pixels"
e2e_check "text has gone on scrolling into the window" [ "$control_firing" -gt "$control_before" ]
e2e_check "shots erased most of the player's column" [ $((player_firing * 4)) -lt "$control_firing" ]
e2e_check "yellow shot bars climb above the player" [ "$shot_pixels" -gt 0 ]

sleep 0.5
e2e_keydown Left
sleep 1
e2e_wait_for 8 player_moved_left "$E2E_TMP/moved.png"
e2e_keyup Left
left_of_start=$(count_colour "$E2E_TMP/moved.png" 0 460 312 8 255 255 0)
at_start=$(count_colour "$E2E_TMP/moved.png" 312 460 24 8 255 255 0)
echo "after 1 s or more of Left: yellow pixels in rows 460..467 left of x 312: $left_of_start, at x 312..335: $at_start"
e2e_check "the \"@\" stands left of x 312" [ "$left_of_start" -gt 10 ]
e2e_check "no \"@\" is left at x 320" [ "$at_start" -eq 0 ]

status=$(e2e_quit)
e2e_check "Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
e2e_finish
