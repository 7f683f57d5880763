#!/usr/bin/env bash
# Start-up time and resident memory of the planner binary given as $1
# against the program as it was when it loaded cpp-httplib's shared library
# (with OpenSSL, zlib and brotli) in every run, built from git, in one
# sitting, alternating (bench/startup_cost, given as $2):
#  - `varnel --help`, STARTUP_RUNS times (200 by default);
#  - a short search (an empty settings file, level 20, 20 generations),
#    SHORT_RUNS times (20 by default).
# The shared-library build (commit SHARED_COMMIT) needs pkgconf and
# libcpp-httplib-dev; it is built once into build-bench/startup/ and kept.
# Without it only $1 is measured.
set -euo pipefail

bin=$(realpath "${1:?usage: startup.sh VARNEL_BINARY STARTUP_COST_BINARY}")
cost=$(realpath "${2:?usage: startup.sh VARNEL_BINARY STARTUP_COST_BINARY}")
shared_commit=${SHARED_COMMIT:-5485b50}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
shared=$root/build-bench/startup/varnel-$shared_commit
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

programs=("$bin")
if [ ! -x "$shared" ]; then
    echo "building the program with the shared HTTP library ($shared_commit)"
    bash "$(dirname "$0")/build_commit.sh" "$shared_commit" "$shared" || echo "  (could not build it: only $1 is measured)"
fi
[ -x "$shared" ] && programs=("$shared" "$bin")

: > "$work/empty.cfg"
echo "start-up and peak memory; load average at the start $(cut -d' ' -f1-3 /proc/loadavg)"
for program in "${programs[@]}"; do
    echo "  $(basename "$program"): $(ldd "$program" | grep -cE 'lib(ssl|crypto|z|brotli[a-z]*|cpp-httplib)\.so') of libssl, libcrypto, libz, libbrotli*, libcpp-httplib linked"
done
echo "varnel --help, ${STARTUP_RUNS:-200} runs each"
"$cost" "${STARTUP_RUNS:-200}" "${programs[@]}" -- --help
echo "short search (empty settings, level 20, 20 generations), ${SHORT_RUNS:-20} runs each"
"$cost" "${SHORT_RUNS:-20}" "${programs[@]}" -- -c "$work/empty.cfg" level 20 ga_generation 20
echo "load average at the end $(cut -d' ' -f1-3 /proc/loadavg)"
