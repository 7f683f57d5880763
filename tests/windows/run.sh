#!/usr/bin/env bash
# The Windows program and its tests under wine (make test-windows, .ci/run):
#   1. builds build-windows/ (the program and the unit tests, with
#      cpp-httplib's header from Debian's source package) and the Linux
#      program with its black-box tests in build/, and checks that the
#      program needs no DLL beyond those Windows ships;
#   2. runs the unit tests of the Windows build under wine (among them the
#      platform layer's text conversions, against glibc's), and the count
#      of processors under a mask of two set with taskset;
#   3. runs the Linux build's black-box tests on the Windows program: the
#      recorded runs byte for byte, the command line, Ctrl-C, encodings,
#      exports, how runs end and what a terminal window shows.  Left out is
#      what only POSIX has: terminals on a raw pseudo-terminal, SIGTERM and
#      SIGHUP, an address-space limit;
#   4. serves the page with both builds (varnel --serve 0): the Windows
#      one answers the page and the game tables, the tables have the Linux
#      build's bytes, and Ctrl-C ends both alike;
#   5. compares both builds on a third of the varied settings of
#      tools/compare;
#   6. packs the program (make dist), checks what the zip holds (the
#      launchers, the notices of every bundled component), unzips it and
#      runs its examples as a player would: the Shift_JIS and the UTF-8
#      examples print the Linux build's bytes; then its two launchers, as a
#      double-click starts them: one plans and opens the report page, the
#      other serves the planner's page and opens it.
# Before those, varnel.exe's resources are checked (icon, manifest, version
# information, no debug data).  The black-box tests of step 3 include the
# screen of a terminal window the program runs in (tmux: wine's console on
# it), Japanese text, the status line and the window kept until Enter.
# Wine runs in a prefix of its own, build-windows/wine, whose server is
# ended at the end.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
jobs=$(nproc 2>/dev/null || echo 2)

wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -x "$wine" ] || { echo "run.sh: wine64 is missing (tools/install-deps.sh ci installs it)" >&2; exit 2; }
export WINEPREFIX=$root/build-windows/wine WINEDEBUG=-all
export VARNEL_WINE=$wine VARNEL_EXE=$root/build-windows/varnel.exe

step() {
    echo "== $* (${SECONDS}s)"
}

step "building the Windows program and its tests, and the Linux program"
cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build-windows -j "$jobs"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build build -j "$jobs" --target varnel test_front test_reliability

step "the DLLs varnel.exe needs: only those Windows ships"
dlls=$(x86_64-w64-mingw32-objdump -p "$VARNEL_EXE" | sed -n 's/^\s*DLL Name: //p')
echo $dlls
if grep -qviE '^(kernel32|msvcrt|shell32|ws2_32)\.dll$' <<<"$dlls"; then
    echo "run.sh: varnel.exe needs a DLL Windows does not ship" >&2
    exit 1
fi

step "what Explorer sees of varnel.exe: icon, manifest, version information; no debug data"
headers=$(x86_64-w64-mingw32-objdump -p "$VARNEL_EXE")
# the types of the resource directory's first level: 3 icon, 14 icon group,
# 16 version, 24 manifest
types=$(sed -n '/Resource Directory section/,/^$/s/^0[0-9a-f]*   Entry: ID: 0x0*\([0-9a-f]*\),.*/\1/p' <<<"$headers" | tr '\n' ' ')
[ "$types" = "3 e 10 18 " ] || { echo "run.sh: varnel.exe's resources are of the types $types" >&2; exit 1; }
version=$(sed -n 's/^const char\* const VERSION = "\(.*\)";$/\1/p' src/front/VarnelC.cpp)
utf16() {
    printf '%s' "$1" | iconv -f UTF-8 -t UTF-16LE | od -An -v -tx1 | tr -d ' \n'
}
exe_hex=$(od -An -v -tx1 "$VARNEL_EXE" | tr -d ' \n')
for text in "ProductName" "Varnel for TalesWeaver" "ProductVersion" "$version" "キャラクターの育成計画" \
            "plans how a character grows"; do
    grep -q "$(utf16 "$text")" <<<"$exe_hex" || { echo "run.sh: varnel.exe's version information lacks $text" >&2; exit 1; }
