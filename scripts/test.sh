#!/usr/bin/env bash
# Builds both architectures with their tests and runs every test; exits non-zero on any failure.
source "$(dirname "$0")/common.sh"
source "$ROOT/scripts/sanitize.sh"

"$ROOT/scripts/setup.sh"
for arch in "${ARCHES[@]}"; do build "$arch"; done
assemble

passed=0
failed=0
count() { if "$@"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi; }

say "loading the assembled two-architecture bundle"
export OSTREL_VST3_BUNDLE="$BUILD_ROOT/Ostrel.vst3"
count "$BUILD_ROOT/x86_64/tests/host/ostrel_hosted_tests" --gtest_filter='HostedPlugin.*'
count setarch i386 "$BUILD_ROOT/i386/tests/host/ostrel_hosted_tests" --gtest_filter='HostedPlugin.*'
unset OSTREL_VST3_BUNDLE

# CTest's exit status decides; its JUnit report gives the counts. A failed run that the report does not
# account for (no report, a crash of CTest itself) counts as one failure more.
for arch in "${ARCHES[@]}"; do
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

# x86-64 only, each a clang build of the shared code: races under ThreadSanitizer, a bounded fuzz run
# of the state restore under the address and undefined-behaviour sanitizers.
count run_tsan
count run_fuzz

echo
echo "all: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
