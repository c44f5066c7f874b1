// What the avionics frame and the weapons use of the radar, the scan and designation, the threat
// warning and the multi-function displays. Until those are built the calls are stand-ins in the
// files of the modules that will own them: the radar sees nothing, the threat warning shows
// nothing and both displays are off.
#pragma once
#include <cstdint>

#include "game/weapons/targets.h"

// Radar: power, master mode (one of the two is set) and the scan entries.
extern int32_t radar_power;
extern int32_t radar_air_mode;
extern int32_t radar_ground_mode;
extern int32_t radar_frozen;
void radar_init();
void airradar_update();
void gndradar_update();
void gndradar_track_update();
void radar_cycle_range(int32_t in);
void radar_ecm_reset();

// Scan and designation: the player's designated target, owned by the radar, the targeting pod
// and the link.
extern target_handle designated_target;
void tarscan_update(struct object_instance* own);
void radar_clear_contacts();
void radar_designate_target();
void radar_cursor_step_target();
void radar_next_target(int32_t direction);
void targeting_reset();
void targeting_clear_lock();
int32_t targeting_target_in_cone();

// Threat warning.
void threat_init();
void threat_update();
void threat_release();
void threat_scan_radars();
void threat_clear_arm_list();
void threat_add_incoming_missile(struct weapon_round* round, int32_t ticks);
// A drone leaving the pool: no threat entry may outlive its emitter.
void threat_forget_handle(const struct target_handle* h);
// The threat scope into the current 2D view window; the incoming lists emptied after a frame.
void threat_draw();
void threat_clear_incoming();

// Displays: pages by number (2 situation map, 3 radar, 5 pod); 0 is off.
enum : int32_t { MFD_OFF = 0, MFD_MAP = 2, MFD_RADAR = 3, MFD_POD = 5 };
void mfd_init();
void mfd_bind_keys();
int32_t mfd_get_selected();  // 0 left, 1 right
int32_t mfd_get_left_page();
int32_t mfd_get_right_page();
// Both displays' pages onto the cockpit panorama, once a cockpit frame.
void mfd_draw();
