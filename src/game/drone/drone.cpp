// Stand-in until the drones are built: a task list the mission fills, no movement of their own.
#include "game/drone/drone.h"

int32_t people_picked_up = 0;
int32_t people_set_down = 0;

namespace {
task* tasks = nullptr;
}

void human_draw_callback(object_instance*, int32_t) {}
void manmanip_load_all() {}
void drone_types_init() {}

void mission_set_tasks(task* first) {
    tasks = first;
}
task* task_first() {
    return tasks;
}
task* task_next(task* t) {
    return t ? t->next : nullptr;
}
drone* task_first_drone(task* t) {
    return t ? t->first : nullptr;
}
task* task_user() {
    for (task* t = tasks; t; t = t->next)
        if (t->user_task) return t;
    return nullptr;
}
waypoint* waypoint_last(waypoint* w) {
    while (w && w->next) w = w->next;
    return w;
}
void waypoint_select(waypoint*) {}
void drone_select(drone*) {}

void drone_link_all() {}
void movement_start() {}
void movement_update_all() {}
void multidr_update() {}
void dweapons_reset() {}
void dweapons_reload_user() {}
void atarget_reset() {}
void human_reset() {}
void wingman_register_keys() {}
int32_t drone_view_next(int32_t) {
    return 1;
}
int32_t drone_view_prev(int32_t) {
    return 1;
}
