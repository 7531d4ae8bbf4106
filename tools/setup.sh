#!/usr/bin/env bash
# Installs the Debian packages the game needs (with "test", those the tests
# need too), configures and builds it into build/. Installs nothing that is
# already there; uses sudo when not run as root.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++ cmake make pkg-config liballegro4-dev libdumb1-dev libaldmb1-dev)
if [ "${1:-}" = test ]; then
  packages+=(googletest libgtest-dev libbenchmark-dev xvfb xdotool x11-utils
             imagemagick sox alsa-utils clang libclang-rt-14-dev valgrind)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

tests=OFF
[ "${1:-}" = test ] && tests=ON
cmake -S . -B build -DKX52_TESTS=$tests >/dev/null
cmake --build build -j"$(nproc)"
