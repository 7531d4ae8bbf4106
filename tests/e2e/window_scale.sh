#!/usr/bin/env bash
# The window at --scale 1, 2 and 3 on a screen large enough: its size, and
# the won picture of an empty text (it stands still), where every N by N
# block is one colour and the blocks are the picture at scale 1, pixel for
# pixel. Then --scale auto on four screens: the largest scale whose window
# and frame fit, 1 on 1024x768 and on 1280x1024 (where the frame's room
# decides), 2 on 1920x1080 and 4 on 3840x2160 (KX52_AUTO_SCALES overrides
# the four).
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"

# True when the window shows "You won!" (bright green at the centre).
won_shown() {
  local n=$1
  e2e_screenshot "$E2E_TMP/won.png" &&
    [ "$(e2e_count "$E2E_TMP/won.png" $((288 * n)) $((240 * n)) $((64 * n)) $((8 * n)) \
      'r==0 && g==255 && b==0')" -gt $((40 * n * n)) ]
}

# Prints how many pixels of PNG differ from its blocks of N by N each filled
# with one of their own pixels: 0 when every block is one colour.
mixed_blocks() {
  local png=$1 n=$2
  convert "$png" -sample 640x480 -sample $((640 * n))x$((480 * n)) "$E2E_TMP/blocks.png"
  compare -metric AE "$png" "$E2E_TMP/blocks.png" null: 2>&1 | cut -d' ' -f1
}

# Stops the screen; under Wine its server too, as Wine keeps the size of
# the screen it first met while its server lives and the next screen must
# meet a new one.
stop_screen() {
  _e2e_stop_pid "$E2E_XVFB_PID"
  if [ -n "${WINEPREFIX:-}" ]; then
    wineserver --kill 2>/dev/null
    wineserver --wait 2>/dev/null
  fi
}

E2E_XVFB_SIZE=3840x2160 e2e_start_xvfb
: >"$E2E_TMP/empty.txt"
cd "$(e2e_make_run_folder "$E2E_TMP/empty.txt")" || exit 1
for n in 1 2 3; do
  export E2E_WINDOW_SIZE="$((640 * n)) $((480 * n))"
  e2e_start_game --scale "$n" >/dev/null
  e2e_check "--scale $n: the window is $((640 * n)) by $((480 * n))" true
  e2e_wait_for 60 won_shown "$n"
  sleep 0.5
  shot=$E2E_TMP/won-$n.png
  e2e_screenshot "$shot"
  e2e_check "--scale $n: the picture is $((640 * n)) by $((480 * n))" \
    [ "$(identify -format '%wx%h' "$shot")" = "$((640 * n))x$((480 * n))" ]
  mixed=$(mixed_blocks "$shot" "$n")
  e2e_check "--scale $n: every $n by $n block is one colour ($mixed pixels differ)" [ "$mixed" = 0 ]
  convert "$shot" -sample 640x480 "$E2E_TMP/won-$n-small.png"
  differ=$(compare -metric AE "$E2E_TMP/won-1-small.png" "$E2E_TMP/won-$n-small.png" null: 2>&1 | cut -d' ' -f1)
  e2e_check "--scale $n: the blocks are the picture at scale 1 ($differ pixels differ)" [ "$differ" = 0 ]
  status=$(e2e_quit 20)
  e2e_check "--scale $n: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
done
stop_screen

read -r -a want <<<"${KX52_AUTO_SCALES:-1 1 2 4}"
k=0
for screen in 1024x768 1280x1024 1920x1080 3840x2160; do
  n=${want[$k]}
  k=$((k + 1))
  E2E_XVFB_SIZE=$screen e2e_start_xvfb
  export E2E_WINDOW_SIZE="$((640 * n)) $((480 * n))"
  e2e_start_game --scale auto >/dev/null
  e2e_check "--scale auto on $screen: scale $n, a window of $E2E_WINDOW_SIZE" true
  status=$(e2e_quit 20)
  e2e_check "--scale auto on $screen: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
  stop_screen
done
e2e_finish
