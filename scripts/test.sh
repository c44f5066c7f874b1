#!/usr/bin/env bash
# Sets up the machine and runs every test: a normal build, then one under AddressSanitizer and
# UndefinedBehaviorSanitizer. The SDL window test runs in both, in an Xvfb server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

cmake -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
(cd build && ctest --output-on-failure -j "$jobs")

cmake -B build-asan -DCMAKE_BUILD_TYPE=Debug -DVYR_SANITIZE=ON -DVYR_BENCH=OFF
cmake --build build-asan -j "$jobs"
(cd build-asan && ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    ctest --output-on-failure -j "$jobs")
# The picture reader takes any bytes for 30 seconds, starting from the demo pictures.
CC=clang CXX=clang++ cmake -B build-fuzz -DCMAKE_BUILD_TYPE=Debug -DVYR_FUZZ=ON -DVYR_TESTS=OFF -DVYR_BENCH=OFF
cmake --build build-fuzz -j "$jobs" --target picture_fuzz demo_data
mkdir -p build-fuzz/corpus
cp build-fuzz/data/menuscrn/*.lbm build-fuzz/corpus/
ASAN_OPTIONS=detect_leaks=0 build-fuzz/picture_fuzz -max_total_time=30 -rss_limit_mb=2048 build-fuzz/corpus
echo "All tests passed."
