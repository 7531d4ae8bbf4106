#!/usr/bin/env bash
# Measures how quickly Esc, SIGTERM and SIGINT end the game while its sound
# output takes nothing: runs the end-to-end test tests/e2e/stalled_sound.sh
# with RUNS runs of each and prints, for each, how many ended within the
# target of 1 s and the ratio of its median end to that second. Nothing
# fails here on a slow machine; the test itself only asserts that each run
# ends, with its status.
# Usage: tools/stalled_sound_time.sh [RUNS]; the game comes from
# $KX52_RUN_DIR, by default build/run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run} KX52_SOURCE_DIR=$root
export KX52_STALLED_RUNS=${1:-10}
out=$(bash "$root/tests/e2e/stalled_sound.sh")
echo "$out" | grep -E '^(FAIL|PASS)'
source "$root/tools/lib/end_times.sh"
for what in Esc SIGTERM SIGINT; do
  echo "$out" | end_time_summary "$what"
done
