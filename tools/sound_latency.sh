#!/usr/bin/env bash
# Measures the game's press to sound and press to picture on the desktop,
# through a real sound server, beside their floors, and prints the figures.
#
# The sound goes where a Debian desktop sends it: PipeWire, started headless
# in a private runtime folder (tools/lib/sound_server.sh), ALSA's default
# device reaching it through pipewire-alsa, into a null sink at 44100 Hz
# driven by its own timer, whose monitor is recorded with the time each
# block arrived. Two Xvfb servers hold the game and the bare press program
# (tools/sound_latency/bare_press.cpp: Space plays the game's shot sample at
# once, through the same output and buffer). kx52_press_probe presses keys
# at random phases through XTest, in turn: Space in the game, Space in the
# bare program, an arrow in the game, whose window it reads back through
# XShm until the "@" has moved. The game runs without its music on a text of
# blank lines, so the sink hears nothing but the shots: a shot's onset is
# the first sample off silence after its press. On the desktop a third
# Xvfb holds the bare program again with digi_card = ALSA: Allegro's own
# ALSA driver given the same buffer, the path before the game's driver.
#
# Press to sound is the press to the moment the sink took the shot's first
# sample; its floor is the bare program's in the same run, through the
# same driver (the game's own, unless KX52_DIGI_CARD names another for
# the game and the bare program, as a player's digi_card). Press to picture
# is the press to the moment the window showed the move; its floor is half
# a tick (8.3 ms), the median wait of a key read once a tick. Both programs
# load tools/sound_latency/alsa_probe.cpp, which reports the buffer ALSA
# opened and every underrun they recovered from.
#
# With --windows, the Windows build and the bare program built for Windows
# (tools/windows.sh) run under Wine into the same server, through Wine's
# own sound driver (its Pulse one, as the server speaks that protocol), in
# a Wine prefix of Wine's defaults; no probe is preloaded. The bare program
# says which driver Allegro took and the buffer it opened; Wine's Pulse
# driver logs every underflow of its stream (WINEDEBUG warn+pulse), and
# those are counted. No arrow is pressed: press to picture is not
# measured under Wine.
#
# Usage: tools/sound_latency.sh [--windows] [BUILD] [ROUNDS] [PERIOD PERIODS]
#   BUILD (default build, or build-windows) holds run/kx52 (run/kx52.exe),
#   run/sounds.dat and kx52_bare_press (.exe); the desktop build
#   (KX52_DESKTOP_BUILD, default build) gives kx52_press_probe and
#   libkx52_alsa_probe.so. ROUNDS (default 120) rounds of three presses.
#   PERIOD and PERIODS, when given, are written into both programs'
#   ~/.allegrorc as alsa_fragsize and alsa_numfrags, as a player would,
#   instead of leaving the buffer to the game's choice; with --windows,
#   PERIOD alone goes into allegro.cfg beside the programs as
#   wasapi_periods (the WASAPI stream in the device's periods).
#   With --windows, KX52_DIGI_CARD names Allegro's driver in that
#   allegro.cfg (AXA: the DirectSound mixer, with PERIOD then its
#   dsound_numfrags), and KX52_WINE_RENDERER, when set, is written as the
#   prefix's Direct3D renderer (gdi: no OpenGL, which on Xvfb is Mesa's
#   llvmpipe, drawing on the same two cores).
# Machine load is whatever the machine has; the load average is printed.
set -u
own_driver="the game's own"
root=$(cd "$(dirname "$0")/.." && pwd)
windows=""
if [ "${1:-}" = --windows ]; then
  windows=1
  shift
fi
build=$(cd "${1:-$root/build${windows:+-windows}}" && pwd) || exit 1
native=$(cd "${KX52_DESKTOP_BUILD:-$root/build}" && pwd) || exit 1
rounds=${2:-120}
period=${3:-}
periods=${4:-}
exe=${windows:+.exe}
digi_card=${KX52_DIGI_CARD:-}
# shellcheck source=tools/lib/sound_server.sh
source "$root/tools/lib/sound_server.sh"
# shellcheck source=tools/lib/wine_prefix.sh
source "$root/tools/lib/wine_prefix.sh"

