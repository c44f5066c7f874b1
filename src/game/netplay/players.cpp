/*
 * Keeps the per-player rows, scores and launch queues that the rest of the netplay code reads and
 * writes directly, and binds the netplay call table to the real network, drones and flight.
 * Received launches queue under their sender and come out when the caller asks for their frame. In
 * the lobby, the naming and forgetting functions keep rows, slots and the own index in step with
 * the network's nodes. During flight, kill credit, restores and score logging work on the same
 * indices, so a player's row, score and queue share one number.
 */
#include "game/netplay/players.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/netplay/netplay.h"
#include "game/weapons/damage.h"
#include "library/3dvisual/gndobjs.h"
#include "library/config/prefs.h"
#include "library/network/link_clock.h"
#include "library/network/net.h"
#include "library/network/netlog.h"
#include "library/system/timer.h"

// Zeroed rows have slot 0, which reads as a player; net_reset_player_names is what marks them as
// not connected.
net_player net_player_table[NET_PLAYERS] = {};
int32_t net_own_index = -1;
char net_own_name[NET_NAME_LENGTH + 1] = "NO NAME";
int32_t net_game_active = 0;
int32_t net_client_server = 0;
int32_t net_server_index = 0;
int32_t net_scores[NET_PLAYERS] = {};
int32_t net_sender = 0;
int32_t net_other_count = 0;
int32_t net_state_count = 0;
uint8_t net_state_seen[NET_PLAYERS] = {};
int32_t net_state_frame = 0;
int32_t net_state_taken[NET_PLAYERS] = {};
// An entry of net_early_state means something only while its flag here is set.
uint8_t net_state_early[NET_PLAYERS] = {};
net_message net_early_state[NET_PLAYERS] = {};
int32_t net_enter_count = 0;
uint8_t net_enter_seen[NET_PLAYERS] = {};
int32_t net_enter_sent = 0;
int32_t net_options[5] = {0, 0, 0, 0, 1};
int32_t net_victim = 0;
int32_t partner_view = 0;
int32_t net_drop_count[NET_DROP_REASONS] = {};

namespace {

// A queue in arrival order, oldest at l[0]; entries at or past count are stale.
struct launch_list {
    net_launch l[NET_LAUNCHES];
    int32_t count;
};
launch_list launches[NET_PLAYERS] = {};

}  // namespace

bool net_launch_add(int32_t player, const net_launch& l) {
    if (player < 0 || player >= NET_PLAYERS) return false;
    launch_list& q = launches[player];
    if (q.count >= NET_LAUNCHES) return false;
    q.l[q.count++] = l;
    return true;
}

// Only the head is examined, so a player's launches must be queued in rising frame order. With
// frames 5, 7, 7 queued, asking for 7 drops the 5 and returns one 7; a second call returns the
// other and a third returns false, so a caller wanting all of a frame's launches repeats the call.
bool net_launch_take(int32_t player, int32_t frame, net_launch* out) {
    if (player < 0 || player >= NET_PLAYERS) return false;
    launch_list& q = launches[player];
    while (q.count > 0 && q.l[0].frame <= frame) {
        // Copied out first, because the shift below overwrites slot 0.
        net_launch first = q.l[0];
        q.count--;
        std::memmove(q.l, q.l + 1, sizeof(net_launch) * static_cast<size_t>(q.count));
        if (first.frame == frame) {
            *out = first;
            char fields[96];
            std::snprintf(fields, sizeof fields, "\"frame_count\":%d,\"player\":%d,\"weapon\":%d,\"target_kind\":%d",
                          frame_count, player, first.weapon_type, first.target_kind);
            netplay.log("launch", fields);
            return true;
        }
    }
    return false;
}

void net_launch_clear() {
    for (launch_list& q : launches) q.count = 0;
}

int32_t net_launch_frame(int32_t player) {
    if (player == net_own_index) return net_state_frame + 1;
    if (player < 0 || player >= NET_PLAYERS) return 0;
    int32_t heard = net_state_taken[player];
    // A kept early state proves the sender has moved on: with 41 taken and 42 kept, its next
    // launch belongs to frame 43.
    if (net_state_early[player]) heard = std::max(heard, net_early_state[player].frame);
    return heard + 1;
}

