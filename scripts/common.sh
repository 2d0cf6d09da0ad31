# Shared by the build and test commands. Source it; it sets ROOT, JOBS and the build functions.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
BUILD_ROOT=${OSTREL_BUILD_DIR:-$ROOT/build}
ARCHES=(x86_64 i386)
# Cross-built with MinGW-w64; libpng and libjpeg for them are built once into windows-libs/.
WINDOWS_ARCHES=(x86_64-win x86-win)
WINDOWS_LIBS="$BUILD_ROOT/windows-libs"

say() { printf '\n== %s\n' "$*"; }

# configure ARCH: a Release build tree per architecture under build/.
configure() {
    local arch=$1 dir="$BUILD_ROOT/$1"
    local extra=() triple=""
    case "$arch" in
        i386) extra+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i386-linux.cmake") ;;
        x86_64-win) triple=x86_64-w64-mingw32 ;;
        x86-win) triple=i686-w64-mingw32 ;;
    esac
    if [ -n "$triple" ]; then
        "$ROOT/scripts/windows-libs.sh" "$WINDOWS_LIBS" "$triple"
        extra+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/$triple.cmake" -DOSTREL_WINDOWS_LIBS="$WINDOWS_LIBS")
    fi
    # A tree whose first configuration failed has a cache but no build files.
    if [ ! -f "$dir/CMakeCache.txt" ] || [ ! -f "$dir/Makefile" ]; then
        say "configuring $arch in $dir"
        cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE=Release "${extra[@]}"
    fi
}

# build ARCH [TARGET...]
build() {
    local arch=$1
    shift
    configure "$arch"
    say "building $arch${*:+ ($*)}"
    if [ $# -gt 0 ]; then
        cmake --build "$BUILD_ROOT/$arch" --parallel "$JOBS" --target "$@"
    else
        cmake --build "$BUILD_ROOT/$arch" --parallel "$JOBS"
    fi
}

# build_all [TARGET...]: the Linux trees, and at the same time in the background the Windows trees,
# each side with half of JOBS. Fails if either side fails; the Windows side's output goes to
# windows-build.log and is shown when it fails.
build_all() {
    local total=$JOBS half=$(((JOBS + 1) / 2)) arch status=0 log="$BUILD_ROOT/windows-build.log"
    mkdir -p "$BUILD_ROOT"
    (
        JOBS=$half
        for arch in "${WINDOWS_ARCHES[@]}"; do build "$arch" "$@"; done
    ) >"$log" 2>&1 &
    local windows=$!
    JOBS=$half
    for arch in "${ARCHES[@]}"; do build "$arch" "$@" || status=1; done
    JOBS=$total
    say "waiting for the Windows builds ($log)"
    if ! wait "$windows"; then
        tail -n 60 "$log"
        echo "the Windows builds failed; the whole log: $log" >&2
        status=1
    fi
    return $status
}

# on_windows ARCH PROGRAM [ARGS...]: runs a Windows program of that tree under Wine, on an X server
# of its own, in the tree's Wine prefix (as the tree's tests run).
on_windows() {
    local arch=$1
    shift
    env HOME="$BUILD_ROOT/$arch/test-home" WINEPREFIX="$BUILD_ROOT/$arch/wine-prefix" \
        "$ROOT/tests/host/with-xvfb.sh" "$ROOT/tests/host/with-wine.sh" "$@"
}

bundle_of() { echo "$BUILD_ROOT/$1/Ostrel_artefacts/Release/VST3/Ostrel.vst3"; }

# run_ctest ARCH JUNIT [CTEST ARGS...]: runs a tree's tests, writes their results as JUnit XML to JUNIT and
# returns CTest's exit status. A tree without tests fails.
run_ctest() {
    local arch=$1 junit=$2
    shift 2
    rm -f "$junit"
    ctest --test-dir "$BUILD_ROOT/$arch" --no-tests=error --parallel "$JOBS" --timeout 600 --output-junit "$junit" "$@"
}

# junit_results JUNIT: one line per test, "status seconds name", status being passed, failed or skipped.
junit_results() {
    /usr/bin/python3 - "$1" <<'PYTHON'
import sys
import xml.etree.ElementTree as tree

status = {"run": "passed", "fail": "failed"}
for case in tree.parse(sys.argv[1]).getroot().iter("testcase"):
    print(status.get(case.get("status"), "skipped"), case.get("time", "0"), case.get("name"))
PYTHON
}

# One installable bundle that holds all four (i686-linux links to i386-linux).
assemble() {
    local out="$BUILD_ROOT/Ostrel.vst3"
    say "assembling $out"
    rm -rf "$out"
    mkdir -p "$out/Contents"
    cp -a "$(bundle_of x86_64)/Contents/." "$out/Contents/"
    cp -a "$(bundle_of i386)/Contents/i386-linux" "$out/Contents/"
    ln -sfn i386-linux "$out/Contents/i686-linux"
    cp -a "$(bundle_of x86_64-win)/Contents/x86_64-win" "$(bundle_of x86-win)/Contents/x86-win" "$out/Contents/"
    file "$out/Contents/x86_64-linux/Ostrel.so" "$out/Contents/i386-linux/Ostrel.so" \
        "$out/Contents/x86_64-win/Ostrel.vst3" "$out/Contents/x86-win/Ostrel.vst3"
}
