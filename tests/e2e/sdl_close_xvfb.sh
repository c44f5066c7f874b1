#!/usr/bin/env bash
# The SDL window in an Xvfb server: a close request, SIGINT and SIGTERM each end vyr within a
# second, during the intro and after it, and SIGTERM also on the front end without the focus,
# through the quit path ("prefs.cfg" written).
set -u
vyr="$1"; mkdata="$2"; close="$3"
work="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
"$mkdata" "$work/data" >/dev/null || exit 1
source "$(dirname "$0")/xvfb.sh"
xvfb_start "$work/xvfb.log"

# attempt <how> <seconds before> <expected status>
attempt() {
    local how="$1" after="$2" expected="$3"
    rm -rf "$work/run" && cp -r "$work/data" "$work/run" && cd "$work/run"
    SDL_AUDIODRIVER=dummy VYR_VIDEO=sdl VYR_WINDOW=1 "$vyr" >"$work/vyr.log" 2>&1 &
    local pid=$!
    vyr_window $pid "$work/vyr.log"
    sleep "$after"
    case "$how" in
        close) "$close" "$win" ;;
        TERM-unfocused)
            # Space skips the intro into the front end; then the focus goes to the root window,
            # as a click into a terminal takes it, and the clock stands still.
            for _ in $(seq 12); do xdotool windowfocus "$win" key space 2>/dev/null; sleep 0.25; done
            xdotool windowfocus "$(xwininfo -root | awk '/Window id/ {print $4}')" 2>/dev/null
            sleep 1
            kill -TERM $pid ;;
        *) kill -"$how" $pid ;;
    esac
    for _ in $(seq 10); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
        echo "$how after ${after} s: vyr still runs a second later"; kill -9 $pid; cat "$work/vyr.log"; exit 1
    fi
    wait $pid; local status=$?
    [ "$status" -eq "$expected" ] || { echo "$how after ${after} s: status $status, expected $expected"; cat "$work/vyr.log"; exit 1; }
    [ -f prefs.cfg ] || { echo "$how after ${after} s: prefs.cfg not written"; exit 1; }
    echo "$how after ${after} s: ended with $status, prefs.cfg written"
    cd "$work"
}

attempt close 1 0
attempt INT 1 130
attempt TERM 1 143
attempt close 4 0
attempt TERM-unfocused 1 143
