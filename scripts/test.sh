#!/usr/bin/env bash
# Builds the four trees (Linux and Windows, x86-64 and 32-bit x86) with their tests and runs every
# test, the Windows ones under Wine; exits non-zero on any failure.
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/sanitize.sh"

"$ROOT/scripts/setup.sh"
build_all
assemble

passed=0
failed=0
count() { if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi; }

say "loading the assembled bundle of the four builds"
export OSTREL_VST3_BUNDLE="$BUILD_ROOT/Ostrel.vst3"
count "$BUILD_ROOT/x86_64/tests/host/ostrel_hosted_tests" --gtest_filter='HostedPlugin.*'
count setarch i386 "$BUILD_ROOT/i386/tests/host/ostrel_hosted_tests" --gtest_filter='HostedPlugin.*'
# Under Wine the Unix root is drive Z:. Each Windows tree's Wine prefix is made here, before CTest
# lists the tests through it.
export OSTREL_VST3_BUNDLE="Z:$BUILD_ROOT/Ostrel.vst3"
for arch in "${WINDOWS_ARCHES[@]}"; do
    on_windows "$arch"
    count on_windows "$arch" "$BUILD_ROOT/$arch/tests/host/ostrel_hosted_tests.exe" --gtest_filter='HostedPlugin.*'
done
unset OSTREL_VST3_BUNDLE

# CTest's exit status decides; its JUnit report gives the counts. A failed run that the report does not
# account for (no report, a crash of CTest itself) counts as one failure more. The Windows trees' tests
# run under Wine (tests/host/with-wine.sh).
for arch in "${ARCHES[@]}" "${WINDOWS_ARCHES[@]}"; do
    say "testing $arch"
    junit="$BUILD_ROOT/$arch/ctest-junit.xml"
    ctest_status=0
    run_ctest "$arch" "$junit" --output-on-failure || ctest_status=$?
    bad=0
    if [ -f "$junit" ] && results=$(junit_results "$junit"); then
        good=$(grep -c '^passed ' <<<"$results" || true)
        bad=$(grep -c '^failed ' <<<"$results" || true)
        passed=$((passed + good))
        failed=$((failed + bad))
    fi
    if [ "$ctest_status" -ne 0 ] && [ "$bad" -eq 0 ]; then failed=$((failed + 1)); fi
done

# The editor as the test host showed it from each of the four bundles (every grab of the hosted editor
# tests: 100%, Power on and off, the scaled windows): the same pixels everywhere.
same_editor_grabs() {
    local reference="$BUILD_ROOT/x86_64/tests/host/grabs" arch grab name differing status=0
    say "comparing the editor grabs of the four bundles"
    for grab in "$reference"/*.png; do
        name=$(basename "$grab")
        for arch in i386 "${WINDOWS_ARCHES[@]}"; do
            if ! differing=$(compare -metric AE "$grab" "$BUILD_ROOT/$arch/tests/host/grabs/$name" null: 2>&1); then
                echo "$name of $arch differs from x86_64's: $differing"
                status=1
            fi
        done
    done
    [ -f "$reference/editor.png" ] || { echo "no grabs in $reference"; status=1; }
    [ "$status" -eq 0 ] && echo "identical: $(cd "$reference" && echo *.png)"
    return $status
}
count same_editor_grabs

# x86-64 only, each a clang build of the shared code: races under ThreadSanitizer, a bounded fuzz run
# of the state restore under the address and undefined-behaviour sanitizers.
count run_tsan
count run_fuzz

echo
echo "all: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
