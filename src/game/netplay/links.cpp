// The per-frame calls of a network flight: the own state out before the simulation steps; the
// others' states in, before the steps in peer-to-peer play and from inside the world render
// otherwise; and the lock-step and snapshot waits.
#include <cstdio>

#include "game/core/random.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/netplay/killpass.h"
#include "game/netplay/link.h"
#include "game/netplay/links.h"
#include "game/netplay/msgarea.h"
#include "game/netplay/netplay.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/system/key.h"
#include "library/system/thread.h"
#include "library/system/timer.h"

int32_t net_last_heard[NET_PLAYERS] = {};
int32_t net_link_given_up = 0;
net_given_up_frame net_given_up[NET_GIVEN_UP_SLOTS] = {};
int32_t net_ticks_owed = 0;

void net_given_up_clear() {
    for (net_given_up_frame& g : net_given_up) g = {};
    net_ticks_owed = 0;
}

namespace {

constexpr int32_t SILENT_TICKS = 2000;  // 10 s without a word from a peer
constexpr int32_t SEEDS_EVERY = 50;     // frames between two seed lines of the log
// A wait's turns: each waits at most a poll's time, and the longest wait is bounded by its
// deadlines, so the bound is only a guard against a clock that stands still.
constexpr int32_t WAIT_TURNS_MAX = 200000;
constexpr int32_t POLL_MS = 5;
constexpr int32_t HOLD_SNAPSHOT_TICKS = 2;  // a frame of 10 ms
// A client whose render reaches the link well before the snapshot comes, frame after frame,
// waits that long every frame, and a late server takes it past a whole frame (10 ms): such a
// client starts its frames half a frame later, and then waits at most this long or not at all
// while the server keeps time. One late snapshot moves nothing.
constexpr int64_t LONG_WAIT_US = 3000;
constexpr int32_t LATE_PHASE_FRAMES = 8;
int32_t long_waits = 0;

// Ctrl+Q held while a start wait runs: the player gives up on a game whose other machines may be
// gone (a client waits up to a minute for its server's start). The keys are read as they stand,
// so what is pressed meanwhile still reaches the flight.
bool quit_held() {
    return key_is_down(SCAN_CTRL) && key_is_down(0x10);  // 0x10: Q
}

void poll_and_dispatch() {
    netplay.poll();
    netplay.dispatch();
}

// Someone this machine waits for has said nothing at all for 10 s.
bool a_peer_fell_silent(int32_t now) {
    for (int32_t i = 0; i < NET_PLAYERS; i++) {
        if (i == net_own_index || net_player_table[i].slot != i || net_state_seen[i]) continue;
        if (now - net_last_heard[i] > SILENT_TICKS) return true;
    }
    return false;
}

void log_seeds() {
    if (frame_count % SEEDS_EVERY != 0) return;
    char fields[160];
    std::snprintf(fields, sizeof fields,
                  "\"frame_count\":%d,\"global_time\":%d,\"lib_random_seed\":%u,\"rand\":%u,\"war_seed\":%u,"
                  "\"game_random\":%d",
                  frame_count, global_time, lib_random_seed, lib_rand_state(), netplay.war_seed(),
                  game_random_get_seed());
    netplay.log("seeds", fields);
}

// One line a frame of a linked flight: the clock, the roles, how long the last frame waited for
// the server's snapshot (ticks, and microseconds of real time), the machine's real time, which
// all copies on it share, and every connected player.
void log_frame() {
    // What the scheduler did to this thread since the last line.
    static uint64_t ready_wait_before = 0, preempted_before = 0;
    uint64_t ready_wait = 0, preempted = 0;
    thread_os_waits(&ready_wait, &preempted);
    uint64_t ready_wait_us = ready_wait - ready_wait_before, preemptions = preempted - preempted_before;
    ready_wait_before = ready_wait;
    preempted_before = preempted;
    char fields[2600];
    size_t at = static_cast<size_t>(std::snprintf(
        fields, sizeof fields,
        "\"frame_count\":%d,\"global_time\":%d,\"frame_ticks\":%d,\"game_mode\":%d,\"own\":%d,\"server\":%d,"
        "\"end_reason\":%d,\"link_wait\":%d,\"link_wait_us\":%lld,\"sync_us\":%llu,\"sent_us\":%llu,\"real_us\":%llu,"
        "\"tick_late_us\":%u,\"pace_late_us\":%u,\"ready_wait_us\":%llu,\"preempted\":%llu,\"players\":[",
        frame_count, global_time, frame_ticks, game_mode, net_own_index, net_server_index, end_reason,
        net_cs.waited_ticks, static_cast<long long>(net_cs.waited_us), static_cast<unsigned long long>(net_cs.synced_us),
        static_cast<unsigned long long>(net_cs.sent_us), static_cast<unsigned long long>(timer_real_microseconds()),
        timer_tick_late_us(), timer_pace_late_us(), static_cast<unsigned long long>(ready_wait_us),
        static_cast<unsigned long long>(preemptions)));
    bool first = true;
    for (int32_t i = 0; i < NET_PLAYERS && at < sizeof fields; i++) {
        const net_player& p = net_player_table[i];
        if (p.slot >= NET_PLAYERS) continue;
        char name[NET_NAME_LENGTH + 1];
        net_copy_text(name, p.name, NET_NAME_LENGTH);
        for (char* c = name; *c; c++)
            if (*c == '"' || *c == '\\') *c = '_';
        int n = std::snprintf(fields + at, sizeof fields - at,
                              "%s{\"slot\":%d,\"flags\":%d,\"name\":\"%s\",\"x\":%d,\"y\":%d,\"z\":%d,"
                              "\"vehicle\":%d,\"drone\":%d,\"dead\":%d}",
                              first ? "" : ",", p.slot, p.flags, name, p.state.position.x, p.state.position.y,
                              p.state.position.z, p.vehicle_type, p.player_drone ? 1 : 0,
                              p.player_drone && p.player_drone->dead ? 1 : 0);
        if (n < 0) break;
        at += static_cast<size_t>(n);
        first = false;
    }
    if (at + 2 >= sizeof fields) return;
    std::snprintf(fields + at, sizeof fields - at, "]");
    netplay.log("frame", fields);
}

}  // namespace