# Half a tick of 1/60 s: the median wait of a key read once a tick.
PICTURE_FLOOR_MS=8.333
# A capture sample further than this from zero is sound.
ONSET_LEVEL=3

for f in "$build/run/kx52$exe" "$build/run/sounds.dat" "$build/kx52_bare_press$exe" \
  "$native/kx52_press_probe" "$native/libkx52_alsa_probe.so"; do
  [ -e "$f" ] || { echo "sound_latency: no $f: build kx52, kx52_bare_press, kx52_press_probe and kx52_alsa_probe" >&2; exit 1; }
done
wine=""
if [ -n "$windows" ]; then
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  [ -x "$wine" ] || { echo "sound_latency: no wine64" >&2; exit 1; }
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/kx52-latency.XXXXXX") || exit 1
pids=()
# Ends what this script started, the servers last.
cleanup() {
  sound_server_end_clients "${pids[@]}"
  [ -n "$windows" ] && WINEPREFIX="$work/wine" wineserver --kill 2>/dev/null
  sound_server_stop
  rm -rf -- "$work"
}
trap cleanup EXIT

# Starts an Xvfb and sets DISPLAY_NAME to its display name (not in $(...),
# so that its pid is kept for the cleanup).
start_xvfb() {
  local fifo n=""
  DISPLAY_NAME=""
  fifo=$(mktemp -u "$work/xvfb.XXXXXX") && mkfifo "$fifo" || return 1
  Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" \
    >"$fifo.log" 2>&1 &
  pids+=("$!")
  read -r -t 20 n <"$fifo"
  [ -n "$n" ] && DISPLAY_NAME=":$n"
}

# Waits up to 20 s for a window named NAME on DISPLAY and prints its id.
find_window() {
  local display=$1 name=$2 tries=200 wid
  while ((tries-- > 0)); do
    wid=$(DISPLAY=$display xdotool search --onlyvisible --name "^$name\$" 2>/dev/null | head -n 1)
    [ -n "$wid" ] && { echo "$wid"; return 0; }
    sleep 0.1
  done
  return 1
}

# Starts PROGRAM on DISPLAY in FOLDER with its HOME there and the probe
# logging to FOLDER/alsa.log; under Wine, in the run's own prefix.
start_program() {
  local display=$1 folder=$2 program=$3
  shift 3
  if [ -n "$windows" ]; then
    (cd "$folder" && exec env DISPLAY="$display" WINEPREFIX="$work/wine" WINEDEBUG=-all,warn+pulse \
      "$wine" "$program" "$@" >"$folder/out.log" 2>&1 </dev/null) &
  else
    (cd "$folder" && exec env -u ALLEGRO -u ALSA_CONFIG_PATH DISPLAY="$display" \
      HOME="$folder" LD_PRELOAD="$native/libkx52_alsa_probe.so" \
      KX52_ALSA_LOG="$folder/alsa.log" "$program" "$@" >"$folder/out.log" 2>&1 </dev/null) &
  fi
  pids+=("$!")
}

# Writes a player's configuration into FOLDER: on the desktop a
# .allegrorc naming the driver DRIVER when one is given, with the buffer
# only when one was asked for; under Wine an allegro.cfg (KX52_DIGI_CARD's
# driver), only when a driver or a buffer was.
write_allegrorc() {
  local setting=wasapi_periods
  if [ -n "$windows" ]; then
    [ -n "$period$digi_card" ] || return 0
    {
      printf '[sound]\n'
      [ -n "$digi_card" ] && printf 'digi_card = %s\n' "$digi_card" && setting=dsound_numfrags
      [ -n "$period" ] && printf '%s = %s\n' "$setting" "$period"
    } >"$1/allegro.cfg"
    return 0
  fi
  {
    printf '[sound]\n'
    [ -n "${2:-}" ] && printf 'digi_card = %s\n' "$2"
    [ -n "$period" ] && printf 'alsa_fragsize = %s\nalsa_numfrags = %s\n' "$period" "$periods"
  } >"$1/.allegrorc"
}

start_xvfb || { echo "sound_latency: no Xvfb" >&2; exit 1; }
game_display=$DISPLAY_NAME
start_xvfb || { echo "sound_latency: no Xvfb" >&2; exit 1; }
bare_display=$DISPLAY_NAME
stock=()
if [ -z "$windows" ]; then
  start_xvfb || { echo "sound_latency: no Xvfb" >&2; exit 1; }
  stock_display=$DISPLAY_NAME
