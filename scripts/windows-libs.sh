#!/usr/bin/env bash
# Builds static libpng and libjpeg for one MinGW-w64 triple into DIR/<triple>, once.
# Usage: windows-libs.sh DIR TRIPLE
#
# Debian's JUCE decodes pictures with the system's libpng and libjpeg, which Debian does not package
# for MinGW. They are built from Debian's own source packages: apt checks the files against the signed
# archive index, dpkg-source checks the uploader's signature against debian-keyring.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
dir=$1
triple=$2
prefix="$dir/$triple"
case "$triple" in
    x86_64-w64-mingw32) toolchain="$ROOT/cmake/x86_64-w64-mingw32.cmake" ;;
    i686-w64-mingw32) toolchain="$ROOT/cmake/i686-w64-mingw32.cmake" ;;
    *) echo "windows-libs: unknown triple $triple" >&2; exit 2 ;;
esac
[ -f "$prefix/.complete" ] && exit 0
mkdir -p "$dir/src"

# fetch PACKAGE: unpacks the newest source version that downloads (a listed version may be gone
# from the archive) into src/PACKAGE.
fetch() {
    local package=$1 version
    [ -d "$dir/src/$package" ] && return 0
    local work="$dir/src/$package.download"
    rm -rf "$work"
    mkdir -p "$work"
    for version in $(apt-cache showsrc "$package" | sed -n 's/^Version: //p' | sort -u -r -V); do
        if (cd "$work" && apt-get source -q --download-only "$package=$version" >/dev/null 2>&1); then
            (cd "$work" && dpkg-source --require-valid-signature -x ./*.dsc tree >/dev/null)
            mv "$work/tree" "$dir/src/$package"
            rm -rf "$work"
            echo "windows-libs: $package $version"
            return 0
        fi
        rm -f "$work"/*
    done
    echo "windows-libs: no source of $package could be downloaded (is a deb-src entry configured?)" >&2
    return 1
}

# Both architectures may be configured at once; one of them fetches.
(
    flock 9
    fetch libpng1.6
    fetch libjpeg-turbo
) 9>"$dir/src/.lock"

cmake_build() {
    local name=$1
    shift
    local tree="$dir/build-$triple-$name"
    rm -rf "$tree"
    cmake -S "$dir/src/$name" -B "$tree" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON "$@" >"$tree.log" 2>&1 ||
        { cat "$tree.log" >&2; return 1; }
    cmake --build "$tree" --parallel "${JOBS:-$(nproc)}" --target install >>"$tree.log" 2>&1 ||
        { tail -n 50 "$tree.log" >&2; return 1; }
    rm -rf "$tree"
}

rm -rf "$prefix"
cmake_build libpng1.6 -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
cmake_build libjpeg-turbo -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF

# The framework compiles libjpeg with JPEG_INTERNALS, which wants jpegint.h beside jpeglib.h; and it
# includes jpeglib.h inside a namespace of its own, where the Windows headers' "boolean" is not seen.
cp "$dir/src/libjpeg-turbo/jpegint.h" "$prefix/include/"
sed -i -e '/#ifndef __RPCNDR_H__/d' -e '/^typedef unsigned char boolean;/{n;/^#endif/d}' "$prefix/include/jconfig.h"
grep -q '^typedef unsigned char boolean;' "$prefix/include/jconfig.h"
touch "$prefix/.complete"
