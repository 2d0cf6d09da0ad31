#!/usr/bin/env bash
# Runs the conformance suite alone: every scenario loads the built bundle of each of the four builds
# through the framework's VST3 hosting, the Windows ones under Wine. Prints one line per scenario and
# build; exits non-zero on a failure.
source "$(dirname "$0")/common.sh"

"$ROOT/scripts/setup.sh" >/dev/null
build_all ostrel_conformance_tests >/dev/null

status=0
for arch in "${ARCHES[@]}" "${WINDOWS_ARCHES[@]}"; do
    junit="$BUILD_ROOT/$arch/conformance-junit.xml"
    log="$BUILD_ROOT/$arch/conformance.log"
    # The tree's Wine prefix, made before CTest lists the tests through it.
    case "$arch" in *-win) on_windows "$arch" ;; esac
    run_ctest "$arch" "$junit" -L conformance >"$log" 2>&1 || status=1
    if [ -f "$junit" ] && results=$(junit_results "$junit"); then
        sort -k3 <<<"$results" | while read -r result seconds name; do
            printf '%-10s %-8s %s (%s s)\n' "$arch" "$result" "$name" "$seconds"
        done
        echo "$arch: $(grep -c '^passed ' <<<"$results" || true) passed, $(grep -c '^failed ' <<<"$results" || true) failed"
    else
        echo "$arch: no results, see $log"
    fi
done
exit $status
