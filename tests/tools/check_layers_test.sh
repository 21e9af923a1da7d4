#!/usr/bin/env bash
# The layer check passes on the tree as it is, and fails, naming the file and
# line, once one upward include, or one member defined outside its class's
# layer, is planted in a copy of it.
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
# A body of a model class written in output/, and one of the application's in a front end.
printf '#include "model/Song.h"\n\nbool Song::PlantedPlayStep(double seconds) const\n{\n    return seconds > 0;\n}\n' \
  > "$work/output/PlantedPlayback.cpp"
printf '\nint App::PlantedCount = 0;\n' >> "$work/cli/main.cpp"
if out=$(python3 "$src/tools/check-layers.py" "$work"); then
  echo "planted faults were not found"; exit 1
fi
grep -q '^model/Song.cpp:[0-9]*: model/ includes app/' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^cli/main.cpp:[0-9]*: cli/ includes ui/' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^ui/pages/GeneralPage.cpp:[0-9]*: ui/pages/ includes ui/window/' <<<"$out" || { echo "$out"; exit 1; }
grep -q '^output/PlantedPlayback.cpp:3: output/ defines Song::PlantedPlayStep, a member of a class declared in model/' \
  <<<"$out" || { echo "$out"; exit 1; }
grep -q '^cli/main.cpp:[0-9]*: cli/ defines App::PlantedCount, a member of a class declared in app/' <<<"$out" \
  || { echo "$out"; exit 1; }
# Nothing else: the copy of the tree is clean but for what was planted.
[ "$(grep -c ': .*/ \(includes\|defines\) ' <<<"$out")" -eq 5 ] || { echo "$out"; exit 1; }
echo "planted faults found"
