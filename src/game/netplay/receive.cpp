#include <cstdio>
#include <cstring>

#include "game/core/random.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/mission/missfile.h"
#include "game/netplay/killpass.h"
#include "game/netplay/link.h"
#include "game/netplay/links.h"
#include "game/netplay/modem.h"
#include "game/netplay/msgarea.h"
#include "game/netplay/netplay.h"
#include "library/maths/maths.h"
#include "library/network/net.h"

net_cs_state net_cs = {};

namespace {

// The most time one frame flies with (the game loop's bound); what is due beyond it, or below
// nothing, is owed to the next frames.
constexpr int32_t FRAME_TICKS_MAX = 200;

void fly_with(int32_t due) {
    link_frame_ticks = due < 0 ? 0 : due > FRAME_TICKS_MAX ? FRAME_TICKS_MAX : due;
    net_ticks_owed = due - link_frame_ticks;
}

}  // namespace

void net_take_own_state(int32_t node, const net_message& m) {
    net_player& s = net_player_table[node];
    net_state_seen[node] = 1;
    net_state_count++;
    net_state_taken[node] = m.frame;
    s.state = m.state;
    s.speed = m.speed;
    // Player 2 flies its next frame with player 1's time, so both clocks stay alike.
    if (two_player_number == 2) fly_with(m.ticks + net_ticks_owed);
    s.target_kind = m.target_kind;
    std::memcpy(s.target, m.target, sizeof s.target);
}

void net_take_late_state(int32_t node, const net_message& m) {
    if (m.frame > net_state_taken[node]) net_state_taken[node] = m.frame;
    if (two_player_number != 2 || m.frame <= 0) return;
    net_given_up_frame& g = net_given_up[m.frame % NET_GIVEN_UP_SLOTS];
    if (m.frame != g.frame) return;
    int32_t missed = m.ticks - g.ticks_guessed;
    g = {};
    // Once this frame's time is taken, the next frame makes it up; before, the taking does.
    if (net_state_seen[node])
        fly_with(link_frame_ticks + net_ticks_owed + missed);
    else
        net_ticks_owed += missed;
}

