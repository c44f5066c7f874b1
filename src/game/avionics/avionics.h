// The avionics frame: set-up, the per-step update into the cockpit data, the ground-collision
// warning, waypoint passage and the master caution; the failure, warning and emitter bits; the
// avionics keys.
#pragma once
#include <cstdint>

#include "game/avionics/comms.h"
#include "game/radar/radar.h"
#include "game/weapons/targets.h"
#include "library/maths/maths.h"

// System failures, five bytes in the damage code's layout. Byte 0:
enum : uint8_t {
    FAIL_AIR_BRAKE = 0x01,    // "BRAKE"
    FAIL_ELECTRIC = 0x02,     // "ELEC"
    FAIL_THREAT_WARN = 0x04,  // "TWAS"
    FAIL_FLAPS = 0x08,        // "FLAPS"
    FAIL_EJECT_REFUSED = 0x10,  // nothing sets it; no caution
    FAIL_ENGINE = 0x20,       // "ENG"
    FAIL_ENGINE_FIRE = 0x80   // "FIRE"
};
// Byte 1:
enum : uint8_t {
    FAIL1_PYLON = 0x01,        // "PYLON"
    FAIL1_ECM = 0x02,          // "ECM"
    FAIL1_OXYGEN = 0x04,       // "OXY"
    FAIL1_AFTERBURNER = 0x08,  // "BURN"
    FAIL1_PRESSURE = 0x10,     // "PRES"
    FAIL1_LASER = 0x20,        // "LASER"
    FAIL1_SURFACE = 0x40,      // "HYD"
    FAIL1_RADIO = 0x80         // "RADIO"
};
// Byte 2:
enum : uint8_t {
    FAIL2_RADAR = 0x10,      // "RADAR"
    FAIL2_FUEL_LOW = 0x20,   // "FUEL"
    FAIL2_FUEL_LEAK = 0x40,  // no label
};
// Byte 3 ("Hud Fail" is 0x40; the second byte holds "Surface Damage" at the same bit):
enum : uint8_t {
    FAIL3_HUD_FLIR = 0x02,     // "HUD F"
    FAIL3_TARGET_FLIR = 0x04,  // "TGT F"
    FAIL3_GUN = 0x08,          // "GUN"
    FAIL3_TF = 0x10,           // "TF"
    FAIL3_HUD = 0x40,          // "HUD"
    FAIL3_AUTOPILOT = 0x80     // "AUTO"
};
// Byte 4:
enum : uint8_t { FAIL4_RECON = 0x01, FAIL4_GEAR = 0x02 };

// A failure bit and the caution label the displays print for it.
struct failure_label {
    int32_t byte;
    uint8_t bit;
    const char* label;
};
extern const failure_label failure_labels[24];

// Bits of warning_flags; bits 0..10 are cleared with the failures.
enum : uint32_t {
    WARN_GROUND_COLLISION = 0x1,
    WARN_LOW_ALTITUDE = 0x2,
    WARN_MASTER_CAUTION = 0x4,
    WARN_ANY_FAILURE = 0x8,
    WARN_WHEEL_BRAKE = 0x100,
    WARN_SPEED_BRAKE = 0x200,
    // Set by the eject key: the controls and the keys are no longer the pilot's.
    WARN_NO_CONTROLS = 0x400,
};

// Five bytes of system-failure bits; electric_fail_time[0] is when the electric failure began.
extern uint8_t failure_flags[5];
extern int32_t electric_fail_time[2];
extern uint32_t warning_flags;
extern uint32_t avionics_status;

// Bits of emitter_flags, the threat panel's lamps.
enum : uint8_t { EMIT_RADAR_ON = 0x01, EMIT_AUTO_ECM = 0x02, EMIT_SURFACE_THREAT = 0x04,
                 EMIT_AIR_THREAT = 0x20 };
extern uint8_t emitter_flags;

// The cockpit's copy of the flight values, rewritten every step.
struct cockpit_record {
    binary_angle heading, pitch, roll;
    int32_t altitude;             // 1/256 ft
    int32_t height_above_ground;  // 1/256 ft, 0 when not positive
    int32_t climb_rate;           // 1/256 ft a minute
    binary_angle angle_of_attack;
    int32_t airspeed;  // knots
    int32_t mach_x1000;
    int32_t indicated_speed;  // knots, read by the stall warning
    int32_t g_force_x100;
    double speed_ratio;  // shown on the airspeed dial
    int32_t hud_words[2];
    int32_t pitch_rate, yaw_rate, reheat;
    int32_t gear_down[3];  // one a wheel light: down and locked
    int32_t fuel_needle_a, fuel_needle_b;
    int32_t fuel_word;
    int32_t fuel_total_by_10;  // pounds / 10, shown x 10 on the totaliser
    int32_t fuel_flow;
    int32_t ils_glideslope, ils_localiser, ils_side, ils_time_to_go, ils_range;
    int32_t waypoint_distance;  // 1/256 ft
    binary_angle waypoint_bearing;
    int32_t turbine_temperature;  // degrees
    int32_t nozzle_position;      // percent
    int32_t engine_rpm;           // percent
    int32_t afterburner;          // 0 dry, else the reheat in percent (the views' sound)
};
extern cockpit_record cockpit_data;

// The current waypoint's steering values, or their fixed values without one.
struct waypoint_steering {
    binary_angle bearing;
    int32_t letter;
    int32_t distance;  // 1/256 ft / 840
    int32_t time_to_go;  // ticks, -1 at airspeed 0
};
extern waypoint_steering avionics_steering;

void avionics_clear_status_low();
void avionics_clear_failures();
void avionics_init();
void avionics_bind_keys();
void avionics_update();
void avionics_update_flight_data();
void avionics_ground_collision_warning();
void avionics_waypoint_passage();
bool avionics_any_failure();
void mission_object_extents();
// The current mission's objects' extent, for the situation map.
extern int32_t mission_extent[4];  // min x, max x, min y, max y
// Speaks an emitter's bearing relative to the aircraft's heading.
void threat_call_bearing(const target_handle& t);

// Key actions.
int32_t avionics_master_caution_reset(int32_t code);
int32_t avionics_next_waypoint(int32_t code);
int32_t avionics_previous_waypoint(int32_t code);
int32_t avionics_zoom_in(int32_t code);
int32_t avionics_zoom_out(int32_t code);
// The situation map's range, 1/256 ft.
extern int32_t situation_map_range;
// Whether the radar scanned in air or ground mode this step (the radar page reads them).
extern int32_t air_radar_ran, ground_radar_ran;


// Set by autoland only around its own changes to the autoland views.
extern int32_t view_permission;
void avionics_draw_instruments();

#include "game/avionics/hud.h"
#include "game/avionics/ils.h"
#include "game/avionics/lantirn.h"
#include "game/avionics/pnvs.h"