void net_wait_state_sync() {
    if (net_client_server) fatal_error("client server games when should be peer-peer (%d)", __FILE__, __LINE__, 19);
    // States that came before this frame's wait, a frame early.
    for (int32_t i = 0; i < NET_PLAYERS; i++) {
        if (!net_state_early[i]) continue;
        net_state_early[i] = 0;
        if (!net_state_seen[i] && net_early_state[i].frame > net_state_taken[i])
            net_take_own_state(i, net_early_state[i]);
    }
    // A flight that is ending takes no more states: waiting for them would only stall it.
    if (!net_link_given_up && game_running) {
        int32_t retries = 0;
        int32_t deadline = netplay.now() + 200;
        for (int32_t turn = 0; net_state_count < net_other_count && turn < WAIT_TURNS_MAX; turn++) {
            netplay.wait(POLL_MS);
            poll_and_dispatch();
            int32_t now = netplay.now();
            if (a_peer_fell_silent(now)) {
                net_link_given_up = 1;
                netplay.comms("Network Failed", 4, 100);
                netplay.end_flight(END_LINK_TIMEOUT);
                break;
            }
            if (now > deadline) {
                deadline = now + 400;
                if (++retries > 4) {
                    netplay.comms("Network Failed", 4, 100);
                    netplay.comms("Re-Syncing", 4, 100);
                    net_given_up[net_state_frame % NET_GIVEN_UP_SLOTS] = {net_state_frame, link_frame_ticks};
                    break;
                }
                net_resend_own_state();
            }
        }
    }
    for (uint8_t& seen : net_state_seen) seen = 0;
    net_state_count = 0;
}

void net_wait_enter_sync() {
    if (net_client_server) fatal_error("client server games when should be peer-peer (%d)", __FILE__, __LINE__, 21);
    int32_t tries = 0;
    int32_t deadline = netplay.now();
    // Ours goes out at once even when the peer's came first: the peer waits for it.
    for (int32_t turn = 0; net_other_count > 0 && turn < WAIT_TURNS_MAX; turn++) {
        int32_t now = netplay.now();
        if (now >= deadline) {
            if (tries == 6) {
                // Nobody answered: the game goes on alone.
                net_other_count = 0;
                net_game_active = 0;
                break;
            }
            deadline = now + 2000;
            tries++;
            net_send_enter_game();
        }
        if (net_enter_count >= net_other_count) break;
        if (quit_held()) {
            game_running = 0;
            break;
        }
        netplay.wait(POLL_MS);
        poll_and_dispatch();
    }
    net_enter_count = 0;
}

