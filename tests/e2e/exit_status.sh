#!/usr/bin/env bash
# How the real game ends, and with which status: Esc after the window opened,
# Esc after playing a text of overlong UTF-8 sequences, a text file that
# cannot be opened, and no display at all. None may hang.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/text.sh"

# Checks the ended run: its status, and the lines it wrote (beyond the sound
# library's own complaints); "-" for lines means any.
check_ending() {
  local what=$1 want_status=$2 want_lines=$3 status lines
  status=$(e2e_wait_exit 10)
  lines=$(e2e_game_messages | grep -c . || true)
  echo "$what: status $status, $lines line(s) of output: $(e2e_game_messages | head -c 300)"
  e2e_check "$what: status $want_status" [ "$status" = "$want_status" ]
  if [ "$want_lines" != - ]; then
    e2e_check "$what: $want_lines line(s) of output" [ "$lines" -eq "$want_lines" ]
  fi
}

# Prints how many top-level windows the display holds (a message box would be one).
top_level_windows() {
  e2e_x xwininfo -root -children | sed -n 's/^ *\([0-9]*\) child.*/\1/p'
}

e2e_start_xvfb
dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1

# Esc held once the window is open, as a player would: a normal end.
e2e_start_game >/dev/null
sleep 0.5
e2e_keydown Escape
check_ending "Esc" 0 0
e2e_keyup Escape

# A 0xFF lead byte with seven continuation bytes, which UTF-8 decoding turns
# into a negative code: the game draws its line ("^" where the library
# draws it) for 2 s while the line scrolls, and ends on Esc with status 0.
printf 'ab\xFF\xBF\xBF\xBF\xBF\xBF\xBF\x90cd\n' >"$E2E_TMP/overlong.txt"
e2e_start_game "$E2E_TMP/overlong.txt" >/dev/null
e2e_wait_text 10 0 0 48 480
sleep 2
e2e_check "overlong sequence: the game still plays after 2 s" kill -0 "$E2E_GAME_PID"
e2e_screenshot "$E2E_TMP/overlong.png"
e2e_check "overlong sequence: its line is drawn in five cells, \"ab^cd\"" \
  e2e_shows_text "$E2E_TMP/overlong.png" "$E2E_TMP/overlong.txt" 1
e2e_keydown Escape
check_ending "overlong sequence, then Esc" 0 0
e2e_keyup Escape

# A missing text file: status -1 (255), no message box, one line saying so
# (its wording is checked in command_line.sh).
e2e_launch_game /nonexistent/level.txt
check_ending "missing text file" 255 1
e2e_check "missing text file: no window is left on the display" [ "$(top_level_windows)" = 0 ]

# No display: one line on stderr telling what failed, status 1, no signal.
(
  unset DISPLAY
  e2e_launch_game
  echo "$E2E_GAME_ERR" >"$E2E_TMP/nodisplay.err"
  e2e_wait_exit 10 >"$E2E_TMP/nodisplay.status"
)
status=$(cat "$E2E_TMP/nodisplay.status")
message=$(grep -v -e '^ALSA lib ' -e '^kx52: .*: playing without sound$' "$(cat "$E2E_TMP/nodisplay.err")")
echo "no display: status $status, stderr: $message"
e2e_check "no display: status 1, not a signal" [ "$status" = 1 ]
e2e_check "no display: one line on stderr" [ "$(grep -c . <<<"$message")" -eq 1 ]
e2e_check "no display: the line says what failed" grep -qi 'fail\|display\|unable\|cannot' <<<"$message"
e2e_finish