done
grep -q 'longPathAware[^<]*>true<' "$VARNEL_EXE" || { echo "run.sh: varnel.exe's manifest asks for no long paths" >&2; exit 1; }
if x86_64-w64-mingw32-objdump -h "$VARNEL_EXE" | grep -q '\.debug'; then
    echo "run.sh: varnel.exe holds debug data" >&2
    exit 1
fi
echo "resources of the types $types, version $version; $(stat -c %s "$VARNEL_EXE") bytes"

step "wine prefix $WINEPREFIX"
# A server left by an earlier run of ours is ended first.
wineserver -k 2> /dev/null || true
# wineboot returns before the prefix is set up (its registry, among it the
# environment with TEMP): its processes are waited for, and a prefix whose
# set-up did not end (an interrupted run) is made anew.
if [ ! -f "$WINEPREFIX/.set-up" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    "$wine" wineboot -i 2> /dev/null
    wineserver -w
    touch "$WINEPREFIX/.set-up"
fi
# One server for every start, kept until the end.
wineserver -p
# A page server still running when the script stops is ended with it.
server=
end_of_run() {
    [ -z "$server" ] || kill -KILL "$server" 2> /dev/null || true
    wineserver -k 2> /dev/null || true
}
trap end_of_run EXIT
# The first program of a session starts wine's desktop process, which would
# keep that program's output pipe open (and a test waiting for its end).
"$wine" "$VARNEL_EXE" --version > /dev/null

# Runs a command with its output into build-windows/LOG: the whole log when
# it fails, else its lines that match SUMMARY.
logged() {
    local log=build-windows/$1 summary=$2
    shift 2
    if ! "$@" > "$log" 2>&1; then
        cat "$log"
        echo "run.sh: failed: $* (log: $log)" >&2
        return 1
    fi
    LC_ALL=C grep -aE "$summary" "$log"
}

step "unit tests under wine"
logged ctest.log "tests passed" ctest --test-dir build-windows --output-on-failure -j "$jobs"

step "the processors under a narrower affinity mask"
# the first and the last of the processors this script may use
cpus=($(taskset -cp $$ | sed 's/.*: //' | tr ',-' '  '))
mask=${cpus[0]},${cpus[-1]}
expected=$(taskset -c "$mask" nproc)
VARNEL_EXPECTED_CPUS=$expected logged cpus.log '\[ +OK \]' \
    taskset -c "$mask" "$wine" build-windows/tests/test_platform.exe --gtest_filter='Cpus.*'

step "black-box tests on the Windows program"
export VARNEL_PROGRAM=$root/tests/windows/varnel-wine
# Their scratch directories are named after the tests: a temporary
# directory of our own keeps them apart from other test runs on the machine.
export TMPDIR=$root/build-windows/tmp
rm -rf "$TMPDIR"
mkdir -p "$TMPDIR"
posix_only=Terminal.*:RunEnd.StopSignalsReportTheBestPlanAndExitWith128PlusTheSignal
posix_only=$posix_only:RunEnd.OversizedSettingsAreRefusedWithinBoundedMemory
posix_only=$posix_only:Interrupt.TwoStopsBackToBackStillGiveTheReportAndTheExports
posix_only=$posix_only:Interrupt.ALaterStopEndsAtOnceSayingNothingMoreIsSaved
posix_only=$posix_only:Memory.*
# wine hands the program a standard output a Linux shell redirected to a
# file without the file's volume, so its identity cannot be compared there
posix_only=$posix_only:RunEnd.ExportOntoStandardOutputsFileIsRefused
logged test_front.log "PASSED" build/tests/test_front --gtest_filter="-$posix_only" &
front=$!
logged test_reliability.log "PASSED" build/tests/test_reliability --gtest_filter="-$posix_only" &
reliability=$!
status=0
wait $front || status=1
wait $reliability || status=1
[ $status = 0 ] || exit 1
unset VARNEL_PROGRAM TMPDIR

# Runs `PROGRAM --serve 0` with its output in build-windows/serve-NAME.*:
# waits for the address it prints, fetches the page and the game tables
# into serve-NAME.page and .tables, stops it with SIGINT (wine hands the
# Windows program a CTRL_C_EVENT) and sets served_status to its exit
# status.  Every wait is bounded.
serve_once() {
    local name=$1 program=$2 out=build-windows/serve-$1 address= tries
    # (the shell makes the output file in the background: an earlier run's
    # must not be read meanwhile)
    rm -f "$out".*
    "$program" --serve 0 > "$out.out" 2> "$out.err" &
    server=$!
    for ((tries = 0; tries < 300; tries++)); do
        address=$(LC_ALL=C grep -ao '^http://127\.0\.0\.1:[0-9]*/' "$out.out" || true)
        [ -z "$address" ] && kill -0 "$server" 2> /dev/null || break
        sleep 0.1
    done
    if [ -z "$address" ]; then
        echo "run.sh: $name --serve printed no address" >&2
        cat "$out.err" >&2
        return 1
    fi
    curl -fsS --max-time 20 -o "$out.page" "$address" || return 1
    curl -fsS --max-time 20 -o "$out.tables" "${address}api/tables" || return 1
    kill -INT "$server"
    for ((tries = 0; tries < 100; tries++)); do
        kill -0 "$server" 2> /dev/null || break
        sleep 0.1
    done
    if kill -0 "$server" 2> /dev/null; then
        echo "run.sh: $name --serve did not end at SIGINT" >&2
        return 1
    fi
    served_status=0
    wait "$server" || served_status=$?
    server=
}

step "the web server answers under wine"
serve_once linux build/varnel
linux_status=$served_status
serve_once windows tests/windows/varnel-wine
if ! grep -qF '<title>Varnel for TalesWeaver' build-windows/serve-windows.page; then
    echo "run.sh: the Windows server's / is not the planner's page" >&2
    exit 1
fi
if ! python3 -c 'import json, sys; names = [c["name"] for c in json.load(sys.stdin)["characters"]]; sys.exit("ルシアン" not in names)' \
        < build-windows/serve-windows.tables; then
    echo "run.sh: the Windows server's game tables name no character" >&2
    exit 1
fi
if ! cmp build-windows/serve-linux.tables build-windows/serve-windows.tables; then
    echo "run.sh: the Windows server's game tables differ from the Linux build's" >&2
    exit 1
fi
if [ "$served_status" != "$linux_status" ]; then
    echo "run.sh: at SIGINT the Windows server ended with $served_status, the Linux one with $linux_status" >&2
    exit 1
fi
if ! cmp build-windows/serve-linux.err build-windows/serve-windows.err; then
    echo "run.sh: at SIGINT the Windows server says other words than the Linux one" >&2
    exit 1
fi
echo "/ and /api/tables answered; SIGINT ended it with $served_status, as the Linux build"

step "both builds on a third of the varied settings"
rm -rf build-windows/compare build-windows/compare-settings
python3 tools/compare/generate.py --seed 1 build-windows/compare-settings > /dev/null
# Every third file (000, 003, ...): all kinds of settings, one long plan.
for cfg in build-windows/compare-settings/*.cfg; do
    number=$(basename "$cfg" .cfg)
    [ $((10#$number % 3)) = 0 ] || rm "$cfg"
done
logged compare.log "identical" tools/compare/compare.sh --base-binary build/varnel --new-binary tests/windows/varnel-wine \
    --settings build-windows/compare-settings -j "$jobs" --work build-windows/compare

step "the package, run as a player runs it"
zip=$(packaging/windows/dist.sh build-windows)
rm -rf build-windows/unzipped
mkdir -p build-windows/unzipped
(cd build-windows/unzipped && cmake -E tar xf "$root/$zip")
package=$(echo build-windows/unzipped/varnel-*-windows)
entries=$(cd "$package" && find . -type f | LC_ALL=C sort | tr '\n' ' ')
# the program, its launchers and texts, and every example (Shift_JIS, UTF-8)
# with the logs they read
expected_entries=$({
    printf './%s\n' README.txt THIRD-PARTY-NOTICES.txt VarnelC.cfg docs/json.md open-page.bat run-plan.bat varnel.exe
    for cfg in examples/*.cfg; do
        [ "$(basename "$cfg")" = VarnelC.cfg ] || echo "./$cfg"
        echo "./examples/utf8/$(basename "$cfg")"
    done
    printf './%s\n' examples/*.log
} | LC_ALL=C sort | tr '\n' ' ')
if [ "$entries" != "$expected_entries" ]; then
    echo "run.sh: the package holds $entries" >&2
    exit 1
fi
# each bundled component's licence, as its Debian copyright file gives it
for licence in "Yuji Hirose" "Niels Lohmann" "mingw-w64-libraries/winpthreads" "mingw-w64-crt/gdtoa" \
               "GCC RUNTIME LIBRARY EXCEPTION"; do
    grep -qF "$licence" "$package/THIRD-PARTY-NOTICES.txt" || {
        echo "run.sh: THIRD-PARTY-NOTICES.txt lacks $licence" >&2
        exit 1
    }
done

mask() {
    LC_ALL=C sed -E 's/total time [0-9.]+\[s\] avg time [0-9.]+\[ns\]/total time #[s] avg time #[ns]/'
}
in_package() {
    (cd "$package" && "$root/tests/windows/varnel-wine" "$@") | mask
}
expect_same() {
    if [ "$2" != "$3" ]; then
        echo "run.sh: $1 prints other bytes than the Linux build" >&2
        diff <(echo "$2") <(echo "$3") | head -20 >&2
        exit 1
    fi
}
short=(ga_generation 20)
for example in VarnelC from_level_50 continue_report; do
    # the Linux build on the sources' UTF-8 example, from the top of the sources
    expected=$(build/varnel -c "examples/$example.cfg" "${short[@]}" | mask)
    if ! grep -q "score = " <<<"$expected" || grep -q "^warning" <<<"$expected"; then
        echo "run.sh: examples/$example.cfg does not plan cleanly" >&2
        exit 1
    fi
    if [ $example = VarnelC ]; then
        # a plain `varnel` reads the Shift_JIS VarnelC.cfg beside it
        expect_same "varnel beside VarnelC.cfg" "$expected" "$(in_package "${short[@]}")"
    else
        expect_same "examples/$example.cfg" "$expected" "$(in_package -c "examples/$example.cfg" "${short[@]}")"
    fi
    expect_same "examples/utf8/$example.cfg" "$expected" \
        "$(in_package -c "examples/utf8/$example.cfg" "${short[@]}")"
done
echo "$zip: the examples in Shift_JIS and UTF-8 print the Linux build's bytes"

step "the launchers of the package, as a double-click starts them"
# The browser wine asks for a page is xdg-open (winebrowser): one of the
# script's own notes what it was given.
browser=$root/build-windows/browser
rm -rf "$browser"
mkdir -p "$browser"
printf '#!/bin/sh\necho "$1" >> "%s/opened"\n' "$browser" > "$browser/xdg-open"
chmod +x "$browser/xdg-open"
launch() {
    (cd "$package" && PATH=$browser:$PATH "$wine" cmd /c "$@" < /dev/null)
}
echo "ga_generation 20" >> "$package/VarnelC.cfg"
launch run-plan.bat > build-windows/run-plan.out 2>&1
# (start hands the page to the browser in a process of its own)
for ((tries = 0; tries < 100; tries++)); do
    [ -s "$browser/opened" ] && break
    sleep 0.1
done
if ! grep -q "score = " build-windows/run-plan.out || [ ! -s "$package/plan.html" ] ||
        ! grep -qx "file://.*/plan.html" "$browser/opened"; then
    cat build-windows/run-plan.out "$browser/opened" >&2
    echo "run.sh: run-plan.bat did not plan and open plan.html" >&2
    exit 1
fi
rm "$browser/opened"
launch open-page.bat > build-windows/open-page.out 2>&1 &
launcher=$!
for ((tries = 0; tries < 300; tries++)); do
    [ -s "$browser/opened" ] && break
    sleep 0.1
done
address=$(cat "$browser/opened" 2> /dev/null || true)
page_ok=false
grep -qx 'http://127\.0\.0\.1:[0-9]*/' <<<"$address" && curl -fsS --max-time 20 -o build-windows/open-page.page "$address" &&
    grep -qF '<title>Varnel' build-windows/open-page.page && page_ok=true
"$wine" taskkill /F /IM varnel.exe > /dev/null 2>&1 || true
wait $launcher || true
if [ $page_ok != true ]; then
    cat build-windows/open-page.out >&2
    echo "run.sh: open-page.bat did not open the planner's page (browser asked for: $address)" >&2
    exit 1
fi
echo "run-plan.bat planned and opened plan.html; open-page.bat served $address and opened it"
step "done"
