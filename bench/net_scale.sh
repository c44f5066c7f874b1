#!/usr/bin/env bash
# Many copies of the game on this machine fly one network deathmatch together, headless on the
# real clock over the loopback interface, as players on one machine would. Once every copy
# flies, over a stretch of real time, for each copy: frames a second, its CPU as a share of one
# core, datagrams sent and received a second, the longest frame and the longest wait for the
# server's snapshot (from its network log's frame lines). Goal: every copy at 60 frames a second
# or more, none waiting on the link for longer than one frame. Each copy also reports how long
# its game loop waited, ready to run, for a processor, and how often one was taken from it; the
# run ends with the machine's run queue over the stretch. Set NET_SCALE_KEEP=1 to keep the
# copies' folders and logs (the path goes to stderr).
# usage: bench/net_scale.sh [build folder] [seconds] [copies]    e.g. bench/net_scale.sh build 30 16
set -euo pipefail
build="$(cd "${1:-build}" && pwd)"
seconds="${2:-30}"
copies="${3:-16}"
hz="$(getconf CLK_TCK)"
work="$(mktemp -d)"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ -n "${NET_SCALE_KEEP:-}" ]; then echo "net_scale: kept $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# A port block and network id of this run's own, so no other run hears it.
base=$((20000 + RANDOM % 90 * 128))
id=$(((RANDOM << 15 | RANDOM) | 1))

# Space skips the intro, then Combat and Network open the DeathMatch screen; copy 0, the server,
# presses Take-off a few times (it acts once every name is known to all).
click() { echo "$1 mouse $2 $3"; echo "$(($1 + 10)) button left down"; echo "$(($1 + 15)) button left up"; }
lobby() {
    for t in $(seq 100 50 1200); do echo "$t key 0x39 down"; echo "$((t + 5)) key 0x39 up"; done
    click 1400 500 215
    click 1500 500 265
}
lobby >"$work/copy.txt"
{ lobby; for t in 2600 3000 3400 3800; do click "$t" 577 405; done; } >"$work/server.txt"

# Each copy starts in a session of its own, as players each starting the game from a terminal or
# desktop of their own do. The kernel shares the processors between sessions first: 16 copies in
# the script's one session would together weigh as much as one other program's build, and on a
# busy machine the server would wait for a processor for most of its frame.
data="$build/data"
[ -d "$data" ] || data="$build/test_data"
for i in $(seq 0 $((copies - 1))); do
    mkdir -p "$work/$i"
    cp -r "$data" "$work/$i/data"
    printf 'Network Name=PILOT%02d\r\n' "$i" >>"$work/$i/data/prefs.cfg"
    script="$work/copy.txt"
    [ "$i" -eq 0 ] && script="$work/server.txt"
    (cd "$work/$i/data" && exec setsid env VYR_VIDEO=headless VYR_AUDIO=none VYR_SCRIPT="$script" \
        VYR_NET_IFACE=127.0.0.1 VYR_NET_ID="$id" VYR_NET_PORT_BASE="$base" \
        VYR_NET_NODE_PORT=$((base + 100 + i)) VYR_NET_LOG="$work/$i/net.log" \
        "$build/vyr" >/dev/null 2>"$work/$i/stderr.txt") &
    pids+=($!)
    disown $!
done

# Until every copy flies (at most two minutes).
flying() {
    local i
    for i in $(seq 0 $((copies - 1))); do
        grep -q '"event":"frame"' "$work/$i/net.log" 2>/dev/null || return 1
    done
}
for _ in $(seq 1200); do
    flying && break
    sleep 0.1
done
if ! flying; then
    echo "net_scale: not every copy took off:" >&2
    for i in $(seq 0 $((copies - 1))); do
        grep -q '"event":"frame"' "$work/$i/net.log" 2>/dev/null || echo "  copy $i" >&2
    done
    exit 1
fi
sleep 2

