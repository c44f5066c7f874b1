// Stand-in until the missions are built: the quick-start mission is one aircraft on the demo
// airfield's runway, rolling along it.
#include "game/mission/mission.h"

#include "game/drone/drone.h"
#include "game/drone/userdr.h"

int32_t recon_reports_sent = 0;
int32_t mission_log_number = 0;
// Midday until the missions are read.
int32_t mission_time_of_day = 12 * 720000;

namespace {
// The demo airfield (posts 124..132 east and 128..132 north, flat at sea level): a runway
// threshold near its west end and a point 8000 ft along it, due east.
constexpr int32_t RUNWAY_X = 0x07D00000, RUNWAY_Y = 0x08200000;
constexpr int32_t RUNWAY_LENGTH = 8000 * 256;
constexpr int32_t START_SPEED =
    150 * 432;                       // 150 knots in world units a second (1 kt = 1.6878 ft/s)
constexpr int32_t START_TIME = 200;  // one second after the clock starts

waypoint route[2];
drone player;
task user_task;
}  // namespace

void mission_start_quick() {
    route[0] = {&route[1], 0, RUNWAY_X, RUNWAY_Y, 0, 0};
    route[1] = {nullptr, 0, RUNWAY_X + RUNWAY_LENGTH, RUNWAY_Y, 0, 0};
    // The instance lives on from flight to flight; the rest of the drone starts afresh.
    player.inst.object = USER_AIRCRAFT_OBJECT;
    player.drone_class = 1;
    player.speed = START_SPEED;
    player.first_waypoint = player.current_waypoint = &route[0];
    player.start_time = START_TIME;
    player.next = nullptr;
    // A player shot down last flight starts whole.
    player.damage = player.previous_damage = 0;
    player.dead = 0;
    player.home_task = &user_task;
    user_task = {&player, 0, nullptr, 1};
    mission_set_tasks(&user_task);
}

void destroy_list_apply() {}
void mission_goals_reset() {}
// No mission goals yet: the photo is only counted.
void mission_count_recon_photo(int32_t) {
    recon_reports_sent++;
}

void pylon_data_load() {}
void wpn_data_load() {}
