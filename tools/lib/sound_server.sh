# shellcheck shell=bash
# A private desktop sound server for measurements and tests: PipeWire,
# WirePlumber and pipewire-pulse, started headless in a runtime folder of
# their own, with one null sink at 44100 Hz as the default output. The null
# sink is the graph's driver: its own timer on CLOCK_MONOTONIC takes samples
# at exactly 44100 a second, as a sound card would, with PipeWire's default
# quantum (1024 frames) unless a client asks for less. Nothing of the
# caller's own session is touched: a D-Bus session bus of their own, no X
# display, no sound card (WirePlumber's device monitors are off), their
# state kept in the folder.
#
# Interface (sourced; every function returns nonzero, with the servers' logs
# on stderr, when it fails):
#
#   sound_server_start DIR   Starts the servers with DIR as their runtime
#       folder (made if missing, mode 700) and returns once the null sink is
#       the default sink and the servers answer over both protocols (20 s
#       deadline). Exports what a client needs: XDG_RUNTIME_DIR and
#       PIPEWIRE_RUNTIME_DIR (native clients, and ALSA clients, whose
#       `default` device is PipeWire's through pipewire-alsa's system
#       configuration), PULSE_SERVER (PulseAudio clients, browsers and
#       Wine's pulse driver). Sets SOUND_SERVER_DIR, SOUND_SERVER_SINK (the
#       sink's node name) and SOUND_SERVER_RATE.
#   sound_server_pids        Prints the servers' pids, one a line
#       (dbus-daemon, pipewire, wireplumber, pipewire-pulse), e.g. for
#       SIGSTOP; sound_server_pid NAME prints the one of NAME.
#   sound_server_record FILE Records the sink's monitor, from now until
#       sound_server_stop, as raw signed 16-bit little-endian stereo at
#       44100 Hz into FILE, and writes FILE.times beside it: one line for
#       every block the recorder took, "FRAME NS", the index of the block's
#       first frame in FILE and the CLOCK_MONOTONIC time in nanoseconds at
#       which the graph's cycle that carried it began: the moment the
#       sink's timer took the block, as the stream's own clock gives it
#       (tools/lib/sound_server_record.c, built on first use). Returns once
#       the first block is in. Use sound_server_frame_times to map frames
#       to the clock.
#   sound_server_frame_times FILE   Reads frame indexes of FILE, one a
#       line, on stdin and prints for each the CLOCK_MONOTONIC time, in
#       nanoseconds, at which the sink took that frame: its block's time
#       plus its place in the block at the sink's rate. The sink's clock
#       runs at exactly its rate, so the earliest of the blocks around a
#       frame (lower envelope, within 2 s either side) is taken, which
#       bridges a block whose time came late or a stretch the recorder
#       missed. This is the moment a sound card would start playing it.
#   sound_server_end_clients PID...   Ends the clients PID... (TERM, then
#       KILL after 3 s) and waits for them: call it before sound_server_stop.
#   sound_server_stop        Ends the recorders and the servers (TERM, then
#       KILL after 5 s, continuing stopped ones) and gives the client
#       variables their former values. Safe to call twice, or after a
#       failed start.
#
# Needs: dbus, pipewire, wireplumber, pipewire-pulse, pipewire-alsa (the
# ALSA route), pulseaudio-utils (pactl), perl; for the recorder a C
# compiler, pkg-config and libpipewire-0.3-dev.

SOUND_SERVER_DIR=""
SOUND_SERVER_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
SOUND_SERVER_SINK=kx52_null_sink
SOUND_SERVER_RATE=44100
SOUND_SERVER_SERVER_PIDS=()
SOUND_SERVER_RECORD_PIDS=()

SOUND_SERVER_CLIENT_VARS=(XDG_RUNTIME_DIR PIPEWIRE_RUNTIME_DIR PULSE_SERVER
  PIPEWIRE_REMOTE)
SOUND_SERVER_SAVED_ENV=()