namespace {

constexpr int32_t CLIENT_DEADLINE = 2000;  // ticks without a snapshot before the server is given up

// A line for the comms panel and, with the extra texts on, one for the message area.
void news(const char* comms_format, const char* name, int32_t priority, int32_t duration) {
    char line[64];
    std::snprintf(line, sizeof line, comms_format, name);
    netplay.comms(line, priority, duration);
}
void quack(const char* format, const char* first, const char* second = "") {
    if (!msg_quack) return;
    char line[MSG_LINE_LENGTH + 1];
    std::snprintf(line, sizeof line, format, first, second);
    msg_add_line(line);
}
void player_count_lines() {
    char line[64];
    if (net_other_count <= 0) {
        netplay.comms("No players!", 4, 400);
        return;
    }
    std::snprintf(line, sizeof line, "%d players", net_other_count);
    netplay.comms(line, 4, 400);
    if (msg_quack) {
        char longer[MSG_LINE_LENGTH + 1];
        std::snprintf(longer, sizeof longer, "There are %d players left in the game.", net_other_count);
        msg_add_line(longer);
    }
}

bool drone_alive(const net_player& p) {
    return p.player_drone && !p.player_drone->dead;
}
// A drone numbered so in that task is destroyed, unless it is this machine's own while alive.
void destroy_named(int32_t task, int32_t number) {
    drone* d = netplay.find_drone(task, number);
    if (!d || d->dead) return;
    if (d == netplay.user_drone()) return;
    netplay.drone_killed(d);
}
bool two_player_ending() {
    return game_mode == 2 || game_mode == 6;
}

void log_received(const net_message& m, int32_t node, int32_t length, net_drop why) {
    char fields[128];
    std::snprintf(fields, sizeof fields, "\"type\":%d,\"sender\":%d,\"node\":%d,\"length\":%d%s%s%s", m.type, m.sender,
                  node, length, why ? ",\"drop\":\"" : "", why ? net_drop_name(why) : "", why ? "\"" : "");
    netplay.log(why ? "message_dropped" : "message_received", fields);
}

void apply_snapshot(const net_message& m, int32_t time) {
    for (int32_t i = 0; i < NET_PLAYERS; i++) {
        net_player& p = net_player_table[i];
        const net_snapshot_record& r = m.snapshot[i];
        p.vehicle_type = r.vehicle;
        if (game_running) {
            p.state = {r.position, r.orientation};
            p.speed = r.speed;
        }
    }
    net_cs.snapshot_pending = 1;
    net_cs.client_deadline = time + CLIENT_DEADLINE;
}

void apply_scores(const net_message& m) {
    for (int32_t i = 0; i < NET_PLAYERS; i++)
        if (m.scores[i] != net_scores[i]) news("%s Scored", net_player_table[i].name, 4, 200);
    std::memcpy(net_scores, m.scores, sizeof net_scores);
    net_log_scores();
}

void apply_kill(const net_message& m, const char* sender_name) {
    net_victim = m.target[0];
    net_player& victim = net_player_table[net_victim];
    if (net_client_server && net_own_index == net_server_index && net_credit_kill(net_sender, net_victim)) {
        news("%s Scored", sender_name, 4, 200);
        quack("%s rode %s's missile.", victim.name, sender_name);
        server_send_scores();
    }
    if (!drone_alive(victim) && net_victim != net_own_index) return;
    if (net_victim == net_own_index) {
        netplay.user_killed();
        if (game_mode == 3) game_running = 0;
        return;
    }
    if (net_client_server) news("%s killed", victim.name, 4, 200);
    if (game_mode == 3) {
        game_running = 0;
    } else if (two_player_ending()) {
        if (partner_view) {
            partner_view = 0;
            game_running = 0;
        } else {
            netplay.drone_killed(victim.player_drone);
        }
    }
}

void apply_handover(int32_t old_server, int32_t time) {
    if (!game_running) {
        net_clear_start_flags();
        return;
    }
    net_server_gone(old_server, time);
}

void apply(const net_message& m, int32_t node, int32_t time) {
    net_player& s = net_player_table[node];
    switch (m.type) {
    case NET_ANNOUNCE:
        if (game_running) return;
        // Machines announce themselves only from a lobby: this one is back from its flight.
        netplay.hold_node(node, 0);
        net_set_player_name(s, m.name);
        s.slot = static_cast<uint8_t>(node);
        s.vehicle_type = m.vehicle;
        s.flags = static_cast<uint8_t>((s.flags & ~NET_FLAG_BLUE) | ((m.team & 1) ? NET_FLAG_BLUE : 0));
        netplay.set_node_name(node, s.name);
        netplay.redraw_players();
        if (net_game_active) {
            net_send_announce_reply(node);
            net_send_new_name(net_own_name);
            if (net_own_index == 0 && (game_mode == 4 || game_mode == 5)) {
                net_send_game_options();
                net_send_wind();
            }
        }
        return;
    case NET_ANNOUNCE_REPLY:
    case NET_COUNT_PLAYERS:
        netplay.poll();
        net_other_count = netplay.count_remote();
        if (m.type == NET_ANNOUNCE_REPLY) {
            net_assign_own_player();
            netplay.redraw_players();
        }
        return;
    case NET_NEW_NAME:
        net_set_player_name(s, m.name);
        s.slot = static_cast<uint8_t>(node);
        netplay.set_node_name(node, s.name);
        netplay.redraw_players();
        net_other_count = netplay.count_remote();
        // The two-player screen's channel holds two players, no more.
        if (game_mode == 1 || game_mode == 2 || game_mode == 3 || game_mode == 6) {
            if (net_other_count == 1)
                modemprf_message_line_once("Found one other player");
            else if (net_other_count > 1)
                modemprf_message_line_once("Found more than one other player. Select another channel");
        }
        return;
    case NET_OPTIONS:
        std::memcpy(net_options, m.options, sizeof net_options);
        netplay.apply_options();
        return;
    case NET_MENU_CHOICE:
        // The partner's "Start Game" is pressed only over a link.
        if (m.action != 12) netplay.menu_choice(m.action, m.event);
        return;
    case NET_GAME_SETUP:
        net_setup_game_type();
        modem_screen.network_setup(m.setup);
        return;
    case NET_WIND:
        wind_speed = m.wind_speed;
        wind_direction = net_wind_angle(m.wind_direction);
        return;
    case NET_READY:
        netplay.redraw_players();
        s.flags |= NET_FLAG_READY;
        netplay.enable_options(0);
        return;
    case NET_ENTER_GAME:
        // Only the first from each player: a resend never resets the seeds.
        if (net_enter_seen[node]) return;
        net_enter_seen[node] = 1;
        net_enter_count++;
        net_set_player_name(s, m.name);
        s.slot = static_cast<uint8_t>(node);
        s.state = m.state;
        if (node == 0) {
            netplay.set_war_seed(m.war_seed);
            game_random_set_seed(static_cast<int32_t>(m.random_seed));
        }
        // Ours may have reached the sender while it was still in the lobby, which drops it; and
        // the sender's resends stop once it has heard us. One answer to each first message, so
        // two machines never answer each other for ever.
        if (net_enter_sent) net_send_enter_game();
        return;
    case NET_OWN_STATE:
        // Taken for this frame's, a state that came after its wait gave up would keep this
        // machine a frame behind the sender for the rest of the flight.
        if (m.frame < net_state_frame) {
            net_take_late_state(node, m);
            return;
        }
        // A resend of a state already taken changes nothing.
        if (m.frame <= net_state_taken[node]) return;
        // The other machine may finish this frame first and send its next one before this
        // machine's wait has read this one's: it is kept for the next frame's wait.
        if (net_state_seen[node] || m.frame == net_state_frame + 1) {
            net_early_state[node] = m;
            net_state_early[node] = 1;
            return;
        }
        net_take_own_state(node, m);
        return;
    case NET_WEAPON_FIRED:
        s.target_kind = m.target_kind;
        s.weapon_type = m.weapon_type;
        s.weapon_param = m.weapon_param;
        std::memcpy(s.target, m.target, sizeof s.target);
        if (links_lock_step()) {
            // Made in the sender's next frame, when its own machine makes it too.
            net_launch l = {net_launch_frame(node), m.weapon_type, m.weapon_param, m.target_kind, {}};
            std::memcpy(l.target, m.target, sizeof l.target);
            net_launch_add(node, l);
        }
        return;
    case NET_KILL:
        apply_kill(m, s.name);
        return;
    case NET_OBJECT_DESTROYED:
        if (game_mode == 3) game_running = 0;
        if (two_player_ending() && partner_view) game_running = 0;
        destroy_named(m.target[1], node);
        return;
    case NET_PLAYER_LEFT:
    case NET_LEFT_GAME:
        if (!game_running) {
            // It has left the lobby: it leaves the list now, as if long silent, and no take-off
            // counts it.
            netplay.remove_node(node);
            net_player_left_table(node);
            net_other_count = netplay.count_remote();
            netplay.redraw_players();
            return;
        }
        if (m.type == NET_PLAYER_LEFT) net_other_count--;
        news(m.type == NET_PLAYER_LEFT ? "%s left" : "%s LEFT", s.name, 4, 400);
        quack(m.type == NET_PLAYER_LEFT ? "%s has left the building." : "%s was sick of being fwacked.", s.name);
        player_count_lines();
        if (m.type == NET_LEFT_GAME) {
            s.slot = NET_SLOT_NONE;
            if (game_mode == 3) game_running = 0;
            return;
        }
        if (game_mode == 1 || game_mode == 3) game_running = 0;
        if (game_mode == 3) return;
        if (two_player_ending() && partner_view) game_running = 0;
        if (drone_alive(s)) netplay.drone_leaves(s.player_drone);
        return;
    case NET_RESTORED:
        if (game_mode == 3) game_running = 0;
        if (s.player_drone) {
            if (!s.player_drone->dead) netplay.drone_killed(s.player_drone);
            netplay.restore_drone(s.player_drone, m.state, m.vehicle);
        }
        // The drone is moved from the table each step: it starts again from the restart point,
        // not from where it died, until the player says more.
        s.state = m.state;
        s.speed = 0;
        s.last_update = time;
        net_player_restored(node);
        news("%s restored", s.name, 3, 200);
        quack("%s is ALIVE once more.", s.name);
        return;
    case NET_CRASHED:
        if (game_mode == 1 || game_mode == 4 || game_mode == 5) {
            news("%s crashed", s.name, 3, 200);
            quack("%s was bored with life.", s.name);
        } else if (two_player_ending() && partner_view) {
            partner_view = 0;
            game_running = 0;
        } else if (game_mode == 3) {
            gameloop_end_flight(END_CRASH_LANDING);
        }
        destroy_named(m.target[1], m.target[0]);
        return;
    case NET_COLLIDED:
        net_victim = m.target[0];
        if (net_victim == net_own_index) netplay.user_killed();
        news("%s collided", s.name, 3, 200);
        quack("%s died due to their dire flying skills.", s.name);
        destroy_named(m.target[1], m.target[0]);
        return;
    case NET_CHAFF:
    case NET_FLARE: {
        if (links_lock_step()) {
            net_launch_add(node, {net_launch_frame(node), m.type == NET_CHAFF ? 8 : 7, 0, 0, {}});
            return;
        }
        drone* d = game_mode == 3 && net_own_index >= 0 ? net_player_table[net_own_index].player_drone : s.player_drone;
        if (d) (m.type == NET_CHAFF ? netplay.drop_chaff : netplay.drop_flare)(d);
        return;
    }
    case NET_KILL_LIST:
        killpass_apply_kills(m.kills, m.count);
        return;
    case NET_GOB_LIST:
        killpass_apply_gobs(m.gobs, m.count);
        return;
    case NET_GAME_WON:
        game_running = 0;
        netplay.game_won(node, m.target[1] != 0);
        return;
    case NET_CLIENT_STATE:
        s.state = m.state;
        s.speed = m.speed;
        s.flags |= NET_FLAG_STATE_SEEN;
        s.clock = m.clock;
        s.last_update = time;
        return;
    case NET_SNAPSHOT:
        apply_snapshot(m, time);
        return;
    case NET_ALL_READY:
        net_cs.started = 1;
        net_cs.client_deadline = time + CLIENT_DEADLINE;
        netplay.set_node_sorting(0);
        return;
    case NET_START:
        net_cs.start_received = 1;
        netplay.set_node_sorting(0);
        return;
    case NET_SERVER_HANDOVER:
        apply_handover(node, time);
        return;
    case NET_CLIENT_LEFT:
        if (drone_alive(s) && s.slot != NET_SLOT_NONE) netplay.drone_leaves(s.player_drone);
        s.slot = NET_SLOT_LEFT;
        news("%s left", s.name, 3, 200);
        quack("%s has left the game.", s.name);
        return;
    case NET_SCORES:
        apply_scores(m);
        return;
    case NET_LAUNCH:
        netplay.launch();
        return;
    case NET_CLIENT_READY:
        if (net_own_index < 0 || !(net_player_table[net_own_index].flags & NET_FLAG_CLIENT_READY)) return;
        if (s.flags & NET_FLAG_CLIENT_READY) return;
        s.flags |= NET_FLAG_CLIENT_READY;
        s.vehicle_type = m.vehicle;
        return;
    case NET_CHAT: {
        char line[MSG_LINE_LENGTH + 1];
        std::snprintf(line, sizeof line, "> %s : %s", s.name, m.chat);
        msg_add_line(line);
        return;
    }
    default:  // the lobby's two-player messages belong to the two-player screen
        return;
    }
}

}  // namespace

