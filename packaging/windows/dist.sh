#!/usr/bin/env bash
# Packs the Windows program for players:
#   packaging/windows/dist.sh [BUILD_DIR]   (make dist; BUILD_DIR: build-windows)
# writes BUILD_DIR/varnel-VERSION-windows.zip, one folder holding
#   varnel.exe
#   README.txt                   for players, Japanese and English (UTF-8)
#   VarnelC.cfg                  the commented settings, read by a plain `varnel` (Shift_JIS)
#   examples/*.cfg, *.log        the other examples (Shift_JIS) and the log they read
#   examples/utf8/*.cfg          every example in UTF-8
# Texts get CR LF line ends, as Notepad writes them.  The same sources give
# the same bytes: the entries are in a fixed order with fixed modes and the
# time of the last commit (or SOURCE_DATE_EPOCH).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build-windows}
exe=$build/varnel.exe
[ -f "$exe" ] || { echo "dist.sh: $exe is missing (make windows builds it)" >&2; exit 2; }
version=$(sed -n 's/^const char\* const VERSION = "\(.*\)";$/\1/p' src/front/VarnelC.cpp)
[ -n "$version" ] || { echo "dist.sh: no VERSION in src/front/VarnelC.cpp" >&2; exit 2; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}

name=varnel-$version-windows
stage=$build/dist/$name
rm -rf "$build/dist"
mkdir -p "$stage/examples/utf8"

crlf() {
    sed 's/$/\r/'
}

# A Shift_JIS copy says so where the example names its encoding; iconv
# stops the packing on a character that has no Shift_JIS form.
shift_jis() {
    sed -e 's/文字コード UTF-8/文字コード Shift_JIS/' -e 's/文字コードは UTF-8 です/文字コードは Shift_JIS です/' "$1" |
        iconv -f UTF-8 -t CP932 | crlf
}

cp "$exe" "$stage/varnel.exe"
# With a byte-order mark every Notepad reads it as UTF-8.
{ printf '\xEF\xBB\xBF'; crlf < packaging/windows/README.txt; } > "$stage/README.txt"
shift_jis examples/VarnelC.cfg > "$stage/VarnelC.cfg"
for cfg in examples/*.cfg; do
    base=$(basename "$cfg")
    [ "$base" = VarnelC.cfg ] || shift_jis "$cfg" > "$stage/examples/$base"
    sed 's|-c examples/|-c examples/utf8/|' "$cfg" | crlf > "$stage/examples/utf8/$base"
done
cp examples/*.log "$stage/examples/"

zip=$build/$name.zip
python3 - "$build/dist" "$name" "$zip" "$epoch" <<'PY'
import os, sys, time, zipfile
root, name, target, epoch = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
stamp = time.gmtime(max(epoch, 315532800))[:6]  # zip times start in 1980
paths = sorted(os.path.relpath(os.path.join(d, f), root)
               for d, _, files in os.walk(os.path.join(root, name)) for f in files)
with zipfile.ZipFile(target, "w", zipfile.ZIP_DEFLATED) as z:
    for path in paths:
        info = zipfile.ZipInfo(path.replace(os.sep, "/"), stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.external_attr = (0o755 if path.endswith(".exe") else 0o644) << 16
        with open(os.path.join(root, path), "rb") as f:
            z.writestr(info, f.read())
PY
echo "$zip"
