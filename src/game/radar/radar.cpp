// Stand-in until the radar is built: switched on and off, it scans nothing.
#include "game/radar/radar.h"

int32_t radar_power = 0;
int32_t radar_air_mode = 1;
int32_t radar_ground_mode = 0;
int32_t radar_frozen = 0;

void radar_init() {
    radar_power = 0;
    radar_air_mode = 1;
    radar_ground_mode = 0;
    radar_frozen = 0;
}
void airradar_update() {}
void gndradar_update() {}
void gndradar_track_update() {}
void radar_cycle_range(int32_t) {}
void radar_ecm_reset() {}
