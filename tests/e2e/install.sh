#!/usr/bin/env bash
# The game as a user gets it: installed by `cmake --install` into a scratch
# prefix, and packaged by `cpack -G DEB` and unpacked by `dpkg -x` into a
# scratch root. Each copy installs exactly its files and, run from an empty
# folder with a HOME of its own, finds its data: with no argument it shows
# its default text and plays its music; given README.md (relative to that
# folder) it shows that file. lintian, where installed, finds no error in
# the package.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"
source "$root/tests/e2e/lib/text.sh"

# Deviation from silence (of 32768) the music must exceed.
MUSIC_FLOOR=64

# Every file an install holds below its prefix, but the game (bin/kx52, or
# games/kx52 in the Debian package).
EXPECTED_FILES="share/applications/kx52.desktop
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
share/metainfo/kx52.metainfo.xml"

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

e2e_require cmake cpack dpkg-deb
[ -n "${KX52_RUN_DIR:-}" ] || e2e_die "KX52_RUN_DIR is not set (BUILD/run)"
build=$(cd "$KX52_RUN_DIR/.." && pwd)
e2e_start_xvfb

prefix=$E2E_TMP/prefix
cmake --install "$build" --prefix "$prefix" >"$E2E_TMP/install.log" 2>&1 ||
  e2e_die "cmake --install failed: $(tail -n 5 "$E2E_TMP/install.log")"
check_files "cmake --install" "$prefix" bin/kx52
play_installed "cmake --install" "$prefix/bin/kx52" "$prefix/share/kx52"

cpack -G DEB -B "$E2E_TMP/package" --config "$build/CPackConfig.cmake" >"$E2E_TMP/cpack.log" 2>&1 ||
  e2e_die "cpack failed: $(tail -n 5 "$E2E_TMP/cpack.log")"
deb=$E2E_TMP/package/kx52_1.0.0_amd64.deb
[ -f "$deb" ] || e2e_die "cpack made no $(basename "$deb"): $(ls "$E2E_TMP/package")"
echo "package: $(basename "$deb"), Section: $(dpkg-deb -f "$deb" Section), Depends: $(dpkg-deb -f "$deb" Depends)"
e2e_check "package: section games" [ "$(dpkg-deb -f "$deb" Section)" = games ]
e2e_check "package: Depends names Allegro and DUMB" \
  grep -q 'liballegro4.4.*libdumb1\|libdumb1.*liballegro4.4' <<<"$(dpkg-deb -f "$deb" Depends)"
dpkg -x "$deb" "$E2E_TMP/unpacked" || e2e_die "dpkg -x failed"
check_files "dpkg -x" "$E2E_TMP/unpacked/usr" games/kx52
play_installed "dpkg -x" "$E2E_TMP/unpacked/usr/games/kx52" "$E2E_TMP/unpacked/usr/share/kx52"

if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >"$E2E_TMP/lintian.log" 2>&1
  status=$?
  sed 's/^/  lintian: /' "$E2E_TMP/lintian.log"
  e2e_check "package: lintian reports no error" [ "$status" = 0 ]
else
  echo "lintian is not installed: the package is not linted"
fi
e2e_finish