# Keeps the caller's values of the client variables, once, for stop.
sound_server_save_env() {
  local var
  ((${#SOUND_SERVER_SAVED_ENV[@]})) && return 0
  for var in "${SOUND_SERVER_CLIENT_VARS[@]}"; do
    if [ -n "${!var+set}" ]; then
      SOUND_SERVER_SAVED_ENV+=("$var=${!var}")
    else
      SOUND_SERVER_SAVED_ENV+=("$var")
    fi
  done
}

# Gives the client variables back the values they had before start.
sound_server_restore_env() {
  local entry
  for entry in "${SOUND_SERVER_SAVED_ENV[@]}"; do
    if [[ $entry == *=* ]]; then
      export "${entry%%=*}=${entry#*=}"
    else
      unset "$entry"
    fi
  done
  SOUND_SERVER_SAVED_ENV=()
}

# Writes the servers' configuration fragments under DIR/config.
sound_server_write_config() {
  local dir=$1
  mkdir -p "$dir/config/pipewire/pipewire.conf.d" \
    "$dir/config/wireplumber/main.lua.d" \
    "$dir/config/wireplumber/bluetooth.lua.d" "$dir/state" "$dir/log" ||
    return 1
  cat >"$dir/config/pipewire/pipewire.conf.d/50-kx52-null-sink.conf" <<EOF
context.properties = {
    default.clock.rate = $SOUND_SERVER_RATE
    default.clock.allowed-rates = [ $SOUND_SERVER_RATE ]
}
context.objects = [
    { factory = adapter
        args = {
            factory.name = support.null-audio-sink
            node.name = $SOUND_SERVER_SINK
            node.description = "kx52 null sink"
            media.class = Audio/Sink
            audio.rate = $SOUND_SERVER_RATE
            audio.channels = 2
            audio.position = [ FL FR ]
            node.driver = true
            priority.driver = 30000
            priority.session = 3000
            session.suspend-timeout-seconds = 0
            object.linger = true
            monitor.channel-volumes = false
        }
    }
]
EOF
  # No sound card, camera or Bluetooth: the null sink is the only output.
  cat >"$dir/config/wireplumber/main.lua.d/60-kx52-no-devices.lua" <<'EOF'
alsa_monitor.enabled = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
EOF
  echo 'bluez_monitor.enabled = false' \
    >"$dir/config/wireplumber/bluetooth.lua.d/60-kx52-no-devices.lua"
}

# Runs a server program, with its arguments, in the background with the
# servers' environment.
sound_server_spawn() {
  local dir=$1 name=$2
  shift
  env -u DISPLAY -u WAYLAND_DISPLAY -u PIPEWIRE_REMOTE \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/bus" \
    XDG_RUNTIME_DIR="$dir" PIPEWIRE_RUNTIME_DIR="$dir" \
    XDG_CONFIG_HOME="$dir/config" XDG_STATE_HOME="$dir/state" \
    PIPEWIRE_LOG_SYSTEMD=false DISABLE_RTKIT=1 \
    "$@" >>"$dir/log/$name.log" 2>&1 &
  SOUND_SERVER_SERVER_PIDS+=("$!")
}

# Prints the servers' logs to stderr, for a start or record that failed.
sound_server_show_logs() {
  local log
  for log in "$SOUND_SERVER_DIR"/log/*.log; do
    [ -s "$log" ] || continue
    echo "--- $log" >&2
    tail -n 20 "$log" >&2
  done
}

# Waits until a command succeeds, polling every 0.1 s, for at most SECONDS.
sound_server_wait() {
  local seconds=$1
  shift
  local tries=$((seconds * 10))
  while ((tries-- > 0)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# Succeeds when pipewire-pulse answers and names the null sink the default.
sound_server_ready() {
  pactl info 2>/dev/null | grep -qx "Default Sink: $SOUND_SERVER_SINK"
}

# Starts the servers in DIR; see the header.
sound_server_start() {
  local dir=$1
  mkdir -p "$dir" && chmod 700 "$dir" || return 1
  dir=$(cd "$dir" && pwd) || return 1
  SOUND_SERVER_DIR=$dir
  sound_server_write_config "$dir" || return 1
  sound_server_save_env
  export XDG_RUNTIME_DIR="$dir" PIPEWIRE_RUNTIME_DIR="$dir"
  export PULSE_SERVER="unix:$dir/pulse/native"
  unset PIPEWIRE_REMOTE
  # WirePlumber will not run without a session bus: the servers get one
  # of their own, in the folder.
  sound_server_spawn "$dir" dbus-daemon --session --nofork --nopidfile \
    --address="unix:path=$dir/bus"
  if ! sound_server_wait 20 test -S "$dir/bus"; then
    echo "sound_server_start: dbus-daemon did not open its socket" >&2
    sound_server_show_logs
    return 1
  fi
  sound_server_spawn "$dir" pipewire
  if ! sound_server_wait 20 test -S "$dir/pipewire-0"; then
    echo "sound_server_start: pipewire did not open its socket" >&2
    sound_server_show_logs
    return 1
  fi
  sound_server_spawn "$dir" wireplumber
  sound_server_spawn "$dir" pipewire-pulse
  # WirePlumber picks the only sink as the default; asking for it by name
  # as well keeps it so should another sink ever appear.
  sound_server_wait 20 pw-metadata -n default 0 default.configured.audio.sink \
    "{ \"name\": \"$SOUND_SERVER_SINK\" }" || :
  if ! sound_server_wait 20 sound_server_ready; then
    echo "sound_server_start: the null sink did not become the default" >&2
    sound_server_show_logs
    return 1
  fi
}

# Prints the pids of the servers, one a line.
sound_server_pids() {
  ((${#SOUND_SERVER_SERVER_PIDS[@]})) || return 1
  printf '%s\n' "${SOUND_SERVER_SERVER_PIDS[@]}"
}

# Prints the pid of the server program NAME (pipewire, wireplumber, ...).
sound_server_pid() {
  local pid
  for pid in "${SOUND_SERVER_SERVER_PIDS[@]}"; do
    if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = "$1" ]; then
      echo "$pid"
      return 0
    fi
  done
  return 1
}

# Records the sink's monitor into FILE with FILE.times; see the header.
sound_server_record() {
  local file=$1 recorder=$SOUND_SERVER_DIR/sound_server_record
  : >"$file" && : >"$file.times" || return 1
  if [ ! -x "$recorder" ]; then
    # shellcheck disable=SC2046  # pkg-config's flags are words
    cc -O2 -o "$recorder" "$SOUND_SERVER_LIB/sound_server_record.c" \
      $(pkg-config --cflags --libs libpipewire-0.3) ||
      { echo "sound_server_record: the recorder did not build" >&2; return 1; }
  fi
  "$recorder" "$SOUND_SERVER_SINK" "$SOUND_SERVER_RATE" "$file" "$file.times" \
    2>>"$SOUND_SERVER_DIR/log/recorder.log" &
  SOUND_SERVER_RECORD_PIDS+=("$!")
  if ! sound_server_wait 20 test -s "$file.times"; then
    echo "sound_server_record: no block reached the recorder" >&2
    sound_server_show_logs
    return 1
  fi
}

# Maps frame indexes on stdin to CLOCK_MONOTONIC nanoseconds; see the header.
sound_server_frame_times() {
  local file=$1
  perl -e '
    use strict;
    my ($times, $rate) = @ARGV;
    open(my $in, "<", $times) or die "$times: $!";
    my (@frame, @ns);
    while (<$in>) {
      # A line cut short by the recorder'"'"'s end is left out.
      my ($f, $t) = split;
      next unless defined($t) && length($t) > 9;
      push @frame, $f;
      push @ns, $t;
    }
    die "$times: no blocks\n" unless @frame;
    my $window = 2 * $rate;
    my $lo = 0;
    my $hi = 0;
    # Frames are expected in rising order; an earlier one restarts the scan.
    while (my $f = <STDIN>) {
      chomp $f;
      $lo = 0 if $lo < @frame && $frame[$lo] > $f - $window;
      $lo++ while $lo < $#frame && $frame[$lo] < $f - $window;
      $hi = $lo if $hi < $lo;
      $hi++ while $hi < $#frame && $frame[$hi + 1] <= $f + $window;
      my $best;
      for my $i ($lo .. $hi) {
        my $t0 = $ns[$i] - $frame[$i] * 1e9 / $rate;
        $best = $t0 if !defined($best) || $t0 < $best;
      }
      printf "%.0f\n", $best + $f * 1e9 / $rate;
    }
  ' "$file.times" "$SOUND_SERVER_RATE"
}

# Sends TERM to the pids given, then KILL to those left after 5 s.
sound_server_end_pids() {
  local pid tries=50
  (($#)) || return 0
  kill -CONT "$@" 2>/dev/null || :
  kill -TERM "$@" 2>/dev/null || :
  while ((tries-- > 0)); do
    for pid in "$@"; do
      kill -0 "$pid" 2>/dev/null && break
      pid=""
    done
    [ -z "$pid" ] && break
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null || :
  for pid in "$@"; do
    wait "$pid" 2>/dev/null || :
  done
  return 0
}

# Ends the measured clients PID... (TERM, then KILL after 3 s: an Allegro
# program's own TERM handler can hang removing its sound), so that the
# servers outlive every client that plays into them.
sound_server_end_clients() {
  local pid tries=30 alive
  (($#)) || return 0
  kill "$@" 2>/dev/null
  while ((tries-- > 0)); do
    alive=0
    for pid in "$@"; do
      kill -0 "$pid" 2>/dev/null && alive=1
    done
    ((alive)) || break
    sleep 0.1
  done
  kill -KILL "$@" 2>/dev/null
  for pid in "$@"; do
    wait "$pid" 2>/dev/null
  done
}

# Ends the recorders and the servers; see the header.
sound_server_stop() {
  sound_server_end_pids "${SOUND_SERVER_RECORD_PIDS[@]}"
  sound_server_end_pids "${SOUND_SERVER_SERVER_PIDS[@]}"
  SOUND_SERVER_RECORD_PIDS=()
  SOUND_SERVER_SERVER_PIDS=()
  sound_server_restore_env
}
