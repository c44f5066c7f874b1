// Difficulty of the opposition: "Forces Type" -2..9 selects a row of the forces table.
#pragma once
#include <cstdint>

enum : int32_t { FORCES_TYPE_MIN = -2, FORCES_TYPE_MAX = 9 };

extern int32_t forces_type;

// Sets forces_type, brought into -2..9: the value comes from the prefs file or a partner.
void forces_set_type(int32_t type);

int32_t forces_fire_delay();         // ticks before a drone's next shot, before its random part
int32_t forces_damage_percent();     // damage of side-2 rounds
int32_t forces_attention_percent();  // detection radius of side-2 drones
int32_t forces_decoy_interval();     // chaff and flare spacing of computer aircraft
int32_t forces_reload_percent();     // drone weapons' reload interval or burst pause
int32_t forces_skill_percent();      // drones' burst length
int32_t forces_hit_divisor();        // chance test of side-2 guided rounds
