// Stand-in until the avionics are built: clean state at flight start, the comms panel logs.
#include "game/avionics/avionics.h"

#include "game/avionics/ils.h"

#include <cstdio>
#include <cstring>

#include "game/models/models.h"
#include "library/system/key.h"

uint8_t failure_flags[5] = {};
int32_t electric_fail_time[2] = {};
uint32_t warning_flags = 0;
int32_t autoland_engaged = 0;
uint8_t emitter_flags = 0;
int32_t radar_air_mode = 1;
int32_t radar_ground_mode = 0;
target_handle designated_target = {};
flight_data avionics_flight_data = {};
int32_t view_permission = 0;

void avionics_clear_status_low() {}
void avionics_clear_failures() {
    std::memset(failure_flags, 0, sizeof failure_flags);
    electric_fail_time[0] = electric_fail_time[1] = 0;
    warning_flags = 0;
}
void radar_init() {
    radar_air_mode = 1;
    radar_ground_mode = 0;
    emitter_flags = EMIT_RADAR_ON;
}
void avionics_init() {}
void targeting_reset() {
    designated_target = {};
}
void targeting_clear_lock() {
    designated_target = {};
}
void hud_draw() {}
void threat_release() {}
void avionics_bind_keys() {
    // V until the avionics frame binds its own keys.
    key_add_handler(0x2F, pnvs_toggle);
}
void mfd_bind_keys() {}
void lantirn_bind_keys() {}
namespace {
int32_t hud_loft = 0;
int32_t hud_gun_auto = 0;
}  // namespace
void hud_init() {
    hud_loft = 0;
    hud_gun_auto = 0;
}
int32_t hud_get_loft() {
    return hud_loft;
}
void hud_set_loft(int32_t on) {
    hud_loft = on ? 1 : 0;
}
int32_t hud_get_gun_auto() {
    return hud_gun_auto;
}
void hud_set_gun_auto(int32_t on) {
    hud_gun_auto = on ? 1 : 0;
}
// No radar contacts and no targeting pod yet.
void radar_next_target(int32_t) {}
int32_t lantirn_get_designated_point(int32_t*, int32_t*, int32_t*) {
    return -1;
}
int32_t targeting_target_in_cone() {
    return 0;
}
void threat_add_incoming_missile(weapon_round*, int32_t) {}
void threat_scan_radars() {}
void mission_object_extents() {}
// The ILS values and the engine's share of the cockpit data (the views' sound follows it) track
// the aircraft; the rest of the frame is still to come.
void avionics_update() {
    ils_update();
    avionics_flight_data.rpm = static_cast<int32_t>(flight_physics.engine.lag);
    avionics_flight_data.afterburner =
        static_cast<int32_t>(flight_physics.ctl.reheat > 0 ? flight_physics.ctl.reheat * 100 : 0);
}
void autoland_update() {}
