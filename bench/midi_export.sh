#!/usr/bin/env bash
# MIDI export of one million notes: kantrix's ExportMidi against csvmidi
# (midicsv's text of the same file written back) and python3-mido writing the
# same notes. Every file is checked to hold the same notes.
#   bench/midi_export.sh [BUILD]
source "$(dirname "$0")/common.sh"
echo "== MIDI export of 1,000,000 notes"
machine
"$BUILD/bench_midi_export_notes" 1000000 "$SCRATCH/kantrix.mid"
midicsv "$SCRATCH/kantrix.mid" > "$SCRATCH/notes.csv"
timed 5 "csvmidi (1,000,000 notes)" "csvmidi '$SCRATCH/notes.csv' '$SCRATCH/csvmidi.mid'"
midicsv "$SCRATCH/csvmidi.mid" | cmp -s - "$SCRATCH/notes.csv" && echo "  csvmidi: same events as kantrix: yes" ||
  echo "  csvmidi: same events as kantrix: NO"
if python=$(mido_python); then
  "$python" "$BENCH/mido_write_notes.py" "$SCRATCH/notes.csv" "$SCRATCH/mido.mid"
  if cmp -s <(midicsv "$SCRATCH/mido.mid" | grep -E 'Note_(on|off)_c') <(grep -E 'Note_(on|off)_c' "$SCRATCH/notes.csv"); then
    echo "  python3-mido: same notes as kantrix: yes"
  else
    echo "  python3-mido: same notes as kantrix: NO"
  fi
else
  echo "  python3-mido: not installed (python3-mido)"
fi
