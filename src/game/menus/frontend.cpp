// Stand-in front end: the least the start-up and the flight need until the menus are built.
#include "game/menus/frontend.h"

#include "game/control.h"
#include "game/menus/gameflow.h"
#include "library/3dvisual/planmap.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/config/prefs.h"
#include "library/graphics/mouse.h"
#include "library/os/file.h"
#include "library/system/joystick.h"
#include "library/system/thread.h"

int32_t quickstart_runs = 0;
int32_t mission_planner_option = 0;
int32_t animations_option = 1;
int32_t control_deadband_size = 0;
int32_t visual_resolution = 1;
// Midday until the missions are read.
int32_t mission_time_of_day = 12 * 720000;
ui_object* main_screen = nullptr;
int32_t prefscrn_first_run = 0;

namespace {
int war_zone = 0;
}

void quickstart_runs_set(int32_t count) {
    quickstart_runs = count;
}
int32_t quickstart_runs_get() {
    return quickstart_runs;
}
void quickstart_runs_bump() {
    quickstart_runs++;
    prefs_set_int("Quick Start Game Runs", quickstart_runs);
}

void prefscrn_set_visual_detail(int32_t preset) {
    // Only the top preset is known here; the preference screens bring the others.
    if (preset != 9) return;
    game_view_params.visual_range = 7;
    game_view_params.terrain_detail = 2;
    game_view_params.object_textures = 3;
    game_view_params.flags |= VIEW_CLOUDS | VIEW_SHADOWS;
    game_view_params.farthest_depth = 0x400000;
    smoke_life = 600;
    smoke_density = 3;
}

void prefscrn_apply_devices() {
    if (cyclic_control < 0 || cyclic_control > 4) cyclic_control = 0;
    if (tailrotor_control != 5) tailrotor_control = 0;
    if (collective_control != 6) collective_control = 0;
    // That stick's fourth axis is its hat, so it cannot be a throttle as well.
    if (cyclic_control == 2) collective_control = 0;
    control_type = cyclic_control == 0 ? 1 : 2;
    control_hat_axis = cyclic_control == 2;
    control_button_mode = cyclic_control == 3 ? 1 : cyclic_control == 4 ? 2 : 0;
    control_rudder_pedals = tailrotor_control == 5;
    control_throttle_device = collective_control == 6;
    // The programmable sticks report the hat as button combinations, the others on B-y; but
    // B-y is the throttle lever when one is fitted, and a hat code there would hold it still.
    joy_hat_type = control_button_mode ? 2 : control_throttle_device ? 0 : 3;
}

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
}

int current_war_zone() {
    return war_zone;
}

// The Main screen's stand-in: until the front end is built, the player flies a quick start in
// the start-up war zone as soon as the intro is over, and comes back to a blank screen.
namespace {
void main_screen_standin() {
    quickstart_fly(2);
}
}  // namespace

void menus_create() {
    mouse_set_pointer(mouse_images[MOUSE_ARROW]);
    thread_create("Main Screen", main_screen_standin);
}
void pylon_data_load() {}
void wpn_data_load() {}
void topten_load() {}
