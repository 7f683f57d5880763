#!/usr/bin/env bash
# The whole cpp-httplib header, which both programs compile (CMake runs
# this when it configures a build tree):
#   tools/fetch-httplib.sh DIR      writes DIR/include/httplib.h
# Debian's libcpp-httplib-dev holds only the declarations (the code is in
# its shared library, built with TLS and compression, which every run would
# load), so the header comes from Debian's source package of the installed
# version, with Debian's patches applied (its security fixes among them).
# apt fetches the package, checked against the archive's signed index,
# through the system's deb-src entries or, when the system has none,
# through a configuration of its own in DIR/apt (no root needed).  A header
# of another version than the installed one (an update came) is fetched
# anew; DIR/version names the one there.
set -euo pipefail

dir=${1:?usage: $0 DIR}
header=$dir/include/httplib.h

binary=libcpp-httplib-dev
read -r source version < <(dpkg-query -W -f='${source:Package} ${source:Version}\n' $binary 2>/dev/null) || {
    echo "fetch-httplib.sh: $binary is not installed (tools/install-deps.sh installs it)" >&2
    exit 1
}
[ -f "$header" ] && [ "$(cat "$dir/version" 2>/dev/null)" = "$source $version" ] && exit 0
command -v dpkg-source > /dev/null || {
    echo "fetch-httplib.sh: dpkg-source is missing (Debian's dpkg-dev; tools/install-deps.sh installs it)" >&2
    exit 1
}
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)
work=$dir/source
rm -rf "$work"
mkdir -p "$work"

# Debian's own archive, for the system's release: the suites its
# packages and their security updates come from.
private_apt() {
    local apt=$dir/apt codename
    codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
    mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$apt/sources.list.d"
    cat > "$apt/sources.list.d/debian.sources" <<EOF
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: $codename $codename-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb-src
URIs: http://deb.debian.org/debian-security
Suites: $codename-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    apt_options=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.list.d"
                 -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache"
                 -o Debug::NoLocking=true -o APT::Sandbox::User="$(id -un)")
    apt-get "${apt_options[@]}" -qq update
}

apt_options=()
if ! apt-cache showsrc "$source" 2>/dev/null | grep -qx "Version: $version"; then
    private_apt
fi
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only "$source=$version") || {
    echo "fetch-httplib.sh: apt could not fetch Debian's source package $source $version" >&2
    exit 1
}
# Unpacked with the patches of debian/patches/series applied.  (It cannot
# check the uploader's signature without debian-keyring, and says so; apt
# has checked the files against the archive's signed index.)
if ! dpkg-source -x "$work/${source}_${version#*:}.dsc" "$work/tree" > "$work/unpack.log" 2>&1; then
    cat "$work/unpack.log" >&2
    exit 1
fi
mkdir -p "$dir/include"
cp "$work/tree/httplib.h" "$header.tmp"
mv "$header.tmp" "$header"
echo "$source $version" > "$dir/version"
rm -rf "$work"
echo "fetch-httplib.sh: $header from Debian's $source $version" >&2
