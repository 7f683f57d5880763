#!/usr/bin/env bash
# Builds the fuzz harnesses in build-fuzz/ and runs each target under
# afl-fuzz for FUZZ_SECONDS seconds (default 60), all targets at once.
# Findings go to build-fuzz/findings/TARGET/*/{crashes,hangs}, fresh for
# every run; the inputs each run finds are kept in build-fuzz/corpus/TARGET
# and seed the next run.  Exits 1 when a crash or a hang was saved.
#
#   FUZZ_SECONDS  time per target                    (default 60)
#   FUZZ_JOBS     afl-fuzz instances per target      (default 1)
#   FUZZ_TARGETS  which targets                      (default "settings import search")
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-1}
targets=${FUZZ_TARGETS:-settings import search}
tree=$root/build-fuzz

if ! command -v afl-fuzz >/dev/null; then
  if [ "$(id -u)" = 0 ]; then
    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq afl++
  else
    echo "afl-fuzz not found: apt-get install afl++" >&2
    exit 2
  fi
fi

cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARNEL_FUZZ=ON -DVARNEL_TESTS=OFF >/dev/null
cmake --build "$tree" -j "$(nproc)" --target $(printf 'fuzz_%s ' $targets) >/dev/null

fixtures=$root/tests/fixtures/runs
# Seeds: the example settings, the recorded runs and their logs, and the
# committed cases of fuzz/seeds/.  A settings seed finds the logs it imports
# in ../logs, beside the harness's private directory.
prepare_seeds() {
  local target=$1 dir=$tree/seeds/$1
  rm -rf "$dir" && mkdir -p "$dir"
  case $target in
    settings|search)
      cp "$root/examples/VarnelC.cfg" "$dir/example.cfg"
      for cfg in "$fixtures"/*.cfg; do
        sed -E 's#^(import_[a-z]+) #\1 ../logs/#' "$cfg" > "$dir/$(basename "$cfg")"
      done ;;
    import)
      local format=0
      for log in ispin_report.log lucian.oresim.log boris.saibunpai.log mira.talessimu.log; do
        { printf "\\x$(printf %02x $format)"; cat "$fixtures/$log"; } > "$dir/$log"
        format=$((format + 1))
      done ;;
  esac
  cp "$root/fuzz/seeds/$target"/* "$dir/" 2>/dev/null || true
  cp "$tree/corpus/$target"/* "$dir/" 2>/dev/null || true
}

# Keeps what the run found for the next one: the main instance's queue
# (which holds the finds of the other instances as well), reduced by
# afl-cmin to the inputs that cover it, under short names.  afl-cmin
# refuses to work below /tmp; the queue is then kept as it is.
save_corpus() {
  local target=$1 work=$tree/work/$1 input name
  local corpus=$tree/corpus/$target queue=$tree/findings/$target/default/queue
  rm -rf "$corpus"
  if ! ( cd "$work" && TMPDIR=$work/tmp afl-cmin -i "$queue" -o "$corpus" \
           -m none -t 5000 -- "$tree/fuzz/fuzz_$target" @@ > "$work/cmin.log" 2>&1 ); then
    echo "$target: corpus kept without afl-cmin, see $work/cmin.log" >&2
    rm -rf "$corpus" && mkdir -p "$corpus" && cp "$queue"/id:* "$corpus/"
  fi
  for input in "$corpus"/*; do
    name=${input##*/}
    name=${name%%,*}
    mv "$input" "$corpus/${name/:/_}"
  done
}

dictionary() {
  case $1 in import) echo "$root/fuzz/logs.dict" ;; *) echo "$root/fuzz/settings.dict" ;; esac
}

export AFL_NO_UI=1 AFL_SKIP_CPUFREQ=1 AFL_I_DONT_CARE_ABOUT_MISSING_CRASHES=1 AFL_FAST_CAL=1
export UBSAN_OPTIONS=halt_on_error=1:abort_on_error=1:print_stacktrace=1:symbolize=0
pids=()
for target in $targets; do
  prepare_seeds "$target"
  rm -rf "$tree/findings/$target"
  work=$tree/work/$target
  mkdir -p "$work/tmp/logs" "$tree/findings"
  cp "$fixtures"/*.log "$work/tmp/logs/"
  for ((j = 0; j < jobs; j++)); do
    role=(-M default); [ "$j" -gt 0 ] && role=(-S "secondary$j")
    ( cd "$work" && TMPDIR=$work/tmp afl-fuzz "${role[@]}" -i "$tree/seeds/$target" -o "$tree/findings/$target" \
        -x "$(dictionary "$target")" -m none -t 5000 -V "$seconds" -- "$tree/fuzz/fuzz_$target" @@ \
        > "$work/afl-$j.log" 2>&1 ) &
    pids+=($!)
  done
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done

for target in $targets; do save_corpus "$target" & done
wait

found=0
for target in $targets; do
  for stats in "$tree/findings/$target"/*/fuzzer_stats; do
    [ -f "$stats" ] || { echo "$target: afl-fuzz did not start, see $tree/work/$target/afl-*.log"; status=1; continue; }
    value() { awk -F' *: *' -v k="$1" '$1 == k { print $2 }' "$stats"; }
    printf '%-9s %-11s execs %10s  time %6ss  corpus %5s  crashes %s  hangs %s\n' "$target" \
      "$(basename "$(dirname "$stats")")" "$(value execs_done)" "$(value run_time)" "$(value corpus_count)" \
      "$(value saved_crashes)" "$(value saved_hangs)"
    found=$((found + $(value saved_crashes) + $(value saved_hangs)))
  done
done
for target in $targets; do rm -rf "$tree/work/$target"/tmp/varnel-fuzz-*; done
if [ "$found" -gt 0 ]; then
  echo "findings saved under $tree/findings/*/*/crashes and hangs" >&2
  exit 1
fi
exit $status