namespace {

// Deaths already credited, until the player is restored.
uint8_t death_credited[NET_PLAYERS] = {};

void nothing() {}
// One wait for the network, which lets the clock move on (the flight holds every other thread).
void wait_for_network(int32_t) {
    link_clock_wait();
}

// A restored drone is built anew for its vehicle where its player says it is.
void restore_drone(drone* d, const net_state& s, int32_t vehicle) {
    d->vp.m = s.orientation;
    movement_move_to(d, s.position.x, s.position.y, s.position.z);
    multidr_restore_drone(d, vehicle);
}
// The player's row still points at this drone afterwards, so the dead flag is what tells later
// message handling to leave it alone.
void drone_leaves(drone* d) {
    drone_remove(d);
    d->dead = 1;
}
drone* the_user_drone() {
    return user_drone;
}
void destroy_mobile(drone* d, int32_t side) {
    damage_destroy_mobile(&d->inst, side);
}
void destroy_ground_object_at(int32_t x, int32_t y, int32_t side) {
    int32_t at[3] = {x, y, 0};
    if (gndobj_entry* e = gndobj_find_at(at)) damage_destroy_static_quiet(e, at, side);
}
void no_options(int32_t) {}
void no_menu_choice(int32_t, const int32_t*) {}
void no_flag(int32_t, int32_t) {}
void log_line(const char* event, const char* fields) {
    if (netlog_on()) netlog_write(event, fields);
}
uint32_t current_war_seed() {
    return static_cast<uint32_t>(war_get_seed());
}
void take_war_seed(uint32_t seed) {
    war_set_seed(static_cast<int32_t>(seed));
}

int32_t ticks_now() {
    return time_now();
}

// Entries match the members of netplay_calls by position. Many share a signature, so two swapped
// ones still compile; a new member needs its entry at the same place here.
constexpr netplay_calls DEFAULT_CALLS = {
    net_send,        net_send_all,     net_broadcast,    net_poll,         net_dispatch_received,
    ticks_now,       wait_for_network, net_self_index,   net_count_remote, net_node_used,
    net_set_node_name, net_remove_node, net_set_node_sorting, multidr_assign_all, drone_find_by_number, multidr_drone_killed,
    restore_drone,   drone_leaves,     drone_drop_chaff, drone_drop_flare, the_user_drone,
    gameloop_end_flight, destroy_mobile, destroy_ground_object_at, comms_add_message, links_user_killed,
    current_war_seed, take_war_seed,  nothing,          nothing,          nothing,
    log_line,        nothing,          no_options,       no_menu_choice,   no_flag,
    net_node_hold,
};

}  // namespace

// Clearing the whole field first guarantees the terminator, even for a name cut at full length.
// The name must not point into p.name, or it would be wiped before the copy.
void net_set_player_name(net_player& p, const char* name) {
    std::memset(p.name, 0, sizeof p.name);
    std::memcpy(p.name, name, strnlen(name, NET_NAME_LENGTH));
}

netplay_calls netplay = DEFAULT_CALLS;

void netplay_use_default_calls() {
    netplay = DEFAULT_CALLS;
}

void net_reset_player_names() {
    net_options[4] = 1;
    for (net_player& p : net_player_table) {
        p.slot = NET_SLOT_NONE;
        net_set_player_name(p, "Connecting ....");
        // Only the blue bit is added; ready bits already set in the flags survive.
        p.flags |= NET_FLAG_BLUE;
    }
    if (net_own_index >= 0 && net_own_index < NET_PLAYERS) net_player_table[net_own_index].vehicle_type = 0;
}

void net_player_left_table(int32_t n) {
    if (n < 0 || n >= NET_PLAYERS) return;
    for (int32_t k = n; k + 1 < NET_PLAYERS; k++) {
        net_player& p = net_player_table[k];
        p = net_player_table[k + 1];
        // Slots follow the move only where they named the old row: after node 2 goes, slot 3 in
        // row 3 becomes slot 2 in row 2, while the "none" and "left" markers are kept.
        if (p.slot == k + 1) p.slot = static_cast<uint8_t>(k);
    }
    net_player& last = net_player_table[NET_PLAYERS - 1];
    last = net_player{};
    last.slot = NET_SLOT_NONE;
    last.flags = NET_FLAG_BLUE;
    net_set_player_name(last, "Connecting ....");
    // With node 2 gone, own index 5 becomes 4; if this machine's own row was removed, it has no
    // index until the network gives one again.
    if (net_own_index > n)
        net_own_index--;
    else if (net_own_index == n)
        net_own_index = -1;
}

