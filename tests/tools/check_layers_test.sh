#!/usr/bin/env bash
# The layer check passes on the tree as it is, and fails, naming the file and
# line, once one upward include is planted in a copy of it.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 "$src/tools/check-layers.py" "$src"

for folder in base catalogue model script pipeline output app cli ui; do
  [ -d "$src/$folder" ] && cp -r "$src/$folder" "$work/"
done
printf '#include "app/App.h"\n' >> "$work/model/Song.cpp"
printf '#include "ui/Anything.h"\n' >> "$work/cli/main.cpp"
# inside the window: a page reaching up into the main window's folder
printf '#include "ui/window/MainWindow.h"\n' >> "$work/ui/pages/GeneralPage.cpp"
if out=$(python3 "$src/tools/check-layers.py" "$work"); then
  echo "planted upward includes were not found"; exit 1
fi
grep -q '^model/Song.cpp:[0-9]*: model/ includes app/' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^cli/main.cpp:[0-9]*: cli/ includes ui/' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^ui/pages/GeneralPage.cpp:[0-9]*: ui/pages/ includes ui/window/' <<<"$out" || { echo "$out"; exit 1; }
echo "planted includes found"
