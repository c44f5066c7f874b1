// The front end's options and the war-zone switch, which loads the theatre's world.
#include "game/menus/frontend.h"

#include "game/avionics/ils.h"
#include "library/3dvisual/planmap.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/world3d.h"
#include "library/config/prefs.h"
#include "library/graphics/mouse.h"
#include "library/os/file.h"

int32_t mission_planner_option = 0;
int32_t animations_option = 1;
ui_object* main_screen = nullptr;

void war_zone_set(int zone) {
    static const char* const directories[4] = {"israel.wz", "korea.wz", "cyprus.wz", "nevada.wz"};
    if (zone < 1 || zone > 4 || zone == war_zone) return;
    war_zone = zone;
    string_concat(world3d_setup.common_dir, sizeof world3d_setup.common_dir, "3ddata\\", "");
    string_concat(world3d_setup.zone_dir, sizeof world3d_setup.zone_dir, directories[zone - 1],
                  "\\");
    map_base_colour = 99;
    prefs_set_int("Set Map", zone);
    mouse_set_pointer(mouse_images[MOUSE_WAIT]);
    // The zone's world only: the palette set is loaded by whoever draws with it.
    world3d_setup.flags =
        static_cast<uint8_t>((world3d_setup.flags | WORLD3D_LOAD_WORLD) & ~WORLD3D_LOAD_PALETTE);
    world3d_init(&world3d_setup);
    world3d_setup.flags &= static_cast<uint8_t>(~WORLD3D_LOAD_WORLD);
    terrain_load_textures(world3d_setup.zone_dir);
    terrain_max_height();
    ils_load_beacons();
}
