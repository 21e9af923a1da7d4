#!/usr/bin/env bash
# The main job: generate one song with the command-line tool into demo/,
# with fixed seeds, so every machine makes the same song. Needs no audio
# device and no terminal: the audio file is rendered offline.
# Usage: tools/demo.sh [BUILD_DIR]   (the build folder is the program folder)
set -euo pipefail
BUILD=${1:-build}
CLI="$BUILD/kantrix-cli"
OUT=demo
if [ ! -x "$CLI" ]; then
  echo "demo: $CLI is missing; build first (make build)" >&2
  exit 1
fi
mkdir -p "$OUT"
# Seeds 1 and 1 with the first structure and arrangement scripts of the catalogue.
if ! report=$("$CLI" new --structure-seed 1 --arrangement-seed 1 \
    --midi "$OUT/song.mid" --wav "$OUT/song.wav" --save "$OUT/song.ktr" --json "$OUT/song.json"); then
  echo "demo: kantrix-cli failed (see the message above and $BUILD/log.txt)" >&2
  exit 1
fi
song=$(printf '%s\n' "$report" | sed -n 's/^Song: //p')
tracks=$(printf '%s\n' "$report" | sed -n 's/^Tracks: //p')
scripts=$(printf '%s\n' "$report" | grep -E '^(Structure|Arrangement): ' | paste -sd ';' - | sed 's/;/; /')
cat <<TEXT
Kantrix demo song, made in $OUT/:
  $OUT/song.mid   Standard MIDI File
  $OUT/song.wav   audio (44.1 kHz, 16-bit stereo)
  $OUT/song.ktr   project file: $CLI play $OUT/song.ktr
  $OUT/song.json  summary of the song
Length and tempo: $song
Tracks: $tracks
Scripts: $scripts
TEXT
