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
for what in "server killed" "window destroyed"; do
  echo "$out" | awk -v what="$what" '
    index($0, what) == 1 && /, run [0-9]+: / && $NF ~ /^[0-9]+$/ { t[++n] = $NF; if ($NF <= 1000) fast++ }
    END {
      if (n == 0) { printf "%s: no run ended\n", what; exit }
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      printf "%s: %d of %d within 1 s; median %d ms, slowest %d ms; median / 1 s: %.2f\n",
        what, fast + 0, n, t[int((n + 1) / 2)], t[n], t[int((n + 1) / 2)] / 1000
    }'
done
