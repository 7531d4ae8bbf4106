#!/usr/bin/env bash
# Every test ctest knows has a readable name that is the same on every run:
# a parameterized case is named by its name generator, never by its index
# or by its printed value (raw bytes, which may hold a pointer).
# Usage: test_names.sh BUILD_DIR
set -u
names=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[ -n "$names" ] || { echo "FAIL: ctest lists no tests in $1"; exit 1; }
bad=$(echo "$names" | grep -E 'GetParam|TypeParam|-byte object|#|/[0-9]+$')
if [ -n "$bad" ]; then
  echo "FAIL: tests without a readable, stable name:"
  echo "$bad"
  exit 1
fi
echo "PASS: test_names ($(echo "$names" | wc -l) names)"
