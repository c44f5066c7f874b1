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
# loaded machine one can still miss a deadline; a real fault fails both times.
retry=(--repeat until-pass:2)

configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure "${retry[@]}" -j "$jobs")

configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_BENCH=OFF
cmake --build build-asan -j "$jobs"
# The fuzz targets' clang build runs beside the sanitizer tests at the lowest priority: much of
# those tests' time is linked copies of the game waiting on each other, which it then fills.
mkdir -p build-fuzz
VYR_FUZZ_BUILD_ONLY=1 nice -n 19 scripts/fuzz.sh >build-fuzz/build.log 2>&1 &
fuzz_build=$!
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure "${retry[@]}" -j "$jobs")
wait "$fuzz_build" || { echo "The fuzz targets' build failed:"; cat build-fuzz/build.log; exit 1; }
# Every reader of outside data takes any bytes for a few seconds, with leak detection on.
scripts/fuzz.sh 4
echo "All tests passed."
