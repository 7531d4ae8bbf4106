# shellcheck shell=bash
# The summary of the end-to-end tests' timed endings, for the measurements
# in tools/: sourced, not run.

# Reads a test's output on stdin and prints, for its lines "WHAT..., run N:
# ... MS" (the last field the ms from the cause to the end), how many ended
# within 1 s, the median and the slowest, and the median against that second.
end_time_summary() {
  awk -v what="$1" '
    index($0, what) == 1 && /, run [0-9]+: / && $NF ~ /^[0-9]+$/ { t[++n] = $NF; if ($NF <= 1000) fast++ }
    END {
      if (n == 0) { printf "%s: no run ended\n", what; exit }
      for (i = 1; i <= n; i++) for (j = i + 1; j <= n; j++) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      printf "%s: %d of %d within 1 s; median %d ms, slowest %d ms; median / 1 s: %.2f\n",
        what, fast + 0, n, t[int((n + 1) / 2)], t[n], t[int((n + 1) / 2)] / 1000
    }'
}
