#!/usr/bin/env bash
# Runs the conformance suite alone: every scenario loads the built bundle of each architecture through
# the framework's VST3 hosting. Prints one line per scenario and architecture; exits non-zero on a failure.
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh" >/dev/null
for arch in "${ARCHES[@]}"; do build "$arch" ostrel_conformance_tests >/dev/null; done

status=0
for arch in "${ARCHES[@]}"; do
    junit="$BUILD_ROOT/$arch/conformance-junit.xml"
    log="$BUILD_ROOT/$arch/conformance.log"
    run_ctest "$arch" "$junit" -L conformance >"$log" 2>&1 || status=1
    if [ -f "$junit" ] && results=$(junit_results "$junit"); then
        sort -k3 <<<"$results" | while read -r result seconds name; do
            printf '%-7s %-8s %s (%s s)\n' "$arch" "$result" "$name" "$seconds"
        done
        echo "$arch: $(grep -c '^passed ' <<<"$results" || true) passed, $(grep -c '^failed ' <<<"$results" || true) failed"
    else
        echo "$arch: no results, see $log"
    fi
done
exit $status
