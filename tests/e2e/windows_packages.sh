#!/usr/bin/env bash
# The Windows packages that tools/windows.sh makes (KX52_WINDOWS_ZIP and
# KX52_WINDOWS_SETUP): what the zip holds, and the installer under Wine, for
# all users and for the current user. A silent install puts the game, its
# Start-menu entry and its uninstall key in place, the installed game opens
# its window, and the silent uninstall that Windows' list of programs would
# run leaves none of them behind. tools/windows.sh test runs it with Wine as
# E2E_GAME_LAUNCHER and its own WINEPREFIX.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"

zip=${KX52_WINDOWS_ZIP:-} setup=${KX52_WINDOWS_SETUP:-}
[ -e "$zip" ] && [ -e "$setup" ] || e2e_die "no zip or installer: run tools/windows.sh"
e2e_require unzip strings
version=$(sed -n 's/^project(kx52 VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
GAME_FILES="LICENSE.txt README.txt kx52.cpp kx52.exe sounds.dat tapeswirl.mod"

# True when TEXT ends every line in CR LF and is ORIGINAL apart from the CRs.
windows_copy_of() {
  local text=$1 original=$2
  [ "$(grep -c $'\r$' "$text")" = "$(wc -l <"$text")" ] && cmp -s <(tr -d '\r' <"$text") "$original"
}

unzip -q "$zip" -d "$E2E_TMP/zip" || e2e_die "cannot unzip $zip"
unpacked=$E2E_TMP/zip/kx52-$version
listing=$(ls "$unpacked" | tr '\n' ' ')
echo "zip: kx52-$version/: $listing"
e2e_check "the zip holds the game, its data, README.txt and LICENSE.txt" \
  [ "$listing" = "$GAME_FILES " ]
e2e_check "README.txt is README.md with Windows line ends" \
  windows_copy_of "$unpacked/README.txt" "$root/README.md"
e2e_check "LICENSE.txt is LICENSE with Windows line ends" \
  windows_copy_of "$unpacked/LICENSE.txt" "$root/LICENSE"

# Wine, bounded in time. Shortcuts made in the prefix stay there: Wine's
# menu builder would copy them into the desktop's own menu.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"
in_wine() {
  timeout 120 "$E2E_GAME_LAUNCHER" "$@"
}

UNINSTALL_KEY='Software\Microsoft\Windows\CurrentVersion\Uninstall\kx52'

# Prints value NAME of the uninstall key under ROOT (HKLM or HKCU); fails
# when the key or the value is missing.
uninstall_value() {
  local value
  value=$(in_wine reg query "$1\\$UNINSTALL_KEY" /v "$2" 2>/dev/null | tr -d '\r' |
    sed -n "s/^ *$2 *REG_[A-Z_]* *//p")
  [ -n "$value" ] && echo "$value"
}

# True when there is no uninstall key under ROOT.
no_key() {
  ! in_wine reg query "$1\\$UNINSTALL_KEY" >/dev/null 2>&1
}

# Prints the Unix path of a Windows path, or of a folder variable such as %APPDATA%.
unix_path() {
  local windows
  # cmd quotes back an argument that holds a space.
  windows=$(in_wine cmd /c echo "$1" 2>/dev/null | tr -d '\r"')
  in_wine winepath -u "$windows" 2>/dev/null | tr -d '\r'
}

# True when FOLDER holds the game's files and the uninstaller.
installed_files() {
  local file
  for file in $GAME_FILES uninstall.exe; do
    [ -f "$1/$file" ] || { echo "missing: $1/$file"; return 1; }
  done
}

# Counts the lines of stdin that end in TEXT.
count_ending() {
  # Through the environment: awk -v would read the path's backslashes as escapes.
  TEXT=$1 awk 'BEGIN { text = ENVIRON["TEXT"] }
    substr($0, length($0) - length(text) + 1) == text { n++ } END { print n + 0 }'
}

# True when the shortcut LNK starts the game WINDOWS_FOLDER\kx52.exe in
# that folder and takes its icon from it: the link names the exe twice
# (target and icon) and the folder once, in 8-bit or 16-bit characters (a
# 16-bit string may follow its length, which can read as a character).
shortcut_to() {
  local names
  names=$({ strings "$1" && strings -el "$1"; } 2>/dev/null)
  [ "$(count_ending "$2\kx52.exe" <<<"$names")" = 2 ] && [ "$(count_ending "$2" <<<"$names")" = 1 ]
}

# Waits up to 30 s for PATH to go: the uninstaller runs on from a copy of
# itself in the temporary folder after the command has returned.
gone() {
  e2e_wait_for 30 test ! -e "$1"
}

e2e_start_xvfb
mkdir -p "$E2E_TMP/elsewhere"

# One install and uninstall in MODE (AllUsers or CurrentUser), its keys
# under ROOT and its Start menu in the folder variable PROGRAMS; with
# "play", the installed game is started too.
install_and_uninstall() {
  local mode=$1 root_key=$2 programs=$3 play=${4:-} status location folder lnk quiet uninstaller args
  in_wine "$setup" /S "/$mode" >/dev/null 2>&1
  status=$?
  e2e_check "$mode: the silent install ends with status 0 (got $status)" [ "$status" = 0 ]
  location=$(uninstall_value "$root_key" InstallLocation)
  folder=$(unix_path "$location")
  lnk=$(unix_path "$programs")/kx52.lnk
  echo "$mode: installed in $location ($folder)"
  echo "$mode: $root_key key: $(in_wine reg query "$root_key\\$UNINSTALL_KEY" 2>/dev/null | tr -d '\r' | sed -n 's/^ *\([A-Za-z]*\) *REG_[A-Z_]* *\(.*\)/\1=\2;/p' | tr '\n' ' ')"
  e2e_check "$mode: the uninstall key names the folder and version" \
    [ -n "$location" -a "$(uninstall_value "$root_key" DisplayVersion)" = "$version" ]
  e2e_check "$mode: the game, its data and the uninstaller are in the folder" installed_files "$folder"
  e2e_check "$mode: a Start-menu entry starts the installed game in its folder, with its icon" \
    shortcut_to "$lnk" "$location"

  if [ -n "$play" ]; then
    # Started from another folder: the installed game finds its own data.
    cd "$E2E_TMP/elsewhere" || exit 1
    E2E_GAME="$folder/kx52.exe" e2e_start_game >/dev/null
    e2e_check "$mode: the installed game shows its text" e2e_wait_text 30
    status=$(e2e_quit 20)
    e2e_check "$mode: Esc ends the installed game with status 0 (got $status)" [ "$status" = 0 ]
  fi

  # What Windows runs to remove the program without questions.
  quiet=$(uninstall_value "$root_key" QuietUninstallString)
  echo "$mode: QuietUninstallString: $quiet"
  uninstaller=${quiet#\"}
  uninstaller=${uninstaller%%\"*}
  args=${quiet##*\"}
  # shellcheck disable=SC2086 # the arguments are split as Windows splits them
  in_wine "$uninstaller" $args >/dev/null 2>&1
  gone "$folder"
  e2e_check "$mode: the uninstall removes the folder" [ ! -e "$folder" ]
  e2e_check "$mode: the uninstall removes the Start-menu entry" [ ! -e "$lnk" ]
  e2e_check "$mode: the uninstall removes the uninstall key" no_key "$root_key"
}

install_and_uninstall AllUsers HKLM '%ProgramData%\Microsoft\Windows\Start Menu\Programs' play
install_and_uninstall CurrentUser HKCU '%APPDATA%\Microsoft\Windows\Start Menu\Programs'
e2e_finish windows_packages
