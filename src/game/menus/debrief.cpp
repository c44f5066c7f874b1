// Stand-in until the debriefing is built: the recorder only adds up the flight's time and
// counts its kills.
#include "game/menus/debrief.h"

#include "library/ui/ui.h"

namespace {
int32_t recorded_ticks = 0;
int32_t recorded_kills = 0;
}

void debrief_reset() {
    recorded_ticks = 0;
    recorded_kills = 0;
}
void debrief_run() {}
void dbrecord_add_time(int32_t ticks) {
    recorded_ticks += ticks;
}
void dbrecord_restore_destroyed() {}
int32_t dbrecord_total_time() {
    return recorded_ticks;
}
void dbrecord_add_static_kill(gndobj_entry*, gndobj_entry*, drone*) {
    recorded_kills++;
}
void dbrecord_add_static_kill_value(gndobj_entry*, int32_t) {
    recorded_kills++;
}
void dbrecord_add_mobile_kill(object_instance*, gndobj_entry*, drone*) {
    recorded_kills++;
}
void dbrecord_add_mobile_kill_value(object_instance*, int32_t) {
    recorded_kills++;
}
void dbrecord_add_event_13(drone*, int32_t) {}
void dbrecord_add_event_14(gndobj_entry*, int32_t) {}
int32_t dbrecord_kill_count() {
    return recorded_kills;
}

void debrief_promotion_exit(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) ui_screen_back();
}
