#!/usr/bin/env bash
# The layering check refuses what it is there to refuse: in a tree of its
# own, a thread started other than by Thread::start, each way one can be
# started, is named; the same tree without it passes.
set -euo pipefail
check=$(cd "$(dirname "$0")" && pwd)/check_layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/platform" "$tree/engine"
printf '#include <thread>\nvoid begin() { std::thread t([] {}); t.join(); }\n' > "$tree/platform/Thread.cpp"
printf '#include "platform/Thread.h"\nvoid run();\n' > "$tree/engine/Pool.cpp"
bash "$check" "$tree" > /dev/null || { echo "check_refusals.sh: a tree without a fault is refused" >&2; exit 1; }
for start in 'std::thread worker(run);' 'auto later = std::async(run);' 'pthread_create(&id, 0, run, 0);' \
             'CreateThread(0, 0, run, 0, 0, 0);' '_beginthreadex(0, 0, run, 0, 0, 0);' 'new httplib::ThreadPool(8);'; do
    printf 'void fault() { %s }\n' "$start" > "$tree/engine/Fault.cpp"
    if out=$(bash "$check" "$tree"); then
        echo "check_refusals.sh: not refused: $start" >&2
        exit 1
    fi
    grep -q "^engine/Fault.cpp:1:.*: a thread started other than by Thread::start" <<<"$out" ||
        { echo "check_refusals.sh: refused without naming the line: $out" >&2; exit 1; }
done
