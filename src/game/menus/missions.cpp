// The Missions Select screen's stand-in: its background and bottom bar, with no list yet. Its
// "Load Mission" flies the first mission that the filter passes, with no briefing.
#include "game/menus/missions.h"

#include "game/menus/objects.h"
#include "game/menus/takeoff.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

ui_object* missions_select_screen = nullptr;

namespace {
void load_mission(ui_object*, event* ev) {
    if (ev->type != EV_SELECT) return;
    mission* m = mission_first();
    if (!m) return;
    mission_set_selected(m);
    mission_load(m);
    takeoff_start_thread();
    // The flight locks thread switching as soon as it runs; meanwhile this thread stays out.
    thread_sleep(200);
}
}  // namespace

void missions_select_create() {
    missions_select_screen = menus_screen("Missions Select Screen", "menuscrn\\m_ko_off.lbm");
    menus_button(missions_select_screen, "Load Mission", 528, 395, 639, 426,
                 "menuscrn\\mk_commi.bbm", load_mission);
    menus_bottom_bar(missions_select_screen, "mk_");
}

void missions_info_panel_show(int32_t) {}
