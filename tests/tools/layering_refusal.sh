#!/usr/bin/env bash
# The layering check refuses platform work in src/: given a source that
# includes an operating system's header or asks which system it is built
# for, it fails and names each such line, and it lets the game's own
# headers, the standard library's and include guards pass.
#
#   tests/tools/layering_refusal.sh SOURCE_DIR
set -u
source_dir=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/playfield"

refused=('#include <unistd.h>' '#include <poll.h>' '#include <fcntl.h>' '#include <sys/stat.h>'
  '#include <windows.h>' '#include <X11/Xlib.h>' '#ifdef _WIN32' '#ifndef _WIN32'
  '#if defined __EMSCRIPTEN__' '#elif defined(__unix__)' '#if defined __linux__'
  '#ifdef ALLEGRO_WINDOWS' '#if defined ALLEGRO_WITH_XWINDOWS && defined ALLEGRO_USE_CONSTRUCTOR')
allowed=('#ifndef KX52_TEXT_H' '#include <cstdio>' '#include <allegro.h>' '#include "state/platform.h"'
  '#if 0')
printf '%s\n' "${allowed[@]}" "${refused[@]}" >"$tree/src/playfield/text.cpp"

output=$(cmake -DSOURCE_DIR="$tree" -P "$source_dir/tests/layout.cmake" 2>&1)
status=$?
failed=0
if [ "$status" -eq 0 ]; then
  echo "FAIL: the check passed a source full of platform work"
  failed=1
fi
for line in "${refused[@]}"; do
  if ! grep -qF -- "$line is platform work" <<<"$output"; then
    echo "FAIL: not refused: $line"
    failed=1
  fi
done
for line in "${allowed[@]}"; do
  if grep -qF -- "$line is" <<<"$output"; then
    echo "FAIL: refused, though not platform work: $line"
    failed=1
  fi
done
[ "$failed" -eq 0 ] && echo "ok: ${#refused[@]} lines of platform work refused, ${#allowed[@]} others let pass"
exit "$failed"
