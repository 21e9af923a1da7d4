#!/usr/bin/env bash
# Every benchmark in turn (make bench). Each script also runs alone:
#   bench/<name>.sh [BUILD]
set -euo pipefail
BUILD=${1:-build}
HERE=$(dirname "$0")
for bench in midi_export score_export audio_export playback batch_jobs startup window_startup regeneration; do
  bash "$HERE/$bench.sh" "$BUILD"
  echo
done
