#!/usr/bin/env bash
# Packs the Windows program for players:
#   packaging/windows/dist.sh [BUILD_DIR]   (make dist; BUILD_DIR: build-windows)
# writes BUILD_DIR/varnel-VERSION-windows.zip, one folder holding
#   varnel.exe
#   run-plan.bat, open-page.bat  what a player double-clicks: a plan with
#                                VarnelC.cfg and its report page, the planner's page
#   README.txt                   for players, Japanese and English (UTF-8)
#   THIRD-PARTY-NOTICES.txt      the notices and licences of what varnel.exe holds
#                                of other software, from the installed Debian
#                                packages' copyright files (UTF-8)
#   VarnelC.cfg                  the commented settings, read by a plain `varnel` (Shift_JIS)
#   examples/*.cfg, *.log        the other examples (Shift_JIS) and the log they read
#   examples/utf8/*.cfg          every example in UTF-8
#   docs/json.md                 the plan document of export_json
# Texts get CR LF line ends, as Notepad writes them.  The same sources give
# the same bytes: the entries are in a fixed order with fixed modes and the
# time of the last commit (or SOURCE_DATE_EPOCH), in UTC, and no extra
# fields.  Needs zip (tools/install-deps.sh windows installs it).
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build-windows}
exe=$build/varnel.exe
[ -f "$exe" ] || { echo "dist.sh: $exe is missing (make windows builds it)" >&2; exit 2; }
command -v zip > /dev/null || { echo "dist.sh: zip is missing (tools/install-deps.sh windows installs it)" >&2; exit 2; }
version=$(sed -n 's/^const char\* const VERSION = "\(.*\)";$/\1/p' src/front/VarnelC.cpp)
[ -n "$version" ] || { echo "dist.sh: no VERSION in src/front/VarnelC.cpp" >&2; exit 2; }
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct 2>/dev/null || echo 315532800)}
# zip times start in 1980
[ "$epoch" -ge 315532800 ] || epoch=315532800

name=varnel-$version-windows
stage=$build/dist/$name
rm -rf "$build/dist"
mkdir -p "$stage/examples/utf8" "$stage/docs"

crlf() {
    sed 's/$/\r/'
}

# With a byte-order mark every Notepad reads it as UTF-8.
utf8_text() {
    printf '\xEF\xBB\xBF'
    crlf
}

# A Shift_JIS copy says so where the example names its encoding; iconv
# stops the packing on a character that has no Shift_JIS form.
shift_jis() {
    sed -e 's/文字コード UTF-8/文字コード Shift_JIS/' -e 's/文字コードは UTF-8 です/文字コードは Shift_JIS です/' "$1" |
        iconv -f UTF-8 -t CP932 | crlf
}

# What varnel.exe holds of other software, each with the Debian package
# whose copyright file gives its notices and licence: the page's server,
# the JSON library, and the runtimes linked in statically (the mingw-w64
# C runtime with gdtoa, which formats and reads numbers, and winpthreads,
# the threads; GCC's C++ runtime and libgcc).
components=(
    "cpp-httplib (the web server of varnel --serve)|libcpp-httplib-dev"
    "JSON for Modern C++, nlohmann-json (the JSON document and the page's data)|nlohmann-json3-dev"
    "mingw-w64 runtime: C runtime, gdtoa, winpthreads|mingw-w64-x86-64-dev"
    "GCC runtime libraries: libstdc++, libgcc|g++-mingw-w64-x86-64-posix"
)

notices() {
    cat <<'EOF'
varnel.exe に組み込まれたほかのソフトウェア
===========================================
varnel.exe には次のソフトウェアが組み込まれています。それぞれの著作権表示と
利用許諾を、varnel.exe を作った Debian のパッケージの copyright ファイルの
とおりに載せます。

Software varnel.exe holds
=========================
varnel.exe holds the software below. Each one's copyright notices and
licence follow, as the copyright file of the Debian package it was built
from gives them.
EOF
    local component title package copyright
    for component in "${components[@]}"; do
        title=${component%|*}
        package=${component#*|}
        copyright=/usr/share/doc/$package/copyright
        [ -f "$copyright" ] || { echo "dist.sh: $copyright is missing (is $package installed?)" >&2; return 1; }
        printf '\n\n%s\n%s\n' "$(printf '%.0s=' {1..76})" "$title"
        printf 'Debian package %s %s\n' "$package" "$(dpkg-query -W -f='${Version}' "$package")"
        printf '%s\n\n' "$(printf '%.0s=' {1..76})"
        cat "$copyright"
    done
}

cp "$exe" "$stage/varnel.exe"
utf8_text < packaging/windows/README.txt > "$stage/README.txt"
notices | utf8_text > "$stage/THIRD-PARTY-NOTICES.txt"
for launcher in run-plan.bat open-page.bat; do
    crlf < "packaging/windows/$launcher" > "$stage/$launcher"
done
crlf < docs/json.md > "$stage/docs/json.md"
shift_jis examples/VarnelC.cfg > "$stage/VarnelC.cfg"
for cfg in examples/*.cfg; do
    base=$(basename "$cfg")
    [ "$base" = VarnelC.cfg ] || shift_jis "$cfg" > "$stage/examples/$base"
    sed 's|-c examples/|-c examples/utf8/|' "$cfg" | crlf > "$stage/examples/utf8/$base"
done
cp examples/*.log "$stage/examples/"

zip=$(cd "$build" && pwd)/$name.zip
rm -f "$zip"
(
    cd "$build/dist"
    find "$name" -type f -exec chmod 644 {} + -exec touch -d "@$epoch" {} +
    chmod 755 "$name/varnel.exe"
    find "$name" -type f | LC_ALL=C sort | TZ=UTC zip -q -X -D -9 "$zip" -@
)
echo "$build/$name.zip"
