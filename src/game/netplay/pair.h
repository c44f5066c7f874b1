// The two-player link's per-frame record: each machine sends one a frame over the reliable serial
// link, then its frame's kill and ground-object lists when they are not empty. The record holds
// the sender's aircraft, its designated target, its last launch, its decoys, its end of flight,
// a canned radio call and, from player 1, the frame time both machines fly.
#pragma once
#include <cstdint>

#include "game/netplay/messages.h"

struct weapon_round;

enum : int32_t {
    PAIR_RECORD_SIZE = 96,
    PAIR_KILLS_MAX = 63,  // 63 x 4 bytes: one link frame
    PAIR_GOBS_MAX = 21,   // 21 x 12 bytes: one link frame holds at most 255 data bytes
    PAIR_SETS = 3,
    PAIR_MESSAGES = 10,
    PAIR_MESSAGE_LENGTH = 17,
    PAIR_SET_GUNNER_TO_PILOT = 0,  // a set is named after the calls its owner receives
    PAIR_SET_PILOT_TO_GUNNER = 1,
    PAIR_SET_LEADER_WINGMAN = 2,
    PAIR_SET_NONE = 100,
    PAIR_FIRST_SAMPLE = 184,   // a canned call n plays sample 184 + n
    PAIR_KEY_FIRST = 0x203B,   // Ctrl+F1 .. Ctrl+F10
    PAIR_KEY_LAST = 0x2044,
};

enum : uint8_t {
    PAIR_ENDING = 0x02,     // the sender's end countdown runs
    PAIR_LAUNCHED = 0x04,   // a round was launched: weapon, parameter and target are valid
    PAIR_HAS_REASON = 0x08, // the sender's flight has an end reason
    PAIR_SEES_DEAD = 0x10,  // the sender sees the receiver's drone dead
    PAIR_CHAFF = 0x20,
    PAIR_FLARE = 0x40,
};

struct pair_record {
    net_state state;
    int32_t speed;
    int32_t weapon_type;
    int32_t target[3];  // kind 1: x, y, z; kind 2: task number, drone number
    int32_t weapon_param;
    int32_t target_kind;  // 0 none, 1 static or point, 2 mobile
    int32_t aim[3];       // weapon type 19 only
    uint8_t kill_count, gob_count, end_reason, canned, ticks, flags;
};

// The outgoing and the incoming record of this frame.
extern pair_record pair_out, pair_in;
extern int32_t pair_message_set;  // 0 "Gunner to Pilot", 1 "Pilot to Gunner", 2 "Leader Wingman", 100 none
extern char canned_messages[PAIR_SETS][PAIR_MESSAGES][PAIR_MESSAGE_LENGTH + 1];

void pair_write_record(const pair_record& r, uint8_t out[PAIR_RECORD_SIZE]);
// Reads and checks a received record. False when it cannot be followed: its end reason or a list
// count is out of range, so the list frames after it have unknown lengths. Other fields out of
// range are made harmless: the ticks brought into 0..200, an unknown target kind taken as none, a
// launch of a weapon that no drone fires dropped, a canned number above 10 dropped, a state
// outside the world left as the partner's last.
bool pair_read_record(const uint8_t* data, int32_t length, pair_record* r);
void pair_write_kills(const net_kill_record* k, int32_t count, uint8_t* out);
void pair_write_gobs(const net_gob_record* g, int32_t count, uint8_t* out);
int32_t pair_read_kills(const uint8_t* data, int32_t length, net_kill_record* out);
int32_t pair_read_gobs(const uint8_t* data, int32_t length, net_gob_record* out);

// The record of this frame from the own aircraft and flight; and what a received one does here.
void pair_build_record(pair_record* r);
void pair_apply_record(const pair_record& r);

// Each round the player launches over a link; only the last of a frame is sent. Chaff and flare
// alike.
void pair_copy_weapon_record(const weapon_round* r);
void pair_copy_chaff_record();
void pair_copy_flare_record();

void pair_send_lists();
void pair_receive_lists(int32_t kills, int32_t gobs);
// The canned calls from the preferences, missing ones written with their defaults.
void pair_load_canned_messages();
// A Ctrl+F1..F10 press: the call that goes with the next record.
int32_t pair_select_message(int32_t code);
// True once the link has failed in this flight: nothing more is received.
bool pair_link_failed();
