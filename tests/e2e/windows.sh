#!/usr/bin/env bash
# The Windows game (kx52.exe, from tools/windows.sh) as a file and under
# Wine: its icon resource, the DLLs it needs, the won picture of an empty
# text, the status of a missing text and of a folder, and its sound.
# tools/windows.sh runs it, and the shared window and play tests, with Wine
# as E2E_GAME_LAUNCHER and its own WINEPREFIX.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

exe=$KX52_RUN_DIR/kx52.exe
[ -e "$exe" ] || e2e_die "no $exe: run tools/windows.sh"
e2e_require wrestool icotool x86_64-w64-mingw32-objdump strings

# Windows' own DLLs: anything else (the C++ runtime, Allegro) must be
# linked into the exe.
SYSTEM_DLLS=" advapi32.dll ddraw.dll dinput.dll dinput8.dll dsound.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll user32.dll winmm.dll "

# Prints the exe's imported DLLs, one a line, in lower case.
imported_dlls() {
  x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u
}

# True when every imported DLL is one of Windows' own.
only_system_dlls() {
  local dll
  for dll in $(imported_dlls); do
    [[ $SYSTEM_DLLS == *" $dll "* ]] || { echo "not Windows' own: $dll"; return 1; }
  done
}

# The icon group "ALLEGRO_ICON" holds the picture at 16 to 256 pixels, the
# 16 by 16 one at 24 bits first: all of assets/kx52.ico.
ico=$E2E_TMP/ALLEGRO_ICON.ico
wrestool -x --type=14 --name=ALLEGRO_ICON "$exe" >"$ico"
icons=$(icotool -l "$ico" 2>&1)
echo "resources: $(wrestool -l "$exe" | tr '\n' ' ')"
echo "ALLEGRO_ICON: $icons"
e2e_check "one icon group named ALLEGRO_ICON" [ "$(wrestool -l --type=14 "$exe" | grep -c "name='ALLEGRO_ICON'")" = 1 ]
want_icons=$(
  index=1
  for size in 16 32 48 64 128 256; do
    depth=24
    [ "$size" = 256 ] && depth=32
    echo "--icon --index=$index --width=$size --height=$size --bit-depth=$depth --palette-size=0"
    index=$((index + 1))
  done
)
e2e_check "it holds the picture at 16, 32, 48, 64, 128 (24 bits) and 256 pixels (32 bits)" \
  [ "$icons" = "$want_icons" ]
e2e_check "the pictures are assets/kx52.ico's" \
  cmp -s -n "$(stat -c %s "$root/assets/kx52.ico")" "$root/assets/kx52.ico" "$ico"

