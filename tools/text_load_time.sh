#!/usr/bin/env bash
# Measures what a long text adds to start-up on the real game under Xvfb:
# start-up with a 3 MB text of one line against start-up with a one-line
# text. Each game is sent Esc taps every 50 ms from its launch on; the game
# latches the first tap its window receives and ends at the top of its first
# turn, after the whole start-up, text reading included. hyperfine times
# launch to exit for each, in rounds that alternate which text goes first,
# each with a warm-up; the medians and the median of the rounds' ratios are
# printed.
# Usage: tools/text_load_time.sh [RUNS [ROUNDS]] (default 20 runs of each,
# in 4 rounds); the game comes from $KX52_RUN_DIR, by default build/run.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${1:-20}
rounds=${2:-4}
export KX52_RUN_DIR=${KX52_RUN_DIR:-$root/build/run}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tools/lib/hyperfine.sh"
e2e_require hyperfine

e2e_start_xvfb
dir=$(e2e_make_run_folder) || exit 1
cd "$dir" || exit 1
echo "one line of text" >short.txt
head -c $((3 * 1024 * 1024)) /dev/zero | tr '\0' x >long.txt
echo >>long.txt

# Prints the command that runs the game on TEXT and taps Esc every 50 ms
# until it has ended.
play_and_quit() {
  printf '%s' "cd '$dir' && ./kx52 '$1' >/dev/null 2>&1 </dev/null & pid=\$!;" \
    " while kill -0 \$pid 2>/dev/null; do timeout 10 xdotool key Escape >/dev/null 2>&1; sleep 0.05; done;" \
    " wait \$pid"
}

hyperfine_rounds "$rounds" short "$(play_and_quit short.txt)" long "$(play_and_quit long.txt)" \
  -- --shell=bash --warmup 1 --runs $(((runs + rounds - 1) / rounds)) || e2e_die "hyperfine failed"
awk -v s="$(hyperfine_round_median short median)" -v l="$(hyperfine_round_median long median)" \
    -v r="$(hyperfine_ratio long short median)" -v n="$rounds" 'BEGIN {
  printf "start-up with a one-line text:       %.1f ms (median of %d rounds)\n", s * 1000, n
  printf "start-up with a 3 MB one-line text:  %.1f ms\n", l * 1000
  printf "ratio: %.3f (median of the rounds)\n", r
}'
