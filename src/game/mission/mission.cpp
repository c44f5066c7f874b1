// The mission goals: the targets of the player's route counted down as they fall, the drones
// whose loss wins the mission, and the one "Mission Accomplished" when every goal is reached.
#include "game/mission/mission.h"

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/sound/speech.h"
#include "game/weapons/rounds.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"

int32_t recon_reports_sent = 0;
int32_t mission_accomplished = 0;
int32_t mission_target_goal = 0;
int32_t mission_kill_goal = 0;

namespace {
// Bit 4 of a ground object's second flag byte: a target of the mission flown.
constexpr uint16_t GNDOBJ_MISSION_TARGET = 0x1000;
constexpr int32_t WAYPOINT_TARGET = 4;
constexpr int32_t SPEECH_ACCOMPLISHED = 159;
constexpr uint32_t DRONE_KILL_SUCCESS = 1u << 14;
}  // namespace

int32_t mission_recon_required() {
    int32_t n = 0;
    for (int32_t i = 0; i < userdr_mission_object_count(); i++)
        if (userdr_mission_object(i)->kind == 6) n++;
    return n;
}

void mission_goals_reset() {
    mission_accomplished = 0;
    mission_target_goal = 0;
    mission_kill_goal = 0;
    // A mark left from the last mission flown in this theatre is not one of this mission's.
    if (gndobjs_grid)
        for (int32_t t = 0; t < GNDOBJ_TILES; t++)
            for (int32_t i = 0; i < gndobjs_grid[t].count; i++)
                gndobjs_grid[t].entries[i].flags &= static_cast<uint16_t>(~GNDOBJ_MISSION_TARGET);
    task* t = task_user();
    drone* d = t ? task_first_drone(t) : nullptr;
    for (waypoint* w = d ? d->first_waypoint : nullptr; w; w = w->next) {
        if (w->type != WAYPOINT_TARGET) continue;
        gndobj_entry* e = gameplay_nearest_ground_object(w->x, w->y);
        // Each object counts once, however many target waypoints stand by it.
        if (!e || (e->flags & GNDOBJ_MISSION_TARGET)) continue;
        e->flags |= GNDOBJ_MISSION_TARGET;
        mission_target_goal++;
    }
    mission_kill_goal = mission_counts[COUNT_SUCCESS];
}

void mission_count_recon_photo(int32_t) {
    recon_reports_sent++;
    mission_check_accomplished();
}

void mission_check_accomplished() {
    if (mission_accomplished || game_flow == FLOW_QUICK_START) return;
    if (mission_target_goal > 0 || mission_kill_goal > 0) return;
    if (people_picked_up < mission_counts[COUNT_HUMANS_LOADED] ||
        people_set_down < mission_counts[COUNT_HUMANS_DEPLOYED])
        return;
    if (recon_reports_sent < mission_recon_required() || mines_good < mines_total) return;
    speech_stack_push(SPEECH_ACCOMPLISHED);
    comms_add_message("  Mission", 3, 1000);
    comms_add_message("Accomplished", 3, 1000);
    mission_accomplished = 1;
}

void mission_goal_static_kill(const gndobj_entry* e) {
    if (e->flags & GNDOBJ_MISSION_TARGET) mission_target_goal--;
    mission_check_accomplished();
}

void mission_goal_mobile_kill(const object_instance* victim) {
    if (victim->user_type == 1 && victim->owner) {
        const drone* d = static_cast<const drone*>(victim->owner);
        if (d->flags & DRONE_KILL_SUCCESS) mission_kill_goal--;
    }
    mission_check_accomplished();
}
