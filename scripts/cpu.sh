#!/usr/bin/env bash
# CPU of the game over a stretch of time, as a share of one core: the intro left unskipped, the
# front end at rest and (headless) a flight standing on the runway, headless on the real clock
# and (under Xvfb) in an SDL window.
# usage: scripts/cpu.sh [build folder] [seconds] [runs]: with several runs, the median of them,
# as a loaded machine gives each run its own figure.
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
seconds="${2:-20}"
runs="${3:-1}"
hz="$(getconf CLK_TCK)"
work="$(mktemp -d)"
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"' EXIT

# ticks <seconds to wait first> <env...>: the ticks of CPU over $seconds after the wait; the
# command in $during, if any, runs at the start.
ticks() {
    local skip="$1"
    shift
    rm -rf "$work/data" && cp -r "$build/data" "$work/data"
    (cd "$work/data" && exec env "$@" "$build/vyr" >/dev/null 2>&1) &
    local pid=$!
    if [ -n "${during:-}" ]; then "$during" & fi
    sleep "$skip"
    local a b
    a=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    sleep "$seconds"
    b=$(awk '{print $14 + $15}' "/proc/$pid/stat")
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo $((b - a))
}

# run <label> <seconds to wait first> <env...>
run() {
    local label="$1" all="" i
    shift
    for i in $(seq "$runs"); do all="$all $(ticks "$@")"; done
    echo "$all" | tr ' ' '\n' | sed '/^$/d' | sort -n | awk -v hz="$hz" -v s="$seconds" -v l="$label" '
        { t[NR] = $1; list = list " " $1 }
        END { m = t[int((NR + 1) / 2)]
              printf "%-34s %5d ticks in %d s = %5.2f%% of a core%s\n", l, m, s, 100 * m / hz / s,
                     (NR > 1 ? "  (median of" list ")" : "") }'
}

# The front end at rest: Space skips every intro picture in the first seconds, then nothing is
# touched at the Main screen.
skip="$work/skip.txt"
for t in $(seq 100 50 1200); do echo "$t key 0x39 down"; echo "$((t + 5)) key 0x39 up"; done >"$skip"

# A quick-start flight standing on the runway: the intro skipped as above, then Quick Start and
# Korea; the flight has begun by the twelfth second.
flight="$work/flight.txt"
{
    cat "$skip"
    echo "1400 mouse 520 72"; echo "1410 button left down"; echo "1415 button left up"
    echo "1460 mouse 520 168"; echo "1470 button left down"; echo "1475 button left up"
} >"$flight"

run "headless intro" 1 VYR_VIDEO=headless
run "headless front end" 10 VYR_VIDEO=headless VYR_SCRIPT="$skip"
run "headless flight on the runway" 12 VYR_VIDEO=headless VYR_SCRIPT="$flight"
if command -v Xvfb >/dev/null; then
    source "$(dirname "$0")/../tests/e2e/xvfb.sh"
    xvfb_start "$work/xvfb.log"
    display="$DISPLAY"
    # A window of the frame's size, and the full screen, where the renderer scales every frame.
    run "sdl window intro" 1 DISPLAY="$display" VYR_VIDEO=sdl VYR_AUDIO=none VYR_WINDOW=1
    run "sdl window intro, held" 4 DISPLAY="$display" VYR_VIDEO=sdl VYR_AUDIO=none VYR_WINDOW=1
    run "sdl full screen intro" 1 DISPLAY="$display" VYR_VIDEO=sdl VYR_AUDIO=none
    # From the launch on: the loading and the first fade, which the second above may cut.
    run "sdl window intro from launch" 0 DISPLAY="$display" VYR_VIDEO=sdl VYR_AUDIO=none VYR_WINDOW=1
    run "sdl full screen intro from launch" 0 DISPLAY="$display" VYR_VIDEO=sdl VYR_AUDIO=none
    # Real Space presses in the window, as the script does headless.
    press_space() {
        local win="" i
        for i in $(seq 50); do
            win="$(DISPLAY="$display" xdotool search --name '^Vyr for Win95$' 2>/dev/null | head -n 1)"
            [ -n "$win" ] && break
            sleep 0.1
        done
        for i in $(seq 24); do
            sleep 0.25
            DISPLAY="$display" xdotool windowfocus "$win" key space 2>/dev/null || true
        done
    }
    if command -v xdotool >/dev/null; then
        during=press_space run "sdl window front end" 10 DISPLAY="$display" VYR_VIDEO=sdl VYR_AUDIO=none VYR_WINDOW=1
    fi
fi
