// Stand-in until the player's weapons are built.
#include "game/weapons/weapons.h"

#include "game/sound/speech.h"

int32_t selected_weapon = 0;
int32_t selected_station = -1;
int32_t weapons_select_latch = 0;
int32_t unlimited_weapons = 0;

void weapons_flight_reset() {
    // The first radio chatter of a flight is due after 30 s.
    speech_next_chatter_time = 6000;
}
void weapons_compute_stores() {}
void weapons_bind_keys() {}
void weapons_decoy_check() {}
void weapons_update_frame() {}
void weapons_clear_select_latch() {
    weapons_select_latch = 0;
}
void mines_reset() {}
void wpn_count_recon_objects() {}
