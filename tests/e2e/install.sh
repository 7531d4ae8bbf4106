#!/usr/bin/env bash
# The game as a user gets it: installed by `cmake --install` into a scratch
# prefix, and the Debian package that tests/e2e/package.sh made with the
# deb workflow (KX52_DEB) unpacked by `dpkg -x` into a scratch root. Each
# copy installs exactly its files and, run from an empty folder with a
# HOME of its own, finds its data: with no argument it shows its default
# text and plays its music;
# given README.md (relative to that folder) it shows that file. The
# installed menu entry names the game by its full path, and `gio launch`
# starts it from a PATH without the game's folder, as a menu does. (The
# package's lint and reproducibility: tests/e2e/package.sh.)
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"
source "$root/tests/e2e/lib/text.sh"

# Deviation from silence (of 32768) the music must exceed.
MUSIC_FLOOR=64

# Every file an install holds below its prefix, but the game (bin/kx52, or
# games/kx52 in the Debian package).
EXPECTED_FILES="share/applications/io.github.kx52.kx52.desktop
share/doc/kx52/CHANGELOG.md
share/doc/kx52/LICENSE
share/doc/kx52/README.md
share/doc/kx52/changelog.gz
share/doc/kx52/copyright
share/icons/hicolor/128x128/apps/kx52.png
share/icons/hicolor/16x16/apps/kx52.png
share/icons/hicolor/256x256/apps/kx52.png
share/icons/hicolor/32x32/apps/kx52.png
share/icons/hicolor/48x48/apps/kx52.png
share/icons/hicolor/64x64/apps/kx52.png
share/icons/hicolor/scalable/apps/kx52.svg
share/kx52/kx52.cpp
share/kx52/sounds.dat
share/kx52/tapeswirl.mod
share/man/man6/kx52.6.gz
share/metainfo/io.github.kx52.kx52.metainfo.xml"

# Checks that PREFIX holds exactly the expected files, the game at GAME.
check_files() {
  local what=$1 prefix=$2 game=$3 files expected
  files=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
  expected=$(printf '%s\n%s\n' "$game" "$EXPECTED_FILES" | LC_ALL=C sort)
  echo "$what: $(grep -c . <<<"$files") files installed"
  e2e_check "$what: exactly the game, its data, docs and desktop files" [ "$files" = "$expected" ]
  [ "$files" = "$expected" ] || diff <(cat <<<"$expected") <(cat <<<"$files") | sed 's/^/  /'
}

# Runs the installed GAME from a fresh empty folder, twice: with no argument
# (default text, music) and with README.md copied into that folder.
play_installed() {
  local what=$1 game=$2 data=$3 folder status peak
  folder=$(mktemp -d "$E2E_TMP/empty.XXXXXX") || e2e_die "mktemp"
  cd "$folder" || e2e_die "cd $folder"
  # shellcheck disable=SC2034  # read by e2e_launch_game
  E2E_GAME=$game

  # e2e_sound_start_game gives the game a fresh HOME of its own.
  e2e_sound_start_game
  e2e_sound_wait_until 3 30 || e2e_die "$what: the capture stopped growing at $(e2e_sound_seconds) s"
  e2e_screenshot default.png || e2e_die "$what: no screenshot"
  status=$(e2e_quit)
  peak=$(e2e_sound_peak "$E2E_SOUND_FILE" 0.5 3)
  echo "$what, no argument: music peak $peak"
  e2e_check "$what, no argument: the default text kx52.cpp is shown" e2e_shows_text default.png "$data/kx52.cpp"
  e2e_check "$what, no argument: the music is heard (peak above $MUSIC_FLOOR)" [ "$peak" -gt "$MUSIC_FLOOR" ]
  e2e_check "$what, no argument: Esc ends with status 0 (got $status)" [ "$status" = 0 ]
  e2e_check "$what, no argument: nothing printed" [ -z "$(e2e_game_messages)" ]

  cp "$root/README.md" README.md
  e2e_start_game README.md >/dev/null
  sleep 3
  e2e_screenshot readme.png || e2e_die "$what: no screenshot"
  status=$(e2e_quit)
  e2e_check "$what, README.md: that file is shown" e2e_shows_text readme.png README.md
  e2e_check "$what, README.md: Esc ends with status 0 (got $status)" [ "$status" = 0 ]
  unset E2E_GAME
  cd "$E2E_TMP" || exit 1
}

