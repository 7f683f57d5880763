#!/usr/bin/env bash
# Builds the program as it was at a commit, for a benchmark to run beside
# the current one:
#   bench/build_commit.sh COMMIT DEST    writes the program to DEST
# in a temporary worktree of this repository, removed again afterwards.
set -euo pipefail

commit=${1:?usage: build_commit.sh COMMIT DEST}
dest=${2:?usage: build_commit.sh COMMIT DEST}
root=$(git -C "$(dirname "$0")" rev-parse --show-toplevel)
work=$(mktemp -d)
trap 'git -C "$root" worktree remove --force "$work/tree" > /dev/null 2>&1 || true; rm -rf "$work"' EXIT

mkdir -p "$(dirname "$dest")"
git -C "$root" worktree add --detach "$work/tree" "$commit" > /dev/null 2>&1
cmake -S "$work/tree" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DVARNEL_TESTS=OFF > /dev/null
cmake --build "$work/build" --target varnel -j "$(nproc)" > /dev/null
cp "$work/build/varnel" "$dest"
