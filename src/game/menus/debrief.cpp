// Stand-in until the debriefing is built: the recorder only adds up the flight's time.
#include "game/menus/debrief.h"

#include "library/ui/ui.h"

namespace {
int32_t recorded_ticks = 0;
}

void debrief_reset() {
    recorded_ticks = 0;
}
void debrief_run() {}
void dbrecord_add_time(int32_t ticks) {
    recorded_ticks += ticks;
}
void dbrecord_restore_destroyed() {}
int32_t dbrecord_total_time() {
    return recorded_ticks;
}

void debrief_promotion_exit(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) ui_screen_back();
}
