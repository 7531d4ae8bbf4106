#!/usr/bin/env bash
# The command line, case by case: --help, -h and --version answer on stdout
# with status 0 before any window or sound device is opened (their sound
# capture must stay unwritten, and they answer with no display too); an
# unknown option, a bad or missing scale and a second text end with status
# 2, one line saying why and the usage on stderr, and open nothing; a text
# file that cannot be opened, the default one included, or a folder, ends
# with status 255 and one line naming it and the reason; a file named like an option
# plays when given as a path.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"
source "$root/tests/e2e/lib/text.sh"

# The answers, matched whole against stdout and stderr (extended regular
# expressions; "ALSA lib" lines of a machine without sound are dropped).
# (No "|" in them: it parts the fields of the cases below.)
USAGE='^Usage: kx52 \[--scale N.auto\] \[TEXT-FILE\].*--scale auto.*Left and Right move, Space fires, Esc quits.*looked up in:.*the current folder.*$'
SHORT_USAGE='Usage: kx52 \[--scale N.auto\] \[TEXT-FILE\] +kx52 --help . -h . --version$'
[ -n "${KX52_VERSION:-}" ] || e2e_die "KX52_VERSION is not set (the version --version must print)"
VERSION="^kx52 ${KX52_VERSION//./\\.}\$"
NO_FILE="^kx52: cannot open text file '/nonexistent/level.txt': No such file or directory$"
NOT_DIR="^kx52: cannot open text file 'kx52.cpp/level.txt': Not a directory$"
IS_DIR="^kx52: cannot open text file '/tmp': Is a directory$"

# One case a line: ARGUMENTS (split at spaces) | STATUS | STDOUT | STDERR |
# SOUND ("none": the sound device must stay closed; "-": the game opens it,
# as the text is read once the window, the sound and the music are up).
CASES="--help|0|$USAGE|^$|none
-h|0|$USAGE|^$|none
--version|0|$VERSION|^$|none
--scale 2 --version|0|$VERSION|^$|none
--bogus|2|^$|^kx52: unknown option '--bogus' $SHORT_USAGE|none
-x kx52.cpp|2|^$|^kx52: unknown option '-x' $SHORT_USAGE|none
kx52.cpp extra.txt|2|^$|^kx52: one text file only; extra argument 'extra.txt' $SHORT_USAGE|none
--scale 9|2|^$|^kx52: --scale takes 1 to 8 or auto, not '9' $SHORT_USAGE|none
--scale 0|2|^$|^kx52: --scale takes 1 to 8 or auto, not '0' $SHORT_USAGE|none
--scale=2x|2|^$|^kx52: --scale takes 1 to 8 or auto, not '2x' $SHORT_USAGE|none
--scale|2|^$|^kx52: --scale needs a value: 1 to 8 or auto $SHORT_USAGE|none
/nonexistent/level.txt|255|^$|$NO_FILE|-
kx52.cpp/level.txt|255|^$|$NOT_DIR|-
/tmp|255|^$|$IS_DIR|-"

# Runs ./kx52 ARGUMENTS with the sound captured; true when nothing was captured.
run_silent() {
  (
    e2e_sound_prepare
    export HOME=$E2E_SOUND_HOME
    unset ALLEGRO ALSA_CONFIG_PATH
    e2e_launch_game "$@"
    e2e_wait_exit 10 >"$E2E_TMP/silent.status"
    echo "$E2E_GAME_OUT $E2E_GAME_ERR $E2E_SOUND_FILE" >"$E2E_TMP/silent.files"
  )
  read -r E2E_GAME_OUT E2E_GAME_ERR sound <"$E2E_TMP/silent.files"
  status=$(cat "$E2E_TMP/silent.status")
  [ ! -e "$sound" ]
}

# True when FILE, less ALSA's own lines and with its lines joined by
# spaces, matches the extended regular expression WANT.
output_is() {
  local text
  text=$(grep -v -e '^ALSA lib ' -e '^kx52: .*: playing without sound$' "$1")
  text=${text//$'\n'/ }
  [[ $text =~ $2 ]]
}

e2e_start_xvfb
dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1

while IFS='|' read -r argument want_status want_out want_err sound; do
  read -r -a arguments <<<"$argument"
  if [ "$sound" = none ]; then
    run_silent "${arguments[@]}"
    e2e_check "$argument: no sound device was opened" [ $? = 0 ]
  else
    e2e_launch_game "${arguments[@]}"
    status=$(e2e_wait_exit 10)
  fi
  echo "$argument: status $status; stdout: $(head -c 200 "$E2E_GAME_OUT" | tr '\n' ' ')"
  echo "$argument: stderr: $(grep -v -e '^ALSA lib ' -e '^kx52: .*: playing without sound$' "$E2E_GAME_ERR" | head -c 300)"
  e2e_check "$argument: status $want_status" [ "$status" = "$want_status" ]
  e2e_check "$argument: stdout as expected" output_is "$E2E_GAME_OUT" "$want_out"
  e2e_check "$argument: stderr as expected" output_is "$E2E_GAME_ERR" "$want_err"
done <<<"$CASES"

# No argument, and no kx52.cpp in any data folder: the default text is
# named like any other.
mv kx52.cpp kx52.cpp.away
e2e_launch_game
status=$(e2e_wait_exit 10)
e2e_check "no default text anywhere: status 255 (got $status)" [ "$status" = 255 ]
e2e_check "no default text anywhere: one line names it" output_is "$E2E_GAME_ERR" \
  "^kx52: cannot open text file 'kx52.cpp': No such file or directory$"
mv kx52.cpp.away kx52.cpp

# With no display at all the answers come just the same.
for argument in --help --version; do
  status=$(unset DISPLAY; ./kx52 "$argument" >/dev/null 2>&1; echo $?)
  e2e_check "$argument with no display: status 0 (got $status)" [ "$status" = 0 ]
done

# Files named --help and --bogus: the options still answer (--bogus as
# unknown); ./--bogus plays the file, and so does -- --bogus.
for k in $(seq 40); do printf 'BOGUS %d: a level named like an option\n' "$k"; done >./--bogus
cp ./--bogus ./--help
run_silent --help
e2e_check "--help beside a file of that name: the usage, status 0" output_is "$E2E_GAME_OUT" "$USAGE"
run_silent --bogus
e2e_check "--bogus beside a file of that name: unknown option, status 2 (got $status)" \
  output_is "$E2E_GAME_ERR" "^kx52: unknown option '--bogus' $SHORT_USAGE"
for path in ./--bogus "-- --bogus"; do
  read -r -a arguments <<<"$path"
  e2e_start_game "${arguments[@]}" >/dev/null
  sleep 2
  e2e_screenshot "$E2E_TMP/option-file.png"
  status=$(e2e_quit)
  e2e_check "$path: that file is played" e2e_shows_text "$E2E_TMP/option-file.png" ./--bogus
  e2e_check "$path: Esc ends with status 0 (got $status)" [ "$status" = 0 ]
done
e2e_finish
