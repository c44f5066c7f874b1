// Stand-in until the threat warning is built: no emitter is ever shown.
#include "game/radar/radar.h"

threat_state* threat = nullptr;

void threat_init() {}
void threat_update() {}
void threat_update_one(target_handle*) {}
void threat_release() {}
void threat_scan_radars() {}
void threat_clear_arm_list() {}
void threat_add_incoming_missile(weapon_round*, int32_t) {}
void threat_set_display(int32_t) {}
void threat_forget_handle(const target_handle*) {}
void threat_draw() {}
void threat_clear_incoming() {}
