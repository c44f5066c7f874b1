#!/usr/bin/env bash
# Builds the libFuzzer targets (one per reader of outside data) with clang and runs each for a
# chosen time with leak detection on, from seeds of the demo data and small files like the
# tests' own. The corpora grow in build-fuzz/corpus/<target>; an input that fails is kept in
# build-fuzz/crashes/ and the run's output in build-fuzz/<target>.log.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]    e.g. scripts/fuzz.sh 600 anim
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
[ $# -gt 0 ] && shift
scripts/setup.sh
. scripts/configure.sh
jobs="$(nproc)"
[ "$jobs" -gt 8 ] && jobs=8

CC=clang CXX=clang++ configure build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVYR_FUZZ=ON -DVYR_TESTS=OFF \
    -DVYR_BENCH=OFF >/dev/null
cmake --build build-fuzz -j "$jobs" --target fuzz_targets >/dev/null
# The targets built and nothing run: the test script builds them while its other tests run.
[ "${VYR_FUZZ_BUILD_ONLY:-0}" = 1 ] && exit 0

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" _fuzz.cpp)"); done
fi
build-fuzz/fuzz_seeds build-fuzz/data build-fuzz/corpus
mkdir -p build-fuzz/crashes
for t in "${targets[@]}"; do
    [ -x "build-fuzz/${t}_fuzz" ] || { echo "fuzz.sh: no target '$t'" >&2; exit 2; }
    mkdir -p "build-fuzz/corpus/$t"
    if [ -d "fuzz/seeds/$t" ]; then cp fuzz/seeds/"$t"/* "build-fuzz/corpus/$t/"; fi
done

failed=()
printf '%-10s %-6s %12s %10s\n' target result executions "exec/s"
for t in "${targets[@]}"; do
    log="build-fuzz/$t.log"
    result=clean
    # UBSan's findings end the run too, so that the fuzzer keeps the input. The paths are whole:
    # the targets work in a folder of their own.
    ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        "build-fuzz/${t}_fuzz" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$PWD/build-fuzz/crashes/$t-" \
        "$PWD/build-fuzz/corpus/$t" >"$log" 2>&1 || { result=FAILED; failed+=("$t"); }
    runs="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")"
    rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")"
    printf '%-10s %-6s %12s %10s\n' "$t" "$result" "${runs:-?}" "${rate:-?}"
done
for t in "${failed[@]}"; do
    echo "--- $t (build-fuzz/$t.log):"
    grep -E 'ERROR|does not hold|SUMMARY|Test unit written' "build-fuzz/$t.log" | head -n 20
done
[ ${#failed[@]} -eq 0 ]
