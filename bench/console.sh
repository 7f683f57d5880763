#!/usr/bin/env bash
# What printing on a terminal costs a search: the same search (examples/
# VarnelC.cfg on one thread) in a terminal window (a tmux window of 120
# columns, the status line and every improvement line drawn on it) and with
# its output into a file, alternately, CONSOLE_RUNS times each (8 by
# default), with the search time the report prints; then the medians and
# their ratio.  The program is $1; the Windows program ($2, run under wine
# in the prefix WINEPREFIX, by default build-windows/wine as
# tests/windows/run.sh makes it), when given, is measured the same way:
# there the console is wine's, drawn on the window.
set -euo pipefail

root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
linux=$(realpath "${1:?usage: console.sh VARNEL_BINARY [VARNEL_EXE]}")
windows=${2:+$(realpath "$2")}
runs=${CONSOLE_RUNS:-8}
command -v tmux > /dev/null || { echo "console.sh: tmux is missing (tools/install-deps.sh test installs it)"; exit 0; }
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine} WINEDEBUG=-all
work=$(mktemp -d)
socket=$work/tmux
trap 'tmux -S "$socket" kill-server 2> /dev/null || true; rm -rf "$work"' EXIT
cp "$root/examples/VarnelC.cfg" "$work/"

search_time() {
    sed -n 's/^total time \([0-9.]*\)\[s\].*/\1/p'
}

# One run of the command (a shell command's beginning) in the window: its
# screen is read once the program has ended (the Windows program, alone on
# its console, then waits for Enter).
on_screen() {
    tmux -S "$socket" -f /dev/null new-session -d -x 120 -y 40 \
        "cd '$work' && $* -c VarnelC.cfg ga_threads 1; echo '[ended]'; sleep 600"
    local tries
    for ((tries = 0; tries < 1200; tries++)); do
        tmux -S "$socket" capture-pane -p | grep -q 'このウィンドウを閉じます\|^\[ended\]' && break
        sleep 0.1
    done
    tmux -S "$socket" capture-pane -p -S - | search_time
    tmux -S "$socket" kill-server
}

into_file() {
    (cd "$work" && sh -c "$* -c VarnelC.cfg ga_threads 1" > out.txt 2> /dev/null) && search_time < "$work/out.txt"
}

median() {
    sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

measure() {
    local name=$1 k
    shift
    : > "$work/screen" && : > "$work/file"
    for ((k = 0; k < runs; k++)); do
        on_screen "$@" >> "$work/screen"
        into_file "$@" >> "$work/file"
    done
    local screen file
    screen=$(median < "$work/screen")
    file=$(median < "$work/file")
    echo "  $name: in a terminal window $screen s, into a file $file s (medians of $runs), ratio $(awk "BEGIN { printf \"%.3f\", $screen / $file }")"
}

echo "the search in a terminal window against into a file; load average at the start $(cut -d' ' -f1-3 /proc/loadavg)"
measure "Linux build" "LANG=C.UTF-8 '$linux'"
if [ -n "$windows" ] && [ -x "$wine" ]; then
    "$wine" "$windows" --version > /dev/null
    measure "Windows build under wine" "'$wine' '$windows'"
fi
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
