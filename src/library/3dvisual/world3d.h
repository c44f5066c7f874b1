// World set-up and the frame pipeline: loading a theatre's world, ageing the effects once per
// simulation step, and building and drawing one frame far to near.
#pragma once
#include <cstdint>

#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d_setup.h"

struct object_instance;
struct gndobj_entry;

// Stepped by every world3d_init: a drawing that gave way to other threads and finds it changed
// starts again rather than read what the reload freed.
extern uint32_t world3d_generation;

// Effect time of the last simulation step: 1.31 seconds as given, and in 1/200 s ticks.
extern int32_t world3d_effect_delta;
extern int32_t world3d_effect_ticks;

// Runs after the static scene and the effects are filed, before the mobile objects are.
using world3d_frame_callback = void (*)();
// Runs for every rotatable top-level object before it is drawn, with its level-of-detail steps.
using world3d_object_callback = void (*)(object_instance* inst, int32_t lod_steps);
void world3d_set_frame_callback(world3d_frame_callback fn);
void world3d_set_object_callback(world3d_object_callback fn);
world3d_object_callback world3d_get_object_callback();

// Loads what the record's flags ask for, resets every list and effect, draws the world's cloud
// offset and applies the library's default view record.
void world3d_init(world3d_setup_t* setup);
// End of a flight: effects emptied, palette effects off, callbacks cleared.
void world3d_reset_effects();
// Once per simulation step, with the step in 1.31 seconds.
void world3d_update_effects(int32_t delta);

// One frame into the current screen's 3D viewport; the caller has set the viewport and the view
// parameters.
void render_world_view(const viewpoint& camera);
// The sensor pages: terrain Gouraud-shaded, objects untextured, no clouds, shadows or palette
// update; the main view's glare request is kept.
void render_sensor_view(const viewpoint& camera, const view3d_params& params);

// One object alone on a cleared viewport (colour 0xd0), lit by the caller's sun and light level:
// an instance at its own place, or a ground object at its place in the given tile.
void render_single_object(const viewpoint& camera, object_instance* inst,
                          const view3d_params& params);
void render_single_gndobj(const viewpoint& camera, const gndobj_entry& entry, int32_t tile_x,
                          int32_t tile_y, const view3d_params& params);

// Every stage the set-up and the frame call, in one table so that tests can put logging
// stand-ins in and read the order back. world3d_stock_stages holds the modules' own.
struct world3d_stages_t {
    // world3d_init
    void (*terrain_load)(const char* zone_dir, const char* common_dir);
    void (*features_load)();
    void (*objects3d_load)();
    void (*mobobj_reset)();
    void (*gndobjs_load)();
    void (*gndobjs_init)();
    void (*stars_load)();
    void (*craters_reset)();
    void (*explosions_load)();
    void (*smoke_load)();
    void (*fragments_reset)();
    void (*pal3d_load)();
    // world3d_reset_effects
    void (*mobobj_clear_callbacks)();
    void (*explosions_reset)();
    void (*smoke_reset)();
    void (*pal3d_clear_effects)();
    // world3d_update_effects
    void (*craters_update)();
    void (*explosions_update)();
    void (*smoke_update)();
    void (*fragments_update)();
    // render_world_view
    void (*set_camera)(const viewpoint& camera);
    void (*objbuf_reset)();
    void (*pal3d_select_remap)();
    void (*sky_draw_background)();
    int32_t (*terrain_sectors_setup)();
    int (*terrain_sector_visible)();
    void (*features_collect_super)();
    int32_t (*viewgrid_setup)();
    void (*terrain_tiles_prepare)();
    int (*viewgrid_tile_visible)();
    void (*terrain_collect_tile)();
    void (*features_collect_sector)();
    void (*gndobj_collect)();
    void (*sky_draw_extras)();
    void (*craters_collect)();
    void (*explosion_collect)();
    void (*smoke_collect)();
    void (*fragments_collect)();
    void (*mobobj_collect_tile)();
    bool (*objbuf_draw)();
    void (*pal3d_update)();
    int (*yield_if_due)();
};
extern world3d_stages_t world3d_stages;
extern const world3d_stages_t world3d_stock_stages;
