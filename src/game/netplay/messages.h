// The game messages of network play: one datagram each, written and read field by field in
// little-endian order. Every type has one writer and one reader; a reader answers false for bytes
// that do not hold its message, and `net_check_message` decides whether a message that reads
// well may be applied here and now.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

enum : int32_t {
    NET_MESSAGE_SIZE = 476,
    NET_SETUP_SIZE = 24,
    NET_SNAPSHOT_SIZE = 516,
    NET_SNAPSHOT_RECORD_SIZE = 32,
    NET_KILL_RECORD_SIZE = 4,
    NET_GOB_RECORD_SIZE = 12,
    NET_MAX_KILLS = 63,
    NET_MAX_GOBS = 28,
    NET_PLAYERS = 16,
    NET_NAME_LENGTH = 8,
    NET_CHAT_LENGTH = 80,
    // Positions from the wire lie inside the world.
    NET_MAX_XY = 0x0FFFFFFF,
    NET_MAX_Z = 25600000,
};

enum net_message_type : int32_t {
    NET_ANNOUNCE = 2,
    NET_ANNOUNCE_REPLY = 3,
    NET_COUNT_PLAYERS = 4,
    NET_NEW_NAME = 5,
    NET_OPTIONS = 6,
    NET_MENU_CHOICE = 7,
    NET_WIND = 8,
    NET_READY = 9,
    NET_ENTER_GAME = 10,
    NET_OWN_STATE = 12,
    NET_WEAPON_FIRED = 13,
    NET_KILL = 16,
    NET_OBJECT_DESTROYED = 17,
    NET_PLAYER_LEFT = 18,
    NET_LEFT_GAME = 19,
    NET_RESTORED = 20,
    NET_CRASHED = 21,
    NET_COLLIDED = 22,
    NET_CHAFF = 23,
    NET_FLARE = 24,
    NET_PAIR_STATE = 25,
    NET_KILL_LIST = 26,
    NET_GOB_LIST = 27,
    NET_GAME_WON = 28,
    NET_CLIENT_STATE = 29,
    NET_SNAPSHOT = 30,
    NET_ALL_READY = 31,
    NET_SERVER_HANDOVER = 32,
    NET_CLIENT_LEFT = 33,
    NET_START = 35,
    NET_SCORES = 36,
    NET_LAUNCH = 37,
    NET_CLIENT_READY = 39,
    NET_GAME_SETUP = 40,
    NET_CHAT = 41,
};

// A flight model's position (1/256 ft) and orientation, as it travels.
struct net_state {
    vector3 position;
    matrix3 orientation;
};

struct net_kill_record {
    int16_t drone_number;
    uint8_t task_number;
    uint8_t side;
};

struct net_gob_record {
    int32_t x, y;
    uint8_t side;
};

// One player's entry of a snapshot, unpacked.
struct net_snapshot_record {
    vector3 position;
    int32_t speed;
    int32_t vehicle;
    matrix3 orientation;
};

// A message in memory: the header and every payload field any type carries; each type's
// writer and reader touch only its own.
struct net_message {
    int32_t type = 0;
    char name[NET_NAME_LENGTH + 1] = {};
    int32_t sender = 0;

    net_state state{};     // 10, 12, 20, 29
    int32_t speed = 0;     // 12, 29
    // 12: the frame time in ticks that both machines of a peer-to-peer game fly their next
    // frame with (the one of player 1 counts).
    int32_t ticks = 0;
    // 12: which of the sender's frames the state is of (1 on), so that a resend or a state a
    // frame early is not taken for this frame's.
    int32_t frame = 0;
    int32_t team = 0;      // 2: 1 own index unknown, -1 blue, 0 red
    int32_t vehicle = 0;   // 2, 20, 39
    int32_t options[5] = {};
    int32_t action = 0;    // 7
    int32_t event[5] = {}; // 7
    int32_t wind_speed = 0, wind_direction = 0;
    uint32_t war_seed = 0, random_seed = 0;  // 10
    int32_t weapon_type = 0, weapon_param = 0;  // 13
    int32_t target_kind = 0;                    // 12, 13: 0 none, 1 position, 2 drone
    // +464..+475: a target position (x, y, z), or drone and task numbers; for 16, 17, 21 and 22
    // the player or drone number and the task number; for 28 [1] is the team.
    int32_t target[3] = {};
    double clock = 0;       // 29
    int32_t scores[NET_PLAYERS] = {};
    char chat[NET_CHAT_LENGTH + 1] = {};
    int32_t count = 0;      // 26, 27: records in the list
    net_kill_record kills[NET_MAX_KILLS] = {};
    net_gob_record gobs[NET_MAX_GOBS] = {};
    int32_t setup[5] = {};  // 40: game type, player-2 flag, weather, night, crashing
    net_snapshot_record snapshot[NET_PLAYERS] = {};
};

