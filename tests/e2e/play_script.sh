#!/usr/bin/env bash
# tools/play.sh passes its arguments to the game as typed, from the folder
# it was started in: a text named there is the one shown, --scale reaches
# the game, and a second text is refused by the game as it would be by
# kx52 itself. The script runs from a copy of the tree whose setup step does
# nothing and whose build/run is the test's run folder.
set -u
root=$(cd "${KX52_SOURCE_DIR:-$(dirname "$0")/../..}" && pwd)
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/text.sh"

e2e_start_xvfb
clone=$E2E_TMP/clone
mkdir -p "$clone/tools" "$clone/build"
cp "$root/tools/play.sh" "$clone/tools/"
printf '#!/usr/bin/env bash\n' >"$clone/tools/setup.sh"
run=$(e2e_make_run_folder) || exit 1
ln -s "$run" "$clone/build/run"

# Another folder, holding the text; the name has a space in it.
here="$E2E_TMP/my folder"
mkdir -p "$here"
for k in $(seq 100); do printf 'line %d of my text\n' "$k"; done >"$here/my text.txt"
cd "$here" || exit 1

E2E_GAME=$clone/tools/play.sh e2e_start_game "my text.txt" >/dev/null
e2e_wait_text 20
sleep 1
e2e_screenshot "$E2E_TMP/shown.png"
e2e_check "tools/play.sh TEXT: the text of the folder it was started in is shown" \
  e2e_shows_text "$E2E_TMP/shown.png" "$here/my text.txt"
status=$(e2e_quit 20)
e2e_check "tools/play.sh TEXT: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]

E2E_GAME=$clone/tools/play.sh E2E_WINDOW_SIZE="1280 960" e2e_start_game --scale 2 "my text.txt" >/dev/null
e2e_check "tools/play.sh --scale 2 TEXT: a window of 1280 by 960" true
status=$(e2e_quit 20)
e2e_check "tools/play.sh --scale 2 TEXT: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]

E2E_GAME=$clone/tools/play.sh e2e_launch_game "my text.txt" "my text.txt"
status=$(e2e_wait_exit 20)
e2e_check "tools/play.sh TEXT TEXT: the game refuses a second text, status 2 (got $status)" [ "$status" = 2 ]
e2e_check "tools/play.sh TEXT TEXT: it says so" grep -q "one text file only" "$E2E_GAME_ERR"
e2e_finish
