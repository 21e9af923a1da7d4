#!/usr/bin/env bash
# Fails when a C++ source of the tree is not in the house style (.clang-format),
# naming each file and line that is not.
#
# It checks the whole tree, not only the lines changed since some base: the
# tree was formatted once as a whole, so every line it finds was brought in by
# a change, and a whole-tree check needs no base commit (a fresh clone in CI
# has none to compare with) and also catches unformatted lines that arrive
# through a merge. It takes about a second. `make format` formats the lines
# changed since HEAD (FORMAT_BASE=main: everything a branch changed).
#
# Usage: check-format.sh [SOURCE_ROOT]   (default: the folder above tools/)
# Exit status: 0 formatted, 1 unformatted lines, 2 clang-format missing or failing.
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null 2>&1; then
  echo "check-format: $clang_format is not installed (tools/install-deps.sh installs it)" >&2
  exit 2
fi
cd "$root"

# Every C++ file of the checkout, committed or not (but not ignored: no build folders).
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  while IFS= read -r -d '' f; do
    [ -f "$f" ] && files+=("$f")
  done < <(git ls-files -z --cached --others --exclude-standard -- '*.h' '*.cpp')
else
  while IFS= read -r -d '' f; do
    files+=("${f#./}")
  done < <(find . \( -name 'build*' -o -name demo -o -name '.*' ! -name . \) -prune -o \
                \( -name '*.h' -o -name '*.cpp' \) -type f -print0 | sort -z)
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-format: no C++ sources under $root" >&2
  exit 2
fi

status=0
out=$("$clang_format" --dry-run --Werror "${files[@]}" 2>&1) || status=$?
if [ $status -eq 0 ]; then
  echo "check-format: ${#files[@]} files, every line in the house style"
  exit 0
fi
# clang-format reports each column it would change, followed by the line itself:
# keep one report per line.
faults=$(awk '
  / error: code should be clang-formatted / {
    split($0, at, ":")
    where = at[1] ":" at[2]
    if (getline text <= 0) text = ""
    if (!(where in seen)) { seen[where] = 1; print where ": not in the house style: " text }
  }' <<<"$out")
if [ -z "$faults" ]; then
  echo "$out" >&2
  echo "check-format: $clang_format failed" >&2
  exit 2
fi
echo "$faults"
lines=$(wc -l <<<"$faults")
count=$(cut -d: -f1 <<<"$faults" | sort -u | wc -l)
echo "check-format: $lines line(s) in $count file(s) not in the house style;" \
  "make format mends the lines changed since HEAD (make format FORMAT_BASE=main: the whole branch)"
exit 1
