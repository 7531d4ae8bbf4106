#!/usr/bin/env bash
# Sets up and builds the game, then plays it with the arguments as typed
# (see kx52 --help): a text file's path is read from the folder this was
# started in. Only the game and its run folder are built (the play preset):
# tests, benchmarks, generators and tools wait for tools/test.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(cd "$root" && bash tools/setup.sh play)
exec "$root/build/run/kx52" "$@"
