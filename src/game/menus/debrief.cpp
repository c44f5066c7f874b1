// Stand-in until the debriefing is built: the screens show nothing yet.
#include "game/menus/debrief.h"

#include "library/ui/ui.h"

void debrief_run() {}

void debrief_promotion_exit(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) ui_screen_back();
}
