// Game flow: what the player is doing in the front end, and the quick-start flights.
#pragma once
#include <cstdint>

enum : int32_t {
    FLOW_NONE = 0,
    FLOW_QUICK_START = 1,
    FLOW_TRAINING = 2,
    FLOW_SINGLE = 3,
    FLOW_CAMPAIGN = 4,
    FLOW_DEATHMATCH = 5,
    FLOW_CAPTURE_FLAG = 6,
};

extern int32_t game_flow;
extern int32_t quickstart_mode;  // 1 normal, 3 invincible, 0 outside quick start
extern int32_t quickstart_kind;  // 1 air combat, 2 ground attack
extern int32_t quickstart_invincible;
extern int32_t crashes_off;

void gameflow_set(int32_t flow);
int32_t gameflow_get();
// The quick-start buttons: a flight in the war zone, on the flight thread.
void quickstart_fly(int zone);
