// Stand-in front end: the least the start-up and the flight need until the menus are built.
#include "game/menus/frontend.h"

#include "game/menus/gameflow.h"

#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/config/prefs.h"
#include "library/system/thread.h"

int32_t quickstart_runs = 0;
int32_t mission_planner_option = 0;
int32_t animations_option = 1;
int32_t control_deadband_size = 0;
int32_t visual_resolution = 1;
ui_object* main_screen = nullptr;
int32_t prefscrn_first_run = 0;

namespace {
int war_zone = 0;
}

void quickstart_runs_set(int32_t count) { quickstart_runs = count; }
int32_t quickstart_runs_get() { return quickstart_runs; }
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

void war_zone_set(int zone) {
    if (zone < 1 || zone > 4) return;
    war_zone = zone;
    prefs_set_int("Set Map", zone);
    terrain_load_textures();
    terrain_max_height();
}

int current_war_zone() { return war_zone; }
// The Main screen's stand-in: until the front end is built, the player flies a quick start in
// the start-up war zone as soon as the intro is over, and comes back to a blank screen.
namespace {
void main_screen_standin() {
    quickstart_fly(2);
}
}  // namespace

void menus_create() {
    thread_create("Main Screen", main_screen_standin);
}
void pylon_data_load() {}
void wpn_data_load() {}
void topten_load() {}
