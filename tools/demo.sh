#!/usr/bin/env bash
# The main job: generate a song with the command-line tool into demo/.
set -euo pipefail
BUILD=${1:-build}
if [ ! -x "$BUILD/kantrix-cli" ]; then
  echo "demo: the command-line tool is not built yet ($BUILD/kantrix-cli missing)" >&2
  exit 1
fi
mkdir -p demo
"$BUILD/kantrix-cli" new --structure-seed 1 --arrangement-seed 1 \
  --midi demo/song.mid --wav demo/song.wav --save demo/song.ktr --json demo/song.json
