// Game flow and the quick-start flights.
#include "game/menus/gameflow.h"

#include "game/menus/frontend.h"
#include "game/menus/missions.h"
#include "game/menus/takeoff.h"
#include "game/netplay/netplay.h"
#include "library/system/thread.h"

int32_t game_flow = FLOW_NONE;
int32_t quickstart_mode = 0;
int32_t quickstart_kind = 1;
int32_t quickstart_invincible = 0;
int32_t crashes_off = 0;

void gameflow_set(int32_t flow) {
    game_flow = flow;
}
int32_t gameflow_get() {
    return game_flow;
}

void quickstart_fly(int zone) {
    quickstart_mode = quickstart_invincible ? 3 : 1;
    net_game_active = 0;
    networked = 0;
    gameflow_set(FLOW_QUICK_START);
    war_zone_set(zone);
    mission_start_quick();
    quickstart_runs_bump();
    takeoff_start_thread();
    // The flight locks thread switching as soon as it runs; meanwhile this thread stays out.
    thread_sleep(200);
}