# The version resource: the project's version in the numbers Explorer's
# Properties show and in the strings Task Manager and installers read.
version=$(sed -n 's/^project(kx52 VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
wrestool -x --raw --type=16 "$exe" >"$E2E_TMP/version.res"
strings=$(strings -el "$E2E_TMP/version.res" | tr '\n' ' ')
echo "version resource: $strings"
e2e_check "the version strings say $version" \
  grep -q "FileVersion $version .*ProductName kx52 ProductVersion $version " <<<"$strings"
# The fixed part: a signature, its own version, then the file version as
# two 32-bit words (major.minor, patch.build).
offset=$(LC_ALL=C grep -obUaP '\xbd\x04\xef\xfe' "$E2E_TMP/version.res" | head -n 1 | cut -d: -f1)
read -r ms ls < <(od -An -tu4 -j "$((${offset:-0} + 8))" -N 8 "$E2E_TMP/version.res")
fixed="$((ms >> 16)).$((ms & 65535)).$((ls >> 16))"
echo "fixed file version: $fixed.$((ls & 65535))"
e2e_check "the fixed file version is $version" [ -n "$offset" -a "$fixed" = "$version" ]
echo "imported DLLs: $(imported_dlls | tr '\n' ' ')"
e2e_check "no DLL beyond Windows' own" only_system_dlls

e2e_start_xvfb

# --help names the folders the data files are looked up in as Windows
# names them: the current folder, then the exe's own; no Unix path.
cd "$(e2e_make_run_folder)" || exit 1
folders=$(timeout 60 $E2E_GAME_LAUNCHER ./kx52.exe --help 2>/dev/null | tr -d '\r' | sed -n '/looked up in:$/,$p')
echo "--help: $folders"
e2e_check "--help: the current folder first" [ "$(sed -n 2p <<<"$folders")" = "  the current folder" ]
e2e_check "--help: then the exe's folder, as a Windows path" \
  grep -qx "  [A-Z]:\\\\.*\\\\$(basename "$PWD")" <(sed -n 3p <<<"$folders")
e2e_check "--help: no other folder" [ "$(wc -l <<<"$folders")" = 3 ]

# An empty text: the game is won once the window has scrolled clear, and
# "You won!" (bright green, 64 by 8 at the centre) is all the bright green.
: >"$E2E_TMP/empty.txt"
cd "$(e2e_make_run_folder "$E2E_TMP/empty.txt")" || exit 1
e2e_start_game >/dev/null
won_shown() {
  e2e_screenshot "$E2E_TMP/won.png" &&
    [ "$(e2e_count "$E2E_TMP/won.png" 288 240 64 8 'r==0 && g==255 && b==0')" -gt 40 ]
}
e2e_wait_for 60 won_shown
message=$(e2e_count "$E2E_TMP/won.png" 288 240 64 8 'r==0 && g==255 && b==0')
elsewhere=$(($(e2e_count "$E2E_TMP/won.png" 0 0 640 480 'r==0 && g==255 && b==0') - message))
echo "empty text: $message bright green pixels at the centre, $elsewhere elsewhere"
e2e_check "empty text: \"You won!\" is shown" [ "$message" -gt 40 ]
e2e_check "empty text: no other bright green" [ "$elsewhere" -eq 0 ]
status=$(e2e_quit 20)
e2e_check "empty text: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]

# A text that cannot be opened: status -1, which Windows reports as 255.
# The game ends right after its window opens, while the window thread is
# still painting it, which once deadlocked Allegro's shutdown about one
# time in twenty; so it is tried several times.
statuses=""
for _ in 1 2 3 4 5 6 7 8; do
  e2e_launch_game 'Z:\nonexistent\level.txt'
  statuses="$statuses $(e2e_wait_exit 20)"
done
echo "missing text file, 8 tries: statuses$statuses"
e2e_check "missing text file: status 255 every time" [ -z "${statuses// 255/}" ]

# A folder as the text: the same line and status as on Linux, where Windows
# itself would say the access is denied. The C runtime ends lines with CR LF.
e2e_launch_game 'Z:\tmp'
status=$(e2e_wait_exit 20)
echo "a folder as the text: status $status; it said: $(e2e_game_messages)"
e2e_check "a folder as the text: status 255" [ "$status" = 255 ]
e2e_check "a folder as the text: the reason is the folder" \
  grep -qxF "kx52: cannot open text file 'Z:\tmp': Is a directory" <(tr -d '\r' <"$E2E_GAME_ERR")

# The sound through Wine's ALSA driver, which reads the private HOME's
# .asoundrc: the music is heard from start-up on.
# shellcheck disable=SC2034  # read by the sound library's capture
E2E_SOUND_CONVERT=1
cd "$(e2e_make_run_folder)" || exit 1
e2e_sound_start_game
heard=$(e2e_sound_wait_sound 0 30 64) || heard="-1 -"
e2e_sound_wait_until 3 30 || e2e_die "the capture stopped growing at $(e2e_sound_seconds) s"
status=$(e2e_quit 20)
e2e_sound_keep windows-music
echo "sound: $(e2e_sound_seconds) s captured, pace $(e2e_sound_pace); louder than 64 first at ${heard% *} s of capture (${heard#* } s after launch); peak $(e2e_sound_peak "$E2E_SOUND_FILE" 0 end)"
e2e_check "sound: the music is captured, not silence (louder than 64)" [ "${heard% *}" != -1 ]
e2e_check "sound: Esc ends the game with status 0 (got $status)" [ "$status" = 0 ]
e2e_finish windows
