#!/usr/bin/env bash
# The planner binary given as $1 against the literal reading (the program
# as it was before any speed work, built from git), in one sitting:
#  - the default run (the six-line settings below), the same at level 255,
#    the same with three trials, and the empty settings file;
#  - the literal program, then $1 at ga_threads 1, 2, 4, 8 and the default
#    (0: the processors the run may use), alternating, RUNS times each;
#  - the median wall time of each, its ratio to the literal one's, the
#    peak memory (/usr/bin/time, when present) and the load average;
#  - on two processors (taskset), the default against ga_threads 1.
# The literal binary is built once into build-bench/literal/ and kept.
# Runs one program at a time; the timings are only as quiet as the machine.
set -euo pipefail

bin=$(realpath "${1:?usage: threads.sh VARNEL_BINARY}")
runs=${RUNS:-5}
literal_commit=${LITERAL_COMMIT:-3f56a5c}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
literal_dir=$root/build-bench/literal
literal=$literal_dir/varnel-$literal_commit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ ! -x "$literal" ]; then
    echo "building the literal reading ($literal_commit)"
    bash "$(dirname "$0")/build_commit.sh" "$literal_commit" "$literal"
fi

printf 'chara 0\nstyle 1\nlevel 100\nstat_min_S 60\nstat_min_X 40\nstat_min_A 30\n' > "$work/default.cfg"
: > "$work/empty.cfg"

median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
load() { cut -d' ' -f1 /proc/loadavg; }

# Runs a command; appends "wall_s peak_kib load" to the file $1.
measure() {
    local into=$1 start end peak=-
    shift
    local before
    before=$(load)
    start=$(date +%s.%N)
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f '%M' -o "$work/rss" "$@" > /dev/null
        peak=$(tail -1 "$work/rss")
    else
        "$@" > /dev/null
    fi
    end=$(date +%s.%N)
    echo "$(awk -v a="$start" -v b="$end" 'BEGIN { print b - a }') $peak $before" >> "$into"
}

variants=(literal 1 2 4 8 0)
# The command of one variant: the literal program, or $bin at a thread count.
command_of() {
    local variant=$1 cfg=$2
    shift 2
    if [ "$variant" = literal ]; then
        cmd=("$literal" -c "$cfg" "$@")
    else
        cmd=("$bin" -c "$cfg" "$@" ga_threads "$variant")
    fi
}

report() {
    local name=$1
    local base
    base=$(cut -d' ' -f1 "$work/$name.literal" | median)
    printf '%s\n' "$name"
    printf '  %-9s %9s %9s %12s %8s\n' program 'median s' 'x literal' 'peak KiB' 'load'
    for v in "${variants[@]}"; do
        local f=$work/$name.$v label=$v
        [ "$v" = literal ] || label="threads $v"
        [ "$v" = 0 ] && label="default"
        local wall
        wall=$(cut -d' ' -f1 "$f" | median)
        printf '  %-9s %9.3f %9.2f %12s %8s\n' "$label" "$wall" \
            "$(awk -v a="$base" -v b="$wall" 'BEGIN { print a / b }')" "$(cut -d' ' -f2 "$f" | median)" \
            "$(cut -d' ' -f3 "$f" | awk '{ s += $1 } END { printf "%.1f", s / NR }')"
    done
}

echo "$(nproc) processors; load average at the start $(cut -d' ' -f1-3 /proc/loadavg); $runs runs each, alternating"
for name in default level255 trials3 empty; do
    case $name in
        default) cfg=$work/default.cfg args=() ;;
        level255) cfg=$work/default.cfg args=(level 255) ;;
        trials3) cfg=$work/default.cfg args=(ga_try_time 3) ;;
        empty) cfg=$work/empty.cfg args=() ;;
    esac
    for _ in $(seq "$runs"); do
        for v in "${variants[@]}"; do
            command_of "$v" "$cfg" "${args[@]}"
            measure "$work/$name.$v" "${cmd[@]}"
        done
    done
    report "$name"
done

# The first two processors the run may use.
first_two_cpus() {
    local list
    list=$(grep Cpus_allowed_list /proc/self/status | awk '{ print $2 }')
    tr ',' '\n' <<< "$list" | while IFS=- read -r from to; do
        seq "$from" "${to:-$from}"
    done | head -2 | paste -sd,
}

if command -v taskset > /dev/null && [ "$(nproc)" -ge 2 ]; then
    cpus=$(first_two_cpus)
    for _ in $(seq "$runs"); do
        measure "$work/two.default" taskset -c "$cpus" "$bin" -c "$work/default.cfg"
        measure "$work/two.one" taskset -c "$cpus" "$bin" -c "$work/default.cfg" ga_threads 1
    done
    printf 'two processors (taskset -c %s), default run: default %.3f s, ga_threads 1 %.3f s\n' "$cpus" \
        "$(cut -d' ' -f1 "$work/two.default" | median)" "$(cut -d' ' -f1 "$work/two.one" | median)"
fi
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
