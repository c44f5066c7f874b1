// What the flight uses of the avionics: set-up, per-step update, failures and the comms panel.
#pragma once
#include <cstdint>

enum : uint8_t {
    FAIL_AIR_BRAKE = 0x01,
    FAIL_ELECTRIC = 0x02,
    FAIL_FLAPS = 0x08,
    FAIL_ENGINE_FIRE = 0x80
};
enum : uint32_t { WARN_NO_CONTROLS = 0x1 };

// Five bytes of system-failure bits; electric_fail_time[0] is when the electric failure began.
extern uint8_t failure_flags[5];
extern int32_t electric_fail_time[2];
extern uint32_t warning_flags;
extern int32_t autoland_engaged;

void avionics_clear_status_low();
void avionics_clear_failures();
void radar_init();
void comms_init();
void avionics_init();
void targeting_reset();
void avionics_bind_keys();
void mfd_bind_keys();
void lantirn_bind_keys();
void hud_init();
void threat_scan_radars();
void mission_object_extents();
void pnvs_init_palettes();
void pnvs_init();
void pnvs_release_palettes();
void pnvs_release_lltv();
void fade_init();
void fade_shutdown();
void avionics_update();
void autoland_update();
void comms_tick();
// Posts a line on the comms panel (at most 31 characters are kept).
void comms_add_message(const char* text, int32_t priority, int32_t duration);
// The last line posted, for whoever watches the panel.
const char* comms_last_message();
