# shellcheck shell=bash
# Sound capture for the end-to-end tests, sourced after tests/e2e/lib/e2e.sh.
#
# The game is run with a private HOME whose .asoundrc makes ALSA's default
# device a "file" plugin over "null": everything Allegro mixes is written,
# raw, to a file. The same HOME's .allegrorc picks Allegro's ALSA driver
# (the game's own feeds a device as fast as it takes the sound, which for
# null is as fast as the processor mixes) and fixes the format: unsigned 16-bit little-endian, stereo, 44100 Hz, so
# silence is 0x8000 in every sample. The null device takes data as fast as
# it is given, so each fragment is made 441 frames: Allegro's sound thread
# hands ALSA one fragment every 10 ms, which keeps the capture in step with
# the wall clock, one second of capture per second of play, on an idle
# machine. That thread drops the time it is kept from running beyond 18 ms,
# so on a busy machine the capture falls behind the clock (half speed has
# been seen). What lies inside the capture (silence, sound, the length of a
# sound, a repeated stretch) holds at any load, but a position in it does
# not tell when, in game time, it was played. Timing checks therefore use
# the wall clock at which a sound shows up in the file
# (e2e_sound_wait_sound): a sound cannot show up before the game starts it.
#
# Levels below are deviations from silence in sample units (0 to 32768),
# the larger of the two channels, with times in seconds from the start of
# the capture (the moment Allegro's sound output was installed).
#
# State set here: E2E_SOUND_HOME, E2E_SOUND_FILE, E2E_SOUND_STARTED (wall
# clock at launch, seconds). Input: E2E_SOUND_CONVERT, when set, has ALSA
# convert whatever format the program opens with to the one above.

E2E_SOUND_RATE=44100
E2E_SOUND_CHANNELS=2
E2E_SOUND_FRAME_BYTES=4
E2E_SOUND_FRAGMENT=441
# The largest deviation from silence a frame can have.
E2E_SOUND_MAX=32768
E2E_SOUND_HOME=""
E2E_SOUND_FILE=""
E2E_SOUND_STARTED=""

# The sox options that read a capture.
E2E_SOUND_SOX=(-t raw -e unsigned -b 16 -L -r "$E2E_SOUND_RATE" -c "$E2E_SOUND_CHANNELS")

# Makes a fresh private HOME for one captured run; sets E2E_SOUND_HOME and E2E_SOUND_FILE.
e2e_sound_prepare() {
  e2e_require sox
  E2E_SOUND_HOME=$(mktemp -d "$E2E_TMP/sound-home.XXXXXX") || e2e_die "mktemp"
  E2E_SOUND_FILE="$E2E_SOUND_HOME/capture.raw"
  if [ -n "${E2E_SOUND_CONVERT:-}" ]; then
    # A mixer that picks its own format (Wine's) is converted to the one
    # read here on its way to the file.
    cat >"$E2E_SOUND_HOME/.asoundrc" <<EOF
pcm.!default {
  type plug
  slave {
    pcm "kx52_capture"
    format U16_LE
    rate $E2E_SOUND_RATE
    channels $E2E_SOUND_CHANNELS
  }
}
pcm.kx52_capture {
  type file
  slave.pcm "null"
  file "$E2E_SOUND_FILE"
  format "raw"
}
EOF
  else
    cat >"$E2E_SOUND_HOME/.asoundrc" <<EOF
pcm.!default {
  type file
  slave.pcm "null"
  file "$E2E_SOUND_FILE"
  format "raw"
}
EOF
  fi
  cat >"$E2E_SOUND_HOME/.allegrorc" <<EOF
[sound]
digi_card = ALSA
sound_freq = $E2E_SOUND_RATE
sound_bits = 16
sound_stereo = 1
alsa_fragsize = $E2E_SOUND_FRAGMENT
EOF
}

# Starts ./kx52 ARGS (in the current folder) with its sound captured, waits for its window. Do not call in $(...).
# shellcheck disable=SC2120  # tools/cpu_share.sh passes the window's scale
e2e_sound_start_game() {
  local saved_home=$HOME saved_allegro=${ALLEGRO-} had_allegro=${ALLEGRO+1}
  local saved_alsa=${ALSA_CONFIG_PATH-} had_alsa=${ALSA_CONFIG_PATH+1}
  e2e_sound_prepare
  # Only the game sees the private HOME: Allegro reads its config from the
  # program's folder, then $ALLEGRO, then HOME, so $ALLEGRO is cleared too;
  # ALSA_CONFIG_PATH would replace the whole ALSA configuration.
  export HOME=$E2E_SOUND_HOME
  unset ALLEGRO ALSA_CONFIG_PATH
  E2E_SOUND_STARTED=$(date +%s.%N)
  e2e_start_game "$@" >/dev/null
  export HOME=$saved_home
  [ -n "$had_allegro" ] && export ALLEGRO=$saved_allegro
  [ -n "$had_alsa" ] && export ALSA_CONFIG_PATH=$saved_alsa
  e2e_wait_for 10 test -s "$E2E_SOUND_FILE" ||
    e2e_die "no sound was captured: Allegro did not open ALSA's default device (stderr: $(head -c 500 "$E2E_GAME_ERR"))"
}

