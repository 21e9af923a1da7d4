#!/usr/bin/env bash
# Audio export of the demo song (seeds 1 and 1, as tools/demo.sh makes it):
# kantrix-cli writing the WAV, the same command writing only the MIDI file (the
# generation the WAV command also does), and the fluidsynth command line
# rendering that MIDI file with the same soundfont at the same rate.
#   bench/audio_export.sh [BUILD]
source "$(dirname "$0")/common.sh"
echo "== Audio export of the demo song"
machine
SF=""
for candidate in /usr/share/sounds/sf2/FluidR3_GM.sf2 /usr/share/sounds/sf2/default-GM.sf2; do
  [ -f "$candidate" ] && { SF=$candidate; break; }
done
[ -n "$SF" ] || { echo "  no General MIDI soundfont (fluid-soundfont-gm)"; exit 0; }
DEMO=(new --structure-seed 1 --arrangement-seed 1 --soundfont "$SF")
"$CLI" "${DEMO[@]}" --midi "$SCRATCH/demo.mid" --json "$SCRATCH/demo.json" > /dev/null
length=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["length_seconds"])' "$SCRATCH/demo.json")
echo "  the demo song: $length s of music"
timed 5 \
  "kantrix-cli new --wav" "'$CLI' ${DEMO[*]} --wav '$SCRATCH/k.wav'" \
  "kantrix-cli new --midi (no audio)" "'$CLI' ${DEMO[*]} --midi '$SCRATCH/k.mid'" \
  "fluidsynth -F (the same MIDI file)" "fluidsynth -ni -q -r 44100 -F '$SCRATCH/f.wav' '$SF' '$SCRATCH/demo.mid'"
python3 - "$SCRATCH/hyperfine.json" "$length" <<'PY'
import json, statistics, sys
r = {x["command"]: statistics.median(x["times"]) for x in json.load(open(sys.argv[1]))["results"]}
length = float(sys.argv[2])
wav, midi, fluid = r["kantrix-cli new --wav"], r["kantrix-cli new --midi (no audio)"], r["fluidsynth -F (the same MIDI file)"]
print("  kantrix WAV command: %.1fx real time; its audio part (WAV less MIDI command): %.3f s, %.1fx real time"
      % (length / wav, wav - midi, length / (wav - midi)))
print("  fluidsynth command line: %.1fx real time" % (length / fluid))
PY
