// The kills and destroyed ground objects of a frame, passed to the other machines of a linked
// game, and those received from them. A frame's message holds at most 63 kills and 28 ground
// objects; more wait for the next frame.
#pragma once
#include <cstdint>

#include "game/netplay/messages.h"

enum : int32_t {
    KILLPASS_KILLS_KEPT = 16 * NET_MAX_KILLS,
    KILLPASS_GOBS_KEPT = 16 * NET_MAX_GOBS,
};

void killpass_clear();
void killpass_add_kill(int32_t task, int32_t drone_number, int32_t code);
void killpass_add_gob(int32_t x, int32_t y, int32_t code);
int32_t killpass_kills_waiting();
int32_t killpass_gobs_waiting();
// The oldest waiting records, as many as one message holds, taken off the list; their count.
int32_t killpass_take_kills(net_kill_record out[NET_MAX_KILLS]);
int32_t killpass_take_gobs(net_gob_record out[NET_MAX_GOBS]);
// The same, at most `most` records (a serial link frame holds fewer).
int32_t killpass_take_kills_at_most(net_kill_record* out, int32_t most);
int32_t killpass_take_gobs_at_most(net_gob_record* out, int32_t most);
// Received lists: each drone named is destroyed (the user's aircraft is shot down), each ground
// object found exactly there is destroyed without credit; unknown ones are passed over.
void killpass_apply_kills(const net_kill_record* records, int32_t count);
void killpass_apply_gobs(const net_gob_record* records, int32_t count);