# Prints the length of the capture so far in seconds (three decimals).
e2e_sound_seconds() {
  local bytes
  bytes=$(stat -c %s "$E2E_SOUND_FILE" 2>/dev/null || echo 0)
  awk -v b="$bytes" -v r="$E2E_SOUND_RATE" -v f="$E2E_SOUND_FRAME_BYTES" \
    'BEGIN { printf "%.3f\n", b / f / r }'
}

# Waits until the capture is SECONDS long, for at most TIMEOUT seconds of wall clock.
e2e_sound_wait_until() {
  e2e_wait_for "$2" _e2e_sound_reached "$1"
}

# True once the capture is at least SECONDS long.
_e2e_sound_reached() {
  awk -v now="$(e2e_sound_seconds)" -v t="$1" 'BEGIN { exit !(now >= t) }'
}

# Prints the seconds of wall clock since the game was launched.
e2e_sound_wall() {
  awk -v t0="$E2E_SOUND_STARTED" -v t1="$(date +%s.%N)" 'BEGIN { printf "%.2f\n", t1 - t0 }'
}

# Waits up to TIMEOUT seconds for a frame louder than LEVEL (default 1) after FROM seconds of capture; prints "ONSET WALL": its time in the capture and the wall clock since launch when it was seen.
e2e_sound_wait_sound() {
  local pos=$1 timeout=$2 level=${3:-1} deadline now first
  deadline=$((SECONDS + timeout))
  while [ "$SECONDS" -le "$deadline" ]; do
    now=$(e2e_sound_seconds)
    if awk -v a="$now" -v b="$pos" 'BEGIN { exit !(a > b) }'; then
      read -r _ first _ < <(e2e_sound_scan "$E2E_SOUND_FILE" "$pos" "$now" "$level")
      if [ "$first" != -1 ]; then
        echo "$first $(e2e_sound_wall)"
        return 0
      fi
      pos=$now
    fi
    sleep 0.1
  done
  return 1
}

# Prints seconds of capture per second of wall clock since the launch (1.00 when in step).
e2e_sound_pace() {
  local now
  now=$(date +%s.%N)
  awk -v c="$(e2e_sound_seconds)" -v t0="$E2E_SOUND_STARTED" -v t1="$now" \
    'BEGIN { printf "%.2f\n", c / (t1 - t0) }'
}

# Prints the frame of FILE at TIME seconds (truncated), or its frame count for "end".
_e2e_sound_frame() {
  local bytes
  if [ "$2" = end ]; then
    bytes=$(stat -c %s "$1" 2>/dev/null || echo 0)
    echo $((bytes / E2E_SOUND_FRAME_BYTES))
  else
    awk -v t="$2" -v r="$E2E_SOUND_RATE" 'BEGIN { printf "%d", t * r }'
  fi
}

# Prints "PEAK RMS" of COUNT frames of FILE from frame FIRST, as sox's stat
# measures them over both channels, in sample units: the largest deviation
# from silence and the root mean square.
_e2e_sound_stat() {
  sox "${E2E_SOUND_SOX[@]}" "$1" -n trim "${2}s" "${3}s" stat 2>&1 |
    awk '/^Maximum amplitude:/ { hi = $3 } /^Minimum amplitude:/ { lo = -$3 }
         /^RMS +amplitude:/ { rms = $3 }
         END { d = hi > lo ? hi : lo; printf "%d %.1f\n", d * 32768 + 0.5, rms * 32768 }'
}

# Prints the largest deviation from silence of COUNT frames of FILE from frame FIRST.
_e2e_sound_frames_peak() {
  _e2e_sound_stat "$@" | cut -d' ' -f1
}

# Prints the least K in 1..COUNT for which FIRST_OF K (a command given K)
# names COUNT frames' worth of FILE whose peak exceeds LEVEL: a halving
# search, since the peak of a growing stretch never falls.
_e2e_sound_search() {
  local file=$1 count=$2 level=$3 shape=$4 low=1 high=$2 mid start
  while [ "$low" -lt "$high" ]; do
    mid=$(((low + high) / 2))
    start=$("$shape" "$mid")
    if [ "$(_e2e_sound_frames_peak "$file" "$start" "$mid")" -gt "$level" ]; then
      high=$mid
    else
      low=$((mid + 1))
    fi
  done
  echo "$low"
}

