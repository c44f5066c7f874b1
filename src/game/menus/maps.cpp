// Stand-in until the planner is built: the Map Screen, black, with its bottom bar.
#include "game/menus/maps.h"

#include "game/menus/objects.h"
#include "game/mission/stores.h"
#include "game/weapons/weapons.h"
#include "library/config/prefs.h"

ui_object* map_screen = nullptr;

void mapscrn_create() {
    map_screen = menus_screen("Map Screen", "");
    weapons_loadout = payload_apply_loadout;
    menus_bottom_bar(map_screen, "mp_");
}

void mapkey_set_sides(int32_t on) {
    prefs_set_int("Sides", on);
}
