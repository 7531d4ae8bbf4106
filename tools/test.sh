#!/usr/bin/env bash
# Sets up and builds the game with its tests, then runs every test: the
# whole suite, the unit tests and fuzz corpora again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the threaded tick counter under
# ThreadSanitizer, and the Windows build under Wine. A test that skips (its
# tools missing) fails the run, so nothing passes here by not running.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh test

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# Runs one ctest preset, keeping its output to look for skipped tests.
run_tests() {
  ctest --preset "$@" -j"$(nproc)" 2>&1 | tee -a "$log"
  return "${PIPESTATUS[0]}"
}

run_tests test
cmake --preset asan >/dev/null
cmake --build --preset asan -j"$(nproc)"
run_tests asan
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$(nproc)"
run_tests tsan

if grep -q '\*\*\*Skipped' "$log"; then
  echo "Some tests were skipped (their tools are missing): the run fails." >&2
  grep '\*\*\*Skipped' "$log" >&2
  exit 1
fi

# Last, the Windows build and its checks under Wine, with its own count of
# passed and failed tests.
bash tools/windows.sh test 2>&1 | tee -a "$log"

# One count for the whole run: every ctest run and the Windows checks.
awk '/tests passed, [0-9]+ tests failed out of/ { total += $NF; failed += $4 }
     /^windows: [0-9]+ passed, [0-9]+ failed$/ { total += $2 + $4; failed += $4 }
     END { printf "all: %d passed, %d failed\n", total - failed, failed }' "$log"
