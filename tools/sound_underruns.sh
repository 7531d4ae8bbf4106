#!/usr/bin/env bash
# Counts the underruns of the game's sound under held fire on a loaded
# two-core machine, through a desktop's sound server, and prints them with
# the music's loudness.
#
# Everything runs on two cores (taskset): a private PipeWire
# (tools/lib/sound_server.sh) with its null sink recorded, an Xvfb, the
# game with its music on a wall of targets (every line 79 bytes of DEL),
# and LOOPS busy loops beside them. Space is held from the first moment
# for SECONDS while the player sweeps from edge to edge, 2.8 s each way:
# every column is shot clear at least every 5.6 s, so hits sound all the
# while; the game cannot be lost (after a loss nothing would be fired; the
# script says so if it was). Counted: the underruns the game's ALSA stream recovered from
# (tools/sound_latency/alsa_probe.cpp, preloaded), the server's own error
# count of its nodes (pw-top's ERR), and the gaps in the sink's capture
# (64 frames or more of exact silence while the music plays). With
# KX52_FIRE=0 no key is pressed: the music alone, whose loudness (RMS of
# the capture past start-up, dBFS) is then the figure to compare.
#
# With --windows, the Windows build (tools/windows.sh) runs under Wine in a
# prefix of Wine's defaults, through Wine's Pulse driver into the same
# server; in place of ALSA's underruns, the underflows Wine's Pulse driver
# logs of the game's stream (WINEDEBUG warn+pulse) during the held fire.
#
# Usage: tools/sound_underruns.sh [--windows] [BUILD] [SECONDS] [LOOPS] [PERIOD PERIODS]
#   BUILD (default build, or build-windows); SECONDS (default 60) of held
#   fire; LOOPS (default 8) busy loops; PERIOD and PERIODS, when given, go
#   into the game's ~/.allegrorc as a player's alsa_fragsize and
#   alsa_numfrags; with --windows PERIOD alone, into allegro.cfg as
#   wasapi_periods (KX52_WINE_RENDERER as in tools/sound_latency.sh).
#   KX52_CORES (default the last two) names the two cores. KX52_DIGI_CARD,
#   when set, goes in as the player's digi_card: on the desktop ALSA for
#   Allegro's own driver instead of the game's (the first the game's sound
#   tries), under Wine AXA for DirectSound.
set -u
own_driver="the game's own"
root=$(cd "$(dirname "$0")/.." && pwd)
windows=""
if [ "${1:-}" = --windows ]; then
  windows=1
  shift
fi
build=$(cd "${1:-$root/build${windows:+-windows}}" && pwd) || exit 1
seconds=${2:-60}
loops=${3:-8}
period=${4:-}
periods=${5:-}
cores=${KX52_CORES:-$(($(nproc) - 2)),$(($(nproc) - 1))}
fire=${KX52_FIRE:-1}
digi_card=${KX52_DIGI_CARD:-}
keys() { taskset -c "${KX52_ALL_CORES:-0}" xdotool "$@"; }
# The keys are sent from the other cores, so the sweep keeps its timing.
all_cores=0-$(($(nproc) - 1))
if [ -z "${KX52_UNDERRUNS_CONFINED:-}" ]; then
  KX52_UNDERRUNS_CONFINED=1 KX52_CORES=$cores KX52_DIGI_CARD=$digi_card KX52_ALL_CORES=$all_cores exec taskset -c "$cores" bash "$0" ${windows:+--windows} "$build" "$seconds" "$loops" $period $periods
fi
exe=${windows:+.exe}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
# shellcheck source=tools/lib/sound_server.sh
source "$root/tools/lib/sound_server.sh"
# shellcheck source=tools/lib/wine_prefix.sh
source "$root/tools/lib/wine_prefix.sh"

