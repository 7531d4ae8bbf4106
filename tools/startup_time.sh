#!/usr/bin/env bash
# Measures what the music adds to start-up on the real game under Xvfb. The
# game is started on a text file that does not exist: it runs every start-up
# step up to reading the text (window, sounds, timer, music) and then ends,
# so its run time is its start-up time to just before the first frame. Runs
# with and without "tapeswirl.mod" alternate, and the ratio is printed.
# Usage: tools/startup_time.sh [RUNS]; the game comes from $KX52_RUN_DIR,
# by default build/run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run}
source "$root/tests/e2e/lib/e2e.sh"

e2e_start_xvfb
with=$(e2e_make_run_folder) || exit 1
without=$(e2e_make_run_folder) || exit 1
rm -f "$without/tapeswirl.mod"

# Nanoseconds one start-up takes in FOLDER.
start_up_ns() {
  local start end
  start=$(date +%s%N)
  (cd "$1" && ./kx52 /nonexistent/kx52-text >/dev/null 2>&1)
  end=$(date +%s%N)
  echo $((end - start))
}

total_with=0
total_without=0
for _ in $(seq "$runs"); do
  total_with=$((total_with + $(start_up_ns "$with")))
  total_without=$((total_without + $(start_up_ns "$without")))
done
awk -v a="$total_with" -v b="$total_without" -v n="$runs" 'BEGIN {
  printf "start-up with the music:    %.1f ms\n", a / n / 1e6
  printf "start-up without the music: %.1f ms\n", b / n / 1e6
  printf "ratio: %.3f\n", a / b
}'
