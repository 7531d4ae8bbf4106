#!/usr/bin/env bash
# Builds the browser game with Debian's emscripten: Allegro 4.4 and DUMB
# compiled from the same upstream tarballs as the Windows build, with the
# browser drivers of ports/allegro-web, and the game from src/, into
# build-web/site/ (a folder of static files), packed as the zip.
#
#   tools/web.sh          build the site and the zip
#   tools/web.sh serve    build, then serve the site on localhost, as a static
#                         host should (tools/lib/web_serve.py; KX52_WEB_PORT,
#                         8052 unless set)
#   tools/web.sh test     build, then run the browser tests (Chromium through
#                         Playwright, Firefox through puppeteer-core)
#   tools/web.sh bench    build, then measure the page (docs/performance.md)
#   tools/web.sh audit    build, then measure the site as tools/web.sh serve
#                         serves it: Lighthouse, a phone's first load, and
#                         the bytes of a first visit (docs/performance.md)
#
# The library sources and their builds are kept in build-web/deps/, so only
# the first run fetches and compiles them.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
deps=$out/deps
prefix=$deps/prefix
site=$out/site
port=$root/ports/allegro-web
jobs=$(nproc)
[ "$jobs" -gt 2 ] && jobs=2
# The libraries' C, with WebAssembly's vectors and bulk memory as the game's,
# built for size (-Os) but for the code each frame runs through (Allegro's
# C drawing routines and the browser drivers, -O2): docs/performance.md
# has the figures of both.
library_flags="-msimd128 -mbulk-memory"
size_flags=-Os
speed_flags=-O2
# Debian's emscripten runs its tools with the machine's node, which does
# not look in Debian's own folder of node modules.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

case ${1:-} in
  "" | serve) bash tools/setup.sh web ;;
  test | bench | audit) bash tools/setup.sh web-test ;;
  *) echo "usage: tools/web.sh [serve|test|bench|audit]" >&2; exit 2 ;;
esac

# The fetch of the library sources, shared with tools/windows.sh.
# shellcheck disable=SC2034  # read by the sourced script
build_name=web
. tools/lib/library_sources.sh

# Unpacks the tarballs into deps/src, once.
unpack_sources() {
  [ -e "$deps/src/.unpacked" ] && return 0
  rm -rf "$deps/src" "$prefix"
  mkdir -p "$deps/src"
  tar -xzf "$(tarball allegro4.4)" -C "$deps/src"
  tar -xzf "$(tarball libdumb)" -C "$deps/src"
  touch "$deps/src/.unpacked"
}

# Compiles C files with emcc into OBJECTS, two at a time: OBJECTS FLAGS...
# -- FILES...
compile_objects() {
  local objects=$1 flags
  read -r -a flags <<<"$library_flags"
  shift
  while [ "$1" != -- ]; do
    flags+=("$1")
    shift
  done
  shift
  mkdir -p "$objects"
  printf '%s\n' "$@" | xargs -P "$jobs" -I{} sh -c \
    'emcc "$@" -c "$0" -o "'"$objects"'/$(basename "$0" .c).o"' {} "${flags[@]}"
}

