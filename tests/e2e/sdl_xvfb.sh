#!/usr/bin/env bash
# Starts vyr with the SDL backend in an Xvfb server, waits for its window, presses Ctrl+Q for
# real and expects the exit status 16. Sound goes through SDL's dummy audio driver, which must open.
set -u
vyr="$1"; mkdata="$2"
work="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null; [ -n "${KEEP_SHOT:-}" ] && cp "$work/shot.png" "$KEEP_SHOT"; rm -rf "$work"' EXIT
"$mkdata" "$work/data" || exit 1
source "$(dirname "$0")/xvfb.sh"
xvfb_start "$work/xvfb.log"
cd "$work/data"
SDL_AUDIODRIVER=dummy VYR_VIDEO=sdl VYR_WINDOW=1 "$vyr" >"$work/vyr.log" 2>&1 &
pid=$!
vyr_window $pid "$work/vyr.log"
sleep 0.5
xdotool windowfocus --sync "$win" 2>/dev/null || true
# A Space release skips the loader and cuts the logo short; the title then holds for a while.
xdotool key space
if command -v import >/dev/null 2>&1; then
    im_convert="$(dirname "$(command -v import)")/convert"
    # The title at 1:1: blue sky at the top left, the yellow of its big letters, green ground.
    probe() { "$im_convert" "$work/shot.png" -format "%[fx:int(255*p{$1,$2}.r)] %[fx:int(255*p{$1,$2}.g)] %[fx:int(255*p{$1,$2}.b)]" info: 2>/dev/null; }
    # Real time under load: look again until the title has faded in, for a few seconds.
    ok=0; trace=""
    for _ in $(seq 60); do
        sleep 0.2
        import -window "$win" "$work/shot.png" 2>/dev/null || continue
        sky="$(probe 30 15)"; letter="$(probe 150 70)"; ground="$(probe 20 470)"
        colour="sky $sky, letter $letter, ground $ground"
        ok=1
        read -r r g b <<<"$sky"
        { [ -n "${b:-}" ] && [ "$b" -gt "$r" ] && [ "$b" -ge 80 ]; } || ok=0
        [ "$letter" = "255 200 40" ] || ok=0
        read -r r g b <<<"$ground"
        { [ -n "${b:-}" ] && [ "$g" -gt "$r" ] && [ "$g" -gt "$b" ]; } || ok=0
        trace="$trace $(date +%s.%N | cut -c7-12):$sky/$letter"
        [ "$ok" -eq 1 ] && break
    done
    if [ "$ok" -ne 1 ]; then
        echo "the window does not show the title picture ($colour)"; echo "seen:$trace"; cat "$work/vyr.log"; kill $pid; exit 1
    fi
    echo "window shows the title picture ($colour)"
fi
# The intro ignores other keys until it ends, then a quick start flies: Ctrl+Q opens its quit
# prompt, Y ends the flight and Ctrl+Q on the Main screen ends the program.
for _ in $(seq 30); do
    xdotool key --delay 50 ctrl+q y
    for _ in $(seq 10); do kill -0 $pid 2>/dev/null || break 2; sleep 0.1; done
done
if kill -0 $pid 2>/dev/null; then
    echo "vyr did not end after Ctrl+Q"; kill -9 $pid; cat "$work/vyr.log"; exit 1
fi
wait $pid; status=$?
if [ "$status" -ne 16 ]; then echo "exit status $status, expected 16"; cat "$work/vyr.log"; exit 1; fi
[ -f prefs.cfg ] || { echo "prefs.cfg not written"; exit 1; }
if grep -q "SDL audio" "$work/vyr.log"; then echo "the sound device did not open"; cat "$work/vyr.log"; exit 1; fi
echo "window appeared, Ctrl+Q ended vyr with 16"
