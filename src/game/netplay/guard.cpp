// The checks every received message passes before it changes anything here: what a peer sends
// is outside input, and a message that fails is dropped, never fatal.
#include <cmath>

#include "game/netplay/messages.h"

namespace {

// Indexed by the net_drop value itself, so the order must follow that enum exactly. "taken" comes
// first because NET_TAKE is zero. A new reason needs its name at the same position, or later names
// shift and a missing one is left null.
const char* const DROP_NAMES[NET_DROP_REASONS] = {
    "taken",        "node",         "length",      "type",         "unused type",
    "sender",       "own message",  "lobby only",  "flight only",  "peer-to-peer only",
    "client-server only", "not from the server", "not to the server", "wrong game",
    "position",     "value",        "player",      "no drone",     "weapon",
    "target kind",  "count",        "side",        "clock",        "not a player",
};

// Both ends of each range are accepted, so a point exactly at NET_MAX_XY or at height 0 passes.
bool position_ok(const vector3& p) {
    return p.x >= 0 && p.x <= NET_MAX_XY && p.y >= 0 && p.y <= NET_MAX_XY && p.z >= 0 && p.z <= NET_MAX_Z;
}
bool flag_ok(int32_t v) {
    return v == 0 || v == 1;
}
// The range test must come first, because n can come straight from a message and would otherwise
// index outside slot. A slot is occupied when it holds its own number.
bool player_ok(const net_guard_state& g, int32_t n) {
    return n >= 0 && n < NET_PLAYERS && g.slot[n] == n;
}
bool two_player_mode(int32_t mode) {
    return mode == 1 || mode == 2 || mode == 3 || mode == 6;
}
bool sent_by_server(const net_guard_state& g, int32_t node) {
    return node == g.server_index;
}
// Without the test for zero or above, a machine with no index yet (-1) would count as the server
// whenever server_index was also -1.
bool on_server(const net_guard_state& g) {
    return g.own_index >= 0 && g.own_index == g.server_index;
}

// Where a type may come: in the lobby or in flight, in which play, from whom.
net_drop check_where(const net_guard_state& g, int32_t node, const net_message& m) {
    // The first rule that fails gives the reason, so a message wrong in two ways is reported by
    // whichever test stands earlier.
    switch (m.type) {
    case NET_ANNOUNCE:
    case NET_ANNOUNCE_REPLY:
    case NET_COUNT_PLAYERS:
    case NET_NEW_NAME:
        return g.running ? NET_DROP_LOBBY_ONLY : NET_TAKE;
    case NET_OPTIONS:
    case NET_LAUNCH:
    case NET_READY:
        if (g.running) return NET_DROP_LOBBY_ONLY;
        if (!sent_by_server(g, node)) return NET_DROP_NOT_SERVER;
        // Only the options depend on the game flow; launch and ready pass at this point whatever
        // its value.
        if (m.type == NET_OPTIONS && g.game_flow != 5 && g.game_flow != 6) return NET_DROP_GAME;
        return NET_TAKE;
    case NET_MENU_CHOICE:
    case NET_GAME_SETUP:
    case NET_WIND:
        if (g.running) return NET_DROP_LOBBY_ONLY;
        // Menu choices and setup need one of the two-player modes and exactly one remote machine.
        // Wind is exempt here and is tied to the server below instead.
        if (m.type != NET_WIND && (!two_player_mode(g.game_mode) || g.remote_count != 1)) return NET_DROP_GAME;
        // Only the server tells the lobby the wind.
        if (m.type == NET_WIND && !sent_by_server(g, node)) return NET_DROP_NOT_SERVER;
        return NET_TAKE;
    case NET_LEFT_GAME:  // a machine leaving the lobby or the game says so in either
        return NET_TAKE;
    case NET_ENTER_GAME:
    case NET_OWN_STATE:
    case NET_PLAYER_LEFT:
        if (!g.running) return NET_DROP_FLIGHT_ONLY;
        // These are the peer-to-peer forms. In client-server play, aircraft states travel as
        // NET_CLIENT_STATE to the server and NET_SNAPSHOT from it.
        return g.client_server ? NET_DROP_PEER_ONLY : NET_TAKE;
    case NET_GAME_WON:
        if (!g.running) return NET_DROP_FLIGHT_ONLY;
        return g.game_mode == 5 ? NET_TAKE : NET_DROP_GAME;
    case NET_CLIENT_STATE:
    case NET_CLIENT_READY:
        if (!g.client_server) return NET_DROP_SERVER_ONLY;
        if (!on_server(g)) return NET_DROP_NOT_TO_SERVER;
        // Ready may arrive before the flight runs, but a client's state makes sense only during
        // it.
        if (m.type == NET_CLIENT_STATE && !g.running) return NET_DROP_FLIGHT_ONLY;
        return NET_TAKE;
    case NET_SNAPSHOT:
    case NET_ALL_READY:
    case NET_START:
    case NET_SCORES:
        if (!g.client_server) return NET_DROP_SERVER_ONLY;
        // These go from the server to its clients, before or during a flight, so g.running is not
        // asked.
        if (!sent_by_server(g, node) || on_server(g)) return NET_DROP_NOT_SERVER;
        return NET_TAKE;
    case NET_SERVER_HANDOVER:
        return sent_by_server(g, node) && !on_server(g) ? NET_TAKE : NET_DROP_NOT_SERVER;
    case NET_CLIENT_LEFT:
        if (!g.client_server) return NET_DROP_SERVER_ONLY;
        return g.running ? NET_TAKE : NET_DROP_FLIGHT_ONLY;
    case NET_CHAT:
        return NET_TAKE;
    default:  // the other flight messages
        return g.running ? NET_TAKE : NET_DROP_FLIGHT_ONLY;
    }
}

// What the message holds.
net_drop check_fields(const net_guard_state& g, int32_t node, const net_message& m) {
    switch (m.type) {
    case NET_OPTIONS:
        // Option 2 is not an on/off value and is left out of the flag test; the other four must be
        // 0 or 1.
        for (int i = 0; i < 5; i++)
            if (i != 2 && !flag_ok(m.options[i])) return NET_DROP_VALUE;
        return NET_TAKE;
    case NET_MENU_CHOICE:
        if (m.action < 1 || m.action > 19) return NET_DROP_VALUE;
        // Valid values run from 0 to mission_lines - 1, so with no mission lines action 17 is
        // refused altogether.
        if (m.action == 17 && (m.event[2] < 0 || m.event[2] >= g.mission_lines)) return NET_DROP_VALUE;
        return NET_TAKE;
    case NET_WIND:
        return m.wind_speed >= 0 && m.wind_speed <= 255 && m.wind_direction >= 0 && m.wind_direction < 360
                   ? NET_TAKE
                   : NET_DROP_VALUE;
    case NET_GAME_SETUP:
        if (m.setup[0] < 1 || m.setup[0] > 2 || m.setup[2] < 0 || m.setup[2] > 3) return NET_DROP_VALUE;
        return flag_ok(m.setup[1]) && flag_ok(m.setup[3]) && flag_ok(m.setup[4]) ? NET_TAKE : NET_DROP_VALUE;
    case NET_ENTER_GAME:
    case NET_RESTORED:
    case NET_CLIENT_STATE:
        if (!position_ok(m.state.position)) return NET_DROP_POSITION;
        // A NaN or infinite clock would spread through any arithmetic done with it, and NaN makes
        // ordinary comparisons false.
        if (m.type == NET_CLIENT_STATE && !std::isfinite(m.clock)) return NET_DROP_CLOCK;
        return NET_TAKE;
    case NET_OWN_STATE:
        if (!position_ok(m.state.position)) return NET_DROP_POSITION;
        if (m.ticks < 0 || m.ticks > 200) return NET_DROP_VALUE;
        if (m.target_kind < 0 || m.target_kind > 2) return NET_DROP_TARGET_KIND;
        // Only kind 1 has its target tested as a position; for kinds 0 and 2 those fields are not
        // examined.
        if (m.target_kind == 1 && !position_ok({m.target[0], m.target[1], m.target[2]})) return NET_DROP_POSITION;
        return g.has_drone[node] ? NET_TAKE : NET_DROP_NO_DRONE;
    case NET_WEAPON_FIRED:
        if (!net_link_carries_weapon(m.weapon_type)) return NET_DROP_WEAPON;
        if (m.target_kind < 0 || m.target_kind > 2) return NET_DROP_TARGET_KIND;
        // Weapon 19 has its target tested as a position whatever the target kind, so kind 0 with
        // weapon 19 still needs a point inside the world.
        if ((m.target_kind == 1 || m.weapon_type == 19) && !position_ok({m.target[0], m.target[1], m.target[2]}))
            return NET_DROP_POSITION;
        return g.has_drone[node] ? NET_TAKE : NET_DROP_NO_DRONE;
    case NET_KILL:
    case NET_COLLIDED:
        // The player named here is the one in the message, not the sender, so it needs its own
        // range and slot test.
        return player_ok(g, m.target[0]) ? NET_TAKE : NET_DROP_PLAYER;
    case NET_OBJECT_DESTROYED:
    case NET_CRASHED:
    case NET_CHAFF:
    case NET_FLARE:
        return g.has_drone[node] ? NET_TAKE : NET_DROP_NO_DRONE;
    case NET_KILL_LIST:
    case NET_GOB_LIST: {
        bool kills = m.type == NET_KILL_LIST;
        // The count bounds the loop over the fixed arrays below, so it must be checked before any
        // record is read. An empty list is refused too.
        if (m.count < 1 || m.count > (kills ? NET_MAX_KILLS : NET_MAX_GOBS)) return NET_DROP_COUNT;
        for (int32_t i = 0; i < m.count; i++) {
            if ((kills ? m.kills[i].side : m.gobs[i].side) > 2) return NET_DROP_SIDE;
            // A ground object record carries no height, so 0 is supplied to satisfy the height
            // range.
            if (!kills && !position_ok({m.gobs[i].x, m.gobs[i].y, 0})) return NET_DROP_POSITION;
        }
        return NET_TAKE;
    }
    case NET_GAME_WON:
        return m.target[1] == -1 || m.target[1] == 0 ? NET_TAKE : NET_DROP_VALUE;
    case NET_SNAPSHOT:
        // One bad position drops the whole snapshot, so no part of it is applied.
        for (const net_snapshot_record& r : m.snapshot)
            if (!position_ok(r.position)) return NET_DROP_POSITION;
        return NET_TAKE;
    default:
        return NET_TAKE;
    }
}

}  // namespace

