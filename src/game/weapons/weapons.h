// The player's stores and weapons: what the flight and its thread call.
#pragma once
#include <cstdint>

extern int32_t selected_weapon;
extern int32_t selected_station;  // -1: none
extern int32_t weapons_select_latch;
// Stores are not used up (training and network options).
extern int32_t unlimited_weapons;

void weapons_flight_reset();
void weapons_compute_stores();
void weapons_bind_keys();
void weapons_decoy_check();
void weapons_update_frame();
void weapons_clear_select_latch();
void mines_reset();
void wpn_count_recon_objects();
