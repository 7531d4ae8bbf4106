#!/usr/bin/env bash
# Sets up and builds the game, then plays it from build/run. An argument
# names the text file to play instead of the game's own source.
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
if [ $# -gt 0 ]; then
  args=("$(realpath -- "$1")")
fi
bash tools/setup.sh
cd build/run
exec ./kx52 "${args[@]}"