cpu() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
declare -a cpu0 lines0
for i in $(seq 0 $((copies - 1))); do
    cpu0[i]=$(cpu "${pids[i]}")
    lines0[i]=$(wc -l <"$work/$i/net.log")
done
load0="$(cut -d' ' -f1 /proc/loadavg)"
# The run queue (threads running or ready to run, on every processor), five times a second.
for _ in $(seq $((seconds * 5))); do
    awk '/^procs_running/ {print $2}' /proc/stat
    sleep 0.2
done >"$work/runqueue.txt" &
sampler=$!
sleep "$seconds"
wait "$sampler" 2>/dev/null || true
# "over 10 ms": the frames whose snapshot wait was longer than one frame at 100 frames a second.
printf '%-5s %8s %8s %10s %10s %12s %12s %10s %9s %9s %8s\n' copy "frames/s" "cpu %" "sent/s" "recv/s" "longest ms" \
    "link wait ms" "over 10 ms" "ready %" "preempt/s" "server"
for i in $(seq 0 $((copies - 1))); do
    ticks=$(($(cpu "${pids[i]}") - cpu0[i]))
    alive=yes
    kill -0 "${pids[i]}" 2>/dev/null || alive=no
    # The frame lines carry the machine's real time in microseconds and the real time of each
    # frame's wait for the snapshot (older builds only the copy's 5 ms ticks).
    tail -n +$((lines0[i] + 1)) "$work/$i/net.log" | awk -v i="$i" -v t="$ticks" -v hz="$hz" -v s="$seconds" -v alive="$alive" '
        function field(name,    at) {
            if (!match($0, "\"" name "\":-?[0-9]+")) return ""
            at = substr($0, RSTART, RLENGTH); sub(/^[^:]*:/, "", at); return at
        }
        /"event":"frame"/ {
            now = field("time") + 0
            server = field("server")
            us = field("link_wait_us")
            wait = us != "" ? us / 1000.0 : field("link_wait") * 5
            if (wait > waited) waited = wait
            if (wait > 10) over++
            us = field("real_us")
            real = us != "" ? us / 1000.0 : now * 5
            if (frames > 0 && real - last_real > longest) longest = real - last_real
            if (frames == 0) first = now
            if (frames > 0) { ready += field("ready_wait_us"); preempted += field("preempted") }
            last = now; last_real = real; frames++
        }
        /"event":"sent"/ { sent++ }
        /"event":"received"/ { received++ }
        END {
            span = (last - first) / 200.0
            fps = span > 0 ? (frames - 1) / span : 0
            # The time the game loop waited ready for a processor, as a share of the stretch.
            printf "%-5d %8.1f %8.1f %10.0f %10.0f %12.1f %12.1f %10d %9.1f %9.0f %8s%s\n", i, fps, 100 * t / hz / s,
                   sent / s, received / s, longest, waited, over, (span > 0 ? ready / (span * 1e4) : 0),
                   (span > 0 ? preempted / span : 0), server, (alive == "yes" ? "" : "  (ended)")
        }'
done | tee "$work/table.txt"
awk '{ if (min == "" || $2 < min) min = $2; if ($6 > most) most = $6; if ($7 > wait) wait = $7; over += $8
       if ($8 > 0) late++ }
     END { printf "slowest copy %.1f frames/s, longest frame %.1f ms, longest link wait %.1f ms, %d waits over 10 ms on %d copies\n",
                  min, most, wait, over, late }' \
    "$work/table.txt"
# The machine's load (these copies included): other work on it shows in the figures.
echo "load average $load0 at the start, $(cut -d' ' -f1 /proc/loadavg) at the end, on $(nproc) cores"
awk '{ sum += $1; if ($1 > most) most = $1; n++ }
     END { if (n) printf "run queue %.1f on average, %d at most (threads running or ready)\n", sum / n, most }' \
    "$work/runqueue.txt"