probe=$build/libkx52_alsa_probe.so
[ -n "$windows" ] && probe=""
for f in "$build/run/kx52$exe" "$build/run/sounds.dat" "$build/run/tapeswirl.mod" ${probe:+"$probe"}; do
  [ -e "$f" ] || { echo "sound_underruns: no $f: build kx52 and kx52_alsa_probe" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/kx52-underruns.XXXXXX") || exit 1
pids=()
# Ends what this script started, the servers last.
cleanup() {
  sound_server_end_clients "${pids[@]}"
  [ -n "$windows" ] && WINEPREFIX="$work/wine" wineserver --kill 2>/dev/null
  sound_server_stop
  rm -rf -- "$work"
}
trap cleanup EXIT

fifo=$work/xvfb.fifo
mkfifo "$fifo"
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
pids+=("$!")
read -r -t 20 n <"$fifo" || { echo "sound_underruns: no Xvfb" >&2; exit 1; }
export DISPLAY=":$n"
sound_server_start "$work/server" || exit 1
sound_server_record "$work/capture.raw" || exit 1

game=$work/game
mkdir -p "$game"
cp "$build/run/kx52$exe" "$build/run/sounds.dat" "$build/run/tapeswirl.mod" "$game/"
# Every byte of the wall is DEL (127): shots hit it as any character, and
# it cannot lose the game, which only visible ASCII does, so a sweep that
# the load puts off its stride still hits all the while.
awk 'BEGIN { for (i = 0; i < 20000; i++) { for (c = 0; c < 79; c++) printf "%c", 127; printf "\n" } }' >"$game/wall.txt"
if [ -n "$windows" ]; then
  make_wine_prefix "$work/wine" "$wine"
  if [ -n "${KX52_DIGI_CARD:-}$period" ]; then
    {
      printf '[sound]\n'
      [ -n "${KX52_DIGI_CARD:-}" ] && printf 'digi_card = %s\n' "$KX52_DIGI_CARD"
      [ -n "$period" ] && printf 'wasapi_periods = %s\n' "$period"
    } >"$game/allegro.cfg"
  fi
  (cd "$game" && exec env WINEPREFIX="$work/wine" WINEDEBUG=-all,warn+pulse \
    "$wine" ./kx52.exe wall.txt >"$game/out.log" 2>&1 </dev/null) &
else
  {
    printf '[sound]\n'
    [ -n "$digi_card" ] && printf 'digi_card = %s\n' "$digi_card"
    [ -n "$period" ] && printf 'alsa_fragsize = %s\nalsa_numfrags = %s\n' "$period" "$periods"
  } >"$game/.allegrorc"
  (cd "$game" && exec env -u ALLEGRO -u ALSA_CONFIG_PATH HOME="$game" \
    LD_PRELOAD="$build/libkx52_alsa_probe.so" KX52_ALSA_LOG="$game/alsa.log" \
    ./kx52 wall.txt >"$game/out.log" 2>&1 </dev/null) &
fi
pids+=("$!")
# Underflows Wine's Pulse driver logged of the game's stream.
underflows() { grep -c 'Underflow' "$game/out.log"; }
# The game's window is the one of 640 by 480 named kx52 (under Wine, the
# one named kx52: Wine's frame has its own size).
wid=""
for _ in $(seq 600); do
  for w in $(xdotool search --onlyvisible --name '^kx52$' 2>/dev/null); do
    [ -n "$windows" ] || xwininfo -id "$w" 2>/dev/null | grep -q 'Width: 640' && wid=$w
  done
  [ -n "$wid" ] && break
  sleep 0.1
done
[ -n "$wid" ] || { echo "sound_underruns: no game window" >&2; exit 1; }
# Fire starts at once, before the first line can reach the bottom, and the
# window takes the focus before Space is pressed and keeps it: Allegro lets
# go of the held keys when its window gains the focus. Wine's window takes
# it from the pointer: a focus set from outside lets go of the keyboard.
if [ -n "$windows" ]; then
  xdotool mousemove --window "$wid" 320 240
  sleep 2
else
  xdotool windowfocus --sync "$wid"
fi
sleep 0.5
[ -n "$windows" ] && underflows_before=$(underflows)
[ "$fire" = 1 ] && keys keydown space keydown Left sleep 1.4 keyup Left
for _ in $(seq "$loops"); do
  sh -c 'while :; do :; done' &
  pids+=("$!")
done
started=$(date +%s.%N)
started_clock=$(perl -MTime::HiRes=clock_gettime,CLOCK_MONOTONIC -e 'printf "%.3f\n", clock_gettime(CLOCK_MONOTONIC)')
load_before=$(cut -d' ' -f1 /proc/loadavg)
# Sweeps from edge to edge at 4.2 pixels a tick.
end=$(awk -v s="$started" -v d="$seconds" 'BEGIN { printf "%d\n", s + d }')
while [ "$(date +%s)" -lt "$end" ]; do
  if [ "$fire" = 1 ]; then
    keys keydown Right sleep 2.8 keyup Right keydown Left sleep 2.8 keyup Left
  else
    sleep 1
  fi
done
# "GAME OVER" is the only pure red the window shows.
lost=no
import -window "$wid" "$work/end.png" 2>/dev/null &&
  [ "$(convert "$work/end.png" -depth 8 txt:- | grep -ci '#FF0000')" -gt 0 ] && lost=yes
[ "$fire" = 1 ] && keys keyup space
[ -n "$windows" ] && underflows_after=$(underflows)
load_after=$(cut -d' ' -f1 /proc/loadavg)
# The server's error count of each node, from pw-top's last screen.
server_errors=$(timeout 2 script -qc pw-top /dev/null 2>/dev/null | tr '\r' '\n' |
  sed 's/\x1b[[(][0-9;?]*[A-Za-z]\{0,1\}/ /g' | awk '
    /S +ID +QUANT/ { delete err; n = 0 }
    { s = $0
      while (match(s, /[RCSI] +[0-9]+ +[0-9]+ +[0-9]+ +[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +[0-9]+/)) {
        split(substr(s, RSTART, RLENGTH), f, / +/); err[f[2]] = f[9]; s = substr(s, RSTART + RLENGTH) } }
    END { t = 0; for (id in err) t += err[id]; print t + 0 }')
sleep 0.5
# Gaps: runs of 64 or more frames of exact silence after the first second
# of music, in the capture up to now.
gaps=$(perl -e '
  open(my $c, "<:raw", $ARGV[0]) or die; my $d = do { local $/; <$c> };
  my @s = unpack("s<*", $d); my ($run, $gaps, $on) = (0, 0, 0);
  for (my $i = 0; $i < @s; $i += 2) {
    if ($s[$i] == 0 && $s[$i + 1] == 0) { $run++; next }
    $on++ if $on < 44100;
    $gaps++ if $on >= 44100 && $run >= 64;
    $run = 0;
  }
  print "$gaps\n";' "$work/capture.raw")
# The music's loudness past start-up: 3 s on, over the run's length.
rms=$(sox -t raw -e signed -b 16 -L -r 44100 -c 2 "$work/capture.raw" -n trim 3 "$seconds" stat 2>&1 |
  awk '/RMS +amplitude/ { if ($3 > 0) printf "%.1f\n", 20 * log($3) / log(10) }')

echo "sound_underruns: $seconds s, $([ "$fire" = 1 ] && echo "Space held, sweeping" || echo "no keys"); $loops busy loops beside the game on cores $cores; load average $load_before at the start, $load_after at the end"
if [ -n "$windows" ]; then
  echo "  Windows build under $("$wine" --version 2>/dev/null), Direct3D renderer ${KX52_WINE_RENDERER:-as Wine chooses}; allegro.cfg: $(if [ -e "$game/allegro.cfg" ]; then tr '\n' ' ' <"$game/allegro.cfg"; else echo none; fi); game lost by the end: $lost"
  echo "  underruns: Wine's Pulse stream $((underflows_after - underflows_before)) ($underflows_before before the fire), server's error count $server_errors, gaps in the capture $gaps"
else
  echo "  driver: ${digi_card:-$own_driver}; game's ALSA buffer: $(grep '^hw_params' "$game/alsa.log" | tail -n 1 | cut -d' ' -f3-); game lost by the end: $lost"
  echo "  underruns: game's stream $(grep -c '^xrun' "$game/alsa.log"), server's error count $server_errors, gaps in the capture $gaps"
fi
[ -n "$windows" ] || awk -v s="$started_clock" '$1 == "xrun" { printf "    game underrun at %+.1f s of the held fire\n", $2 - s }' "$game/alsa.log"
echo "  capture RMS from 3 s: ${rms:-?} dBFS"
