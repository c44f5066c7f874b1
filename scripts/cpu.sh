#!/usr/bin/env bash
# CPU of the game over a stretch of time, as a share of one core: the intro left unskipped and
# the blank front end, headless on the real clock and (under Xvfb) in an SDL window.
# usage: scripts/cpu.sh [build folder] [seconds]
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
seconds="${2:-20}"
hz="$(getconf CLK_TCK)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# run <label> <seconds to wait first> <env...>: the ticks of CPU over $seconds after the wait.
run() {
    local label="$1" skip="$2"
    shift 2
    rm -rf "$work/data" && cp -r "$build/data" "$work/data"
    (cd "$work/data" && exec env "$@" "$build/vyr" >/dev/null 2>&1) &
    local pid=$!
    sleep "$skip"
    local a b
    a=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$seconds"
    b=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v t=$((b - a)) -v hz="$hz" -v s="$seconds" -v l="$label" \
        'BEGIN { printf "%-28s %5d ticks in %d s = %5.2f%% of a core\n", l, t, s, 100 * t / hz / s }'
}

# The front end at rest: Space skips every intro picture in the first seconds, then Ctrl+Q and Y
# end the quick-start flight, which leaves the blank screen with the pointer.
skip="$work/skip.txt"
{
    for t in $(seq 100 50 1200); do echo "$t key 0x39 down"; echo "$((t + 5)) key 0x39 up"; done
    printf '1300 key 0x1d down\n1301 key 0x10 down\n1302 key 0x10 up\n1303 key 0x1d up\n'
    printf '1320 key 0x15 down\n1322 key 0x15 up\n'
} >"$skip"

run "headless intro" 1 VYR_VIDEO=headless
run "headless front end" 10 VYR_VIDEO=headless VYR_SCRIPT="$skip"
if command -v Xvfb >/dev/null; then
    Xvfb :57 -screen 0 1024x768x24 >/dev/null 2>&1 &
    xvfb=$!
    sleep 1
    run "sdl window intro" 1 DISPLAY=:57 VYR_VIDEO=sdl VYR_AUDIO=none
    run "sdl window intro, held" 4 DISPLAY=:57 VYR_VIDEO=sdl VYR_AUDIO=none
    kill "$xvfb"
fi
