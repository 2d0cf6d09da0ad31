#!/usr/bin/env bash
# Runs the conformance suite alone: every scenario loads the built bundle of each architecture through
# the framework's VST3 hosting. Prints one line per scenario and architecture; exits non-zero on a failure.
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh" >/dev/null
for arch in "${ARCHES[@]}"; do build "$arch" ostrel_conformance_tests >/dev/null; done

status=0
for arch in "${ARCHES[@]}"; do
    log="$BUILD_ROOT/$arch/conformance.log"
    ctest --test-dir "$BUILD_ROOT/$arch" -L conformance --parallel "$JOBS" --timeout 600 >"$log" 2>&1 || status=1
    # "  3/81 Test  #7: Suite.Name # GetParam() = ... ....   Passed    0.12 sec"
    sed -nE 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: ([^ ]+).*[ .*]+(Passed|Failed|Skipped|Not Run|Timeout|Exception)[^0-9]*([0-9.]+ sec).*/\2 \1 \3/p' "$log" |
        sort -k2 | while read -r result name seconds unit; do
            printf '%-7s %-8s %s (%s %s)\n' "$arch" "$result" "$name" "$seconds" "$unit"
        done
    grep -E 'tests passed' "$log" | sed "s/^/$arch: /"
done
exit $status