// The datagram length of a type (476 but for 24 and 516), 0 for a type that is never sent.
int32_t net_message_length(int32_t type);
// Writes the message into out (zeroed first); the length written, 0 when the type is never sent
// or the room is too small.
int32_t net_write_message(const net_message& m, uint8_t* out, int32_t room);
// Reads a whole datagram; false when its length does not fit its type or the type is unknown.
bool net_read_message(const uint8_t* data, int32_t length, net_message* m);

// The snapshot record: 24-bit positions without their low 4 bits, a 24-bit speed and 16-bit
// orientation elements, each row made unit length again when read.
void net_pack_snapshot_record(const net_snapshot_record& r, uint8_t out[NET_SNAPSHOT_RECORD_SIZE]);
void net_unpack_snapshot_record(const uint8_t in[NET_SNAPSHOT_RECORD_SIZE], net_snapshot_record* r);

// A name or chat text from the wire: at most `limit` bytes, cut at the first byte that is not
// printable, always terminated.
void net_copy_text(char* out, const char* in, int32_t limit);

// What this machine knows when a message comes in, for deciding whether to take it.
struct net_guard_state {
    int32_t running = 0;        // a flight runs
    int32_t client_server = 0;
    int32_t own_index = -1;
    int32_t server_index = 0;
    int32_t game_mode = 0;
    int32_t game_flow = 0;
    int32_t remote_count = 0;   // other machines known to the network
    uint8_t slot[NET_PLAYERS] = {};      // each player's slot (0xFF none, 0xFE left)
    uint8_t has_drone[NET_PLAYERS] = {}; // a drone is bound to the player
    int32_t mission_lines = 0;  // lines of the mission list a relayed choice may pick
};

enum net_drop : int32_t {
    NET_TAKE = 0,
    NET_DROP_NODE,          // the packet came from no known node
    NET_DROP_LENGTH,        // wrong length for its type
    NET_DROP_TYPE,          // a type outside 2..41 or one never used
    NET_DROP_UNUSED,        // the pilot-and-gunner record, which no game here plays
    NET_DROP_SENDER,        // the header's sender is not the node it came from
    NET_DROP_OWN,           // this machine's own message
    NET_DROP_LOBBY_ONLY,    // a lobby message during a flight
    NET_DROP_FLIGHT_ONLY,   // a flight message in the lobby
    NET_DROP_PEER_ONLY,     // a peer-to-peer message in client-server play
    NET_DROP_SERVER_ONLY,   // a client-server message in peer-to-peer play
    NET_DROP_NOT_SERVER,    // it must come from the current server
    NET_DROP_NOT_TO_SERVER, // it must reach the server, from a client
    NET_DROP_GAME,          // not in this kind of game
    NET_DROP_POSITION,
    NET_DROP_VALUE,         // a word outside its range
    NET_DROP_PLAYER,        // a player number outside 0..15 or not connected
    NET_DROP_NO_DRONE,      // the player has no drone
    NET_DROP_WEAPON,
    NET_DROP_TARGET_KIND,
    NET_DROP_COUNT,
    NET_DROP_SIDE,
    NET_DROP_CLOCK,
    NET_DROP_NOT_PLAYER,    // in flight, from a machine that is none of the game's players
    NET_DROP_REASONS
};
const char* net_drop_name(net_drop reason);

// Reads the datagram from `node` and checks it against what this machine knows; NET_TAKE with
// the message read into *m when it may be applied, else the reason to drop it. An announce with
// no sender yet is filed under its node.
net_drop net_check_message(const net_guard_state& g, int32_t node, const uint8_t* data, int32_t length,
                           net_message* m);
// The weapon types a weapon-fired message may carry; the others leave only the shooter's machine.
bool net_link_carries_weapon(int32_t type);
