#!/usr/bin/env bash
# Installs the Debian packages the game needs (with "test", those the tests
# need too), configures and builds it into build/: with "play", only the
# game and its run folder. With "windows" or "windows-test" it installs only
# what tools/windows.sh needs, with "web" or "web-test" only what
# tools/web.sh needs (with "web-latency" also what
# tools/web_sound_latency.sh needs), and builds nothing. Installs nothing
# that is already there; uses sudo when not run as root, and when neither
# root nor sudo is at hand prints the one command to run and stops.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config dpkg-dev liballegro4-dev libx11-dev libxrandr-dev libxinerama-dev
          libasound2-dev libdumb1-dev libaldmb1-dev)
if [ "${1:-}" = test ]; then
  packages+=(googletest libgtest-dev jq libxml2-utils libbenchmark-dev xvfb xdotool x11-utils
             imagemagick sox alsa-utils clang libclang-rt-14-dev valgrind
             clang-format desktop-file-utils appstream man-db groff-base lintian
             dpkg-dev file hyperfine libglib2.0-bin git xz-utils
             libpng-dev libxtst-dev shellcheck libebur128-dev
             xfwm4 openbox x11-xserver-utils strace python3
             pipewire pipewire-alsa pipewire-pulse wireplumber pulseaudio-utils dbus
             libpipewire-0.3-dev libasound2-dev)
fi

# The Windows build (tools/windows.sh): the cross compilers, patch, zip and
# NSIS for the installer; its checks run the exe under Wine and read its
# resources with icoutils.
windows=(cmake make mingw-w64 patch zip nsis)
windows_test=(wine wine64 icoutils xvfb xdotool x11-utils imagemagick sox alsa-utils)
# The browser build (tools/web.sh): Debian's emscripten, zip and brotli; its checks
# drive Debian's chromium with Playwright and firefox-esr with
# puppeteer-core (over WebDriver BiDi), both installed by npm from the lock
# file in tests/web, and compare its frames with the desktop build's.
web=(cmake make emscripten zip python3 brotli)
web_test=(chromium firefox-esr g++ pkg-config liballegro4-dev libx11-dev libxrandr-dev libxinerama-dev
          libasound2-dev libdumb1-dev libaldmb1-dev)
# A machine whose node comes from elsewhere has that node's own npm, which
# Debian's npm package would conflict with: Debian's only where none is.
command -v npm >/dev/null || web_test+=(npm)
# The browser's sound latency (tools/web_sound_latency.sh): a desktop's
# sound server, started privately by tools/lib/sound_server.sh, and its
# recorder's build.
web_latency=(pipewire pipewire-pulse pipewire-alsa wireplumber pulseaudio-utils dbus
             libpipewire-0.3-dev gcc pkg-config)
case ${1:-} in
  test) packages+=("${windows[@]}" "${windows_test[@]}" "${web[@]}" "${web_test[@]}") ;;
  windows) packages=("${windows[@]}") ;;
  windows-test) packages=("${windows[@]}" "${windows_test[@]}") ;;
  web) packages=("${web[@]}") ;;
  web-test) packages=("${web[@]}" "${web_test[@]}") ;;
  web-latency) packages=("${web[@]}" "${web_test[@]}" "${web_latency[@]}") ;;
esac

# Another apt at work (unattended upgrades, a second set-up) holds its
# locks for a while: wait up to 10 minutes for them instead of failing.
APT_LOCK_WAIT=600

# Updates apt's package lists. apt-get waits for dpkg's lock by itself
# (DPkg::Lock::Timeout), but not for the lists' own lock, which another
# update holds: while that is the error, it is tried again every 5 s.
apt_update() {
  local waited=0 errors
  errors=$(mktemp)
  until $sudo apt-get -o DPkg::Lock::Timeout=$APT_LOCK_WAIT update -qq 2>"$errors"; do
    if ! grep -q 'Could not get lock' "$errors" || [ "$waited" -ge "$APT_LOCK_WAIT" ]; then
      cat "$errors" >&2
      rm -f "$errors"
      return 1
    fi
    [ "$waited" -eq 0 ] && echo "Waiting for another apt to let go of the package lists"
    sleep 5
    waited=$((waited + 5))
  done
  cat "$errors" >&2
  rm -f "$errors"
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null; then
      echo "kx52: these Debian packages are missing; as root, run:" >&2
      echo "  apt-get install ${missing[*]}" >&2
      exit 1
    fi
    sudo="sudo"
  fi
  echo "Installing: ${missing[*]}"
  apt_update
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=$APT_LOCK_WAIT \
    install -y -qq "${missing[@]}" >/dev/null
fi

# The Windows and browser builds need the packages only.
case ${1:-} in windows* | web*) exit 0 ;; esac

case ${1:-} in
  test) configure=test build=test ;;
  play) configure=default build=play ;;
  *) configure=default build=default ;;
esac
cmake --preset "$configure" >/dev/null
cmake --build --preset "$build" -j"$(nproc)"
