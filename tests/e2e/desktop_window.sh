#!/usr/bin/env bash
# The window on the desktops players have: under xfwm4 and openbox, on one
# screen and on two monitors (two Xvfb screens joined by Xinerama, and one
# screen split into two RandR monitors side by side), --scale auto takes the monitor
# under the pointer, and the scaled window, frame and all, lies wholly on
# it with its "@" row on the screen. Without a window manager the game
# takes the keyboard focus; with one named on the root window it leaves
# the focus alone. KX52_SCREENSHOT_DIR, when set, keeps the screens.
set -u
source "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}/tests/e2e/lib/e2e.sh"
e2e_require xfwm4 openbox xrandr xprop dbus-run-session
MANAGER_PID=""

# True once a window manager names its check window on the root window.
manager_named() {
  e2e_x xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'
}

# Starts a window manager (a command) on the display, and waits until it
# runs. xfwm4 takes its settings over D-Bus: it runs in a session bus of
# its own, with its settings in the scratch folder.
start_manager() {
  "$@" >"$E2E_TMP/manager.log" 2>&1 &
  MANAGER_PID=$!
  e2e_wait_for 20 manager_named || e2e_die "$* did not start: $(tail -n 3 "$E2E_TMP/manager.log")"
}

# Ends the window manager and the screen.
stop_desktop() {
  _e2e_stop_pid "$MANAGER_PID"
  MANAGER_PID=""
  _e2e_stop_pid "$E2E_XVFB_PID"
}
e2e_on_exit stop_desktop

