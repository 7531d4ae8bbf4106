#!/usr/bin/env bash
# Displays of 15 and 16 bits per pixel show the game's colours as a 24-bit
# one does, to the precision of the display: the text pure bright green
# (0, 255, 0), the echo layers dim greens no brighter than their 99. On a
# 15-bit display the library alone gave (8, 255, 0) and dim greens about
# twice as bright.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1

for depth in 15 16 24; do
  E2E_XVFB_DEPTH=$depth e2e_start_xvfb
  e2e_start_game >/dev/null
  e2e_wait_text 10 || e2e_die "$depth bits: no bright green text appeared"
  # Let the echo layers fill in behind the text.
  sleep 1
  e2e_screenshot "$E2E_TMP/depth$depth.png"
  # Bright green-ish pixels (the text), and the dim greens of the layers.
  text=$(e2e_count "$E2E_TMP/depth$depth.png" 0 0 640 440 'r==0 && g==255 && b==0')
  tinted=$(e2e_count "$E2E_TMP/depth$depth.png" 0 0 640 440 'r>0 && r<255 && g==255 && b==0')
  dim=$(e2e_count "$E2E_TMP/depth$depth.png" 0 0 640 440 'r==0 && b==0 && g>0 && g<255')
  brightest=$(e2e_pixels "$E2E_TMP/depth$depth.png" 0 0 640 440 |
    awk '$3 == 0 && $5 == 0 && $4 > 0 && $4 < 255 && $4 > m { m = $4 } END { print m + 0 }')
  echo "$depth bits: $text text pixels (0,255,0), $tinted tinted; $dim dim green pixels, the brightest $brightest"
  e2e_check "$depth bits: the text is pure bright green" [ "$text" -gt 0 -a "$tinted" -eq 0 ]
  e2e_check "$depth bits: the echo layers are dim greens up to 99" [ "$dim" -gt 0 -a "$brightest" -le 99 ]
  status=$(e2e_quit)
  e2e_check "$depth bits: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
  _e2e_stop_pid "$E2E_XVFB_PID"
done
e2e_finish
