#!/usr/bin/env bash
# Builds Ostrel for x86-64 and 32-bit x86 in Release, assembles one two-architecture bundle
# and installs it into ~/.vst3, where Linux hosts look for VST3 plug-ins.
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
for arch in "${ARCHES[@]}"; do build "$arch" Ostrel_VST3; done
assemble

dest="$HOME/.vst3"
say "installing into $dest"
mkdir -p "$dest"
rm -rf "$dest/Ostrel.vst3"
cp -a "$BUILD_ROOT/Ostrel.vst3" "$dest/"
echo "installed: $dest/Ostrel.vst3"