# Prints "L R T B" of the frame the manager put around the game's window.
frame_extents() {
  local extents
  extents=$(e2e_x xprop -id "$E2E_WID" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.* = //p' | tr -d ',')
  echo "${extents:-0 0 0 0}"
}

# True when the root window's picture holds the yellow "@" row of the game's
# window at scale N, its top left at X Y.
player_row_shown() {
  local n=$1 x=$2 y=$3
  e2e_x import -window root "$E2E_TMP/root.png" 2>/dev/null &&
    [ "$(e2e_count "$E2E_TMP/root.png" "$x" $((y + 460 * n)) $((640 * n)) $((8 * n)) \
      'r==255 && g==255 && b==0')" -gt 0 ]
}

# Starts the game with --scale ARG, the pointer at PX PY, on a desktop
# named WHAT; checks its window is at scale N, wholly (with its frame) on
# the monitor MX MY MW MH, its "@" row on the screen; then Esc.
check_window() {
  local what=$1 arg=$2 px=$3 py=$4 n=$5 mx=$6 my=$7 mw=$8 mh=$9 x y l r t b status
  e2e_x xdotool mousemove "$px" "$py"
  E2E_WINDOW_SIZE="$((640 * n)) $((480 * n))" e2e_start_game --scale "$arg" >/dev/null
  e2e_check "$what: --scale $arg, pointer at $px,$py: scale $n" true
  sleep 1   # the manager places and frames the window
  read -r x y < <(e2e_x xwininfo -id "$E2E_WID" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}')
  read -r l r t b < <(frame_extents)
  echo "$what: --scale $arg: window at $x,$y, frame $l $r $t $b, monitor ${mw}x${mh}+$mx+$my"
  e2e_check "$what: --scale $arg: the window and its frame lie on the monitor" \
    [ $((x - l)) -ge "$mx" ] && [ $((y - t)) -ge "$my" ] &&
    [ $((x + 640 * n + r)) -le $((mx + mw)) ] && [ $((y + 480 * n + b)) -le $((my + mh)) ]
  e2e_check "$what: --scale $arg: the \"@\" row is on the screen" e2e_wait_for 20 player_row_shown "$n" "$x" "$y"
  if [ -n "${KX52_SCREENSHOT_DIR:-}" ]; then
    cp "$E2E_TMP/root.png" "$KX52_SCREENSHOT_DIR/$(echo "$what-$arg" | tr -c 'A-Za-z0-9\n-' _).png"
  fi
  e2e_focus
  status=$(e2e_quit 20)
  e2e_check "$what: --scale $arg: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
}

cd "$(e2e_make_run_folder)" || exit 1

# One 1920x1080 screen under xfwm4, which places a window for the size it
# is mapped at.
E2E_XVFB_SIZE=1920x1080 e2e_start_xvfb
start_manager env XDG_CONFIG_HOME="$E2E_TMP/config" dbus-run-session -- xfwm4 --compositor=off
check_window "xfwm4 1920x1080" auto 960 540 2 0 0 1920 1080
check_window "xfwm4 1920x1080" 2 960 540 2 0 0 1920 1080
stop_desktop

# A 1366x768 laptop and a 2560x1440 screen, two Xinerama screens, under
# openbox. Xvfb puts both at 0,0 and keeps the pointer on its first screen:
# the window fits the screen under the pointer, first the laptop, then
# the large one.
for first in laptop large; do
  if [ "$first" = laptop ]; then
    E2E_XVFB_SIZE=1366x768 E2E_XVFB_MORE="+xinerama -screen 1 2560x1440x24" e2e_start_xvfb
  else
    E2E_XVFB_SIZE=2560x1440 E2E_XVFB_MORE="+xinerama -screen 1 1366x768x24" e2e_start_xvfb
  fi
  start_manager openbox
  if [ "$first" = laptop ]; then
    check_window "openbox, Xinerama, pointer on the laptop" auto 600 300 1 0 0 1366 768
  else
    check_window "openbox, Xinerama, pointer on the large screen" auto 2000 1000 2 0 0 2560 1440
  fi
  stop_desktop
done

# 1920x1080 beside 3840x2160 as two RandR monitors of one screen, under xfwm4.
E2E_XVFB_SIZE=5760x2160 e2e_start_xvfb
e2e_x xrandr --setmonitor kx52-left 1920/508x1080/286+0+0 none >/dev/null
e2e_x xrandr --setmonitor kx52-right 3840/1016x2160/572+1920+0 none >/dev/null
echo "monitors: $(e2e_x xrandr --listmonitors | tr '\n' ' ')"
start_manager env XDG_CONFIG_HOME="$E2E_TMP/config" dbus-run-session -- xfwm4 --compositor=off
check_window "xfwm4, two RandR monitors, on the 1080-line one" auto 900 500 2 0 0 1920 1080
check_window "xfwm4, two RandR monitors, on the 2160-line one" auto 3000 1000 4 1920 0 3840 2160
stop_desktop

# No window manager: the pointer at the centre of a 1920x1080 screen, off
# the game's window at 0,0. Keys typed go where the focus is.
E2E_XVFB_SIZE=1920x1080 e2e_start_xvfb
e2e_x xdotool mousemove 960 540
e2e_start_game >/dev/null
sleep 1
e2e_x xdotool keydown Escape
status=$(e2e_wait_exit 10)
e2e_x xdotool keyup Escape
e2e_check "no window manager: the game has the focus, Esc ends it (status $status)" [ "$status" = 0 ]

# A manager named on the root window (the root names itself as its check):
# the focus stays where X has it, at the pointer, and Esc typed there is
# not the game's.
root_id=$(e2e_x xwininfo -root | awk '/Window id:/ {print $4}')
e2e_x xprop -root -f _NET_SUPPORTING_WM_CHECK 32x -set _NET_SUPPORTING_WM_CHECK "$root_id"
e2e_start_game >/dev/null
sleep 1
e2e_x xdotool key Escape
sleep 1
e2e_check "a window manager named: the game leaves the focus alone (it is still running)" \
  [ ! -e "$E2E_GAME_STATUS_FILE" ]
e2e_focus
status=$(e2e_quit 20)
e2e_check "a window manager named: Esc on the focused window ends the game (status $status)" [ "$status" = 0 ]
e2e_finish
