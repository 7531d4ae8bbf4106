#!/usr/bin/env bash
# Every test ctest knows is registered as tests/CMakeLists.txt says: a
# readable name that is the same on every run (a parameterized case is
# named by its name generator, never by its index or by its printed value,
# raw bytes that may hold a pointer), at least one label and only known
# ones, and a timeout of its own.
# Usage: test_registration.sh BUILD_DIR
set -u
known='["unit","e2e","lint","dist","assets","fuzz","sound","tsan"]'
tests=$(ctest --test-dir "$1" --show-only=json-v1) || { echo "FAIL: ctest cannot list $1"; exit 1; }
names=$(echo "$tests" | jq -r '.tests[].name')
[ -n "$names" ] || { echo "FAIL: ctest lists no tests in $1"; exit 1; }
failures=0

# Prints the names a jq filter on one test's properties (as an object) picks.
tests_where() {
  echo "$tests" | jq -r --argjson known "$known" \
    ".tests[] | (.properties // [] | map({(.name): .value}) | add // {}) as \$p | select($1) | .name"
}

# Reports the tests of a list, under a heading, as one failure.
report() {
  [ -z "$2" ] && return 0
  echo "FAIL: $1:"
  echo "$2"
  failures=$((failures + 1))
}

report "tests without a readable, stable name" \
  "$(echo "$names" | grep -E 'GetParam|TypeParam|-byte object|#|/[0-9]+$')"
report "tests with no label" "$(tests_where '($p.LABELS // []) == []')"
report "tests with a label that is no kind (tests/CMakeLists.txt lists them)" \
  "$(tests_where '($p.LABELS // []) - $known != []')"
report "tests without a timeout" "$(tests_where '($p.TIMEOUT // 0) <= 0')"
if [ "$failures" -eq 0 ]; then
  echo "PASS: test_registration ($(echo "$names" | wc -l) tests)"
  exit 0
fi
exit 1
