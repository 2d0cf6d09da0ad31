#!/usr/bin/env bash
# Builds both architectures with their tests and runs every test; exits non-zero on any failure.
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh"
for arch in "${ARCHES[@]}"; do build "$arch"; done
assemble

status=0
for arch in "${ARCHES[@]}"; do
    say "testing $arch"
    ctest --test-dir "$BUILD_ROOT/$arch" --output-on-failure --parallel "$JOBS" --timeout 600 || status=1
done
exit $status
