/*
 * Builds the outgoing network messages of a flight and its lobby and hands them to netplay. A
 * sender fills a net_message, in most cases from from_me, which stamps it with the own name and
 * player index, and passes it to emit, which serialises it, picks the recipients, logs it and may
 * poll at once. Outside an active network game emit drops the message, so many senders need no
 * test of their own; those that also change local state or take queued data test net_game_active
 * first. The client-server senders near the end also check or address net_server_index.
 */
#include <cstdio>
#include <cstring>

#include "game/core/random.h"
#include "game/core/state.h"
#include "game/models/models.h"
#include "game/netplay/killpass.h"
#include "game/netplay/link.h"
#include "game/netplay/msgarea.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"

namespace {
// 2^32 / 360 is 11930464.7, rounded up here, so 360 of these slightly exceed a full turn.
constexpr uint32_t DEGREE = 11930465u;  // a binary angle's degree
}

// The wind's direction travels in whole degrees; the flight keeps a binary angle.
int32_t net_wind_degrees(int32_t angle) {
    // Half a degree is added to round to the nearest, in 64 bits so that angles near the full turn
    // don't wrap first. 0x40000000 gives 90; 0xFFFFFFFF gives 360, which the remainder turns into
    // 0.
    return static_cast<int32_t>(((uint64_t{static_cast<uint32_t>(angle)} + DEGREE / 2) / DEGREE) % 360);
}
int32_t net_wind_angle(int32_t degrees) {
    // The product is unsigned because from 180 degrees on it exceeds the signed range. The way
    // back is not exact to the bit: 90 becomes 1073741850, not 1073741824.
    return static_cast<int32_t>(static_cast<uint32_t>(degrees) * DEGREE);
}

namespace {

// Both are negative so that they can't be mistaken for a node number in emit's `to`.
enum : int32_t { TO_ALL = -1, BROADCAST = -2 };

net_message from_me(int32_t type) {
    net_message m;
    m.type = type;
    // The length is capped at NET_NAME_LENGTH, so a name filling the whole field is copied without
    // a terminator.
    std::memcpy(m.name, net_own_name, strnlen(net_own_name, NET_NAME_LENGTH));
    m.sender = net_own_index;
    return m;
}

// Writes and queues the message: to one node, to every other, or broadcast; then flushes.
void emit(const net_message& m, int32_t to, bool flush) {
    if (!net_game_active) return;
    uint8_t raw[NET_SNAPSHOT_SIZE];
    int32_t length = net_write_message(m, raw, sizeof raw);
    // A length of 0 means nothing was written, so there is nothing to send or log.
    if (length == 0) return;
    if (to == TO_ALL)
        netplay.send_all(raw, length);
    else if (to == BROADCAST)
        netplay.broadcast(raw, length);
    else
        netplay.send(to, raw, length);
    char fields[96];
    std::snprintf(fields, sizeof fields, "\"type\":%d,\"sender\":%d,\"node\":%d,\"length\":%d", m.type, m.sender, to,
                  length);
    netplay.log("message_sent", fields);
    // Without flush the message waits for a later poll; the flight and the lobby thread both poll
    // regularly.
    if (flush) netplay.poll();
}

// Without a viewpoint the state keeps the message's initial values, but the speed is still filled
// in.
void own_state(net_message& m) {
    if (const viewpoint* vp = flight_model.vp) m.state = {{vp->x, vp->y, vp->z}, vp->m};
    m.speed = flight_model.knots;
}

// Null until a player index is assigned (net_game_init sets it to -1), so each caller needs a
// fallback.
net_player* own_entry() {
    return net_own_index >= 0 && net_own_index < NET_PLAYERS ? &net_player_table[net_own_index] : nullptr;
}

void header_only(int32_t type, int32_t to, bool flush) {
    emit(from_me(type), to, flush);
}

}  // namespace

void net_send_announce() {
    if (!net_game_active) return;
    // The index must be assigned before from_me copies it into the message as the sender.
    net_assign_own_player();
    netplay.redraw_players();
    net_message m = from_me(NET_ANNOUNCE);
    net_player* own = own_entry();
    // 1 says that this machine has no player entry yet; otherwise -1 is blue and 0 the other side.
    m.team = !own ? 1 : (own->flags & NET_FLAG_BLUE) ? -1 : 0;
    m.vehicle = own ? own->vehicle_type : 0;
    emit(m, BROADCAST, true);
}

void net_send_announce_reply(int32_t node) {
    header_only(NET_ANNOUNCE_REPLY, node, true);
}

void net_send_new_name(const char* name) {
    if (!net_game_active) return;
    net_message m = from_me(NET_NEW_NAME);
    // from_me has put the old name here; clearing it keeps its tail from showing behind a shorter
    // new one.
    std::memset(m.name, 0, sizeof m.name);
    net_copy_text(m.name, name ? name : "", NET_NAME_LENGTH);
    emit(m, BROADCAST, false);
    net_set_own_name(m.name);
    netplay.poll();
}