fi
sound_server_start "$work/server" || exit 1
sound_server_record "$work/capture.raw" || exit 1

mkdir -p "$work/game" "$work/bare" "$work/stock"
cp "$build/run/kx52$exe" "$build/run/sounds.dat" "$work/game/"
cp "$build/kx52_bare_press$exe" "$build/run/sounds.dat" "$work/bare/"
cp "$build/kx52_bare_press$exe" "$build/run/sounds.dat" "$work/stock/"
if [ -n "$windows" ]; then
  make_wine_prefix "$work/wine" "$wine"
  export KX52_FOCUS_BY_POINTER=1
fi
# An hour of blank lines: nothing is hit, lost or won while the run lasts.
yes ' ' | head -n 30000 >"$work/game/blank.txt"
write_allegrorc "$work/game" "${KX52_DIGI_CARD:-}"
write_allegrorc "$work/bare" "${KX52_DIGI_CARD:-}"
start_program "$game_display" "$work/game" "./kx52$exe" blank.txt
start_program "$bare_display" "$work/bare" "./kx52_bare_press$exe"
game_window=$(find_window "$game_display" kx52) || { echo "sound_latency: no game window" >&2; exit 1; }
bare_window=$(find_window "$bare_display" "kx52 bare press") || { echo "sound_latency: no bare window" >&2; exit 1; }
if [ -z "$windows" ]; then
  write_allegrorc "$work/stock" ALSA
  start_program "$stock_display" "$work/stock" "./kx52_bare_press"
  stock_window=$(find_window "$stock_display" "kx52 bare press") || { echo "sound_latency: no stock window" >&2; exit 1; }
  stock=("$stock_display" "$stock_window")
fi
sleep 2
load_before=$(cut -d' ' -f1 /proc/loadavg)
"$native/kx52_press_probe" "$game_display" "$game_window" "$bare_display" "$bare_window" \
  "$rounds" "${stock[@]}" ${windows:+sound} >"$work/presses.txt" || exit 1
load_after=$(cut -d' ' -f1 /proc/loadavg)
# The recorder takes one block a cycle: the graph's quantum is the most
# common block.
quantum=$(awk 'NR > 1 { n[$1 - f]++ } { f = $1 } END { for (q in n) if (n[q] > best) { best = n[q]; b = q } print b }' \
  "$work/capture.raw.times")
sleep 1

# The first frame off silence after each sound press, before the next
# press: "KIND PRESS_NS FRAME" (FRAME -1 when none).
perl -e '
  use strict;
  my ($capture, $times, $rate, $level) = @ARGV;
  open(my $t, "<", $times) or die "$times";
  my $t0;
  while (<$t>) {
    my ($f, $ns) = split;
    my $v = $ns - $f * 1e9 / $rate;
    $t0 = $v if !defined($t0) || $v < $t0;
  }
  my @press;
  while (<STDIN>) {
    my @w = split;
    push @press, [$w[1], $w[2]] if $w[0] eq "sound";
  }
  open(my $c, "<:raw", $capture) or die "$capture";
  my $data = do { local $/; <$c> };
  my $frames = length($data) / 4;
  for my $i (0 .. $#press) {
    my ($kind, $ns) = @{$press[$i]};
    # Two blocks of the server early: the lower envelope may lie a little
    # ahead of a given block.
    my $from = int(($ns - $t0) * $rate / 1e9) - 2048;
    $from = 0 if $from < 0;
    my $to = $i < $#press ? int(($press[$i + 1][1] - $t0) * $rate / 1e9) : $frames;
    $to = $frames if $to > $frames;
    my $onset = -1;
    for (my $f = $from; $f < $to; $f++) {
      my ($l, $r) = unpack("s<s<", substr($data, $f * 4, 4));
      if (abs($l) > $level || abs($r) > $level) { $onset = $f; last; }
    }
    print "$kind $ns $onset\n";
  }
' "$work/capture.raw" "$work/capture.raw.times" "$SOUND_SERVER_RATE" "$ONSET_LEVEL" \
  <"$work/presses.txt" >"$work/onsets.txt"
