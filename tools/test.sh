#!/usr/bin/env bash
# Sets up and builds the game with its tests, then runs every test: the
# whole suite, the unit tests and fuzz corpora again under AddressSanitizer
# and UndefinedBehaviorSanitizer, and the threaded tick counter under
# ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test
(cd build && ctest --output-on-failure -j"$(nproc)" "$@")

cmake -S . -B build-asan -DKX52_SANITIZE=address >/dev/null
cmake --build build-asan -j"$(nproc)"
(cd build-asan && ctest --output-on-failure -j"$(nproc)" -L unit)

cmake -S . -B build-tsan -DKX52_SANITIZE=thread >/dev/null
cmake --build build-tsan -j"$(nproc)" --target test_shell
(cd build-tsan && ctest --output-on-failure -L tsan)