void net_send_game_options() {
    net_message m = from_me(NET_OPTIONS);
    std::memcpy(m.options, net_options, sizeof m.options);
    emit(m, TO_ALL, true);
}

void net_send_options_and_ready() {
    // The options go out and are flushed first, so they are sent ahead of the ready message.
    net_send_game_options();
    header_only(NET_READY, TO_ALL, false);
}

void net_send_menu_choice(int32_t action, const int32_t event[5]) {
    net_message m = from_me(NET_MENU_CHOICE);
    m.action = action;
    // links_relay_menu_choice has set event[1] to -1 by now, the mark that stops a receiver's
    // relay from sending the choice on again.
    std::memcpy(m.event, event, sizeof m.event);
    emit(m, TO_ALL, true);
}

void net_send_wind() {
    net_message m = from_me(NET_WIND);
    m.wind_speed = wind_speed;
    m.wind_direction = net_wind_degrees(wind_direction);
    emit(m, TO_ALL, false);
    net_set_own_name(net_own_name);
    if (net_game_active) netplay.poll();
}

void net_send_enter_game() {
    if (!net_game_active) return;
    if (net_own_index < 0)
        fatal_error("Network not setup correctly. Please check network connection and installation", __FILE__,
                    __LINE__);
    net_message m = from_me(NET_ENTER_GAME);
    own_state(m);
    // Both seeds travel with the entry, next to the own position and speed.
    m.war_seed = netplay.war_seed();
    m.random_seed = static_cast<uint32_t>(game_random_get_seed());
    emit(m, TO_ALL, true);
    net_enter_sent = 1;
}

namespace {
net_message last_own_state;
}

void net_send_own_state() {
    net_message m = from_me(NET_OWN_STATE);
    own_state(m);
    m.ticks = link_frame_ticks;
    m.frame = net_state_frame;
    net_player* own = own_entry();
    if (own) {
        m.target_kind = own->target_kind;
        std::memcpy(m.target, own->target, sizeof m.target);
    }
    // Kept whole so that net_resend_own_state can repeat exactly this message within the same
    // frame.
    last_own_state = m;
    emit(m, TO_ALL, false);
}

void net_resend_own_state() {
    // Nothing sent yet, or the frame has moved on: the kept message is stale and a new one is
    // built.
    if (last_own_state.type != NET_OWN_STATE || last_own_state.frame != net_state_frame) {
        net_send_own_state();
        return;
    }
    emit(last_own_state, TO_ALL, false);
}

void net_send_weapon_fired(int32_t weapon_type, int32_t param, int32_t target_kind, const int32_t target[3]) {
    net_message m = from_me(NET_WEAPON_FIRED);
    m.weapon_type = weapon_type;
    m.weapon_param = param;
    m.target_kind = target_kind;
    if (target) std::memcpy(m.target, target, sizeof m.target);
    emit(m, TO_ALL, false);
}

void net_send_kill(int32_t victim) {
    if (!net_game_active) return;
    net_message m = from_me(NET_KILL);
    m.target[0] = victim;
    net_player* own = own_entry();
    m.target[1] = own ? own->drone_id >> 16 : 0;
    emit(m, TO_ALL, true);
    // The server's own kill is credited here: its message does not come back to it.
    if (net_client_server && net_own_index == net_server_index && net_credit_kill(net_own_index, victim))
        server_send_scores();
    // This comes after the crediting above, so on the server the line already counts the new kill.
    if (net_client_server && net_own_index >= 0) {
        char line[40];
        std::snprintf(line, sizeof line, "Score : %d", net_scores[net_own_index]);
        netplay.comms(line, 4, 200);
    }
}

void net_send_object_destroyed(int32_t n) {
    net_message m = from_me(NET_OBJECT_DESTROYED);
    m.target[0] = n;
    net_player* own = own_entry();
    m.target[1] = own ? own->drone_id >> 16 : 0;
    emit(m, TO_ALL, false);
}

void net_send_player_left() {
    header_only(NET_PLAYER_LEFT, TO_ALL, true);
}

void net_leave_game() {
    if (!net_game_active) return;
    // The farewell is flushed while the nodes still exist and the game is still active; after
    // either step below it would not go out. Clearing net_game_active last also makes a second
    // call, such as the exit handler's, do nothing.
    header_only(NET_LEFT_GAME, TO_ALL, true);
    for (int32_t n = 0; n < NET_PLAYERS; n++)
        if (n != net_own_index) netplay.remove_node(n);
    net_game_active = 0;
}

void net_send_restored() {
    net_message m = from_me(NET_RESTORED);
    own_state(m);
    net_player* own = own_entry();
    m.vehicle = own ? own->vehicle_type : 606;
    emit(m, TO_ALL, false);
}

void net_send_crashed() {
    net_message m = from_me(NET_CRASHED);
    net_player* own = own_entry();
    if (own) {
        m.target[0] = own->drone_id & 0xFFFF;
        m.target[1] = own->drone_id >> 16;
    }
    emit(m, TO_ALL, true);
}