awk '$3 >= 0 { print $3 }' "$work/onsets.txt" | sound_server_frame_times "$work/capture.raw" >"$work/onset_ns.txt"
awk '$3 >= 0' "$work/onsets.txt" | paste -d' ' - "$work/onset_ns.txt" |
  awk '{ printf "%s %.3f\n", $1, ($4 - $2) / 1e6 }' >"$work/sound_ms.txt"
awk '$1 == "picture" && $4 > 0 { printf "picture %.3f\n", ($4 - $3) / 1e6 }' \
  "$work/presses.txt" >"$work/picture_ms.txt"

# Prints "median p90 n" of the figures of KIND in FILE.
summary() {
  awk -v k="$1" '$1 == k { print $2 }' "$2" | sort -g |
    awk '{ v[NR] = $1 } END {
      if (!NR) { print "- - 0"; exit }
      m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      p = v[int(0.9 * NR + 0.999)]
      printf "%.1f %.1f %d\n", m, p, NR }'
}

read -r game_med game_p90 game_n < <(summary game "$work/sound_ms.txt")
read -r bare_med bare_p90 bare_n < <(summary bare "$work/sound_ms.txt")
read -r stock_med stock_p90 stock_n < <(summary stock "$work/sound_ms.txt")
read -r pic_med pic_p90 pic_n < <(summary picture "$work/picture_ms.txt")
missed=$(awk '$3 < 0' "$work/onsets.txt" | wc -l)
missed_pictures=$(awk '$1 == "picture" && $4 == 0' "$work/presses.txt" | wc -l)
buffer() { grep '^hw_params' "$1" 2>/dev/null | tail -n 1 | cut -d' ' -f3- ; }
xruns() { grep -c '^xrun' "$1" 2>/dev/null; }

echo "sound_latency: $rounds rounds; load average $load_before before, $load_after after; $(nproc) cores"
echo "  server: PipeWire $(pipewire --version | sed -n 's/^Linked with libpipewire //p'), null sink at $SOUND_SERVER_RATE Hz, quantum ${quantum:-?} frames in the run"
if [ -n "$windows" ]; then
  echo "  Windows build under $("$wine" --version 2>/dev/null), Direct3D renderer ${KX52_WINE_RENDERER:-as Wine chooses}; allegro.cfg: $(if [ -e "$work/bare/allegro.cfg" ]; then tr '\n' ' ' <"$work/bare/allegro.cfg"; else echo none; fi)"
  echo "  bare's driver: $(tr -d '\r' <"$work/bare/out.log" | sed -n 's/^sound: //p')"
  echo "  underflows of Wine's Pulse stream: game $(grep -c 'Underflow' "$work/game/out.log"), bare $(grep -c 'Underflow' "$work/bare/out.log")"
else
  echo "  driver of the game and the bare program: ${KX52_DIGI_CARD:-$own_driver}"
  echo "  game's ALSA buffer: $(buffer "$work/game/alsa.log"); underruns $(xruns "$work/game/alsa.log")"
  echo "  bare's ALSA buffer: $(buffer "$work/bare/alsa.log"); underruns $(xruns "$work/bare/alsa.log")"
  echo "  stock bare's (Allegro's driver) ALSA buffer: $(buffer "$work/stock/alsa.log"); underruns $(xruns "$work/stock/alsa.log")"
fi
echo "  press to sound, game: median $game_med ms, p90 $game_p90 ms, $game_n presses"
echo "  press to sound, bare: median $bare_med ms, p90 $bare_p90 ms, $bare_n presses"
[ -z "$windows" ] && echo "  press to sound, stock bare: median $stock_med ms, p90 $stock_p90 ms, $stock_n presses"
awk -v g="$game_med" -v b="$bare_med" 'BEGIN { if (b > 0) printf "  game / bare (medians): %.2fx\n", g / b }'
echo "  press to picture, game: median $pic_med ms, p90 $pic_p90 ms, $pic_n presses"
[ "$pic_n" -gt 0 ] && awk -v p="$pic_med" -v f="$PICTURE_FLOOR_MS" 'BEGIN { printf "  picture / floor of %.1f ms (medians): %.2fx\n", f, p / f }'
echo "  presses with no sound found: $missed; with no move seen: $missed_pictures"
