#!/usr/bin/env bash
# Builds the Windows game on Debian: kx52.exe cross-compiled with mingw-w64
# against static Allegro 4.4 and DUMB built here from Debian's source
# packages, into build-windows/run/; the zip a Windows player unpacks, and
# the installer made with NSIS. With "test", then runs the Windows checks
# under Wine.
#
#   tools/windows.sh          build the exe, the zip and the installer
#   tools/windows.sh test     the same, then the checks under Wine
#
# The library sources and their builds are kept in build-windows/deps/, so
# only the first run fetches and compiles them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
deps=$out/deps
prefix=$deps/prefix
target=x86_64-w64-mingw32
toolchain=$root/cmake/mingw-w64-x86_64.cmake
jobs=$(nproc)

case ${1:-} in
  "") bash tools/setup.sh windows ;;
  test) bash tools/setup.sh windows-test ;;
  *) echo "usage: tools/windows.sh [test]" >&2; exit 2 ;;
esac

# The fetch of the library sources, shared with tools/web.sh.
# shellcheck disable=SC2034  # read by the sourced script
build_name=windows
. tools/lib/library_sources.sh

# Unpacks the tarballs into deps/src with the project's own changes to them
# (ports/allegro-windows, each explained in its file): the patches, and the
# drivers of its src/ put into Allegro's src/win/. When those change, the
# libraries are unpacked and built again.
unpack_sources() {
  local stamp patch_file
  stamp=$(cat ports/allegro-windows/*.patch ports/allegro-windows/src/*.c | sha256sum | cut -d' ' -f1)
  [ "$(cat "$deps/src/.patched" 2>/dev/null)" = "$stamp" ] && return 0
  rm -rf "$deps/src" "$deps/prefix" "$deps/allegro-build" "$deps/dumb-build"
  mkdir -p "$deps/src"
  tar -xzf "$(tarball allegro4.4)" -C "$deps/src"
  tar -xzf "$(tarball libdumb)" -C "$deps/src"
  for patch_file in ports/allegro-windows/allegro-*.patch; do
    patch -s -p1 -d "$deps"/src/allegro-4.4* <"$patch_file"
  done
  cp ports/allegro-windows/src/*.c "$deps"/src/allegro-4.4*/src/win/
  echo "$stamp" >"$deps/src/.patched"
}

# Builds static Allegro with its own CMake: the library alone.
build_allegro() {
  [ -e "$prefix/lib/liballeg.a" ] && return 0
  echo "windows: building static Allegro for $target"
  cmake -S "$deps"/src/allegro-4.4* -B "$deps/allegro-build" -Wno-dev \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSHARED=OFF \
    -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF >/dev/null
  cmake --build "$deps/allegro-build" -j"$jobs" >"$deps/allegro-build.log" 2>&1 ||
    { tail -n 20 "$deps/allegro-build.log" >&2; exit 1; }
  cmake --install "$deps/allegro-build" >/dev/null
}

# Compiles C files into a static library: LIB OBJECTS FLAGS... -- FILES...
compile_library() {
  local lib=$1 objects=$2 flags=() file
  shift 2
  while [ "$1" != -- ]; do
    flags+=("$1")
    shift
  done
  shift
  mkdir -p "$objects"
  for file in "$@"; do
    "$target-gcc-posix" -O2 "${flags[@]}" -c "$file" -o "$objects/$(basename "$file" .c).o"
  done
  "$target-ar" rcs "$lib" "$objects"/*.o
}

# Builds DUMB and its Allegro glue (aldmb): its Makefile asks questions, and
# its sources compile as they are.
build_dumb() {
  local src
  [ -e "$prefix/lib/libaldmb.a" ] && return 0
  echo "windows: building DUMB for $target"
  src=$(echo "$deps"/src/dumb-0.9.3*)
  rm -rf "$deps/dumb-build"
  compile_library "$prefix/lib/libdumb.a" "$deps/dumb-build/core" -I"$src/include" -- \
    "$src"/src/core/*.c "$src"/src/helpers/*.c "$src"/src/it/*.c
  compile_library "$prefix/lib/libaldmb.a" "$deps/dumb-build/allegro" \
    -I"$src/include" -I"$prefix/include" -DALLEGRO_STATICLINK -- "$src"/src/allegro/*.c
  cp "$src/include/dumb.h" "$src/include/aldumb.h" "$prefix/include/"
}

# Builds the game with the project's CMake into build-windows/, its run
# folder build-windows/run/.
build_game() {
  echo "windows: building kx52.exe"
  cmake -S "$root" -B "$out" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DKX52_WINDOWS_PREFIX="$prefix" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$out" -j"$jobs"
  # The run folder holds the game under its Windows name.
  cp "$out/kx52.exe" "$out/run/kx52.exe"
}

version=$(sed -n 's/^project(kx52 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
stage=$out/zip/kx52-$version

# Packs the run folder, the player's README and the licence into the zip.
# The two texts get names and line ends that Windows' Notepad opens as they
# are.
pack_zip() {
  local zip=$out/kx52-$version-windows-x86_64.zip
  rm -rf "$out/zip" "$zip"
  mkdir -p "$stage"
  cp "$out"/run/kx52.exe "$out"/run/kx52.cpp "$out"/run/sounds.dat "$out"/run/tapeswirl.mod \
    "$stage/"
  sed -e "s/@VERSION@/$version/" -e 's/\r*$/\r/' dist/windows-readme.txt >"$stage/README.txt"
  sed 's/\r*$/\r/' LICENSE >"$stage/LICENSE.txt"
  (cd "$out/zip" && zip -qr "$zip" "kx52-$version")
  echo "windows: $zip ($(stat -c %s "$zip") bytes)"
}

# Makes the installer from the zip's folder with NSIS (dist/kx52.nsi).
pack_installer() {
  local setup=$out/kx52-$version-setup.exe
  rm -f "$setup"
  makensis -V2 -DVERSION="$version" -DFILES="$stage" -DICON="$root/assets/kx52.ico" \
    -DOUTFILE="$setup" dist/kx52.nsi
  echo "windows: $setup ($(stat -c %s "$setup") bytes)"
}

# Runs the Windows checks under Wine, each test with its own Xvfb, in the
# build's own Wine prefix (made once); ends with a count of the tests.
run_tests() {
  local test passed=0 failed=0
  # Wine's own errors only: a game that ends early then says why.
  export WINEPREFIX=$out/wine WINEDEBUG=-all,err+all
  # No .NET or HTML engine to offer to install: the game needs neither.
  export WINEDLLOVERRIDES="mscoree,mshtml="
  export E2E_GAME=./kx52.exe KX52_RUN_DIR=$out/run KX52_SOURCE_DIR=$root
  # 64-bit Wine itself: Debian's wine wrapper warns on every start when its
  # 32-bit half is missing. The first start in a prefix is slow.
  E2E_GAME_LAUNCHER=$(command -v wine64 || echo /usr/lib/wine/wine64)
  export E2E_GAME_LAUNCHER KX52_FOCUS_BY_POINTER=1 KX52_START_TIMEOUT=60
  # Wine names the X window's class after the exe.
  export KX52_WINDOW_CLASS=kx52.exe
  if [ ! -e "$WINEPREFIX/system.reg" ]; then
    echo "windows: making the Wine prefix"
    "$E2E_GAME_LAUNCHER" wineboot --init >/dev/null 2>&1
    wineserver --wait
  fi
  export KX52_WINDOWS_ZIP=$out/kx52-$version-windows-x86_64.zip
  export KX52_WINDOWS_SETUP=$out/kx52-$version-setup.exe
  # The Windows-only checks, then the Linux window, play and window scale
  # tests as they are, then the zip and the installer.
  for test in windows windows_sound_buffer windows_stalled_sound windows_display_loss window play window_scale windows_packages; do
    echo "== windows: $test"
    if bash "tests/e2e/$test.sh"; then
      passed=$((passed + 1))
    else
      failed=$((failed + 1))
    fi
    # Whatever Wine still runs in this prefix belonged to that test's display.
    wineserver --kill 2>/dev/null || true
    wineserver --wait 2>/dev/null || true
  done
  echo "windows: $passed passed, $failed failed"
  [ "$failed" -eq 0 ]
}

mkdir -p "$deps"
fetch_sources
unpack_sources
build_allegro
build_dumb
build_game
pack_zip
pack_installer
if [ "${1:-}" = test ]; then
  run_tests
fi
