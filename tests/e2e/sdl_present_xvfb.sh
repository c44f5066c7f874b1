#!/usr/bin/env bash
# The SDL window in an Xvfb server shows exactly the frames the game presents, whether a frame
# goes straight into the window's pixels (a window of the frame's size) or through the renderer
# (VYR_RENDERER=1): the loader picture once its fade is over, then the Main screen after the
# pointer moved, which changes only some rows. Each capture must equal the last dumped frame.
set -u
vyr="$1"; mkdata="$2"
work="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
"$mkdata" "$work/data" >/dev/null || exit 1
source "$(dirname "$0")/xvfb.sh"
xvfb_start "$work/xvfb.log"
im_compare="$(dirname "$(command -v import)")/compare"

# shows <label>: waits until the window's capture equals the newest dumped frame.
shows() {
    local label="$1" last="" diff=""
    for _ in $(seq 40); do
        sleep 0.25
        last="$(ls "$work/dump" | tail -n 1)"
        [ -n "$last" ] || continue
        import -window "$win" "$work/shot.png" 2>/dev/null || continue
        diff="$("$im_compare" -metric AE "$work/shot.png" "$work/dump/$last" null: 2>&1)"
        [ "$diff" = "0" ] && { echo "$path: $label shown as presented ($last)"; return 0; }
    done
    echo "$path: $label: the window differs from $last in $diff pixels"; cat "$work/vyr.log"; return 1
}

for path in direct renderer; do
    rm -rf "$work/run" "$work/dump" && cp -r "$work/data" "$work/run" && mkdir "$work/dump"
    cd "$work/run"
    extra=()
    [ "$path" = renderer ] && extra=(VYR_RENDERER=1)
    env "${extra[@]}" SDL_AUDIODRIVER=dummy VYR_VIDEO=sdl VYR_WINDOW=1 VYR_DUMP="$work/dump" "$vyr" >"$work/vyr.log" 2>&1 &
    pid=$!
    vyr_window $pid "$work/vyr.log"
    sleep 1.5
    shows "the loader picture" || { kill -9 $pid; exit 1; }
    xdotool windowfocus --sync "$win" 2>/dev/null || true
    # Space skips each picture; the Main screen follows the intro.
    for _ in $(seq 16); do xdotool key space; sleep 0.25; done
    sleep 2
    xdotool mousemove --window "$win" 100 100 mousemove --window "$win" 420 300
    shows "the Main screen with the pointer moved" || { kill -9 $pid; exit 1; }
    kill $pid
    wait $pid 2>/dev/null
    cd "$work"
done
