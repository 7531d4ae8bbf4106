#!/usr/bin/env bash
# Sets up and builds the game, then plays it from build/run. An argument
# names the text file to play instead of the game's own source. Only the
# game and its run folder are built (the play preset): tests, benchmarks,
# generators and tools wait for tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
args=()
if [ $# -gt 0 ]; then
  args=("$(realpath -- "$1")")
fi
bash tools/setup.sh play
cd build/run
exec ./kx52 "${args[@]}"