void net_send_collided(int32_t drone_number, int32_t task_number) {
    net_message m = from_me(NET_COLLIDED);
    m.target[0] = drone_number;
    m.target[1] = task_number;
    emit(m, TO_ALL, false);
}

void net_send_chaff() {
    header_only(NET_CHAFF, TO_ALL, false);
}
void net_send_flare() {
    header_only(NET_FLARE, TO_ALL, false);
}

void net_send_kill_list() {
    // The activity test comes before the taking: emit would drop the message and the kills taken
    // for it would be lost.
    if (!net_game_active || killpass_kills_waiting() == 0) return;
    net_message m = from_me(NET_KILL_LIST);
    m.count = killpass_take_kills(m.kills);
    emit(m, TO_ALL, false);
}

void net_send_gob_list() {
    if (!net_game_active || killpass_gobs_waiting() == 0) return;
    net_message m = from_me(NET_GOB_LIST);
    m.count = killpass_take_gobs(m.gobs);
    emit(m, TO_ALL, false);
}

void net_send_game_won() {
    net_message m = from_me(NET_GAME_WON);
    net_player* own = own_entry();
    bool blue = own && (own->flags & NET_FLAG_BLUE);
    // The message codes the team as the announcement does, -1 or 0, while the local call below
    // takes 1 or 0.
    m.target[1] = blue ? -1 : 0;
    emit(m, TO_ALL, false);
    // The winner's own row shows its team's flag as the others' rows of it do.
    if (own) netplay.game_won(net_own_index, blue ? 1 : 0);
}

void net_send_launch() {
    header_only(NET_LAUNCH, TO_ALL, true);
}

void net_send_game_setup(const int32_t setup[5]) {
    // Built without from_me, so neither the own name nor the own index is filled in here.
    net_message m;
    m.type = NET_GAME_SETUP;
    std::memcpy(m.setup, setup, sizeof m.setup);
    emit(m, TO_ALL, true);
}

void net_send_chat(const char* text) {
    net_message m = from_me(NET_CHAT);
    net_copy_text(m.chat, text ? text : "", NET_CHAT_LENGTH);
    emit(m, TO_ALL, false);
    char line[MSG_LINE_LENGTH + 1];
    std::snprintf(line, sizeof line, "> %s: %s", net_own_name, m.chat);
    msg_add_line(line);
    if (net_game_active) netplay.poll();
}

// ---- client-server ----

void net_send_client_state() {
    if (end_reason != 0) return;
    net_message m = from_me(NET_CLIENT_STATE);
    own_state(m);
    // The time spent waiting is taken out of the frame step, its ticks divided by 200.
    m.clock = frame_step - net_cs.waited_ticks / 200;
    emit(m, net_server_index, true);
    net_cs.snapshot_pending = 0;
}

void net_send_snapshot(int32_t client) {
    if (client < 0 || client >= NET_PLAYERS) return;
    // The server's own row is filled from its flight model just before the table is copied, so the
    // client gets its current position.
    if (net_player* own = own_entry()) {
        net_message mine;
        own_state(mine);
        own->state = mine.state;
        own->speed = mine.speed;
        own->vehicle_type = 606;
    }
    net_message m;
    m.type = NET_SNAPSHOT;
    for (int32_t i = 0; i < NET_PLAYERS; i++) {
        const net_player& p = net_player_table[i];
        m.snapshot[i] = {p.state.position, p.speed, p.vehicle_type, p.state.orientation};
    }
    emit(m, client, true);
    // Cleared once the snapshot is out, so the flag can next be set by a newer state from this
    // client.
    net_player_table[client].flags &= static_cast<uint8_t>(~NET_FLAG_STATE_SEEN);
}

void net_send_all_ready() {
    header_only(NET_ALL_READY, TO_ALL, false);
}

namespace {
// Hand-over and start: only the current server sends them, and then counts as started.
void server_announce(int32_t type) {
    if (net_own_index != net_server_index) return;
    header_only(type, TO_ALL, true);
    net_cs.started = 1;
    // From now on a machine joining with a lower address must not renumber the players.
    netplay.set_node_sorting(0);
}
}  // namespace

void net_send_server_handover() {
    server_announce(NET_SERVER_HANDOVER);
}
void net_send_start() {
    server_announce(NET_START);
}

void net_send_client_left() {
    // The mirror of server_announce: here the server is the one that stays silent.
    if (net_own_index == net_server_index) return;
    header_only(NET_CLIENT_LEFT, TO_ALL, false);
}

void server_send_scores() {
    if (net_own_index != net_server_index) return;
    net_message m = from_me(NET_SCORES);
    std::memcpy(m.scores, net_scores, sizeof m.scores);
    emit(m, TO_ALL, true);
    net_log_scores();
}

void net_send_client_ready() {
    net_message m = from_me(NET_CLIENT_READY);
    net_player* own = own_entry();
    m.vehicle = own ? own->vehicle_type : 606;
    emit(m, net_server_index, true);
}
