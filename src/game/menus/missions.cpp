// The Missions Select screen's stand-in: its background and bottom bar, with no list yet.
#include "game/menus/missions.h"

#include "game/menus/objects.h"

ui_object* missions_select_screen = nullptr;

void missions_select_create() {
    missions_select_screen = menus_screen("Missions Select Screen", "menuscrn\\m_ko_off.lbm");
    menus_button(missions_select_screen, "Load Mission", 528, 395, 639, 426,
                 "menuscrn\\mk_commi.bbm", [](ui_object*, event*) {});
    menus_bottom_bar(missions_select_screen, "mk_");
}

void mission_filter_single(int) {}
void mission_filter_training() {}
void missions_info_panel_show(int32_t) {}
