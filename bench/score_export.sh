#!/usr/bin/env bash
# The score (MusicXML) beside the MIDI export: what --musicxml adds to `new` of
# the demo song, and the score of a 10,000-part song.
#   bench/score_export.sh [BUILD]
source "$(dirname "$0")/common.sh"
echo "== Score export"
machine
PARTS=$(cd "$BUILD" && pwd)/bench_score_export_parts
cd "$SCRATCH"
demo="'$CLI' new --structure-seed 1 --arrangement-seed 1 --midi song.mid"
timed 20 "new --midi (the demo song)" "$demo" \
  "new --midi --musicxml song.musicxml" "$demo --musicxml song.musicxml" \
  "new --midi --musicxml song.mxl" "$demo --musicxml song.mxl"
ls -l song.musicxml song.mxl | awk '{printf "  %s: %.0f kB\n", $NF, $5 / 1000}'
"$PARTS" 10000 "Band (Pop)"
