// The table of the 16 players of a network game, this machine's place in it, the scores, and
// what the network messages need of the rest of the game (one table of calls, so that tests
// listen in and the transport or the drones can stand in).
#pragma once
#include <cstdint>

#include "game/netplay/messages.h"

struct drone;

enum : uint8_t {
    NET_SLOT_NONE = 0xFF,  // not connected
    NET_SLOT_LEFT = 0xFE,  // left the game
    NET_FLAG_READY = 1,
    NET_FLAG_CLIENT_READY = 2,
    NET_FLAG_STATE_SEEN = 4,  // a client's state since the last snapshot
    NET_FLAG_BLUE = 8,        // clear: the red team
};

struct net_player {
    int32_t drone_id;     // low 16 bits drone number, high 16 bits task number
    drone* player_drone;  // the drone bound to this player, or null
    char name[NET_NAME_LENGTH + 1];
    net_state state;
    int32_t speed;
    int32_t vehicle_type;
    double clock;  // of the client's last state; kept only
    int32_t weapon_type, weapon_param, target_kind;
    int32_t target[3];
    double last_update;  // ticks
    uint8_t row, slot, flags;
};
extern net_player net_player_table[NET_PLAYERS];

extern int32_t net_own_index;  // -1 until the network gives one
extern char net_own_name[NET_NAME_LENGTH + 1];
extern int32_t net_game_active;
extern int32_t net_client_server;
extern int32_t net_server_index;
extern int32_t net_scores[NET_PLAYERS];
extern int32_t net_sender;
extern int32_t net_other_count;
extern int32_t net_state_count;
extern uint8_t net_state_seen[NET_PLAYERS];
// Peer-to-peer: the own frames sent this flight (a resend repeats the number), the frame of the
// last state taken from each player, and a state of a frame to come, kept for that frame's wait.
extern int32_t net_state_frame;
extern int32_t net_state_taken[NET_PLAYERS];
extern uint8_t net_state_early[NET_PLAYERS];
extern net_message net_early_state[NET_PLAYERS];
// Lock-step play: the launches each player announced, its own included, each with the frame in
// which every machine makes it (that player's next frame when it was announced), so that a
// round leaves every machine at the same step from the same exchanged state.
struct net_launch {
    int32_t frame, weapon_type, weapon_param, target_kind;
    int32_t target[3];
};
constexpr int32_t NET_LAUNCHES = 32;  // a player's launches waiting at once; more are dropped
// False when the player's list is full (or the index is no player's).
bool net_launch_add(int32_t player, const net_launch& l);
// The next launch of the player's for `frame`; launches of earlier frames, which a dead or
// missing drone never made, are dropped on the way.
bool net_launch_take(int32_t player, int32_t frame, net_launch* out);
void net_launch_clear();
// The frame that a launch a player announces now belongs to: this machine's next for its own,
// the next after the last state heard from another.
int32_t net_launch_frame(int32_t player);
extern int32_t net_enter_count;
extern uint8_t net_enter_seen[NET_PLAYERS];
// This machine's enter-game message has gone out in this flight.
extern int32_t net_enter_sent;
extern int32_t net_options[5];  // infinite fuel, unlimited weapons, 0, collisions, game type
extern int32_t net_victim;
// Set while this machine watches its partner after its own death (two-player games).
extern int32_t partner_view;
extern int32_t net_drop_count[NET_DROP_REASONS];

// What the link asks of the network, the drones and the flight. The defaults call them (the
// network's do nothing until the network layer is there); tests replace them.
struct netplay_calls {
    // The network.
    void (*send)(int32_t node, const void* data, int32_t length);
    void (*send_all)(const void* data, int32_t length);
    void (*broadcast)(const void* data, int32_t length);
    void (*poll)();
    // Hands what arrived to the receiver.
    void (*dispatch)();
    // The time in ticks, and a wait of at most ms for the network (never a spin).
    int32_t (*now)();
    void (*wait)(int32_t ms);
    int32_t (*self_index)();
    int32_t (*count_remote)();
    int32_t (*node_used)(int32_t node);
    void (*set_node_name)(int32_t node, const char* name);
    void (*remove_node)(int32_t node);
    // Whether the node table keeps itself in address order (so player indices can move).
    void (*set_node_sorting)(int32_t on);
    // The remote players' drones.
    void (*assign_all)();
    drone* (*find_drone)(int32_t task, int32_t number);
    void (*drone_killed)(drone* d);
    void (*restore_drone)(drone* d, const net_state& state, int32_t vehicle);
    void (*drone_leaves)(drone* d);
    void (*drop_chaff)(drone* d);
    void (*drop_flare)(drone* d);
    // The flight.
    drone* (*user_drone)();
    void (*end_flight)(int32_t reason);
    void (*destroy_mobile)(drone* d, int32_t side);
    void (*destroy_ground_object_at)(int32_t x, int32_t y, int32_t side);
    void (*comms)(const char* text, int32_t priority, int32_t duration);
    void (*user_killed)();
    // The war's seed, which player 0's enter-game message gives every machine.
    uint32_t (*war_seed)();
    void (*set_war_seed)(uint32_t seed);
    // The lobby's screens: the options received, a launch, the player list to be redrawn.
    void (*apply_options)();
    void (*launch)();
    void (*redraw_players)();
    // A line of the network log: an event name and its fields, already JSON.
    void (*log)(const char* event, const char* fields);
    // The flight's controls back to their start after a restart.
    void (*reset_controls)();
    // The lobby: its option buttons pickable or not, a relayed menu choice for its screens, and
    // a player's won game (blue or red flag on its row).
    void (*enable_options)(int32_t on);
    void (*menu_choice)(int32_t action, const int32_t event[5]);
    void (*game_won)(int32_t player, int32_t blue);
    // A node kept in the lobby's list while its machine flies (it says nothing then), or let go.
    void (*hold_node)(int32_t node, int32_t on);
};
extern netplay_calls netplay;
void netplay_use_default_calls();

// A name into an entry, cut at 8 characters.
void net_set_player_name(net_player& p, const char* name);
// Every entry "Connecting ....", not connected, blue; the game type deathmatch.
void net_reset_player_names();
// In the lobby, where the node table keeps its order: node n has gone and the nodes after it
// moved down one, and so do their players.
void net_player_left_table(int32_t n);
// In the lobby, once machines left the node table (the rows after them moved up): an index
// without a node holds no player, or no take-off would find the table whole again.
void net_forget_absent_players();
// Takes this machine's index from the network when it changed.
void net_assign_own_player();
void net_set_own_name(const char* text);
// The index after `index` (wrapping) whose node is in use and whose slot is a player; the own
// index when none.
int32_t net_next_active_player(int32_t index);

// The server's credit for a kill message: the sender scores for another player's death, once
// until that player is restored. True when a score rose.
bool net_credit_kill(int32_t sender, int32_t victim);
void net_player_restored(int32_t player);
// The score table into the network log (on the server when a score rises, elsewhere when the
// table arrives).
void net_log_scores();
void net_clear_kill_credit();
