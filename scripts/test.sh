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

for arch in "${ARCHES[@]}"; do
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
