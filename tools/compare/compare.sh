#!/usr/bin/env bash
# Proves that two builds of varnel print and write the same bytes: runs the
# build of BASE_COMMIT and the build of the working tree on the same settings
# files, each run in a scratch directory of its own, and compares stdout (the
# two time figures of the report masked), every file in the scratch
# directory afterwards (the exports) and the exit status.  See README.md.
set -euo pipefail

usage() {
    cat <<'EOF'
usage: tools/compare/compare.sh [options] BASE_COMMIT
       tools/compare/compare.sh [options] --base-binary PATH

Builds BASE_COMMIT (in a temporary worktree) and the working tree, runs both
on the generated settings files and compares what they print and write.

options:
  --new-binary PATH   use this program as the new side instead of building the working tree
  --base-binary PATH  use this program as the base side instead of building BASE_COMMIT
  --settings DIR      run the *.cfg files of DIR instead of generating them
  --seed N            seed of the generated settings (default 1)
  --new-args "..."    arguments appended to the new program's command line only
  --base-args "..."   arguments appended to the base program's command line only
  -j N                runs at the same time (default: nproc)
  --timeout S         seconds one run may take before it counts as hung (default 120)
  --ignore-status     report exit status differences without failing on them
  --work DIR          keep everything in DIR (new or empty) instead of a new temporary directory
  -h, --help          this text

Exit status: 0 when every case is identical, 1 when some differ, 2 on a usage
or build error.
EOF
}

die() {
    echo "compare.sh: $*" >&2
    exit 2
}

# ---- options ---------------------------------------------------------------
base_commit=""
new_binary=""
base_binary=""
settings_dir=""
seed=1
new_args=""
base_args=""
jobs=$(nproc)
timeout_s=120
ignore_status=0
work=""

need_value() {
    [ "$2" -ge 2 ] || die "option $1 needs a value"
}

while [ $# -gt 0 ]; do
    case "$1" in
        --new-binary) need_value "$1" $#; new_binary=$2; shift 2 ;;
        --base-binary) need_value "$1" $#; base_binary=$2; shift 2 ;;
        --settings) need_value "$1" $#; settings_dir=$2; shift 2 ;;
        --seed) need_value "$1" $#; seed=$2; shift 2 ;;
        --new-args) need_value "$1" $#; new_args=$2; shift 2 ;;
        --base-args) need_value "$1" $#; base_args=$2; shift 2 ;;
        -j) need_value "$1" $#; jobs=$2; shift 2 ;;
        -j*) jobs=${1#-j}; shift ;;
        --timeout) need_value "$1" $#; timeout_s=$2; shift 2 ;;
        --ignore-status) ignore_status=1; shift ;;
        --work) need_value "$1" $#; work=$2; shift 2 ;;
        -h | --help) usage; exit 0 ;;
        -*) usage >&2; die "unknown option $1" ;;
        *) [ -z "$base_commit" ] || die "more than one BASE_COMMIT: $base_commit $1"
           base_commit=$1; shift ;;
    esac
done