// The old server's aircraft goes, and the next player takes its place. The clients spoke only to
// the old server, so each has 10 s from now to be heard by the new one.
void net_server_gone(int32_t old_server, int32_t time) {
    if (old_server < 0 || old_server >= NET_PLAYERS) return;
    netplay.remove_node(old_server);
    net_cs.client_deadline = time + CLIENT_DEADLINE;
    net_player& p = net_player_table[old_server];
    if (drone_alive(p) && p.slot != NET_SLOT_NONE) netplay.drone_leaves(p.player_drone);
    p.slot = NET_SLOT_LEFT;
    net_server_index = net_next_active_player(old_server);
    for (int32_t& t : net_last_heard) t = time;
    news("%s LEFT", p.name, 4, 200);
    quack("%s has left the game.", p.name);
    // The flight goes on under the new server: the started flag stays.
    int32_t started = net_cs.started;
    net_clear_start_flags();
    net_cs.started = started;
}

void net_clear_start_flags() {
    net_cs.started = net_cs.start_received = net_cs.all_ready_sent = 0;
    net_cs.snapshot_pending = 1;
}

net_guard_state net_guard_now() {
    net_guard_state g;
    g.running = game_running;
    g.client_server = net_client_server;
    g.own_index = net_own_index;
    g.server_index = net_server_index;
    g.game_mode = game_mode;
    g.game_flow = game_flow;
    g.remote_count = netplay.count_remote();
    // The lines of the mission list, which a partner's choice of a line must lie in (only the
    // lobby's menus relay one).
    if (!game_running)
        for (const mission* m = mission_first(); m && g.mission_lines < 100000;
             m = mission_next(const_cast<mission*>(m)))
            g.mission_lines++;
    for (int32_t i = 0; i < NET_PLAYERS; i++) {
        g.slot[i] = net_player_table[i].slot;
        g.has_drone[i] = net_player_table[i].player_drone != nullptr;
    }
    return g;
}

void net_receive_datagram(int32_t node, const uint8_t* data, int32_t length, int32_t time) {
    if (node >= 0 && node < NET_PLAYERS) net_last_heard[node] = time;
    net_message m;
    net_drop why = net_check_message(net_guard_now(), node, data, length, &m);
    log_received(m, node, length, why);
    if (why != NET_TAKE) {
        net_drop_count[why]++;
        return;
    }
    net_sender = node;
    apply(m, node, time);
}

void net_receive_message(net_packet* packet) {
    if (packet) net_receive_datagram(packet->node, packet->data, packet->length, packet->time);
}
