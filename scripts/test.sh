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

configure build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

configure build-asan -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_BENCH=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs")
# Every reader of outside data takes any bytes for a few seconds, with leak detection on.
scripts/fuzz.sh 4
echo "All tests passed."
