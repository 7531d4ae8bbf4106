#!/usr/bin/env bash
# Measures the browser game's press to sound (docs/performance.md): the
# site built by tools/web.sh, played in Chromium and in Firefox with their
# sound through a private PipeWire (tools/lib/sound_server.sh) into a null
# sink whose monitor is recorded; Space pressed in turn on the game and on
# a bare page that starts a burst from an audio worklet on keydown
# (tests/web/sound_latency.mjs), then held for a while on a dense text with
# the music, the player's underruns counted. The browsers, the sound
# server, the driver and LOAD busy loops all share two cores (taskset)
# all the while, as on a loaded 2-core machine. Prints the figures;
# passes or fails nothing.
#
#   tools/web_sound_latency.sh [PRESSES [HOLD_SECONDS [LOAD]]]
#
# PRESSES for each page (100), HOLD_SECONDS of held fire (60), LOAD busy
# loops (8). KX52_LATENCY_BROWSERS picks the browsers ("chromium firefox"),
# KX52_CORES the two cores ("0,1"), so that runs on one machine keep apart.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
presses=${1:-100}
hold=${2:-60}
load=${3:-8}
browsers=${KX52_LATENCY_BROWSERS:-chromium firefox}
cpus=${KX52_CORES:-0,1}

bash tools/web.sh
bash tools/setup.sh web-latency
[ tests/web/package-lock.json -ot tests/web/node_modules/.package-lock.json ] ||
  npm --prefix tests/web ci --no-audit --no-fund >/dev/null
. tools/lib/sound_server.sh

# Everything from here on runs on the two cores, as do its children.
taskset -p -c "$cpus" $$ >/dev/null
work=$(mktemp -d /tmp/kx52-web-latency.XXXXXX)
loops=()
# Ends the busy loops and the sound server, and drops the work folder.
finish() {
  if ((${#loops[@]})); then
    kill "${loops[@]}" 2>/dev/null || :
  fi
  sound_server_stop
  rm -rf "$work"
}
trap finish EXIT

sound_server_start "$work/sound"
sound_server_record "$work/sink.raw"
for ((k = 0; k < load; k++)); do
  sh -c 'while :; do :; done' &
  loops+=("$!")
done
echo "web sound latency: $presses presses a page, $hold s of held fire, $load busy loops on CPUs $cpus"
runs=()
for browser in $browsers; do
  echo "web sound latency: $browser"
  if node tests/web/sound_latency.mjs run "$browser" "$root/build-web/site" "$work/$browser.json" "$presses" "$hold"; then
    runs+=("$work/$browser.json")
  else
    echo "web sound latency: $browser failed; its figures are left out" >&2
  fi
done
if ((${#loops[@]})); then
  kill "${loops[@]}" 2>/dev/null || :
fi
loops=()
sleep 1
node tests/web/sound_latency.mjs onsets "$work/sink.raw" >"$work/onsets"
sound_server_frame_times "$work/sink.raw" <"$work/onsets" >"$work/times"
paste -d' ' "$work/onsets" "$work/times" >"$work/onset_times"
node tests/web/sound_latency.mjs gaps "$work/sink.raw" >"$work/gaps"
cut -d' ' -f1 "$work/gaps" | sound_server_frame_times "$work/sink.raw" >"$work/times"
paste -d' ' "$work/gaps" "$work/times" >"$work/gap_times"
((${#runs[@]})) || exit 1
node tests/web/sound_latency.mjs report "$work/onset_times" "$work/gap_times" "${runs[@]}"
