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

say "loading the assembled two-architecture bundle"
export OSTREL_VST3_BUNDLE="$BUILD_ROOT/Ostrel.vst3"
count "$BUILD_ROOT/x86_64/tests/host/ostrel_hosted_tests" --gtest_filter='HostedPlugin.*'
count setarch i386 "$BUILD_ROOT/i386/tests/host/ostrel_hosted_tests" --gtest_filter='HostedPlugin.*'
# Under Wine the Unix root is drive Z:.
export OSTREL_VST3_BUNDLE="Z:$BUILD_ROOT/Ostrel.vst3"
for arch in "${WINDOWS_ARCHES[@]}"; do
    count on_windows "$arch" "$BUILD_ROOT/$arch/tests/host/ostrel_hosted_tests.exe" --gtest_filter='HostedPlugin.*'
done
unset OSTREL_VST3_BUNDLE

# The Windows trees' tests run under Wine (tests/host/with-wine.sh).
for arch in "${ARCHES[@]}" "${WINDOWS_ARCHES[@]}"; do
    say "testing $arch"
    log="$BUILD_ROOT/$arch/ctest.log"
    ctest --test-dir "$BUILD_ROOT/$arch" --output-on-failure --parallel "$JOBS" --timeout 600 2>&1 | tee "$log" || true
    summary=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
    if [ -z "$summary" ]; then
        failed=$((failed + 1))
        continue
    fi
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
    bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
done

# x86-64 only, each a clang build of the shared code: races under ThreadSanitizer, a bounded fuzz run
# of the state restore under the address and undefined-behaviour sanitizers.
count run_tsan
count run_fuzz

echo
echo "all: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
