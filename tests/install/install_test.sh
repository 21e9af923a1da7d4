#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop needs:
# the .desktop file passes desktop-file-validate, the icon is there in every
# theme size (PNG of that size) and as SVG, the MIME type of *.ktr is there
# and builds into a MIME database, and the program folder is laid out so the
# linked executables find their scripts.
#   install_test.sh BUILD_DIR WITH_WINDOW(0|1)
set -euo pipefail
build=$1
with_window=$2
prefix=$(mktemp -d "$build/install-test.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

desktop="$prefix/share/applications/kantrix.desktop"
[ -f "$desktop" ] || fail "no $desktop"
desktop-file-validate "$desktop" || fail "desktop-file-validate refused kantrix.desktop"
grep -qx 'Exec=kantrix %f' "$desktop" || fail "Exec is not 'kantrix %f'"
grep -qx 'MimeType=application/x-kantrix-project;' "$desktop" || fail "MimeType missing"

for size in 16 32 48 64 128 256; do
  png="$prefix/share/icons/hicolor/${size}x${size}/apps/kantrix.png"
  [ -f "$png" ] || fail "no $png"
  python3 - "$png" "$size" <<'PY' || fail "$png is not a ${size}x${size} PNG"
import struct, sys
data = open(sys.argv[1], "rb").read(32)
size = int(sys.argv[2])
assert data[:8] == b"\x89PNG\r\n\x1a\n" and data[12:16] == b"IHDR"
assert struct.unpack(">II", data[16:24]) == (size, size)
PY
done
[ -f "$prefix/share/icons/hicolor/scalable/apps/kantrix.svg" ] || fail "no scalable icon"

mime="$prefix/share/mime/packages/kantrix.xml"
[ -f "$mime" ] || fail "no $mime"
grep -q 'type="application/x-kantrix-project"' "$mime" || fail "MIME type not declared"
grep -q 'pattern="\*.ktr"' "$mime" || fail "*.ktr not declared"
if command -v update-mime-database >/dev/null; then
  update-mime-database "$prefix/share/mime" || fail "update-mime-database refused the MIME XML"
  grep -q 'ktr' "$prefix/share/mime/globs2" || fail "*.ktr not in the built MIME globs"
fi

folder="$prefix/lib/kantrix"
[ -d "$folder/scripts/structure" ] || fail "no scripts/ in the program folder"
[ -d "$folder/scripts/inner structure" ] || fail "no 'inner structure' scripts folder"
[ -f "$folder/help/script_reference.html" ] || fail "no help/ in the program folder"
programs=(kantrix-cli)
[ "$with_window" = 1 ] && programs+=(kantrix)
for program in "${programs[@]}"; do
  [ -L "$prefix/bin/$program" ] || fail "bin/$program is not a link"
  [ "$(readlink -f "$prefix/bin/$program")" = "$(readlink -f "$folder/$program")" ] || fail "bin/$program points elsewhere"
  [ -x "$folder/$program" ] || fail "no $folder/$program"
done
# Run through the link, the command-line tool finds the scripts beside its real file.
(cd / && "$prefix/bin/kantrix-cli" scripts) | grep -q "Structure (scripts/structure): [1-9]" ||
  fail "kantrix-cli run through bin/ did not find its scripts"
[ -f "$folder/log.txt" ] || fail "the log was not written in the program folder"
echo "installed layout, desktop file, icons and MIME type are in order"
