#!/usr/bin/env bash
# Measures what the music adds to start-up on the real game under Xvfb. The
# game is started on a text file that does not exist: it runs every start-up
# step up to reading the text (window, sounds, timer, music) and then ends,
# so its run time is its start-up time to just before the first frame.
# hyperfine times runs with and without "tapeswirl.mod", in rounds that
# alternate which goes first, each with a warm-up; the medians and the
# median of the rounds' ratios are printed.
# Usage: tools/startup_time.sh [RUNS [ROUNDS]] (default 20 runs of each, in
# 4 rounds); the game comes from $KX52_RUN_DIR, by default build/run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
rounds=${2:-4}
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tools/lib/hyperfine.sh"
e2e_require hyperfine

e2e_start_xvfb
with=$(e2e_make_run_folder) || exit 1
without=$(e2e_make_run_folder) || exit 1
rm -f "$without/tapeswirl.mod"

# The game ends with status 255 on the missing text, as it should.
hyperfine_rounds "$rounds" \
  with "cd '$with' && ./kx52 /nonexistent/kx52-text" \
  without "cd '$without' && ./kx52 /nonexistent/kx52-text" \
  -- --ignore-failure --warmup 2 --runs $(((runs + rounds - 1) / rounds)) ||
  e2e_die "hyperfine failed"
awk -v a="$(hyperfine_round_median with median)" -v b="$(hyperfine_round_median without median)" \
    -v r="$(hyperfine_ratio with without median)" -v n="$rounds" 'BEGIN {
  printf "start-up with the music:    %.1f ms (median of %d rounds)\n", a * 1000, n
  printf "start-up without the music: %.1f ms\n", b * 1000
  printf "ratio: %.3f (median of the rounds)\n", r
}'
