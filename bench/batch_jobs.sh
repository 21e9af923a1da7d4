#!/usr/bin/env bash
# batch --count 1000 in one process against one worker per core; the folders
# are checked to be byte for byte the same. perf stat tells how many cores the
# parallel batch kept busy.
#   bench/batch_jobs.sh [BUILD] [COUNT]
source "$(dirname "$0")/common.sh"
COUNT=${2:-1000}
CORES=$(nproc)
echo "== batch --count $COUNT, --jobs 1 against --jobs $CORES"
machine
BATCH="'$CLI' batch --count $COUNT --first-seed 1 --out '$SCRATCH"
timed 2 "batch --jobs 1" "$BATCH/one' --jobs 1"
one=$(python3 -c 'import json,statistics,sys; print(statistics.median(json.load(open(sys.argv[1]))["results"][0]["times"]))' "$SCRATCH/hyperfine.json")
timed 5 "batch --jobs $CORES" "$BATCH/all' --jobs $CORES"
all=$(python3 -c 'import json,statistics,sys; print(statistics.median(json.load(open(sys.argv[1]))["results"][0]["times"]))' "$SCRATCH/hyperfine.json")
python3 -c "import sys; o, a = $one, $all; print('  speed-up %.2fx on %d cores (%.0f songs/s against %.0f)' % (o / a, $CORES, $COUNT / a, $COUNT / o))"
diff -r -q "$SCRATCH/one" "$SCRATCH/all" > /dev/null && echo "  files and songs.csv byte-identical: yes" ||
  echo "  files and songs.csv byte-identical: NO"
if command -v perf > /dev/null; then
  rm -rf "$SCRATCH/all"
  perf stat -x, -e task-clock -o "$SCRATCH/perf.txt" "$CLI" batch --count "$COUNT" --first-seed 1 --out "$SCRATCH/all" \
    --jobs "$CORES" > /dev/null
  awk -F, '/task-clock/ { printf "  perf stat: %.2f s of CPU time, %s cores busy on average\n", $1 / 1000, $6 }' \
    "$SCRATCH/perf.txt"
fi
