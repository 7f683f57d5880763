#!/usr/bin/env bash
# Whole-search figures of the planner binary given as $1:
#  - the default run (an empty settings file): median over RUNS runs of the
#    wall time and of the report's "avg time [ns]";
#  - cost per unit per generation at about 300, 1,200 and 4,800 units with
#    SCALE_GENERATIONS generations each, and the peak memory of each run;
#  - with CALLGRIND=1 (and valgrind installed), the instructions of the
#    default run, which do not depend on the machine's load (slow: minutes).
# Runs one program at a time; the timings are only as quiet as the machine.
set -euo pipefail

bin=${1:?usage: search.sh VARNEL_BINARY}
runs=${RUNS:-5}
generations=${SCALE_GENERATIONS:-1000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: > "$work/empty.cfg"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# Runs the binary with the given arguments; prints "wall_s search_s avg_ns peak_kib".
measure() {
    local start end out peak=-
    start=$(date +%s.%N)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%M' -o "$work/rss" "$bin" -c "$work/empty.cfg" "$@" > "$work/out"
        peak=$(tail -1 "$work/rss")
    else
        "$bin" -c "$work/empty.cfg" "$@" > "$work/out"
    fi
    end=$(date +%s.%N)
    out=$(grep -a 'total time' "$work/out")
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $(echo "$out" | sed -E 's/.*total time ([0-9.]+)\[s\] avg time ([0-9.]+)\[ns\].*/\1 \2/') $peak"
}

echo "default run (level 100, 10000 generations, 301 units), $runs runs"
for _ in $(seq "$runs"); do measure; done > "$work/default"
printf '  median wall %.3f s, median avg time %.3f ns\n' \
    "$(cut -d' ' -f1 "$work/default" | median)" "$(cut -d' ' -f3 "$work/default" | median)"

echo "scaling ($generations generations, level 100)"
printf '  %6s %9s %9s %22s %14s\n' units wall_s search_s 'ns per unit-generation' 'peak memory'
for third in 100 400 1600; do
    units=$((3 * third + 1))
    read -r wall search _ peak < <(measure ga_generation "$generations" ga_unit_twice "$third" \
        ga_unit_unif "$third" ga_unit_swap "$third")
    per=$(awk -v s="$search" -v g="$generations" -v u="$units" 'BEGIN { print s * 1e9 / (g * u) }')
    printf '  %6d %9.3f %9.3f %22.1f %11s KiB\n' "$units" "$wall" "$search" "$per" "$peak"
done

if [ "${CALLGRIND:-0}" = 1 ] && command -v valgrind > /dev/null; then
    valgrind --tool=callgrind --callgrind-out-file="$work/callgrind" "$bin" -c "$work/empty.cfg" \
        > /dev/null 2> "$work/callgrind.log"
    echo "default run under callgrind: $(grep -o 'refs: *[0-9,]*' "$work/callgrind.log" | tr -s ' ') instructions"
fi
