# Sanitizer builds for the test command. Source it after common.sh; it adds the functions below.
# Each is a separate clang build tree of the plug-in's shared code and the one target it runs.

SANITIZE_FLAGS_TSAN="-fsanitize=thread -g"
SANITIZE_FLAGS_FUZZ="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -g"

# sanitized_build NAME FLAGS TARGET [CMAKE ARGS...]
sanitized_build() {
    local name=$1 flags=$2 target=$3 dir="$BUILD_ROOT/$1"
    shift 3
    if [ ! -f "$dir/CMakeCache.txt" ]; then
        say "configuring the $name build in $dir"
        CC=clang CXX=clang++ cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release \
            -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
            -DOSTREL_BUILD_BENCHMARKS=OFF "$@" || return 1
    fi
    say "building $target ($name)"
    cmake --build "$dir" --parallel "$JOBS" --target "$target"
}

# The steps return their status themselves: the test command calls them where errexit is off.

# The thread stress test under ThreadSanitizer: any reported race fails it.
run_tsan() {
    sanitized_build tsan "$SANITIZE_FLAGS_TSAN" ostrel_thread_tests || return 1
    say "thread stress test under ThreadSanitizer"
    TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1" \
        "$BUILD_ROOT/tsan/tests/conformance/ostrel_thread_tests"
}

# A bounded libFuzzer run of the state restore from the committed seeds (FUZZ_SECONDS, default 60).
# tests/fuzz/regressions holds the blobs that once reached faults of the framework's readers (reads past
# the text, a parse that never returned, an overflowing exponent) or gave non-finite values; the restore
# now keeps such text away from them, and every build's corpus test checks them too.
run_fuzz() {
    sanitized_build fuzz "$SANITIZE_FLAGS_FUZZ" ostrel_state_fuzzer -DOSTREL_FUZZ=ON || return 1
    local dir="$BUILD_ROOT/fuzz" corpus="$BUILD_ROOT/fuzz/corpus"
    mkdir -p "$corpus" || return 1
    say "fuzzing the state restore for ${FUZZ_SECONDS:-60} s"
    "$dir/tests/fuzz/ostrel_state_fuzzer" -max_total_time="${FUZZ_SECONDS:-60}" -timeout=10 -rss_limit_mb=2048 \
        -dict="$ROOT/tests/fuzz/state.dict" -artifact_prefix="$dir/" -print_final_stats=1 \
        "$corpus" "$ROOT/tests/fuzz/corpus" "$ROOT/tests/fuzz/regressions"
}
