# shellcheck shell=bash
# End-to-end helpers, sourced by the tests in tests/e2e and by
# tools/screenshot.sh: a private Xvfb, a run folder, the game in it, keys,
# screenshots and pixel checks. Every wait is bounded; whatever was started
# is ended when the sourcing script exits.
#
# Inputs: KX52_RUN_DIR, the build's run folder (BUILD/run), holding kx52,
# kx52.cpp and, when they exist, sounds.dat and tapeswirl.mod. For the
# Windows build under Wine: E2E_GAME and E2E_GAME_LAUNCHER (see
# e2e_launch_game), KX52_FOCUS_BY_POINTER (see e2e_focus) and
# KX52_START_TIMEOUT, how long the game's window may take (default 20 s).
# State set here: DISPLAY, E2E_TMP (scratch folder), E2E_XVFB_PID,
# E2E_GAME_PID, E2E_WID, E2E_GAME_OUT, E2E_GAME_ERR, E2E_GAME_STATUS_FILE.
# A test sources this file, calls e2e_check for each thing it checks and
# ends with e2e_finish, which prints PASS or FAIL and sets the exit status.

# One scratch folder per sourcing script; run folders and files go inside it,
# so folders made in a subshell ($(...)) are removed too.
E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kx52-e2e.XXXXXX") || { echo "FAIL: mktemp"; exit 1; }
E2E_XVFB_PID=""
E2E_GAME_PID=""
E2E_GAME_WRAPPER_PID=""
E2E_WID=""
E2E_GAME_OUT=""
E2E_GAME_ERR=""
E2E_EXIT_HOOKS=()
E2E_FAILURES=0
# Seconds the game's window may take to appear; Wine starts its own
# services with the first program of a prefix.
E2E_START_TIMEOUT=${KX52_START_TIMEOUT:-20}

# Adds a command to run on exit, before the game and Xvfb are ended.
e2e_on_exit() {
  E2E_EXIT_HOOKS+=("$1")
}

# Ends the game, then Xvfb, then removes the scratch folder; runs on exit.
_e2e_cleanup() {
  local hook
  for hook in "${E2E_EXIT_HOOKS[@]}"; do eval "$hook" || true; done
  _e2e_stop_pid "$E2E_GAME_PID"
  _e2e_stop_pid "$E2E_GAME_WRAPPER_PID"
  _e2e_stop_pid "$E2E_XVFB_PID"
  rm -rf -- "$E2E_TMP"
}
trap _e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# Sends TERM to one process we started, then KILL if it lingers past 2 s.
_e2e_stop_pid() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill -0 "$pid" 2>/dev/null || return 0
  kill -TERM "$pid" 2>/dev/null
  for _ in $(seq 20); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Prints a message on stderr and exits the test with status 1.
e2e_die() {
  echo "FAIL: $*" >&2
  exit 1
}

# Prints "ok: WHAT" or "FAIL: WHAT" for one check given as a command; counts failures.
e2e_check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    E2E_FAILURES=$((E2E_FAILURES + 1))
  fi
}

# Prints "target met: WHAT" or "target missed: WHAT" for a target given as
# a command, for the measurements in tools/: a figure off target fails nothing.
e2e_target() {
  local what=$1
  shift
  if "$@"; then
    echo "target met: $what"
  else
    echo "target missed: $what"
  fi
}

# Ends the test with a PASS or FAIL line and its exit status, from the checks made.
e2e_finish() {
  local name=${1:-$(basename "$0" .sh)}
  if [ "$E2E_FAILURES" -eq 0 ]; then
    echo "PASS: $name"
    exit 0
  fi
  echo "FAIL: $name ($E2E_FAILURES failed check(s))"
  exit 1
}

# Runs an X client (xdotool, import, xwininfo...) with a bound of 10 s, so a wedged display cannot hang a test.
e2e_x() {
  timeout 10 "$@"
}