void server_wait_clients() {
    if (net_own_index < 0 || net_own_index != net_server_index) fatal_error("client in server function", __FILE__, __LINE__);
    net_player_table[net_own_index].flags |= NET_FLAG_CLIENT_READY;
    int32_t rounds = 3, timeouts = 5;
    net_cs.all_ready_sent = 0;
    int32_t deadline = netplay.now();
    auto all_ready = [] {
        net_send_all_ready();
        for (int32_t i = 0; i < NET_PLAYERS; i++)
            if (i != net_own_index && net_player_table[i].slot == i) net_send_snapshot(i);
        net_cs.all_ready_sent = 1;
    };
    for (int32_t turn = 0; !net_cs.all_ready_sent && rounds > 0 && turn < WAIT_TURNS_MAX; turn++) {
        if (netplay.now() >= deadline) {
            net_send_start();
            deadline = netplay.now() + 400;
            int32_t ready = 0;
            for (int32_t i = 0; i < NET_PLAYERS; i++)
                if (i != net_own_index && (net_player_table[i].flags & NET_FLAG_CLIENT_READY)) ready++;
            if (ready >= net_other_count) {
                all_ready();
                break;
            }
            if (--timeouts == 0) {
                // Players whose machines have gone are dropped, and the rest start.
                rounds--;
                timeouts = 5;
                for (int32_t i = 0; i < NET_PLAYERS; i++) {
                    net_player& p = net_player_table[i];
                    if (i == net_own_index || p.slot == NET_SLOT_NONE || netplay.node_used(i)) continue;
                    p.slot = NET_SLOT_NONE;
                    net_other_count--;
                }
                all_ready();
                break;
            }
        }
        if (quit_held()) break;
        netplay.wait(POLL_MS);
        poll_and_dispatch();
    }
    if (!net_cs.all_ready_sent) game_running = 0;
}

void server_client_wait() {
    if (net_own_index == net_server_index) fatal_error("server in client function ", __FILE__, __LINE__);
    int32_t sends = 0;
    int32_t deadline = netplay.now();
    for (int32_t turn = 0; !net_cs.started && turn < WAIT_TURNS_MAX; turn++) {
        if (netplay.now() >= deadline) {
            if (sends == 21) {
                if (!net_cs.start_received) game_running = 0;
                break;
            }
            net_send_client_ready();
            sends++;
            deadline = netplay.now() + 600;
        }
        if (quit_held()) {
            game_running = 0;
            break;
        }
        netplay.wait(POLL_MS);
        poll_and_dispatch();
    }
    if (net_own_index >= 0) net_player_table[net_own_index].flags |= NET_FLAG_CLIENT_READY;
}

bool net_client_phase_late(int64_t waited_us) {
    if (waited_us <= LONG_WAIT_US) {
        long_waits = 0;
        return false;
    }
    if (++long_waits < LATE_PHASE_FRAMES) return false;
    long_waits = 0;
    return true;
}

void links_start_game() {
    // In lock-step play each machine's looks and sounds draw apart from the world's numbers.
    lib_looks_apart(links_lock_step());
    net_link_given_up = 0;
    long_waits = 0;
    net_state_frame = 0;
    net_given_up_clear();
    for (int32_t i = 0; i < NET_PLAYERS; i++) net_state_taken[i] = net_state_early[i] = 0;
    net_launch_clear();
    net_enter_sent = 0;
    for (int32_t& t : net_last_heard) t = netplay.now();
    switch (connection_type) {
    case 0:
        return;
    case 1:
    case 2:
        netplay.assign_all();
        if (game_mode == 1) links_restart_user();
        return;
    case 3:
        if (net_client_server) {
            if (net_own_index == net_server_index)
                server_wait_clients();
            else
                server_client_wait();
        } else {
            net_wait_enter_sync();
        }
        netplay.assign_all();
        return;
    default:
        fatal_error("connection mode unknown", __FILE__, __LINE__);
    }
}

void links_send_frame() {
    if (net_game_active && net_client_server) {
        if (game_mode == 5) net_send_gob_list();
        if (net_own_index == net_server_index)
            poll_and_dispatch();
        else if (net_cs.started && net_cs.snapshot_pending)
            net_send_client_state();
        log_seeds();
        log_frame();
        return;
    }
    switch (connection_type) {
    case 0:
        break;
    case 1:
    case 2:
        pair_send_frame();
        break;
    case 3:
        if (game_mode == 2 || game_mode == 6) {
            net_send_kill_list();
            net_send_gob_list();
        }
        net_state_frame++;
        net_send_own_state();
        break;
    default:
        fatal_error("connection mode unknown", __FILE__, __LINE__);
    }
    // What the last frame drew, before both machines of a lock-step game start this one from
    // the same library numbers; a flight alone keeps its own sequence of rand.
    if (connection_type != 0) log_seeds();
    lib_random_seed = 1;
    lib_looks_apart(links_lock_step());
    if (connection_type != 0) {
        lib_srand(1);
        log_frame();
    }
}

