#!/usr/bin/env bash
# Builds Ostrel in Release for Linux and Windows, each for x86-64 and 32-bit x86, assembles one bundle
# of all four and installs it into ~/.vst3, where Linux hosts look for VST3 plug-ins.
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
build_all Ostrel_VST3
assemble

dest="$HOME/.vst3"
say "installing into $dest"
mkdir -p "$dest"
rm -rf "$dest/Ostrel.vst3"
cp -a "$BUILD_ROOT/Ostrel.vst3" "$dest/"
echo "installed: $dest/Ostrel.vst3"
