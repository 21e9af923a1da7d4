#!/usr/bin/env bash
# Makes the 80 library songs (every structure and arrangement script of the
# shipped library, four seeds each) as MIDI and JSON files, and a checksum
# list of them, so that a change meant to keep the music can be shown to keep
# every byte: run it before and after, then diff the two SHA256SUMS files.
# Usage: tools/library-songs.sh BUILD_DIR OUT_DIR [SCRIPTS_DIR]
#   SCRIPTS_DIR: another scripts folder to make the songs with (for example
#   the scripts of an earlier commit, from `git archive`), so that a change of
#   the C++ can be compared on the scripts it was made on.
set -euo pipefail
BUILD=$(cd "$1" && pwd)
OUT=$2
SCRIPTS=${3:-}
mkdir -p "$OUT"
OUT=$(cd "$OUT" && pwd)
PROGRAM="$BUILD"
if [ -n "$SCRIPTS" ]; then
  SCRIPTS=$(cd "$SCRIPTS" && pwd)
  PROGRAM=$(mktemp -d)
  trap 'rm -rf "$PROGRAM"' EXIT
  cp "$BUILD/kantrix-cli" "$PROGRAM/"
  cp -r "$BUILD/help" "$PROGRAM/help"
  cp -r "$SCRIPTS" "$PROGRAM/scripts"
fi
jobs=()
for structure in "$PROGRAM"/scripts/structure/*.as; do
  for arrangement in "$PROGRAM"/scripts/arrangement/*.as; do
    for seed in 1 2 3 4; do
      s=$(basename "$structure" .as); a=$(basename "$arrangement" .as)
      jobs+=("$s|$a|$seed")
    done
  done
done
make_song() {
  IFS='|' read -r s a seed <<<"$1"
  name=$(printf '%s--%s--%s' "$s" "$a" "$seed" | tr ' ()' '_[]')
  cd "$OUT"
  "$PROGRAM/kantrix-cli" new --structure "$s" --structure-seed "$((seed * 1000 + 101))" \
    --arrangement "$a" --arrangement-seed "$((seed * 1000 + 202))" \
    --midi "$name.mid" --json "$name.json" >/dev/null 2>"$name.err" || echo "failed: $name" >&2
}
export -f make_song
export OUT PROGRAM
printf '%s\n' "${jobs[@]}" | xargs -P "$(nproc)" -I{} bash -c 'make_song "$@"' _ {}
(cd "$OUT" && sha256sum -- *.mid *.json > SHA256SUMS)
echo "library-songs: $(ls "$OUT"/*.mid | wc -l) songs in $OUT (SHA256SUMS)"
