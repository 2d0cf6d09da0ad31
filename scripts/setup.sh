#!/usr/bin/env bash
# Installs every package the build and the tests need on a fresh Debian 12 machine.
# Idempotent: asks apt only for what is missing.
set -euo pipefail

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

amd64_packages=(
    build-essential cmake pkg-config file git
    juce-modules-source juce-tools
    libfreetype-dev libfontconfig1-dev libx11-dev libxext-dev libxinerama-dev libxrandr-dev
    libxcursor-dev libxcomposite-dev libpng-dev libjpeg-dev zlib1g-dev libasound2-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    g++-multilib
    clang libclang-rt-14-dev
    xvfb xauth x11-utils imagemagick pngquant python3-pil python3-numpy
    # the sources from which the tests generate a comma-decimal C locale
    locales
    # The Windows bundles: MinGW-w64 with posix threads, zlib for it, Wine to test them; dpkg-dev and
    # debian-keyring unpack and check the libpng and libjpeg sources (scripts/windows-libs.sh).
    g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix gcc-mingw-w64-i686-posix
    mingw-w64-tools libz-mingw-w64-dev wine wine64 dpkg-dev debian-keyring
)
i386_packages=(
    libfreetype-dev:i386 libfontconfig1-dev:i386 libx11-dev:i386 libxext-dev:i386
    libxinerama-dev:i386 libxrandr-dev:i386 libxcursor-dev:i386 libxcomposite-dev:i386
    libpng-dev:i386 libjpeg-dev:i386 zlib1g-dev:i386 libasound2-dev:i386
    libgtest-dev:i386 libgmock-dev:i386
    # 32-bit Wine; without the GL libraries the 32-bit editor crashes under it.
    wine32:i386 libgl1:i386 libgl1-mesa-dri:i386 libglx-mesa0:i386
)

missing() {
    local p
    for p in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            echo "$p"
        fi
    done
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "setup: adding the i386 architecture"
    $SUDO dpkg --add-architecture i386
fi

# npm fetches the font; a machine may carry its own Node.js, so only add Debian's when none is there.
command -v npm >/dev/null 2>&1 || amd64_packages+=(nodejs npm)

todo=($(missing "${amd64_packages[@]}" "${i386_packages[@]}"))
if [ "${#todo[@]}" -gt 0 ]; then
    echo "setup: installing ${todo[*]}"
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${todo[@]}"
else
    echo "setup: all packages present"
fi

# libpng and libjpeg for Windows are built from Debian's source packages: a deb-src entry for the
# same archive (same URIs, suites, components and key) as the deb one.
if ! grep -q '^Package: libpng1.6' <<<"$(apt-cache showsrc libpng1.6 2>/dev/null)"; then
    echo "setup: adding deb-src entries for Debian's archive"
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
        sed -e 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $SUDO tee /etc/apt/sources.list.d/ostrel-deb-src.sources >/dev/null
    else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list | $SUDO tee /etc/apt/sources.list.d/ostrel-deb-src.list >/dev/null
    fi
    $SUDO apt-get update -q
fi
