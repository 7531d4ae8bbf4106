#!/usr/bin/env bash
# Sets up and builds the game with its tests, then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
cd build
ctest --output-on-failure -j"$(nproc)" "$@"
