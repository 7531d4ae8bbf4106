#!/usr/bin/env bash
# Measures how quickly the game ends when it loses its display (the X server
# killed, its window destroyed): runs the end-to-end test tests/e2e/display_loss.sh
# with RUNS runs of each kind and prints, for each, how many ended within
# 1 s and the ratio of its median end to that second. Nothing fails here on
# a slow machine; the test itself only asserts that each run ends by itself.
# Usage: tools/display_loss_time.sh [RUNS]; the game comes from
# $KX52_RUN_DIR, by default build/run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run} KX52_SOURCE_DIR=$root
export KX52_DISPLAY_LOSS_RUNS=${1:-20}
out=$(bash "$root/tests/e2e/display_loss.sh")
echo "$out" | grep -E '^(FAIL|PASS)'
source "$root/tools/lib/end_times.sh"
for what in "server killed" "window destroyed"; do
  echo "$out" | end_time_summary "$what"
done