# Packs OBJECTS into the static library LIB.
pack_library() {
  mkdir -p "$(dirname "$1")"
  rm -f "$1"
  emar rcs "$1" "$2"/*.o
}

# Compiles C files with emcc into a static library: LIB OBJECTS FLAGS...
# -- FILES...
compile_library() {
  local lib=$1 objects=$2
  shift 2
  rm -rf "$objects"
  compile_objects "$objects" "$@"
  pack_library "$lib" "$objects"
}

# The Allegro source files of one list in Allegro's own CMake file list.
allegro_list() {
  sed -n "/^set($1\$/,/^ *)/p" "$allegro/cmake/FileList.cmake" | grep -o 'src/[^ ]*[.]c' |
    sed "s|^|$allegro/|"
}

# Builds Allegro's platform-free core and its C drawing routines with the
# browser drivers. The port's files count in the stamp, so a change to them
# builds the library again.
build_allegro() {
  local stamp
  stamp=$(echo "$library_flags $size_flags $speed_flags" |
    cat - "$port"/include/allegro/platform/* "$port"/src/*.[ch] |
    sha256sum | cut -d' ' -f1)
  [ "$(cat "$prefix/lib/.allegro" 2>/dev/null)" = "$stamp" ] && return 0
  echo "web: building Allegro with the browser drivers"
  # Allegro's own allegro/platform/*.h.cmake are templates; the port's
  # configured headers come first.
  local core draw objects=$deps/allegro-build
  local flags=(-DALLEGRO_SRC -I"$port/include" -I"$allegro/include" -I"$port/src" -w)
  # The mixer runs on the audio thread, in a module of its own (build_mixer).
  mapfile -t core < <(allegro_list ALLEGRO_SRC_FILES | grep -v '/src/mixer[.]c$')
  mapfile -t draw < <(allegro_list ALLEGRO_SRC_C_FILES)
  rm -rf "$objects"
  compile_objects "$objects" "$size_flags" "${flags[@]}" -- "${core[@]}" "$allegro/src/unix/ufile.c"
  compile_objects "$objects" "$speed_flags" "${flags[@]}" -- "${draw[@]}" "$port"/src/*.c
  pack_library "$prefix/lib/liballeg.a" "$objects"
  echo "$stamp" >"$prefix/lib/.allegro"
}

# Builds the sound's mixer for the audio worklet, kx52_mixer.wasm: Allegro's
# mixer.c with the port's glue to it, a module of its own with no runtime
# (STANDALONE_WASM), the player's only code beside web_player.js.
build_mixer() {
  local flags
  echo "web: building kx52_mixer.wasm"
  mkdir -p "$out/mixer"
  read -r -a flags <<<"$library_flags"
  emcc "${flags[@]}" "$speed_flags" -DALLEGRO_SRC -I"$port/include" -I"$allegro/include" -I"$port/src" -w \
    --no-entry -sSTANDALONE_WASM -sALLOW_MEMORY_GROWTH -sMALLOC=emmalloc -sEXPORTED_FUNCTIONS=_malloc \
    "$port/mixer/wmixer.c" "$allegro/src/mixer.c" -o "$out/mixer/kx52_mixer.wasm"
}

# Builds DUMB and its Allegro glue, as tools/windows.sh does.
build_dumb() {
  local src
  [ "$(cat "$prefix/lib/.dumb" 2>/dev/null)" = "$library_flags $size_flags" ] && return 0
  echo "web: building DUMB"
  src=$(echo "$deps"/src/dumb-0.9.3*)
  mkdir -p "$prefix/include"
  compile_library "$prefix/lib/libdumb.a" "$deps/dumb-build/core" "$size_flags" -I"$src/include" -w -- \
    "$src"/src/core/*.c "$src"/src/helpers/*.c "$src"/src/it/*.c
  compile_library "$prefix/lib/libaldmb.a" "$deps/dumb-build/allegro" "$size_flags" \
    -I"$src/include" -I"$port/include" -I"$allegro/include" -w -- "$src"/src/allegro/*.c
  cp "$src/include/dumb.h" "$src/include/aldumb.h" "$prefix/include/"
  echo "$library_flags $size_flags" >"$prefix/lib/.dumb"
}

# Builds kx52.js and kx52.wasm with the project's CMake into build-web/game.
build_game() {
  echo "web: building kx52.js and kx52.wasm"
  # The install prefix only names the last folder of the data file lookup,
  # which the browser's file system does not have: the usual one.
  emcmake cmake -S "$root" -B "$out/game" -DKX52_WEB_PREFIX="$prefix" \
    -DKX52_WEB_ALLEGRO="$allegro" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$out/game" -j"$jobs" --target kx52
}

# Gathers every file of the site into build-web/files (the page, the game,
# its data files and its icons), then lays the site out in build-web/site
# with the build's files in a folder named after their digest. The game
# worker is not among them: it is in kx52.js (cmake/web.cmake).
make_site() {
  local files=$out/files
  rm -rf "$files"
  mkdir -p "$files"
  find dist/web -maxdepth 1 -type f ! -name game_worker.js -exec cp -t "$files/" {} +
  cp "$port/src/web_host.js" "$port/src/web_player.js" "$out/mixer/kx52_mixer.wasm" "$out/game/kx52.js" "$out/game/kx52.wasm" src/shell/kx52.cpp \
    assets/tapeswirl.mod assets/icons/kx52-192.png assets/icons/kx52-512.png \
    assets/icons/kx52-maskable-512.png "$files/"
  cp assets/icons/kx52-16.png "$files/favicon-16.png"
  cp assets/icons/kx52-32.png "$files/favicon-32.png"
  tools/lib/web_site.sh "$files" "$site"
}

# Packs the site, its README for players and hosts and the licence into
# the zip.
pack_zip() {
  local version zip stage
  version=$(sed -n 's/^project(kx52 VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
  zip=$out/kx52-$version-web.zip
  stage=$out/zip/kx52-$version-web
  rm -rf "$out/zip" "$zip"
  mkdir -p "$stage"
  cp -r "$site"/. "$stage/"
  sed "s/@VERSION@/$version/" dist/web-readme.txt >"$stage/README.txt"
  cp LICENSE "$stage/"
  (cd "$out/zip" && zip -qr "$zip" "kx52-$version-web")
  echo "web: $zip"
}

# Serves the site on localhost until interrupted: the precompressed files
# and the cache headers a static host should send.
serve_site() {
  local port=${KX52_WEB_PORT:-8052}
  echo "web: serving $site at http://127.0.0.1:$port/ (Ctrl+C ends)"
  exec python3 tools/lib/web_serve.py "$site" "$port"
}

# Installs the checks' npm packages from the committed lock file.
install_test_packages() {
  [ tests/web/package-lock.json -ot tests/web/node_modules/.package-lock.json ] && return 0
  echo "web: installing the checks' npm packages"
  npm --prefix tests/web ci --no-audit --no-fund >/dev/null
}

# Builds the frame replay twice, for the browser and for the desktop (in
# build-web/native), and keeps what the desktop one prints.
build_replay() {
  echo "web: building the frame replay for the browser and the desktop"
  cmake --build "$out/game" -j"$jobs" --target kx52_frame_replay >/dev/null
  cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
  cmake --build "$out/native" -j"$jobs" --target kx52_frame_replay >/dev/null
  rm -rf "$out/replay"
  mkdir -p "$out/replay"
  cp "$out/game/kx52_frame_replay.js" "$out/game/kx52_frame_replay.wasm" tests/web/replay.html \
    "$out/replay/"
  "$out/native/kx52_frame_replay" >"$out/replay/desktop.txt"
}

# Runs the browser checks in Chromium, then the page checks in Firefox;
# each ends with a line that counts its checks.
run_tests() {
  local status=0
  install_test_packages
  build_replay
  node tests/web/run.mjs "$site" "$out/replay" "$out/replay/desktop.txt" "$out/files" || status=1
  node tests/web/firefox.mjs "$site" || status=1
  return "$status"
}

mkdir -p "$deps" "$prefix/include" "$prefix/lib"
fetch_sources
unpack_sources
allegro=$(echo "$deps"/src/allegro-4.4*)
build_allegro
build_dumb
build_mixer
build_game
make_site
pack_zip
case ${1:-} in
  serve) serve_site ;;
  test) run_tests ;;
  bench)
    install_test_packages
    node tests/web/bench.mjs "$site" "${KX52_BENCH_SECONDS:-30}"
    ;;
  audit)
    install_test_packages
    node tests/web/audit.mjs "$site" "${KX52_AUDIT_RUNS:-3}"
    ;;
esac