# Checks the menu entry of the install at PREFIX: valid, naming the game
# at GAME by its full path; then starts it as a menu does, with `gio launch`
# and a PATH without the game's folder, sees its window and ends it by Esc.
check_menu_entry() {
  local what=$1 prefix=$2 game=$3 entry pid wid
  entry=$prefix/share/applications/io.github.kx52.kx52.desktop
  e2e_check "$what: the menu entry is valid" desktop-file-validate "$entry"
  e2e_check "$what: the menu entry starts $game --scale auto" grep -qx "Exec=$game --scale auto %f" "$entry"
  (cd "$E2E_TMP" && env PATH=/usr/bin:/bin timeout 20 gio launch "$entry") >"$E2E_TMP/gio.log" 2>&1 ||
    e2e_die "$what: gio launch failed: $(head -c 300 "$E2E_TMP/gio.log")"
  e2e_wait_for 10 pgrep -x -f "$game --scale auto" || e2e_die "$what: gio launch started no $game"
  pid=$(pgrep -x -f "$game --scale auto" | head -n 1)
  E2E_GAME_PID=$pid   # ended on exit, should it outlive the test
  E2E_WID=""
  e2e_wait_for "$E2E_START_TIMEOUT" _e2e_menu_window
  e2e_check "$what: the menu entry opens the game's window" [ -n "$E2E_WID" ]
  if [ -n "$E2E_WID" ]; then
    e2e_keydown Escape
    e2e_wait_for 10 _e2e_gone "$pid"
    e2e_x xdotool keyup Escape >/dev/null 2>&1
  fi
  e2e_check "$what: the game started from the menu ends by Esc" _e2e_gone "$pid"
  # shellcheck disable=SC2034  # read by the library's clean-up at exit
  E2E_GAME_PID=""
}

# True once a 640x480 window named kx52 is mapped (E2E_WID set): --scale
# auto on the 1024x768 screen.
_e2e_menu_window() {
  local wid
  for wid in $(e2e_x xdotool search --onlyvisible --name '^kx52$' 2>/dev/null); do
    [ "$(e2e_window_size "$wid")" = "640 480" ] && E2E_WID=$wid && return 0
  done
  return 1
}

# True once process PID has ended.
_e2e_gone() {
  ! kill -0 "$1" 2>/dev/null
}

e2e_require cmake dpkg-deb desktop-file-validate gio pgrep appstreamcli
[ -n "${KX52_RUN_DIR:-}" ] || e2e_die "KX52_RUN_DIR is not set (BUILD/run)"
build=$(cd "$KX52_RUN_DIR/.." && pwd)
e2e_start_xvfb

prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  e2e_die "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
check_files "cmake --install" "$prefix" bin/kx52
check_menu_entry "cmake --install" "$prefix" "$prefix/bin/kx52"
play_installed "cmake --install" "$prefix/bin/kx52" "$prefix/share/kx52"

# The package of the deb workflow.
deb=${KX52_DEB:-}
[ -f "$deb" ] || e2e_die "no package at KX52_DEB ($deb): tests/e2e/package.sh makes it"
echo "package: $(basename "$deb"), Section: $(dpkg-deb -f "$deb" Section), Depends: $(dpkg-deb -f "$deb" Depends)"
e2e_check "package: section games" [ "$(dpkg-deb -f "$deb" Section)" = games ]
e2e_check "package: Depends names Allegro and DUMB" \
  grep -q 'liballegro4.4.*libdumb1\|libdumb1.*liballegro4.4' <<<"$(dpkg-deb -f "$deb" Depends)"
e2e_check "package: the menu entry starts /usr/games/kx52 --scale auto" \
  grep -qx 'Exec=/usr/games/kx52 --scale auto %f' <(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/applications/io.github.kx52.kx52.desktop)
dpkg -x "$deb" "$E2E_TMP/unpacked" || e2e_die "dpkg -x failed"
check_files "dpkg -x" "$E2E_TMP/unpacked/usr" games/kx52
# The metadata as installed: its launchable names the installed menu entry.
e2e_check "dpkg -x: appstreamcli validate-tree --pedantic passes" \
  appstreamcli validate-tree --no-net --pedantic "$E2E_TMP/unpacked"
play_installed "dpkg -x" "$E2E_TMP/unpacked/usr/games/kx52" "$E2E_TMP/unpacked/usr/share/kx52"

e2e_finish
