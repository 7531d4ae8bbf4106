# shellcheck shell=bash
# Timing in rounds with hyperfine, sourced by the timing tools.
#
# hyperfine takes all the runs of one command before the next command's, so
# a change in the machine's load during a block falls on one command only.
# hyperfine_rounds runs hyperfine ROUNDS times, each time on every command
# with its own warm-up, and turns the order of the commands by one place
# each round; the figures of each round are kept (in HYPERFINE_DIR/round.N.csv,
# hyperfine's own export), so adjacent runs can be compared in pairs.
#
# Usage: hyperfine_rounds ROUNDS NAME COMMAND [NAME COMMAND...] -- HYPERFINE_OPTIONS...
# Sets HYPERFINE_DIR (a new folder in E2E_TMP, or TMPDIR), which also keeps
# hyperfine's own report in HYPERFINE_DIR/log.
hyperfine_rounds() {
  local rounds=$1 names=() commands=() round i k n args
  shift
  while [ $# -gt 0 ] && [ "$1" != -- ]; do
    names+=("$1")
    commands+=("$2")
    shift 2
  done
  shift
  n=${#names[@]}
  HYPERFINE_DIR=$(mktemp -d "${E2E_TMP:-${TMPDIR:-/tmp}}/hyperfine.XXXXXX") || return 1
  for round in $(seq 1 "$rounds"); do
    args=()
    for i in $(seq 0 $((n - 1))); do
      k=$(((i + round - 1) % n))
      args+=(--command-name "${names[k]}" "${commands[k]}")
    done
    # Its report and warnings go to a log, shown when it fails.
    if ! hyperfine --style basic --export-csv "$HYPERFINE_DIR/round.$round.csv" "$@" "${args[@]}" \
      >>"$HYPERFINE_DIR/log" 2>&1; then
      tail -n 20 "$HYPERFINE_DIR/log" >&2
      return 1
    fi
  done
}

# Prints one column of NAME's line from every round: mean, median, user, system, min or max (seconds).
hyperfine_column() {
  local name=$1 column=$2
  awk -F, -v name="$name" -v column="$column" '
    FNR == 1 { for (i = 1; i <= NF; i++) index_of[$i] = i; next }
    $1 == name { print $index_of[column] }' "$HYPERFINE_DIR"/round.*.csv
}

# Prints the median of the numbers on standard input, one a line.
hyperfine_median() {
  sort -g | awk '{ v[NR] = $1 } END {
    if (NR == 0) exit 1
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Prints the median over the rounds of NAME's COLUMN.
hyperfine_round_median() {
  hyperfine_column "$1" "$2" | hyperfine_median
}

# Prints the median over the rounds of the ratio of A's COLUMN to B's, each
# pair taken from one round.
hyperfine_ratio() {
  paste <(hyperfine_column "$1" "$3") <(hyperfine_column "$2" "$3") |
    awk '$2 > 0 { print $1 / $2 }' | hyperfine_median
}
