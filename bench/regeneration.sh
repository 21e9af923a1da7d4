#!/usr/bin/env bash
# Regeneration cost per bar (fixed bench scripts, 16 to 10,000 bars in two
# shapes) and the load of a 10,000-part project on the shipped library, once
# per shipped arrangement, with the time of each stage, and the load on fewer
# threads than the machine's cores.
#   bench/regeneration.sh [BUILD]
source "$(dirname "$0")/common.sh"
echo "== Regeneration per bar"
machine
"$BUILD/bench_regeneration_per_bar"
echo
echo "== Loading a 10,000-part project"
for arrangement in "Piano Solo" "Band (Pop)" "Jazz Trio" "String Quartet"; do
  "$BUILD/bench_project_load" 10000 "$arrangement"
done
echo
echo "== The same load on 1, 2, 4 and 8 threads (Band (Pop))"
for threads in 1 2 4 8; do
  "$BUILD/bench_project_load" 10000 "Band (Pop)" "" "$threads"
done
