# Sourced by the tests that run vyr's SDL window in an Xvfb server.

# xvfb_start <log>: a server on a display that no other server holds (Xvfb picks it and names it
# on a pipe), exported as DISPLAY; its pid in $xvfb.
xvfb_start() {
    local log="$1" number=""
    exec 9< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>"$log")
    xvfb=$!
    read -r -t 20 number <&9 || { echo "Xvfb did not start"; cat "$log"; exit 1; }
    export DISPLAY=":$number"
    sleep 0.5
}

# vyr_window <pid> <log>: the id of vyr's window in $win, once it appears (at most 10 s).
vyr_window() {
    local pid="$1" log="$2"
    win=""
    for _ in $(seq 100); do
        win="$(xdotool search --name '^Vyr for Win95$' 2>/dev/null | head -n 1)"
        [ -n "$win" ] && return 0
        sleep 0.1
    done
    echo "no window titled 'Vyr for Win95' appeared"; cat "$log"; kill -9 "$pid"; exit 1
}
