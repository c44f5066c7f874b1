// What the flight uses of the avionics: set-up, per-step update, failures and the comms panel.
#pragma once
#include <cstdint>

#include "game/avionics/comms.h"
#include "game/weapons/targets.h"

enum : uint8_t {
    FAIL_AIR_BRAKE = 0x01,
    FAIL_ELECTRIC = 0x02,
    FAIL_FLAPS = 0x08,
    FAIL_EJECT_REFUSED = 0x10,  // nothing sets it
    FAIL_ENGINE_FIRE = 0x80
};
// Set by the eject key: the controls and the keys are no longer the pilot's.
enum : uint32_t { WARN_NO_CONTROLS = 0x400 };

// Five bytes of system-failure bits; electric_fail_time[0] is when the electric failure began.
extern uint8_t failure_flags[5];
extern int32_t electric_fail_time[2];
extern uint32_t warning_flags;
extern int32_t autoland_engaged;

void avionics_clear_status_low();
void avionics_clear_failures();
void radar_init();
void avionics_init();
void targeting_reset();
void avionics_bind_keys();
void mfd_bind_keys();
void lantirn_bind_keys();
void hud_init();
void threat_scan_radars();
void mission_object_extents();
void avionics_update();
void autoland_update();

// What the weapons read and set of the avionics (the radar, designation, HUD and views).
// "Hud Fail", fourth failure byte (the second holds "Surface Damage" at the same bit).
enum : uint8_t { FAIL3_HUD = 0x40 };
// Bits of emitter_flags.
enum : uint8_t { EMIT_RADAR_ON = 0x01, EMIT_AUTO_ECM = 0x02, EMIT_SURFACE_THREAT = 0x04,
                 EMIT_AIR_THREAT = 0x20 };
extern uint8_t emitter_flags;
// Radar master mode: one of the two is set.
extern int32_t radar_air_mode;
extern int32_t radar_ground_mode;
// The player's designated target, owned by the radar, the targeting pod and the link.
extern target_handle designated_target;
// The cockpit's copy of the flight values, refreshed each frame (world units).
struct flight_data {
    int32_t altitude;
    int32_t height_above_ground;  // 0 when not positive
    int32_t rpm;                  // engine speed, percent
    int32_t afterburner;          // 0 dry, else the reheat in percent
};
extern flight_data avionics_flight_data;

int32_t hud_get_loft();
void hud_set_loft(int32_t on);
int32_t hud_get_gun_auto();
void hud_set_gun_auto(int32_t on);
void radar_next_target(int32_t direction);
// 0 and the pod's or the target's ground point, or -1 when there is none.
int32_t lantirn_get_designated_point(int32_t* x, int32_t* y, int32_t* z);
int32_t targeting_target_in_cone();
void threat_add_incoming_missile(struct weapon_round* round, int32_t ticks);

// Set by autoland only around its own changes to the autoland views.
extern int32_t view_permission;
// Stand-ins until the head-up display, the instruments, the threat warning and the targeting
// are built.
void hud_draw();
void avionics_draw_instruments();
void threat_release();
void targeting_clear_lock();

#include "game/avionics/pnvs.h"
