#!/usr/bin/env bash
# The stage mechanism of tools/test.sh on made-up stages: every stage runs
# although some fail, the closing count takes ctest's JUnit reports (a
# skipped test failed) and any "NAME: N passed, M failed" line, a failed
# stage with no count of its own is one failure, a ctest that found no
# test fails its stage, and the run then fails.
set -uo pipefail   # as tools/test.sh runs its stages
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
STAGE_LOGS=$(mktemp -d)
trap 'rm -rf "$STAGE_LOGS"' EXIT
source "$root/tools/lib/stages.sh"
failures=0

# Prints "ok: WHAT" or "FAIL: WHAT" for a check given as a command.
check() {
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}

# Writes a JUnit report of ctest's form to $STAGE_JUNIT: STATUS... one test
# each ("run" passed, "fail", "notrun" skipped).
junit() {
  local status
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo "<testsuite name=\"made-up\" tests=\"$#\">"
    for status in "$@"; do
      echo "<testcase name=\"t\" classname=\"t\" time=\"0\" status=\"$status\"></testcase>"
    done
    echo '</testsuite>'
  } >"$STAGE_JUNIT"
}

# Each stage prints what its kind of stage prints, and ends as it would.
# ctest's own summary line is text for the reader, never the count.
ctest_pass() {
  junit run run run run run run run run run run run run
  printf '100%% tests passed, 0 tests failed out of 99\n'
}
ctest_skip() {
  junit run notrun run
  printf '2/3 Test #2: b ....***Skipped   0.00 sec\n'
}
ctest_none() { printf 'No tests were found!!!\n'; return 8; }
web_fail() { printf 'web: 4 passed, 1 failed\n'; return 1; }
build_breaks() { echo "error: no such file"; return 2; }
windows_pass() { printf 'PASS: windows\nwindows: 3 passed, 0 failed\n'; }
# A summary-like line inside a test's own output is not a count.
noise() { printf 'the web: 3 passed, 1 failed so far\nweb: 3 passed, 1 failed (ok)\n'; }

output=$( (
  stage one ctest_pass
  stage two ctest_skip
  stage three web_fail
  stage four build_breaks
  stage five windows_pass
  stage six noise
  stage seven ctest_none
  finish_stages
) )
status=$?
echo "$output" | sed -n '/^== summary/,$p'

# 12 + 3 + 5 + 1 + 3 + 1 tests; failed: the skipped one, 1, the broken
# build, the stage that found no test.
check "every stage ran after the failures" [ "$(echo "$output" | grep -c '^== stage ')" = 7 ]
check "one closing count on its own line" \
  [ "$(echo "$output" | grep -x 'all: [0-9]* passed, [0-9]* failed')" = "all: 21 passed, 4 failed" ]
check "the closing count is the last line" [ "$(echo "$output" | tail -n 1)" = "all: 21 passed, 4 failed" ]
check "a failed stage is named" [ "$(echo "$output" | grep -c 'FAILED)$')" = 4 ]
check "a stage that found no test failed" \
  [ "$(echo "$output" | grep -c '^stage seven: 0 passed, 1 failed (FAILED)$')" = 1 ]
check "the run fails" [ "$status" -ne 0 ]

output=$( (
  stage one ctest_pass
  stage five windows_pass
  finish_stages
) )
check "all passing: the run passes with its count" \
  [ $? -eq 0 ] && [ "$(echo "$output" | tail -n 1)" = "all: 15 passed, 0 failed" ]

if [ "$failures" -eq 0 ]; then
  echo "PASS: stages"
  exit 0
fi
echo "FAIL: stages ($failures failed check(s))"
exit 1