# Waits up to SECONDS for a command to succeed, polling every 0.1 s.
e2e_wait_for() {
  local seconds=$1 deadline
  shift
  deadline=$((SECONDS + seconds))
  while ! "$@" >/dev/null 2>&1; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# Ends the test as skipped (status 77, ctest's SKIP_RETURN_CODE) when a program it needs is missing.
e2e_require() {
  local program
  for program in "$@"; do
    if ! command -v "$program" >/dev/null; then
      echo "SKIP: $program is not installed"
      exit 77
    fi
  done
}

# Starts a private Xvfb on a display it picks itself (-displayfd), waits until it answers, exports DISPLAY.
# Its colour depth is E2E_XVFB_DEPTH, 24 unless set; its size E2E_XVFB_SIZE, 1024x768 unless set;
# E2E_XVFB_MORE, when set, adds options (further screens, +xinerama).
e2e_start_xvfb() {
  local log=$E2E_TMP/xvfb.log fifo=$E2E_TMP/xvfb.displayfd n=""
  e2e_require Xvfb xdotool xdpyinfo xwininfo convert import
  rm -f -- "$fifo"   # a test that kills its server starts another
  mkfifo "$fifo" || e2e_die "mkfifo"
  # -noreset: by default the server resets when its last client leaves (the
  # readiness probe below), and a game connecting meanwhile is turned away.
  # shellcheck disable=SC2086  # E2E_XVFB_MORE is a list of options
  Xvfb -displayfd 3 -noreset -screen 0 "${E2E_XVFB_SIZE:-1024x768}x${E2E_XVFB_DEPTH:-24}" ${E2E_XVFB_MORE:-} -nolisten tcp 3>"$fifo" >"$log" 2>&1 &
  E2E_XVFB_PID=$!
  # Xvfb writes its display number once it is ready to take clients.
  read -r -t 20 n <"$fifo" || true
  [ -n "$n" ] || e2e_die "no Xvfb could be started (log: $(tail -n 3 "$log" 2>/dev/null))"
  export DISPLAY=":$n"
  e2e_wait_for 10 e2e_x xdpyinfo || e2e_die "Xvfb on :$n does not answer"
}

# Makes a temporary run folder with the game, its data files and a text (default kx52.cpp); echoes its path.
e2e_make_run_folder() {
  local text=${1:-} dir f game
  game=$(basename "${E2E_GAME:-./kx52}")
  [ -n "${KX52_RUN_DIR:-}" ] || e2e_die "KX52_RUN_DIR is not set (BUILD/run)"
  [ -x "$KX52_RUN_DIR/$game" ] || e2e_die "no game binary at $KX52_RUN_DIR/$game: build the kx52 target"
  dir=$(mktemp -d "$E2E_TMP/run.XXXXXX") || e2e_die "mktemp"
  cp -- "$KX52_RUN_DIR/$game" "$dir/" || e2e_die "cannot copy $game"
  for f in sounds.dat tapeswirl.mod kx52.cpp; do
    if [ -e "$KX52_RUN_DIR/$f" ]; then
      cp -- "$KX52_RUN_DIR/$f" "$dir/" || e2e_die "cannot copy $f"
    fi
  done
  if [ -n "$text" ]; then
    cp -- "$text" "$dir/kx52.cpp" || e2e_die "cannot copy $text"
  fi
  echo "$dir"
}

# Starts the game ($E2E_GAME, default ./kx52) with ARGS in the current folder in the background, output to files; sets E2E_GAME_PID. Do not call in $(...).
# E2E_GAME_LAUNCHER, when set, is a command put before the game (e.g. "env --ignore-signal=INT").
e2e_launch_game() {
  local files
  files=$(mktemp -d "$E2E_TMP/game.XXXXXX") || e2e_die "mktemp"
  E2E_GAME_OUT="$files/stdout"
  E2E_GAME_ERR="$files/stderr"
  E2E_GAME_STATUS_FILE="$files/status"
  # The subshell waits for the game and keeps its status in a file, so the
  # status can be read from any shell, $(...) included.
  (
    ${E2E_GAME_LAUNCHER:-} "${E2E_GAME:-./kx52}" "$@" >"$E2E_GAME_OUT" 2>"$E2E_GAME_ERR" </dev/null &
    echo $! >"$files/pid"
    wait $!
    echo $? >"$E2E_GAME_STATUS_FILE.part"
    mv "$E2E_GAME_STATUS_FILE.part" "$E2E_GAME_STATUS_FILE"
  ) &
  E2E_GAME_WRAPPER_PID=$!
  e2e_wait_for 5 test -s "$files/pid" || e2e_die "the game could not be started"
  E2E_GAME_PID=$(cat "$files/pid")
  export E2E_GAME_PID E2E_GAME_OUT E2E_GAME_ERR E2E_GAME_STATUS_FILE
}

# Starts ./kx52 ARGS like e2e_launch_game, waits for its window; sets E2E_WID and echoes it. Do not call in $(...).
e2e_start_game() {
  e2e_launch_game "$@"
  E2E_WID=""
  e2e_wait_for "$E2E_START_TIMEOUT" e2e_window_or_end
  if [ -z "$E2E_WID" ]; then
    if [ -e "$E2E_GAME_STATUS_FILE" ]; then
      e2e_die "the game ended with status $(cat "$E2E_GAME_STATUS_FILE") before its window appeared; it said: $(e2e_game_messages | head -c 800)"
    fi
    e2e_die "the game window did not appear within $E2E_START_TIMEOUT s"
  fi
  export E2E_WID
  echo "$E2E_WID"
}

# True once the game's mapped window of E2E_WINDOW_SIZE ("W H", default
# "640 480") is found (E2E_WID set) or the game has ended.
e2e_window_or_end() {
  local wid
  [ -e "$E2E_GAME_STATUS_FILE" ] && return 0
  for wid in $(e2e_x xdotool search --onlyvisible --name '^kx52$' 2>/dev/null); do
    if [ "$(e2e_window_size "$wid")" = "${E2E_WINDOW_SIZE:-640 480}" ]; then
      E2E_WID=$wid
      return 0
    fi
  done
  return 1
}

# Prints "W H" of a window id (default the game's).
e2e_window_size() {
  local wid=${1:-$E2E_WID}
  e2e_x xwininfo -id "$wid" 2>/dev/null | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {if (w && h) print w, h}'
}

# Gives the game window the input focus; with no window manager XSetInputFocus is what works.
# Under Wine (KX52_FOCUS_BY_POINTER set) the pointer is moved over the window
# instead, and X's default focus follows it: a focus set on Wine's window
# makes the game let go of its keyboard, and keys sent then are lost.
e2e_focus() {
  if [ -n "${KX52_FOCUS_BY_POINTER:-}" ]; then
    e2e_x xdotool mousemove --window "$E2E_WID" 320 240 >/dev/null 2>&1
    return
  fi
  e2e_x xdotool windowfocus --sync "$E2E_WID" >/dev/null 2>&1 || e2e_x xdotool windowfocus "$E2E_WID" >/dev/null 2>&1
}

# Presses KEY (an X keysym name such as Escape, space, Left) in the game window for 0.2 s.
# The game reads a key-state array once per turn, so a shorter tap can fall between two turns.
e2e_key() {
  e2e_keydown "$1"
  sleep 0.2
  e2e_keyup "$1"
}

# Presses KEY in the game window and keeps it held.
e2e_keydown() {
  e2e_focus
  e2e_x xdotool keydown "$1"
}

# Releases KEY held by e2e_keydown.
e2e_keyup() {
  e2e_focus
  e2e_x xdotool keyup "$1"
}

# Saves the game window's picture as OUT.png.
e2e_screenshot() {
  e2e_x import -window "$E2E_WID" "$1" 2>/dev/null || { echo "screenshot of window $E2E_WID failed" >&2; return 1; }
}

# Waits up to SECONDS for bright green text in a region (X Y W H; default the
# whole window) of the game's window: a start that is slow to reach its first
# frames (under load, or under Wine) is not taken for a wrong picture.
e2e_wait_text() {
  e2e_wait_for "$1" _e2e_text_shown "${2:-0}" "${3:-0}" "${4:-640}" "${5:-480}"
}

# True when the game's window shows bright green in the region X Y W H.
_e2e_text_shown() {
  e2e_screenshot "$E2E_TMP/wait.png" &&
    [ "$(e2e_count "$E2E_TMP/wait.png" "$1" "$2" "$3" "$4" 'r==0 && g==255 && b==0')" -gt 0 ]
}

# Prints "R G B" of the pixel at X Y of a PNG.
e2e_pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# Prints "X Y R G B" for every pixel of a PNG region (X Y W H; default the whole picture), row by row.
e2e_pixels() {
  local png=$1 x0=${2:-0} y0=${3:-0} w h
  if [ $# -ge 5 ]; then
    w=$4
    h=$5
  else
    read -r w h < <(identify -format '%w %h' "$png")
  fi
  convert "$png" -crop "${w}x${h}+${x0}+${y0}" +repage -depth 8 rgb:- |
    od -An -v -tu1 -w3 |
    awk -v x0="$x0" -v y0="$y0" -v w="$w" \
      '{ i = NR - 1; print x0 + i % w, y0 + int(i / w), $1, $2, $3 }'
}

# Counts the pixels of a region (PNG X Y W H) that meet an awk condition on r, g, b, x, y, e.g. 'r==0 && g==255 && b==0'.
e2e_count() {
  e2e_pixels "$1" "$2" "$3" "$4" "$5" |
    awk "{ x = \$1; y = \$2; r = \$3; g = \$4; b = \$5 } $6 { n++ } END { print n + 0 }"
}

# Prints what the game wrote on stdout and stderr, less its one line of a
# machine with no sound card ("kx52: ...: playing without sound") and the
# sound library's own complaints, should they be asked for ("ALSA lib ...").
e2e_game_messages() {
  cat "$E2E_GAME_OUT" "$E2E_GAME_ERR" 2>/dev/null | grep -v -e '^ALSA lib ' -e '^kx52: .*: playing without sound$' || true
}

# Holds Esc until the game ends (up to TIMEOUT s, default 10) and echoes its exit status, or "timeout".
e2e_quit() {
  local status
  e2e_keydown Escape
  status=$(e2e_wait_exit "${1:-10}")
  e2e_x xdotool keyup Escape >/dev/null 2>&1
  echo "$status"
  [ "$status" != timeout ]
}

# Waits up to TIMEOUT seconds for the game to end and echoes its exit status; kills it, echoes "timeout" and fails if it does not end in time.
e2e_wait_exit() {
  local timeout=$1
  if ! e2e_wait_for "$timeout" test -e "$E2E_GAME_STATUS_FILE"; then
    _e2e_stop_pid "$E2E_GAME_PID"
    echo "timeout"
    return 1
  fi
  cat "$E2E_GAME_STATUS_FILE"
}
