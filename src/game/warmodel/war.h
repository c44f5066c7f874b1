// The war model of a flight, the battles, and the drones' weapons, decoys and reactions.
#pragma once
#include <cstdint>

struct drone;
struct object_instance;
struct target_handle;
struct weapon_round;

void war_init();
void war_update();
void war_shutdown();
void war_drone_added(object_instance* inst);
void war_drone_removed(object_instance* inst);
// Drops the drone's target (releasing only a handle the drone owns).
void war_clear_target(drone* d);
void battle_setup();
// The radar whose coverage the enemy record of war sector (x, y) holds, null when none.
target_handle* war_sector_enemy_radar(int32_t x, int32_t y);

// Loadouts.
void drone_weapons_init(drone* d);
void drone_load_weapons(drone* d);
void user_loadout_default();
void dweapons_reset();
void dweapons_reload_user();
void atarget_reset();

// Decoys, warnings and kills.
bool drone_chaff_active(const drone* d);
bool drone_flare_active(const drone* d);
void drone_weapon_removed(drone* d, weapon_round* r);
void drone_missile_warning(drone* d, weapon_round* r);
// Marks the drone dead once: hidden, counted off its task, stopped.
void drone_destroyed(drone* d);
void drone_acquire_target_user(drone* d, target_handle* attacker);
void drone_drop_flare(drone* d);
void drone_drop_chaff(drone* d);
int32_t drone_try_chaff(drone* d, weapon_round* missile);
int32_t drone_try_flare(drone* d, weapon_round* missile);
