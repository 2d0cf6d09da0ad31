# Shared by the build and test commands. Source it; it sets ROOT, JOBS and the build functions.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
JOBS=${JOBS:-$(nproc)}
BUILD_ROOT=${OSTREL_BUILD_DIR:-$ROOT/build}
ARCHES=(x86_64 i386)

say() { printf '\n== %s\n' "$*"; }

# configure ARCH: a Release build tree per architecture under build/.
configure() {
    local arch=$1 dir="$BUILD_ROOT/$1"
    local extra=()
    if [ "$arch" = i386 ]; then extra+=(-DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/i386-linux.cmake"); fi
    if [ ! -f "$dir/CMakeCache.txt" ]; then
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

# One installable bundle that holds both architectures (i686-linux links to i386-linux).
assemble() {
    local out="$BUILD_ROOT/Ostrel.vst3"
    say "assembling $out"
    rm -rf "$out"
    mkdir -p "$out/Contents"
    cp -a "$(bundle_of x86_64)/Contents/." "$out/Contents/"
    cp -a "$(bundle_of i386)/Contents/i386-linux" "$out/Contents/"
    ln -sfn i386-linux "$out/Contents/i686-linux"
    file "$out/Contents/x86_64-linux/Ostrel.so" "$out/Contents/i386-linux/Ostrel.so"
}
