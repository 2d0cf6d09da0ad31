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
)
i386_packages=(
    libfreetype-dev:i386 libfontconfig1-dev:i386 libx11-dev:i386 libxext-dev:i386
    libxinerama-dev:i386 libxrandr-dev:i386 libxcursor-dev:i386 libxcomposite-dev:i386
    libpng-dev:i386 libjpeg-dev:i386 zlib1g-dev:i386 libasound2-dev:i386
    libgtest-dev:i386 libgmock-dev:i386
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
