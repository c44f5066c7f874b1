// Ships and carriers: deck slots for parked aircraft, their launch and return, and the
// player's aircraft starting on or landing on a carrier.
#pragma once
#include <cstdint>

#include "library/3dvisual/view3d.h"

struct drone;
struct object_instance;

constexpr int CARRIERS_MAX = 3;
constexpr int CARRIER_SLOTS = 9;

struct carrier {
    uint8_t free_slots;  // slots are handed out from the last to the first
    uint8_t slot_count;
    uint8_t places[CARRIER_SLOTS];  // sub-instance index of each slot, 255: none
    drone* ship;
    drone* parked[CARRIER_SLOTS];
    viewpoint placements[CARRIER_SLOTS];  // relative to the carrier
};

extern carrier carrier_table[CARRIERS_MAX];
extern int32_t carrier_count;

void ship_init();
void ship_setup(drone* s);
int32_t ship_park_on_carrier(drone* a);
void ship_launch_from_carrier(drone* a);
void ship_repark(drone* a);
int32_t ship_slot_world_point(const drone* a, int32_t p[3]);
drone* ship_carrier_of(const drone* d);
int32_t ship_carrier_speed(const drone* d);
int32_t ship_deck_height(const drone* d);
bool ship_is_carrier(const drone* d);
int32_t ship_can_land(const drone* a, const object_instance* inst, const int32_t* previous);
int32_t ship_landing_point(object_instance* inst);
int32_t ship_nearest_free_slot(const carrier& c, const int32_t local[3]);
void ship_swap_slots(drone* a, drone* b);
void ship_user_start();
// A drone leaving the pool is let go by its carrier.
void ship_drone_deleted(drone* d);
