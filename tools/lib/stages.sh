# shellcheck shell=bash
# The stages of a test run, sourced by tools/test.sh: each stage runs even
# when one before it failed, its output is kept, and the run ends with one
# count of everything. Inputs: STAGE_LOGS, an empty folder for the logs.
# A stage that runs ctest has it write its JUnit report to $STAGE_JUNIT,
# and is counted from that report, a skipped test as failed; any other
# stage reports its tests in lines "NAME: N passed, M failed" of its own.
# A stage that failed with no test failing (its build, its set-up, a ctest
# that found no test) counts as one failure.
STAGES=()

# Runs one stage, NAME COMMAND...: its output is shown and kept; a failure
# is noted in the count and the run goes on.
stage() {
  local name=$1
  shift
  echo "== stage $name: $*"
  STAGE_JUNIT=$STAGE_LOGS/$name.xml "$@" 2>&1 | tee "$STAGE_LOGS/$name.log"
  echo "${PIPESTATUS[0]}" >"$STAGE_LOGS/$name.status"
  STAGES+=("$name")
}

# Prints "PASSED FAILED" for one stage, from its JUnit report or its own
# count lines, and its status.
count_stage() {
  local name=$1 junit=$STAGE_LOGS/$1.xml total=0 failed=0 stage_passed stage_failed
  if [ -s "$junit" ]; then
    if ! total=$(xmllint --xpath 'count(//testcase)' "$junit") ||
      ! failed=$(xmllint --xpath "count(//testcase[@status!='run'])" "$junit"); then
      echo "stage $name: its JUnit report could not be read with xmllint (Debian package libxml2-utils)" >&2
      total=1 failed=1
    fi
  else
    while read -r stage_passed stage_failed; do
      total=$((total + stage_passed + stage_failed))
      failed=$((failed + stage_failed))
    done < <(sed -nE 's/^[A-Za-z0-9_.-]+: ([0-9]+) passed, ([0-9]+) failed$/\1 \2/p' "$STAGE_LOGS/$name.log")
  fi
  if [ "$(cat "$STAGE_LOGS/$name.status")" != 0 ] && [ "$failed" -eq 0 ]; then
    total=$((total + 1))
    failed=1
  fi
  echo "$((total - failed)) $failed"
}

# Prints each stage's count and the closing "all: N passed, M failed"
# line; fails when anything failed.
finish_stages() {
  local name passed failed verdict all_passed=0 all_failed=0
  echo "== summary"
  for name in "${STAGES[@]}"; do
    read -r passed failed < <(count_stage "$name")
    verdict=ok
    [ "$failed" -eq 0 ] || verdict=FAILED
    echo "stage $name: $passed passed, $failed failed ($verdict)"
    all_passed=$((all_passed + passed))
    all_failed=$((all_failed + failed))
  done
  echo "all: $all_passed passed, $all_failed failed"
  [ "$all_failed" -eq 0 ]
}
