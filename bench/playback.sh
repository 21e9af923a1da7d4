#!/usr/bin/env bash
# Playback lateness (send time less due time of every note on and off) and the
# CPU time per second of playing, idle and with every core busy (one spinning
# shell per core, ended after).
#   bench/playback.sh [BUILD] [SECONDS]
source "$(dirname "$0")/common.sh"
SECONDS_PLAYED=${2:-20}
echo "== Playback lateness, ${SECONDS_PLAYED} s of playing"
machine
echo "-- idle"
"$BUILD/bench_playback_latency" "$SECONDS_PLAYED"
echo "-- every core busy ($(nproc) spinning processes)"
spinners=()
for _ in $(seq "$(nproc)"); do
  sh -c 'while :; do :; done' &
  spinners+=($!)
done
sleep 1
"$BUILD/bench_playback_latency" "$SECONDS_PLAYED" || true
kill "${spinners[@]}" 2>/dev/null || true
wait "${spinners[@]}" 2>/dev/null || true
