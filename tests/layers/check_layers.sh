#!/usr/bin/env bash
# Every folder of src/ includes only itself and the folders below it, as
# docs/architecture.md lays them out, and only src/platform tests which
# system it is built for or includes a header of the operating system
# (unistd.h, windows.h, sys/*, ...): outside it a source includes the C++
# library's headers (<cstdio>, <string>, ...), the compiler's intrinsics,
# nlohmann-json, and in web/PageServer.cpp alone cpp-httplib.  Every
# thread starts through Thread::start (platform/Thread.h), which sets the
# precision the score needs first.  Prints each include, test or thread
# out of place and fails when there is one.
set -euo pipefail
src=${1:?usage: check_layers.sh SRC_DIR}

allowed() {
    case $1 in
        platform | random | rules) echo "$1" ;;
        text) echo "text platform" ;;
        settings) echo "settings rules platform" ;;
        unit) echo "unit settings rules random platform" ;;
        engine) echo "engine unit settings rules random platform" ;;
        imex) echo "imex engine unit settings rules text platform" ;;
        report) echo "report engine unit settings rules text platform" ;;
        config) echo "config imex unit settings rules text platform" ;;
        run) echo "run config engine report imex unit settings rules random text platform" ;;
        web) echo "web run config engine report imex unit settings rules random text platform" ;;
        front) echo "front web run config engine report imex unit settings rules random text platform" ;;
        *) echo "" ;;
    esac
}

status=0
for dir in "$src"/*/; do
    layer=$(basename "$dir")
    ok=" $(allowed "$layer") "
    if [ "$ok" = "  " ]; then
        echo "src/$layer: a folder the layering does not know"
        status=1
        continue
    fi
    while IFS=: read -r file line include; do
        target=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$include")
        case $ok in
            *" $target "*) ;;
            *) echo "${file#"$src"/}:$line: $layer may not include $target/"; status=1 ;;
        esac
    done < <(find "$dir" -maxdepth 1 -type f -exec grep -Hn '#include "[^"]*/' {} + || true)
done
while IFS= read -r found; do
    echo "${found#"$src"/}: only platform/ may know the operating system"
    status=1
done < <(grep -rHnE '^\s*#\s*(if|ifdef|ifndef|elif).*(_WIN32|_WIN64|__MINGW|__linux__|__APPLE__|_MSC_VER)' \
             --include='*.cpp' --include='*.h' "$src" | grep -v "^$src/platform/" || true)
# A header in angle brackets outside src/platform: "file:line:name".
while IFS=: read -r file line name; do
    case $name in
        */* | *.*) ;;
        *) continue ;;  # the C++ library's
    esac
    case $name in
        nlohmann/*.hpp | *intrin.h) continue ;;
        httplib.h)
            [ "$file" = "$src/web/PageServer.cpp" ] && continue
            echo "${file#"$src"/}:$line: only web/PageServer.cpp may include the HTTP library" ;;
        *) echo "${file#"$src"/}:$line: <$name>: only platform/ may include the operating system's headers" ;;
    esac
    status=1
done < <(grep -rHnE '^\s*#\s*include\s*<[^>]+>' --include='*.cpp' --include='*.h' "$src" |
             grep -v "^$src/platform/" | sed -E 's/^([^:]*):([0-9]+):.*<([^>]+)>.*/\1:\2:\3/' || true)
while IFS= read -r found; do
    echo "${found#"$src"/}: a thread started other than by Thread::start (platform/Thread.h)"
    status=1
done < <(grep -rHnE 'std::(thread|jthread)\b|std::async\b|pthread_create|CreateThread|_beginthread|httplib::ThreadPool' \
             --include='*.cpp' --include='*.h' "$src" |
             grep -vE "^$src/platform/Thread\.(h|cpp):" | grep -v 'std::thread::hardware_concurrency' || true)
exit $status
