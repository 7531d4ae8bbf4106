#!/usr/bin/env bash
# The evidence behind the datafile check's refusal of an empty sample: it
# is not Allegro's loader that misreads it but its mixer, which reads a
# sample's first value before it tests the sample's end. So the unchecked
# loader (tests/danger/load_unchecked play) loads a datafile and plays its
# samples through the real mixer under valgrind: an empty sample is read
# past its end, a one-value sample is not.
set -u
root=${KX52_SOURCE_DIR:-$(dirname "$0")/../..}
source "$root/tests/e2e/lib/e2e.sh"
source "$root/tests/e2e/lib/sound.sh"

loader=$KX52_RUN_DIR/../tests/load_unchecked
[ -x "$loader" ] || e2e_die "no $loader: build the load_unchecked target"
e2e_require valgrind

# Prints N as four big-endian bytes.
be32() {
  local n=$1
  printf "\\x%02x\\x%02x\\x%02x\\x%02x" $((n >> 24 & 255)) $((n >> 16 & 255)) $((n >> 8 & 255)) $((n & 255)) |
    xargs -0 printf
}

# A datafile of one mono 16-bit sample at 22050 Hz holding LENGTH values.
one_sample_datafile() {
  local length=$1 body=$((8 + 2 * $1))
  printf 'slh.ALL.'
  be32 1
  printf 'SAMP'
  be32 "$body"
  be32 "$body"
  printf '\0\x10\x56\x22'
  be32 "$length"
  head -c $((2 * length)) /dev/zero | tr '\0' '\200'
}

e2e_start_xvfb
e2e_sound_prepare
for length in 0 1; do
  one_sample_datafile "$length" >"$E2E_TMP/sample-$length.dat"
  HOME=$E2E_SOUND_HOME timeout 120 valgrind -q --error-exitcode=99 \
    --suppressions="$root/tests/valgrind.supp" "$loader" play "$E2E_TMP/sample-$length.dat" \
    >"$E2E_TMP/out-$length.txt" 2>&1
  status[length]=$?
  echo "sample of $length value(s): status ${status[length]}"
  grep -A3 'Invalid read' "$E2E_TMP/out-$length.txt" | head -n 4
done
e2e_check "an empty sample is read past its end by the mixer" \
  grep -q -A1 'Invalid read' "$E2E_TMP/out-0.txt"
e2e_check "the read past the end is the mixer's" grep -q '_mix_some_samples' "$E2E_TMP/out-0.txt"
e2e_check "memcheck fails the empty sample's run" [ "${status[0]}" = 99 ]
e2e_check "a one-value sample plays with no error" [ "${status[1]}" = 0 ]
e2e_finish
