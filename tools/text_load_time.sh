#!/usr/bin/env bash
# Measures what a long text adds to start-up on the real game under Xvfb:
# start-up with a 3 MB text of one line against start-up with a one-line
# text. Each game is sent Esc taps every 50 ms from its launch on; the game
# latches the first tap its window receives and ends at the top of its first
# turn, after the whole start-up, text reading included. The time from
# launch to exit is taken for each; runs of the two texts alternate, and the
# medians and their ratio are printed.
# Usage: tools/text_load_time.sh [RUNS]; the game comes from $KX52_RUN_DIR,
# by default build/run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run}
source "$root/tests/e2e/lib/e2e.sh"

e2e_start_xvfb
dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1
echo "one line of text" >short.txt
head -c $((3 * 1024 * 1024)) /dev/zero | tr '\0' x >long.txt
echo >>long.txt

# Milliseconds from the launch of a game on TEXT to its end.
start_up_ms() {
  local start end pid
  start=$(date +%s%N)
  ./kx52 "$1" >/dev/null 2>&1 </dev/null &
  pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    e2e_x xdotool key Escape >/dev/null 2>&1
    sleep 0.05
  done
  wait "$pid"
  end=$(date +%s%N)
  echo $(((end - start) / 1000000))
}

: >"$E2E_TMP/short.ms"
: >"$E2E_TMP/long.ms"
# Which text goes first swaps every run, so neither gains from its place.
for run in $(seq "$runs"); do
  if [ $((run % 2)) -eq 0 ]; then
    start_up_ms short.txt >>"$E2E_TMP/short.ms"
    start_up_ms long.txt >>"$E2E_TMP/long.ms"
  else
    start_up_ms long.txt >>"$E2E_TMP/long.ms"
    start_up_ms short.txt >>"$E2E_TMP/short.ms"
  fi
done

# The median of the numbers in a file, one a line.
median() {
  sort -n "$1" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
short=$(median "$E2E_TMP/short.ms")
long=$(median "$E2E_TMP/long.ms")
awk -v s="$short" -v l="$long" -v n="$runs" 'BEGIN {
  printf "start-up with a one-line text:       %.1f ms (median of %d)\n", s, n
  printf "start-up with a 3 MB one-line text:  %.1f ms (median of %d)\n", l, n
  printf "ratio: %.3f\n", l / s
}'