void net_forget_absent_players() {
    for (int32_t n = 0; n < NET_PLAYERS; n++) {
        net_player& p = net_player_table[n];
        // Slots past the player range are the "none" and "left" markers, so a row marked as left
        // keeps that mark.
        if (netplay.node_used(n) || p.slot >= NET_PLAYERS) continue;
        p.slot = NET_SLOT_NONE;
        net_set_player_name(p, "Connecting ....");
    }
}

void net_assign_own_player() {
    int32_t self = netplay.self_index();
    if (self != net_own_index) {
        if (net_own_index >= 0 && net_own_index < NET_PLAYERS) {
            net_set_player_name(net_player_table[net_own_index], "Connecting ....");
            net_player_table[net_own_index].vehicle_type = 0;
        }
        net_own_index = self >= 0 && self < NET_PLAYERS ? self : -1;
    }
    // The one vehicle this game flies.
    if (net_own_index >= 0) net_player_table[net_own_index].vehicle_type = 606;
}

void net_set_own_name(const char* text) {
    if (!net_game_active) return;
    net_assign_own_player();
    if (net_own_index < 0) return;
    // Built in a local buffer, so text may be net_own_name itself.
    char name[NET_NAME_LENGTH + 1];
    net_copy_text(name, text ? text : "", NET_NAME_LENGTH);
    std::strcpy(net_own_name, name[0] ? name : "NO NAME");
    net_player& own = net_player_table[net_own_index];
    net_set_player_name(own, net_own_name);
    // A valid slot makes the own row count as a connected player.
    own.slot = static_cast<uint8_t>(net_own_index);
    netplay.set_node_name(net_own_index, net_own_name);
    prefs_set_string("Network Name", net_own_name);
    netplay.poll();
}

int32_t net_next_active_player(int32_t index) {
    if (index < 0 || index >= NET_PLAYERS) return net_own_index;
    // Stops short of a full circle, so the starting index is never tested: from 14 it tries 15,
    // then 0, up to 13.
    for (int32_t step = 1; step < NET_PLAYERS; step++) {
        int32_t n = (index + step) % NET_PLAYERS;
        // A player who left stays out though its machine is heard again from the lobby.
        uint8_t slot = net_player_table[n].slot;
        if (netplay.node_used(n) && slot != NET_SLOT_NONE && slot != NET_SLOT_LEFT) return n;
    }
    return net_own_index;
}

// If players 1 and 2 both report killing 3, only the first report scores, until 3 is restored. A
// player's own death earns nothing and leaves the victim open to credit.
bool net_credit_kill(int32_t sender, int32_t victim) {
    if (sender < 0 || sender >= NET_PLAYERS || victim < 0 || victim >= NET_PLAYERS) return false;
    if (sender == victim || death_credited[victim]) return false;
    death_credited[victim] = 1;
    net_scores[sender]++;
    return true;
}

void net_log_scores() {
    char fields[160];
    int32_t at = std::snprintf(fields, sizeof fields, "\"scores\":[");
    // snprintf returns the length it wanted, so at can pass the buffer's end; without these checks
    // the remaining size would wrap to a huge unsigned value.
    for (int32_t i = 0; i < NET_PLAYERS && at < static_cast<int32_t>(sizeof fields); i++)
        at += std::snprintf(fields + at, sizeof fields - static_cast<size_t>(at), "%s%d",
                            i ? "," : "", net_scores[i]);
    if (at < static_cast<int32_t>(sizeof fields))
        std::snprintf(fields + at, sizeof fields - static_cast<size_t>(at), "]");
    netplay.log("scores", fields);
}

void net_player_restored(int32_t player) {
    if (player >= 0 && player < NET_PLAYERS) death_credited[player] = 0;
}

// Every player's next death can score again; the scores themselves stay.
void net_clear_kill_credit() {
    std::memset(death_credited, 0, sizeof death_credited);
}
