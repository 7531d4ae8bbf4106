# shellcheck shell=bash
# The stages of a test run, sourced by tools/test.sh: each stage runs even
# when one before it failed, its output is kept, and the run ends with one
# count of everything. Inputs: STAGE_LOGS, an empty folder for the logs.
# A stage reports its tests as ctest's summary line or as a line
# "NAME: N passed, M failed" of its own; a test ctest skipped counts as
# failed, and a stage that failed with no test failing (its build, its
# set-up) counts as one failure.
STAGES=()

# Runs one stage, NAME COMMAND...: its output is shown and kept; a failure
# is noted in the count and the run goes on.
stage() {
  local name=$1
  shift
  echo "== stage $name: $*"
  "$@" 2>&1 | tee "$STAGE_LOGS/$name.log"
  echo "${PIPESTATUS[0]}" >"$STAGE_LOGS/$name.status"
  STAGES+=("$name")
}

# Prints "PASSED FAILED" for one stage, from its log and its status.
count_stage() {
  local name=$1
  awk -v status="$(cat "$STAGE_LOGS/$name.status")" '
    /tests passed, [0-9]+ tests failed out of [0-9]+$/ { total += $NF; failed += $4 }
    /\*\*\*Skipped/ { failed++ }
    /^[A-Za-z0-9_.-]+: [0-9]+ passed, [0-9]+ failed$/ { total += $2 + $4; failed += $4 }
    END {
      if (failed > total) total = failed
      if (status != 0 && failed == 0) { total++; failed++ }
      print total - failed, failed + 0
    }' "$STAGE_LOGS/$name.log"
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
