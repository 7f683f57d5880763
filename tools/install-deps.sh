#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine, so that the
# README's two commands are all the set-up a fresh machine needs:
#   tools/install-deps.sh build     the program (compiler, CMake, libraries)
#   tools/install-deps.sh test      the program and its tests
#   tools/install-deps.sh windows   the Windows program (mingw-w64 cross compiler)
#   tools/install-deps.sh ci        everything .ci/run runs
# Missing packages are installed with apt-get when run as root or when sudo
# works without a password; otherwise the script names them and fails.
set -euo pipefail

# The page's server (varnel --serve) compiles cpp-httplib's whole header,
# which CMake takes from Debian's source package of the installed
# libcpp-httplib-dev (tools/fetch-httplib.sh, which unpacks it with
# dpkg-dev's dpkg-source).
build_packages=(g++ cmake nlohmann-json3-dev libcpp-httplib-dev dpkg-dev)
test_packages=(libgtest-dev zlib1g-dev)
# The Windows program is cross compiled with mingw-w64 (posix threads) and
# takes the host's header-only libraries, cpp-httplib's as the Linux one.
windows_packages=(cmake nlohmann-json3-dev libcpp-httplib-dev g++-mingw-w64-x86-64-posix dpkg-dev)
# The report page's test renders it in a browser with a Japanese font, and
# the planner's page is driven in it from Node (playwright-core, installed
# by .ci/run with npm); both are skipped without them outside CI.  CI also
# runs the Windows program and its tests under wine, with GoogleTest built
# from its sources.
ci_packages=(chromium fonts-noto-cjk g++-mingw-w64-x86-64-posix googletest wine wine64)
# Installed without what they only recommend (for wine, hundreds of
# megabytes of fonts, codecs and drivers a console program does not use).
bare_packages=(wine wine64)

case ${1:-build} in
    build) wanted=("${build_packages[@]}") ;;
    test) wanted=("${build_packages[@]}" "${test_packages[@]}") ;;
    windows) wanted=("${windows_packages[@]}") ;;
    ci) wanted=("${build_packages[@]}" "${test_packages[@]}" "${ci_packages[@]}") ;;
    *) echo "usage: $0 build|test|windows|ci" >&2; exit 2 ;;
esac

installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

missing=()
for package in "${wanted[@]}"; do
    installed "$package" || missing+=("$package")
done
# Node may come from elsewhere than Debian; only a machine without npm
# gets Debian's.
if [ "${1:-build}" = ci ] && ! command -v npm > /dev/null; then
    missing+=(nodejs npm)
fi
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" = 0 ]; then
    apt=(apt-get)
elif command -v sudo > /dev/null && sudo -n true 2> /dev/null; then
    apt=(sudo apt-get)
else
    echo "varnel needs these Debian packages: ${missing[*]}" >&2
    echo "install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
fi
is_bare() {
    local bare
    for bare in "${bare_packages[@]}"; do
        [ "$1" = "$bare" ] && return 0
    done
    return 1
}

plain=()
bare=()
for package in "${missing[@]}"; do
    if is_bare "$package"; then bare+=("$package"); else plain+=("$package"); fi
done
echo "installing ${missing[*]}" >&2
"${apt[@]}" update -qq
install=(env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y -qq)
[ ${#plain[@]} -eq 0 ] || "${install[@]}" "${plain[@]}" > /dev/null
[ ${#bare[@]} -eq 0 ] || "${install[@]}" --no-install-recommends "${bare[@]}" > /dev/null