bool net_link_carries_weapon(int32_t type) {
    return type >= 1 && type <= 38 && type != 20 && type != 29;
}

const char* net_drop_name(net_drop reason) {
    return reason >= 0 && reason < NET_DROP_REASONS ? DROP_NAMES[reason] : "?";
}

// Returns NET_TAKE only when every stage passes. The order matters: node and length are tested
// before they are used to index or read, and the fields are examined only after parsing. m may
// already be filled when a later stage refuses the message, so callers must use it only on
// NET_TAKE.
net_drop net_check_message(const net_guard_state& g, int32_t node, const uint8_t* data, int32_t length,
                           net_message* m) {
    if (node < 0 || node >= NET_PLAYERS) return NET_DROP_NODE;
    if (!data || length < 4) return NET_DROP_LENGTH;
    // Little-endian: bytes 2C 01 00 00 give 44 + 256 = 300. The top byte is widened to unsigned
    // first, so a value of 80 hex or more is not shifted into the sign bit of an int.
    int32_t type = static_cast<int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<uint32_t>(data[3]) << 24);
    if (type == NET_PAIR_STATE) return NET_DROP_UNUSED;
    int32_t expected = net_message_length(type);
    if (expected == 0) return NET_DROP_TYPE;
    // The length must match exactly; a longer message is dropped just like a short one.
    if (length != expected || !net_read_message(data, length, m)) return NET_DROP_LENGTH;

    // Who sent it: the node it came from. Only an announce may come before its sender has an
    // index; the two types without a sender are judged by their node alone.
    if (type != NET_SNAPSHOT && type != NET_GAME_SETUP) {
        // The sender is filled in from the node, so later code sees a real index instead of -1.
        if (type == NET_ANNOUNCE && m->sender == -1) m->sender = node;
        if (m->sender != node) return NET_DROP_SENDER;
    }
    if (node == g.own_index) return NET_DROP_OWN;
    // A flight hears its own players alone: a machine heard on the channel since the lobby
    // (any machine may send) is none of them. A peer makes itself known by entering the game.
    if (g.running && type != NET_ENTER_GAME && g.slot[node] != node) return NET_DROP_NOT_PLAYER;
    // NET_TAKE is zero, so any reason to drop is true here and returns at once.
    if (net_drop d = check_where(g, node, *m)) return d;
    return check_fields(g, node, *m);
}
