#!/usr/bin/env bash
# Script edits followed while the demo song plays: from a save of a render
# script to the new music's first note, with the wait for the bar line apart,
# and the cost of a look at the scripts that finds nothing saved.
#   bench/follow.sh [BUILD] [ROUNDS]
source "$(dirname "$0")/common.sh"
echo "== Following script edits while the demo song plays"
machine
"$BUILD/bench_follow_latency" "${2:-20}" 20
