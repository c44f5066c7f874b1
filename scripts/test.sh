#!/usr/bin/env bash
# Sets up the machine and runs every test: a normal build, then one under AddressSanitizer and
# UndefinedBehaviorSanitizer with leak detection, then each fuzz target briefly. The SDL window
# test runs in both builds, in an Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
. scripts/configure.sh
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

# A test that fails is run once more before it counts: the linked copies keep real time, and on a
# loaded machine one can still miss a deadline; a real fault fails both times. The real-time tests
# get a third run: under the sanitizers, with the other tests and the fuzz build beside them, three
# of them have missed a deadline in one run; a real fault fails all three.
retry=(--repeat until-pass:2)
retry_realtime=(--repeat until-pass:3)

# run_tests DIR: every test of the tree. The tests labelled "realtime" (linked copies of the game,
# the X server, the real clock's own) keep real time, the linked ones one at a time; most of their
# time is copies waiting on each other. So they run in a ctest of their own at the usual priority,
# and every other test beside them in two jobs fewer at a lower priority, which yields them the
# cores they need and takes the rest.
run_tests() {
    local dir="$1" rc=0 realtime others=$((jobs > 3 ? jobs - 2 : 1))
    (cd "$dir" && ctest --output-on-failure "${retry_realtime[@]}" -j "$jobs" -L realtime) \
        >"$dir/realtime-tests.log" 2>&1 &
    realtime=$!
    (cd "$dir" && nice -n 10 ctest --output-on-failure "${retry[@]}" -j "$others" -LE realtime) ||
        rc=1
    wait "$realtime" || rc=1
    echo "-- the realtime tests:"
    cat "$dir/realtime-tests.log"
    return "$rc"
}

start=$SECONDS
phase() { echo "== $1 ($((SECONDS - start)) s in)"; }
# Background builds must not outlive a failed run.
trap 'jobs -p | xargs -r kill 2>/dev/null || true' EXIT

phase "normal build"
configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

# The sanitizer tree builds beside the normal tests at the lowest priority: much of their time is
# linked copies of the game running alone and waiting on each other, which the build then fills.
configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_BENCH=OFF >/dev/null
mkdir -p build-asan
nice -n 19 cmake --build build-asan -j "$jobs" >build-asan/build.log 2>&1 &
asan_build=$!
phase "normal tests"
run_tests build
phase "sanitizer build (the rest of it)"
wait "$asan_build" || { echo "The sanitizer build failed:"; tail -50 build-asan/build.log; exit 1; }
# The fuzz targets' clang build runs beside the sanitizer tests at the lowest priority: much of
# those tests' time is linked copies of the game waiting on each other, which it then fills.
mkdir -p build-fuzz
VYR_FUZZ_BUILD_ONLY=1 nice -n 19 scripts/fuzz.sh >build-fuzz/build.log 2>&1 &
fuzz_build=$!
phase "sanitizer tests"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 run_tests build-asan
wait "$fuzz_build" || { echo "The fuzz targets' build failed:"; cat build-fuzz/build.log; exit 1; }
# Every reader of outside data takes any bytes for a few seconds, with leak detection on.
phase "fuzz targets"
scripts/fuzz.sh 4
phase "done"
echo "All tests passed."
