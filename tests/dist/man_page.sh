#!/usr/bin/env bash
# The manual page PAGE renders with neither man nor groff saying a word:
# man prints groff's warnings and still succeeds, so any output fails.
set -u
page=$1
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)
out+=$(groff -man -ww -z "$page" 2>&1)
if [ -n "$out" ]; then
  echo "FAIL: $page: $out"
  exit 1
fi
echo "PASS: $page renders without warnings"
