#!/usr/bin/env bash
# Sets up and builds the game with its tests, then runs every stage: the
# whole suite, the unit tests and fuzz corpora again under AddressSanitizer
# and UndefinedBehaviorSanitizer, the threaded tick counter under
# ThreadSanitizer, the Windows build under Wine, and the browser build in
# Chromium and Firefox. Every stage runs even when one before it failed;
# the run ends with one count of everything, "all: N passed, M failed", and
# fails when anything did. A test that skips (its tools missing) counts as
# failed, and so does a stage that finds no test, so nothing passes here by
# not running.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
STAGE_LOGS=$(mktemp -d)
trap 'rm -rf "$STAGE_LOGS"' EXIT
source tools/lib/stages.sh

# Runs a ctest preset, its JUnit report for the stage's count; a failed
# test's own output goes to the log, where CI keeps it.
run_ctest() {
  ctest --preset "$1" -j"$(nproc)" --output-on-failure --output-junit "$STAGE_JUNIT"
}

# Configures and builds a sanitizer preset, then runs its tests.
sanitizer_stage() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j"$(nproc)" && run_ctest "$1"
}

# One line a stage; a new stage is one more line here.
stage setup bash tools/setup.sh test
stage test run_ctest test
stage asan sanitizer_stage asan
stage tsan sanitizer_stage tsan
stage windows bash tools/windows.sh test
stage web bash tools/web.sh test
finish_stages
