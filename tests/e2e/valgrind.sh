#!/usr/bin/env bash
# The real game under valgrind's memcheck: a few seconds of play with sound
# and music mixed, shooting while sweeping, then Esc. No invalid read or
# write and no use of uninitialised memory may be reported; the only
# suppressions are those of tests/valgrind.supp, all inside the libraries.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
root=$(cd "$root" && pwd)
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

e2e_require valgrind
# Under valgrind start-up is tens of times slower than usual.
WINDOW_WAIT=180
EXIT_WAIT=120

# Replaces ./kx52 in the run folder by a script that runs the real binary
# (moved to bin/, so its name and the window's stay kx52) under memcheck.
wrap_in_valgrind() {
  local log=$1
  mkdir bin && mv kx52 bin/kx52 || e2e_die "cannot move the game binary"
  cat >kx52 <<WRAPPER
#!/bin/sh
exec valgrind --tool=memcheck --leak-check=no --track-origins=yes \\
  --num-callers=40 --error-exitcode=99 --gen-suppressions=all \\
  --suppressions="$root/tests/valgrind.supp" --log-file="$log" \\
  ./bin/kx52 "\$@"
WRAPPER
  chmod +x kx52
}

# Starts the wrapped game with its sound written to a file, as the sound
# tests do, and waits for its window.
start_game_with_sound() {
  local saved_home=$HOME
  e2e_sound_prepare
  export HOME=$E2E_SOUND_HOME
  unset ALLEGRO ALSA_CONFIG_PATH
  e2e_launch_game
  export HOME=$saved_home
  E2E_WID=""
  e2e_wait_for "$WINDOW_WAIT" e2e_window_or_end
  [ -n "$E2E_WID" ] || e2e_die "no game window within $WINDOW_WAIT s; the game said: $(e2e_game_messages | head -c 500); valgrind said: $(tail -n 20 "$log")"
  export E2E_WID
}

# Counts the yellow pixels of a screenshot in a region (X Y W H).
yellow_pixels() {
  e2e_screenshot "$E2E_TMP/shot.png" || return 1
  e2e_count "$E2E_TMP/shot.png" "$1" "$2" "$3" "$4" 'r==255 && g==255 && b==0'
}

# True once the loop runs: the player's yellow "@" is drawn on its row.
player_drawn() {
  [ "$(yellow_pixels 0 460 640 8)" -gt 0 ]
}

# True once shots are seen: only shots are yellow above the player's row.
shots_seen() {
  shots=$(yellow_pixels 0 0 640 440)
  [ "${shots:-0}" -gt 0 ]
}

# Plays: Space held while sweeping right, then left. Under memcheck a
# frame can take long, so the shots are looked for until they show.
play_a_little() {
  e2e_wait_for "$WINDOW_WAIT" player_drawn || e2e_die "the game drew no player within $WINDOW_WAIT s"
  e2e_keydown space
  e2e_keydown Right
  e2e_wait_for 60 shots_seen
  sleep 1
  e2e_keyup Right
  e2e_keydown Left
  sleep 2
  e2e_keyup Left
  e2e_keyup space
  sleep 1
}

e2e_start_xvfb
# The game's own source with, at its end (the lines fed first), the fuzz
# seeds that hold control bytes, bytes 128 to 255 and broken UTF-8.
text=$E2E_TMP/level.txt
cat "$root/src/shell/kx52.cpp" "$root/fuzz/corpus/fuzz_text/control_and_high_bytes" \
  "$root/fuzz/corpus/fuzz_text/broken_utf8_at_line_end" >"$text" || e2e_die "cannot write the level"
cd "$(e2e_make_run_folder "$text")" || exit 1
log=$E2E_TMP/memcheck.log
shots=0
wrap_in_valgrind "$log"
start_game_with_sound
play_a_little
status=$(e2e_quit "$EXIT_WAIT")

summary=$(grep -o 'ERROR SUMMARY: [0-9]* errors' "$log" | tail -n 1)
echo "status $status, $summary, $shots shot pixels on the screenshot"
e2e_check "shots flew while memcheck watched" [ "${shots:-0}" -gt 0 ]
e2e_check "the game under valgrind ends with status 0 after Esc" [ "$status" = 0 ]
e2e_check "memcheck ran to the end" grep -q 'ERROR SUMMARY' "$log"
e2e_check "memcheck reports no error" [ "$summary" = "ERROR SUMMARY: 0 errors" ]
if [ "$summary" != "ERROR SUMMARY: 0 errors" ]; then
  echo "--- memcheck's report:"
  head -c 20000 "$log"
fi
e2e_check "the sound was mixed all along" test -s "$E2E_SOUND_FILE"
e2e_finish valgrind
