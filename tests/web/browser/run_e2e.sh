#!/usr/bin/env bash
# Runs the page's end-to-end test (page_e2e.mjs, or the script --script
# names) when node, playwright-core (npm ci in this folder) and chromium are
# there; without them it is skipped (status 77) with a message, except in
# CI, where it fails.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
script=page_e2e.mjs
if [ "${1:-}" = "--script" ]; then
    script=$2
    shift 2
fi
missing=""
command -v node > /dev/null || missing="node"
[ -d "$here/node_modules/playwright-core" ] || missing="${missing:+$missing, }playwright-core (npm ci --prefix $here)"
[ -n "${VARNEL_CHROMIUM:-}" ] || command -v chromium > /dev/null || missing="${missing:+$missing, }chromium"
if [ -n "$missing" ]; then
    echo "the page is not tested in a browser: missing $missing"
    [ -n "${CI:-}" ] && exit 1
    exit 77
fi
exec node "$here/$script" "$@"
