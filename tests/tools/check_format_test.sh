#!/usr/bin/env bash
# The format check passes on a small tree in the house style and fails, naming
# the file and line, once an unformatted line is planted in it; build folders
# and files git ignores are not checked.
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cp "$src/.clang-format" "$work/"
mkdir -p "$work/model" "$work/build"
printf 'int Twice(int x)\n{\n    const int y = x;\n    return 2 * y;\n}\n' > "$work/model/Twice.cpp"
printf '#pragma once\nint Twice(int x);\n' > "$work/model/Twice.h"
printf 'int  ignored=1;\n' > "$work/build/Generated.cpp"
git -C "$work" init -q
printf '/build/\n' > "$work/.gitignore"

bash "$src/tools/check-format.sh" "$work"

printf 'int  Thrice(int x) { return 3*x; }\n' >> "$work/model/Twice.cpp"
if out=$(bash "$src/tools/check-format.sh" "$work"); then
  echo "the planted unformatted line was not found"; exit 1
fi
grep -q '^model/Twice.cpp:6: not in the house style: int  Thrice' <<<"$out" || { echo "$out"; exit 1; }
if grep -q 'build/' <<<"$out"; then
  echo "an ignored build folder was checked: $out"; exit 1
fi
echo "planted unformatted line found"