void links_hold_frame() {
    if (!net_game_active || !net_client_server || connection_type != 3) return;
    poll_and_dispatch();
    if (net_own_index < 0) return;
    if (net_own_index != net_server_index) {
        if (net_cs.started && net_cs.snapshot_pending) net_send_client_state();
        return;
    }
    // A snapshot a frame's time (its clients' frames follow them), the own jet where it stands.
    static int32_t last_sent = 0;
    int32_t now = netplay.now();
    if (now - last_sent >= 0 && now - last_sent < HOLD_SNAPSHOT_TICKS) return;
    last_sent = now;
    for (int32_t i = 0; i < NET_PLAYERS; i++)
        if (i != net_own_index && net_player_table[i].slot == i) net_send_snapshot(i);
    netplay.poll();
}

bool links_lock_step() {
    return connection_type == 3 && !net_client_server && game_mode != 0 && game_mode != 3;
}

void links_wait_frame() {
    if (links_lock_step()) net_wait_state_sync();
}

void links_sync_frame() {
    if (net_client_server) {
        if (!net_game_active) return;
        net_cs.synced_us = timer_real_microseconds();
        poll_and_dispatch();
        int32_t now = netplay.now();
        if (net_own_index == net_server_index) {
            for (int32_t i = 0; i < NET_PLAYERS; i++) {
                if (i == net_own_index || net_player_table[i].slot != i) continue;
                // A client not heard from for 10 s has left.
                if (now - net_last_heard[i] > SILENT_TICKS && net_player_table[i].player_drone) {
                    net_player& p = net_player_table[i];
                    if (!p.player_drone->dead) netplay.drone_leaves(p.player_drone);
                    p.slot = NET_SLOT_LEFT;
                    continue;
                }
                net_send_snapshot(i);
                netplay.poll();
            }
            net_cs.sent_us = timer_real_microseconds();
            return;
        }
        if (!net_cs.started) return;
        int32_t start = now;
        uint64_t start_us = timer_real_microseconds();
        for (int32_t turn = 0; !net_cs.snapshot_pending && turn < WAIT_TURNS_MAX; turn++) {
            if (netplay.now() >= net_cs.client_deadline) {
                net_server_gone(net_server_index, netplay.now());
                return;
            }
            netplay.wait(POLL_MS);
            poll_and_dispatch();
        }
        net_cs.waited_ticks = netplay.now() - start;
        net_cs.waited_us = static_cast<int64_t>(timer_real_microseconds() - start_us);
        if (net_client_phase_late(net_cs.waited_us)) frame_time_pace_later();
        return;
    }
    switch (connection_type) {
    case 0:
        return;
    case 1:
    case 2:
        pair_receive_frame();
        return;
    case 3:
        return;  // lock-step: the states were taken before the steps
    default:
        fatal_error("connection mode unknown", __FILE__, __LINE__);
    }
}

void net_dead_reckon_players() {
    if (net_own_index < 0 || net_own_index != net_server_index) return;
    // In lock-step play each frame brings every player's exact state: moving one on would put it
    // elsewhere on player 0's machine than on its own.
    if (links_lock_step()) return;
    int32_t now = netplay.now();
    for (int32_t i = 0; i < NET_PLAYERS; i++) {
        net_player& p = net_player_table[i];
        if (i == net_own_index || !p.player_drone) continue;
        double dt = (now - p.last_update) * 0.005;
        p.last_update = now;
        // The speed word is in knots; 432 makes it 1/256 ft a second.
        int32_t speed = p.speed * 432;
        const int32_t* forward = &p.state.orientation.m[3];
        int32_t* at[3] = {&p.state.position.x, &p.state.position.y, &p.state.position.z};
        for (int k = 0; k < 3; k++) {
            double v = fix_mul(speed, forward[k]);
            *at[k] += static_cast<int32_t>(v * dt + (v * dt >= 0 ? 0.5 : -0.5));
        }
    }
}