# Prints "PEAK FIRST LAST" for FILE from FROM to TO seconds (TO "end" for all): the largest deviation, and the times of the first and last frames louder than LEVEL (-1 when none).
e2e_sound_scan() {
  local file=$1 from=$2 to=$3 level=${4:-1} first last end count peak k
  first=$(_e2e_sound_frame "$file" "$from")
  last=$(_e2e_sound_frame "$file" "$to")
  end=$(_e2e_sound_frame "$file" end)
  [ "$last" -le "$end" ] || last=$end
  count=$((last - first))
  if [ "$count" -le 0 ]; then
    echo "0 -1 -1"
    return
  fi
  peak=$(_e2e_sound_frames_peak "$file" "$first" "$count")
  if [ "$peak" -le "$level" ]; then
    echo "$peak -1 -1"
    return
  fi
  # The first loud frame ends the shortest loud stretch from FIRST; the
  # last one begins the shortest loud stretch that reaches LAST.
  k=$(_e2e_sound_search "$file" "$count" "$level" _e2e_sound_from_first)
  awk -v p="$peak" -v from="$from" -v r="$E2E_SOUND_RATE" -v a=$((k - 1)) \
    -v b=$((count - $(_e2e_sound_search "$file" "$count" "$level" _e2e_sound_to_last))) \
    'BEGIN { printf "%d %.3f %.3f\n", p, from + a / r, from + b / r }'
}

# The stretch of K frames that starts at e2e_sound_scan's FIRST frame.
_e2e_sound_from_first() {
  echo "$first"
}

# The stretch of K frames that ends at e2e_sound_scan's LAST frame.
_e2e_sound_to_last() {
  echo $((last - $1))
}

# Prints the largest deviation from silence in FILE between FROM and TO seconds.
e2e_sound_peak() {
  e2e_sound_scan "$1" "$2" "$3" "$E2E_SOUND_MAX" | cut -d' ' -f1
}

# Prints the time of the first frame of FILE after FROM seconds louder than LEVEL (default 1), or -1.
e2e_sound_onset() {
  e2e_sound_scan "$1" "$2" end "${3:-1}" | cut -d' ' -f2
}

# Prints the time of the last frame of FILE after FROM seconds louder than LEVEL (default 1), or -1.
e2e_sound_end() {
  e2e_sound_scan "$1" "$2" end "${3:-1}" | cut -d' ' -f3
}

# Prints "START PEAK RMS" for each STEP-second window of FILE (default 0.25 s), by sox's stat.
e2e_sound_levels() {
  local file=$1 step=${2:-0.25} frames window start=0 w=0
  frames=$(_e2e_sound_frame "$file" end)
  window=$(_e2e_sound_frame "$file" "$step")
  [ "$window" -gt 0 ] || return 1
  while [ "$start" -lt "$frames" ]; do
    echo "$(awk -v w="$w" -v s="$step" 'BEGIN { printf "%.2f", w * s }') $(_e2e_sound_stat "$file" "$start" \
      $((frames - start < window ? frames - start : window)))"
    start=$((start + window))
    w=$((w + 1))
  done
}

# Prints how many STEP-second windows of FILE between FROM and TO peak at LEVEL or below.
e2e_sound_quiet_windows() {
  e2e_sound_levels "$1" "$4" |
    awk -v from="$2" -v to="$3" -v step="$4" -v level="$5" \
      '$1 >= from && $1 + step <= to && $2 <= level { n++ } END { print n + 0 }'
}

# Prints the frames of FILE from FROM to TO seconds, one "left right" line
# each: the sample-by-sample comparison below has no sox effect to do it.
_e2e_sound_frames() {
  local file=$1 first last
  first=$(_e2e_sound_frame "$file" "$2")
  last=$(_e2e_sound_frame "$file" "$3")
  [ "$last" -gt "$first" ] || return 0
  tail -c +$((first * E2E_SOUND_FRAME_BYTES + 1)) "$file" |
    head -c $(((last - first) * E2E_SOUND_FRAME_BYTES)) |
    od -An -v -w"$E2E_SOUND_FRAME_BYTES" -tu2 --endian=little
}

# Prints "RUNS FRAMES": the stretches of FILE between FROM and TO seconds, at least MIN frames long and louder than 64 somewhere, that repeat the capture LAG frames earlier sample for sample.
e2e_sound_repeats() {
  local file=$1 from=$2 to=$3 lag=$4 min=$5
  _e2e_sound_frames "$file" "$from" "$to" |
    awk -v lag="$lag" -v min="$min" '
      function close_run() { if (len >= min && loud) { runs++; frames += len } len = 0; loud = 0 }
      { k = NR % lag
        if (NR > lag && $1 == l[k] && $2 == r[k]) {
          len++
          if ($1 > 32832 || $1 < 32704 || $2 > 32832 || $2 < 32704) loud = 1
        } else close_run()
        l[k] = $1; r[k] = $2 }
      END { close_run(); print runs + 0, frames + 0 }'
}

