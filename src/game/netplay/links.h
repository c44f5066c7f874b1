// A network flight frame by frame: the start, the own state sent before the simulation steps,
// the others' received inside the world render, the waits for them, and dead reckoning.
#pragma once
#include <cstdint>

#include "game/netplay/players.h"

// When each player was last heard from (ticks), and whether the link gave up on a silent peer
// (no later frame waits then).
extern int32_t net_last_heard[NET_PLAYERS];
extern int32_t net_link_given_up;

void net_wait_state_sync();
// Takes a player's own-state message as its state of this frame.
void net_take_own_state(int32_t node, const net_message& m);
// A player's state of a frame this machine has already flown without it (its wait gave up):
// no state of this frame, but player 2 makes up the frame time it missed.
void net_take_late_state(int32_t node, const net_message& m);
// Player 2 after waits gave up (a stall at a flight's start can give up several in a row): each
// frame it gave up on with the time it flew that frame with in place of the one the frame's state
// carries (a slot a frame, its frame 0 when none), and the difference still to make up.
constexpr int32_t NET_GIVEN_UP_SLOTS = 16;
struct net_given_up_frame {
    int32_t frame, ticks_guessed;
};
extern net_given_up_frame net_given_up[NET_GIVEN_UP_SLOTS];
extern int32_t net_ticks_owed;
void net_given_up_clear();
void net_wait_enter_sync();
// The client-server start: the server waits for its clients to be ready, a client for the
// start.
void server_wait_clients();
void server_client_wait();
// A client's wait for a snapshot, in microseconds of real time: true when its frames should
// start half a frame later (its waits have been longer than 3 ms for several frames).
bool net_client_phase_late(int64_t waited_us);