[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || die "-j needs a positive number, not '$jobs'"
[[ "$timeout_s" =~ ^[1-9][0-9]*$ ]] || die "--timeout needs a positive number of seconds, not '$timeout_s'"
if [ -n "$base_binary" ] && [ -n "$base_commit" ]; then
    die "give BASE_COMMIT or --base-binary, not both"
fi
if [ -z "$base_binary" ] && [ -z "$base_commit" ]; then
    usage >&2
    die "BASE_COMMIT missing"
fi

repo=$(git rev-parse --show-toplevel 2>/dev/null) || die "run me from inside the repository"
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
logs_dir=$repo/tests/fixtures/runs
sample_logs=(ispin_report.log lucian.oresim.log boris.saibunpai.log mira.talessimu.log)
for log in "${sample_logs[@]}"; do
    [ -f "$logs_dir/$log" ] || die "sample log $logs_dir/$log missing"
done

absolute() {
    (cd "$(dirname "$1")" && echo "$(pwd)/$(basename "$1")")
}
for binary in "$new_binary" "$base_binary"; do
    [ -z "$binary" ] || [ -x "$binary" ] || die "$binary is no executable program"
done
[ -z "$new_binary" ] || new_binary=$(absolute "$new_binary")
[ -z "$base_binary" ] || base_binary=$(absolute "$base_binary")
if [ -n "$settings_dir" ]; then
    [ -d "$settings_dir" ] || die "settings directory $settings_dir missing"
    settings_dir=$(cd "$settings_dir" && pwd)
fi
if [ -n "$base_commit" ]; then
    base_rev=$(git -C "$repo" rev-parse --verify --quiet "$base_commit^{commit}") \
        || die "$base_commit is no commit"
fi

# ---- work directory, cleaned of the worktree and the build trees at exit ---
if [ -n "$work" ]; then
    mkdir -p "$work"
    [ -z "$(ls -A "$work")" ] || die "work directory $work is not empty"
    work=$(cd "$work" && pwd)
else
    work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-compare.XXXXXX")
fi
worktree=""

cleanup() {
    if [ -n "$worktree" ] && [ -d "$worktree" ]; then
        git -C "$repo" worktree remove --force "$worktree" >/dev/null 2>&1 || true
    fi
    rm -rf "$work/build-base" "$work/build-new"
}
trap cleanup EXIT

started=$(date +%s)
mkdir -p "$work/bin"

# Configures and builds the program of one source tree; a failed build
# shows the end of its log.
build_program() {
    local side=$1 source=$2
    local tree=$work/build-$side log=$work/build-$side.log
    if ! { cmake -S "$source" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DVARNEL_TESTS=OFF \
           && cmake --build "$tree" --target varnel -j"$(nproc)"; } > "$log" 2>&1; then
        tail -20 "$log" >&2
        die "building the $side program failed (log: $log)"
    fi
    cp "$tree/varnel" "$work/bin/$side"
}

if [ -n "$base_binary" ]; then
    cp "$base_binary" "$work/bin/base"
    base_label=$base_binary
else
    worktree=$work/base-src
    echo "building base $base_commit ($(git -C "$repo" rev-parse --short "$base_rev")) ..."
    git -C "$repo" worktree add --detach "$worktree" "$base_rev" > "$work/worktree.log" 2>&1 \
        || { cat "$work/worktree.log" >&2; die "git worktree add failed"; }
    build_program base "$worktree"
    git -C "$repo" worktree remove --force "$worktree"
    worktree=""
    base_label="$base_commit ($(git -C "$repo" rev-parse --short "$base_rev"))"
fi
if [ -n "$new_binary" ]; then
    cp "$new_binary" "$work/bin/new"
    new_label=$new_binary
else
    echo "building the working tree ..."
    build_program new "$repo"
    new_label="working tree at $(git -C "$repo" rev-parse --short HEAD)"
    [ -z "$(git -C "$repo" status --porcelain --untracked-files=no)" ] || new_label="$new_label with local changes"
fi

if [ -z "$settings_dir" ]; then
    settings_dir=$work/settings
    python3 "$here/generate.py" --seed "$seed" "$settings_dir" > /dev/null
fi
shopt -s nullglob
settings=("$settings_dir"/*.cfg)
shopt -u nullglob
[ ${#settings[@]} -gt 0 ] || die "no *.cfg files in $settings_dir"

# ---- one case: both runs, then the comparison ------------------------------
# Runs one side in runs/NAME/SIDE/files, a scratch directory holding the
# settings file and the sample logs; stdout, stderr and the exit status go
# beside it.
run_side() {
    local side=$1 cfg=$2 name args
    name=$(basename "$cfg" .cfg)
    if [ "$side" = base ]; then args=$base_args; else args=$new_args; fi
    local dir=$work/runs/$name/$side
    mkdir -p "$dir/files"
    cp "$cfg" "$dir/files/"
    for log in $sample_log_list; do
        cp "$logs_dir/$log" "$dir/files/"
    done
    local started status
    started=$(date +%s.%N)
    set -f
    # shellcheck disable=SC2086  # the extra arguments are split into words on purpose
    (cd "$dir/files" && exec timeout -k 5 "$timeout_s" "$work/bin/$side" -c "$(basename "$cfg")" $args \
        > "$dir/stdout" 2> "$dir/stderr" < /dev/null)
    status=$?
    set +f
    echo "$status" > "$dir/status"
    awk -v from="$started" -v to="$(date +%s.%N)" 'BEGIN { print to - from }' > "$dir/seconds"
    LC_ALL=C sed -E 's/total time [0-9.]+\[s\] avg time [0-9.]+\[ns\]/total time #[s] avg time #[ns]/g' \
        "$dir/stdout" > "$dir/stdout.masked"
}

# What a run's stdout shows: a refusal (a line of 70 dashes), a report (its
# last line), or neither.
outcome_of() {
    local out=$1
    if LC_ALL=C grep -aqx -- '----------------------------------------------------------------------' "$out"; then
        echo refused
    elif LC_ALL=C grep -aq -- '^total time .* score = ' "$out"; then
        echo report
    else
        echo other
    fi
}

# The copies of the settings file and the logs that a run left as they were
# are dropped once a case is identical; what the runs wrote stays.
drop_unchanged_inputs() {
    local name=$1 side log
    for side in base new; do
        local files=$work/runs/$name/$side/files
        cmp -s "$files/$name.cfg" "$settings_dir/$name.cfg" && rm -f "$files/$name.cfg"
        for log in $sample_log_list; do
            cmp -s "$files/$log" "$logs_dir/$log" && rm -f "$files/$log"
        done
    done
}

# Writes results/NAME: one line per difference, each "NAME: what";
# results/NAME.verdict: differ, status (only an ignored status differs) or same.
compare_case() {
    local name=$1
    local base=$work/runs/$name/base new=$work/runs/$name/new
    local result=$work/results/$name verdict=same
    local base_status new_status where
    : > "$result"
    base_status=$(cat "$base/status")
    new_status=$(cat "$new/status")
    for side in base new; do
        local status
        status=$(cat "$work/runs/$name/$side/status")
        if [ "$status" = 124 ] || [ "$status" = 137 ]; then
            echo "$name: $side run timed out after ${timeout_s}s" >> "$result"
            verdict=differ
        fi
    done
    if ! where=$(cd "$work/runs/$name" && LC_ALL=C cmp base/stdout.masked new/stdout.masked 2>&1); then
        echo "$name: stdout differs: ${where#cmp: }" >> "$result"
        verdict=differ
    fi
    if [ "$base_status" != "$new_status" ]; then
        if [ "$ignore_status" = 1 ]; then
            echo "$name: exit status differs, base $base_status, new $new_status (ignored)" >> "$result"
            [ "$verdict" = differ ] || verdict=status
        else
            echo "$name: exit status differs, base $base_status, new $new_status" >> "$result"
            verdict=differ
        fi
    fi
    local file
    while IFS= read -r file; do
        if [ ! -e "$new/files/$file" ]; then
            echo "$name: file $file written only by base" >> "$result"
            verdict=differ
        elif [ ! -e "$base/files/$file" ]; then
            echo "$name: file $file written only by new" >> "$result"
            verdict=differ
        elif ! cmp -s "$base/files/$file" "$new/files/$file"; then
            echo "$name: file $file differs" >> "$result"
            verdict=differ
        fi
    done < <( (cd "$base/files" && find . -type f; cd "$new/files" && find . -type f) | sed 's|^\./||' | LC_ALL=C sort -u)
    echo "$verdict" > "$result.verdict"
    [ "$verdict" = differ ] || drop_unchanged_inputs "$name"
    echo "$(outcome_of "$base/stdout") $(outcome_of "$new/stdout")" > "$result.outcome"
}

sample_log_list="${sample_logs[*]}"
export work settings_dir logs_dir sample_log_list timeout_s ignore_status new_args base_args
export -f run_side outcome_of drop_unchanged_inputs compare_case
mkdir -p "$work/runs" "$work/results"

echo "base: $base_label${base_args:+, with arguments: $base_args}"
echo "new:  $new_label${new_args:+, with arguments: $new_args}"
echo "running ${#settings[@]} settings from $settings_dir, $jobs at a time ..."
runs_started=$(date +%s)
# Every run is a job of its own, so that the two runs of a long case overlap.
# A worker that fails leaves its case without a verdict; the report below
# counts such a case as differing.  The workers' shells expand "$1" and "$2".
# shellcheck disable=SC2016
for cfg in "${settings[@]}"; do
    printf 'base\0%s\0new\0%s\0' "$cfg" "$cfg"
done | xargs -0 -n 2 -P "$jobs" bash -c 'run_side "$1" "$2"' run_side || true
# shellcheck disable=SC2016
for cfg in "${settings[@]}"; do
    printf '%s\0' "$(basename "$cfg" .cfg)"
done | xargs -0 -n 1 -P "$jobs" bash -c 'compare_case "$1"' compare_case || true
runs_seconds=$(( $(date +%s) - runs_started ))

# ---- report ----------------------------------------------------------------
identical=0
differ=0
status_only=0
mkdir -p "$work/differ"
declare -A outcomes=()
for cfg in "${settings[@]}"; do
    name=$(basename "$cfg" .cfg)
    result=$work/results/$name
    if [ -f "$result.verdict" ] && [ -f "$result.outcome" ]; then
        verdict=$(cat "$result.verdict")
        cat "$result"
        read -r base_outcome new_outcome < "$result.outcome"
    else
        verdict=differ
        echo "$name: the comparison did not finish"
        base_outcome=other
        new_outcome=other
    fi
    outcomes[base_$base_outcome]=$(( ${outcomes[base_$base_outcome]:-0} + 1 ))
    outcomes[new_$new_outcome]=$(( ${outcomes[new_$new_outcome]:-0} + 1 ))
    case "$verdict" in
        differ)
            differ=$((differ + 1))
            mv "$work/runs/$name" "$work/differ/$name"
            cp "$cfg" "$work/differ/$name/" ;;
        status) identical=$((identical + 1)); status_only=$((status_only + 1)) ;;
        *) identical=$((identical + 1)) ;;
    esac
done

# Seconds of all runs of one side added up, and of its longest run.
seconds_of() {
    find "$work/runs" "$work/differ" -path "*/$1/seconds" -exec cat {} + \
        | awk '{ sum += $1; if ($1 > top) top = $1 } END { printf "%.1fs in all, %.1fs at most", sum, top }'
}

summary_of() {
    echo "${outcomes[$1_report]:-0} reports, ${outcomes[$1_refused]:-0} refused, ${outcomes[$1_other]:-0} other"
}
echo "base printed $(summary_of base); new printed $(summary_of new)"
if [ "$status_only" -gt 0 ]; then
    echo "$status_only identical case(s) differ only in the exit status (ignored)"
fi
echo "run time: base $(seconds_of base), new $(seconds_of new)"
echo "runs took ${runs_seconds}s, everything $(( $(date +%s) - started ))s"
echo "work directory: $work (stdout, stderr and status of every run under runs/)"
if [ "$differ" -gt 0 ]; then
    echo "differing cases kept in $work/differ"
else
    rmdir "$work/differ"
fi
echo "${#settings[@]} settings, $identical identical, $differ differ"
[ "$differ" -eq 0 ]
