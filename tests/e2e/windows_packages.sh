#!/usr/bin/env bash
# The Windows packages that tools/windows.sh makes (KX52_WINDOWS_ZIP and
# KX52_WINDOWS_SETUP): what the zip holds, and the installer under Wine. A
# silent install for all users puts the game, its Start-menu entry and its
# uninstall key in place, and the installed game opens its window; a second
# install, for the current user, is removed by its own uninstaller without
# touching the first, and the quiet uninstall that Windows' list of
# programs runs removes the first: nothing of either is left. tools/windows.sh
# test runs it with Wine as E2E_GAME_LAUNCHER and its own WINEPREFIX.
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
e2e_check "README.txt is the player's README with its version, with Windows line ends" \
  windows_copy_of "$unpacked/README.txt" <(sed "s/@VERSION@/$version/" "$root/dist/windows-readme.txt")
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
# that folder with --scale auto and takes its icon from it: the link names
# the exe twice (target and icon), the folder once and the arguments, in
# 8-bit or 16-bit characters (a 16-bit string may follow its length, which
# can read as a character).
shortcut_to() {
  local names
  names=$({ strings "$1" && strings -el "$1"; } 2>/dev/null)
  [ "$(count_ending "$2\kx52.exe" <<<"$names")" = 2 ] && [ "$(count_ending "$2" <<<"$names")" = 1 ] &&
    [ "$(count_ending "--scale auto" <<<"$names")" -ge 1 ]
}

# Waits up to 30 s for PATH to go: the uninstaller runs on from a copy of
# itself in the temporary folder after the command has returned.
gone() {
  e2e_wait_for 30 test ! -e "$1"
}

e2e_start_xvfb
mkdir -p "$E2E_TMP/elsewhere"

# The install in each mode: its key under HKLM or HKCU, and the folder
# variable of its Start menu.
declare -A ROOT_KEY=([AllUsers]=HKLM [CurrentUser]=HKCU)
declare -A PROGRAMS=([AllUsers]='%ProgramData%\Microsoft\Windows\Start Menu\Programs'
                     [CurrentUser]='%APPDATA%\Microsoft\Windows\Start Menu\Programs')
# Filled by install: the Windows folder of each mode's install, its Unix
# path, and the Unix path of its Start-menu entry.
declare -A LOCATION FOLDER LNK

# A silent install in MODE (AllUsers or CurrentUser) and what it leaves.
install() {
  local mode=$1 root_key=${ROOT_KEY[$1]} status
  in_wine "$setup" /S "/$mode" >/dev/null 2>&1
  status=$?
  e2e_check "$mode: the silent install ends with status 0 (got $status)" [ "$status" = 0 ]
  LOCATION[$mode]=$(uninstall_value "$root_key" InstallLocation)
  FOLDER[$mode]=$(unix_path "${LOCATION[$mode]}")
  LNK[$mode]=$(unix_path "${PROGRAMS[$mode]}")/kx52.lnk
  echo "$mode: installed in ${LOCATION[$mode]} (${FOLDER[$mode]})"
  echo "$mode: $root_key key: $(in_wine reg query "$root_key\\$UNINSTALL_KEY" 2>/dev/null | tr -d '\r' |
    sed -n 's/^ *\([A-Za-z]*\) *REG_[A-Z_]* *\(.*\)/\1=\2;/p' | tr '\n' ' ')"
  still_installed "$mode" "the install"
}

# Checks that MODE's install is whole, after WHAT.
still_installed() {
  local mode=$1 what=$2 root_key=${ROOT_KEY[$1]}
  e2e_check "$mode: after $what, the uninstall key names the folder and version" \
    [ -n "${LOCATION[$mode]}" -a "$(uninstall_value "$root_key" DisplayVersion)" = "$version" ]
  e2e_check "$mode: after $what, the game, its data and the uninstaller are in the folder" \
    installed_files "${FOLDER[$mode]}"
  e2e_check "$mode: after $what, a Start-menu entry starts the game in its folder, with its icon" \
    shortcut_to "${LNK[$mode]}" "${LOCATION[$mode]}"
}

# Checks that nothing of MODE's install is left, after WHAT.
nothing_left() {
  local mode=$1 what=$2
  # The uninstaller runs a copy of itself and returns at once, and removes
  # the folder first: each of its steps is waited for.
  gone "${FOLDER[$mode]}"
  gone "${LNK[$mode]}"
  e2e_wait_for 30 no_key "${ROOT_KEY[$mode]}"
  e2e_check "$mode: $what removes the folder" [ ! -e "${FOLDER[$mode]}" ]
  e2e_check "$mode: $what removes the Start-menu entry" [ ! -e "${LNK[$mode]}" ]
  e2e_check "$mode: $what removes the uninstall key" no_key "${ROOT_KEY[$mode]}"
}

install AllUsers
# Started from another folder: the installed game finds its own data.
cd "$E2E_TMP/elsewhere" || exit 1
E2E_GAME="${FOLDER[AllUsers]}/kx52.exe" e2e_start_game >/dev/null
e2e_check "AllUsers: the installed game shows its text" e2e_wait_text 30
status=$(e2e_quit 20)
e2e_check "AllUsers: Esc ends the installed game with status 0 (got $status)" [ "$status" = 0 ]

# Both at once: the uninstaller of the one for the current user, started
# from its folder with no mode given (as by a double-click), removes that
# one only.
install CurrentUser
in_wine "${LOCATION[CurrentUser]}\\uninstall.exe" /S >/dev/null 2>&1
nothing_left CurrentUser "its uninstaller"
still_installed AllUsers "the other uninstall"

# What Windows' list of programs runs to remove one without questions.
quiet=$(uninstall_value HKLM QuietUninstallString)
echo "AllUsers: QuietUninstallString: $quiet"
uninstaller=${quiet#\"}
uninstaller=${uninstaller%%\"*}
# shellcheck disable=SC2086 # the arguments are split as Windows splits them
in_wine "$uninstaller" ${quiet##*\"} >/dev/null 2>&1
nothing_left AllUsers "the quiet uninstall"
e2e_finish windows_packages