# Prints the playing time in seconds of sample INDEX of an uncompressed Allegro datafile, at its own rate.
e2e_sound_sample_seconds() {
  local dat=$1 index=$2 pos=12 k=0 type size freq len
  [ "$(_e2e_dat_tag "$dat" 0)$(_e2e_dat_tag "$dat" 4)" = "slh.ALL." ] || return 1
  while :; do
    type=$(_e2e_dat_tag "$dat" "$pos")
    size=$(_e2e_dat_u32 "$dat" $((pos + 4)))
    [ -n "$type" ] && [ -n "$size" ] || return 1
    if [ "$type" = prop ]; then
      # A property: "prop", its id, its size, its text.
      size=$(_e2e_dat_u32 "$dat" $((pos + 8)))
      pos=$((pos + 12 + size))
      continue
    fi
    if [ "$k" -eq "$index" ]; then
      [ "$type" = SAMP ] || return 1
      freq=$(_e2e_dat_u16 "$dat" $((pos + 14)))
      len=$(_e2e_dat_u32 "$dat" $((pos + 16)))
      [ -n "$len" ] && [ "${freq:-0}" -gt 0 ] || return 1
      awk -v n="$len" -v f="$freq" 'BEGIN { printf "%.3f\n", n / f }'
      return 0
    fi
    pos=$((pos + 12 + size))
    k=$((k + 1))
  done
}

# Prints the 4-byte tag at OFFSET of FILE as text.
_e2e_dat_tag() {
  od -An -c -j "$2" -N 4 "$1" 2>/dev/null | tr -d ' \n'
}

# Prints the big-endian 32-bit number at OFFSET of FILE.
_e2e_dat_u32() {
  od -An -tu4 --endian=big -j "$2" -N 4 "$1" 2>/dev/null | tr -d ' \n'
}

# Prints the big-endian 16-bit number at OFFSET of FILE.
_e2e_dat_u16() {
  od -An -tu2 --endian=big -j "$2" -N 2 "$1" 2>/dev/null | tr -d ' \n'
}

# Copies the capture as NAME.wav into $KX52_SOUND_KEEP, when that folder is set, to listen to later.
e2e_sound_keep() {
  [ -n "${KX52_SOUND_KEEP:-}" ] || return 0
  mkdir -p "$KX52_SOUND_KEEP" &&
    sox "${E2E_SOUND_SOX[@]}" "$E2E_SOUND_FILE" "$KX52_SOUND_KEEP/$1.wav" &&
    echo "kept: $KX52_SOUND_KEEP/$1.wav"
}

# Spoils the run folder's copy of data file NAME as CASE says: intact,
# missing, empty, truncated (to its first CUT bytes) or garbage (LENGTH
# bytes of 0xFF written from OFFSET). Usage: e2e_spoil_file NAME CASE CUT OFFSET LENGTH.
e2e_spoil_file() {
  local name=$1 how=$2 cut=$3 offset=$4 length=$5
  case $how in
    intact) ;;
    missing) rm -f "$name" ;;
    empty) : >"$name" ;;
    truncated) head -c "$cut" "$KX52_RUN_DIR/$name" >"$name" ;;
    garbage)
      cp "$KX52_RUN_DIR/$name" "$name"
      printf '\377%.0s' $(seq "$length") | dd of="$name" bs=1 seek="$offset" conv=notrunc status=none
      ;;
  esac
}

# Starts ./kx52 (current folder) with its sound captured, waits for WAIT
# seconds of capture, taps Space and quits; then checks, labelled LABEL:
# status 0, no message, exact silence (within 1 of 0x8000) before the tap
# and a sound after it, which is the shot when nothing else can sound.
# Keeps the capture as KEEP.
e2e_sound_check_silence_then_shot() {
  local label=$1 keep=$2 wait=$3 shot_at heard status peak_before
  e2e_sound_start_game
  e2e_sound_wait_until "$wait" 30 || e2e_die "$label: the capture stopped growing"
  shot_at=$(e2e_sound_seconds)
  e2e_key space
  heard=$(e2e_sound_wait_sound "$shot_at" 10) || heard="-1 -"
  status=$(e2e_quit)
  e2e_sound_keep "$keep"
  peak_before=$(e2e_sound_peak "$E2E_SOUND_FILE" 0 "$shot_at")
  echo "$label: peak $peak_before before Space at $shot_at s, then sound at ${heard% *} s"
  e2e_check "$label: status 0" [ "$status" = 0 ]
  e2e_check "$label: nothing printed" [ -z "$(e2e_game_messages)" ]
  e2e_check "$label: silent (within 1 of 0x8000) until Space" [ "$peak_before" -le 1 ]
  e2e_check "$label: the shot is heard after Space" [ "${heard% *}" != -1 ]
}
