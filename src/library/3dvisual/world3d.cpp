/*
 * Runs the 3D view: world3d_init loads and resets the modules, world3d_update_effects advances the
 * effects, and the render functions draw one frame each. A full frame sets the camera, empties the
 * display list, lets the modules collect into it sector by sector and tile by tile, and draws the
 * list last. The collecting stages take no arguments: the tile or sector being visited is passed
 * in the shared viewgrid_tile and terrain_sector, which must be set before each call.
 */
#include "library/3dvisual/world3d.h"

#include <cassert>

#include "library/3dvisual/clouds.h"
#include "library/3dvisual/effect3d.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/fireball.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/gndmarks.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/shadows.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/starmap.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/viewgrid.h"
#include "library/maths/maths.h"
#include "library/system/thread.h"

uint32_t world3d_generation = 0;
int32_t world3d_effect_delta = 0;
int32_t world3d_effect_ticks = 0;

// Filled by position, so the order here must match the member order of world3d_stages_t.
const world3d_stages_t world3d_stock_stages = {
    terrain_load,
    features_load,
    objects3d_load,
    mobobj_reset,
    gndobjs_load,
    gndobjs_init,
    stars_load,
    craters_reset,
    explosions_load,
    smoke_load,
    fragments_reset,
    pal3d_load,
    mobobj_clear_callbacks,
    explosions_reset,
    smoke_reset,
    pal3d_clear_effects,
    craters_update,
    explosions_update,
    smoke_update,
    fragments_update,
    view3d_set_camera,
    objbuf_reset,
    pal3d_select_remap,
    sky_draw_background,
    terrain_sectors_setup,
    terrain_sector_visible,
    features_collect_super,
    viewgrid_setup,
    terrain_tiles_prepare,
    viewgrid_tile_visible,
    terrain_collect_tile,
    features_collect_sector,
    gndobj_collect,
    sky_draw_extras,
    craters_collect,
    explosion_collect,
    smoke_collect,
    fragments_collect,
    mobobj_collect_tile,
    objbuf_draw,
    pal3d_update,
    thread_yield_if_due,
};
// The writable copy that init, the effect functions and build_scene call through. Single-object
// drawing calls the camera and remap functions directly, so replacing those stages does not affect
// it.
world3d_stages_t world3d_stages = world3d_stock_stages;

namespace {

// The display list draws each type through its module; registering them here keeps the list
// itself free of the modules that fill it.
struct drawers_registered {
    // Runs during static initialisation, so the drawers are registered without any call from
    // world3d_init.
    drawers_registered() {
        objbuf_register_drawer(DISPLAY_TERRAIN, terrain_draw_tile);
        objbuf_register_drawer(DISPLAY_GROUND_OBJECT, gndobj_draw);
        objbuf_register_drawer(DISPLAY_MOBILE, mobobj_draw);
        objbuf_register_drawer(DISPLAY_SHADOW, shadow_draw);
        objbuf_register_drawer(DISPLAY_GROUND_MARK, ground_mark_draw);
        objbuf_register_drawer(DISPLAY_EXPLOSION, explosion_draw);
        objbuf_register_drawer(DISPLAY_SMOKE, smoke_draw);
        objbuf_register_drawer(DISPLAY_FIREBALL, fireball_draw);
        objbuf_register_drawer(DISPLAY_CLOUD, clouds_draw);
    }
} drawers_registered_entry;

}  // namespace

namespace {

world3d_frame_callback frame_callback = nullptr;
world3d_object_callback object_callback = nullptr;
view3d_params sensor_params = view3d_sensor_params;
bool frame_open = false;

// Grid offsets reach view space through the per-frame tables: d tiles are 16 d post steps,
// split into whole sectors (to the nearest, halves away from zero) and a remainder of -128..128.
void add_grid_offset(vector3& v, int32_t d, int column) {
    // A sector is 256 post steps, or 16 tiles. For d = 9, steps is 144, s is 1 and f is -112: one
    // sector forward and 7 tiles back, table entries 9 and 16.
    int32_t steps = d * 16;
    int32_t s = steps >= 0 ? (steps + 128) / 256 : -((-steps + 128) / 256);
    int32_t f = steps - 256 * s;
    v.x += view3d.sector_table[0][column][s + 8] + view3d.post_table[0][column][f + 128];
    v.y += view3d.sector_table[1][column][s + 8] + view3d.post_table[1][column][f + 128];
    v.z += view3d.sector_table[2][column][s + 8] + view3d.post_table[2][column][f + 128];
}

void set_current_tile(int32_t dx, int32_t dy) {
    viewgrid_tile.x = view3d.tile_x + dx;
    viewgrid_tile.y = view3d.tile_y + dy;
    vector3 o = view3d.to_tile_origin;
    add_grid_offset(o, dx, 0);
    add_grid_offset(o, dy, 1);
    viewgrid_tile.origin = o;
}

// Whole sectors need only the sector tables, whose entry 8 stands for offset 0. Their 17 entries
// limit i and j to -8..8; terrain_sectors_setup stays within -4..4.
void set_current_sector(int32_t i, int32_t j) {
    terrain_sector.x = view3d.sector_x + i;
    terrain_sector.y = view3d.sector_y + j;
    vector3 o = view3d.to_sector_origin;
    for (int r = 0; r < 3; r++)
        (&o.x)[r] += view3d.sector_table[r][0][i + 8] + view3d.sector_table[r][1][j + 8];
    terrain_sector.origin = o;
}

int32_t magnitude(int32_t v) {
    return v < 0 ? -v : v;
}

void collect_sectors(const world3d_stages_t& st, bool yield) {
    if (!st.terrain_sectors_setup()) return;
    const grid_range& r = terrain_sector_range;
    for (int32_t i = r.x_first; i <= r.x_last; i++) {
        for (int32_t j = r.y_first; j <= r.y_last; j++) {
            set_current_sector(i, j);
            if (st.terrain_sector_visible()) st.features_collect_super();
        }
        // Once per column of the range, not per sector, and only when the view asks for it.
        if (yield) st.yield_if_due();
    }
}

void collect_tiles(const world3d_stages_t& st, bool yield) {
    if (!st.viewgrid_setup()) return;
    st.terrain_tiles_prepare();
    const grid_range& r = viewgrid_range;
    for (int32_t dx = r.x_first; dx <= r.x_last; dx++) {
        for (int32_t dy = r.y_first; dy <= r.y_last; dy++) {
            set_current_tile(dx, dy);
            if (!st.viewgrid_tile_visible()) continue;
            // Set before the collecting stages because they can read it from the shared cell.
            // Offset (3, 3) is still near, (4, 0) is far.
            viewgrid_tile.far_tile = magnitude(dx) > 3 || magnitude(dy) > 3;
            st.terrain_collect_tile();
            st.features_collect_sector();
            // Ground objects come only from visible tiles among the nine around the camera.
            if (magnitude(dx) <= 1 && magnitude(dy) <= 1) st.gndobj_collect();
        }
        if (yield) st.yield_if_due();
    }
}

// Walks the nine tiles around the camera without a visibility test, and also when the ground is
// hidden by cloud. No range setup has limited these offsets, so tiles outside 0..63 are skipped
// here.
void collect_mobiles(const world3d_stages_t& st) {
    for (int32_t ddx = -1; ddx <= 1; ddx++)
        for (int32_t ddy = -1; ddy <= 1; ddy++) {
            int32_t tx = view3d.tile_x + ddx, ty = view3d.tile_y + ddy;
            if (tx < 0 || tx > 63 || ty < 0 || ty > 63) continue;
            set_current_tile(ddx, ddy);
            st.mobobj_collect_tile();
        }
}

// Steps 1 to 12 of a frame; the sensor view leaves out the ground marks, smoke and fragments.
void build_scene(const viewpoint& camera, bool sensor) {
    const world3d_stages_t& st = world3d_stages;
    // Comes first because it fills the tables, origins and cloud position that the later steps
    // read.
    st.set_camera(camera);
    st.objbuf_reset();
    st.pal3d_select_remap();
    st.sky_draw_background();
    const view3d_params& p = view3d.params;
    // Inside or above a cloud layer the terrain, features and ground objects are not collected at
    // all. With the default record, a camera at 26000 ft lies between base 25000 and top 27000, so
    // the ground is left out while VIEW_CLOUDS is set.
    bool ground_hidden = (view3d.cloud_position == 1 || view3d.cloud_position == 2) &&
                         ((p.flags & VIEW_CLOUDS) || p.cloud_layer != 0);
    if (!ground_hidden) {
        bool yield = p.flags & VIEW_YIELD;
        collect_sectors(st, yield);
        collect_tiles(st, yield);
    }
    // In the sensor view, whatever the sky extras ask for is undone, leaving the earlier request
    // as it was for a later palette update.
    int32_t glare = pal3d_glare_request;
    st.sky_draw_extras();
    if (sensor) pal3d_glare_request = glare;
    if (!sensor) st.craters_collect();
    st.explosion_collect();
    if (!sensor) {
        st.smoke_collect();
        st.fragments_collect();
    }
    // Called before objbuf_draw, so entries it adds to the display list are still drawn in this
    // frame.
    if (frame_callback) frame_callback();
    collect_mobiles(st);
    st.objbuf_draw();
}

// A single object is drawn with the stock sensor record and the caller's sun and light, whatever
// a sensor page left in its own copy.
void single_object_scene(const viewpoint& camera, const view3d_params& params) {
    view3d_clear(0xd0d0d0d0u);
    view3d_params single = view3d_sensor_params;
    single.sun_heading = params.sun_heading;
    single.sun_pitch = params.sun_pitch;
    single.light_level = params.light_level;
    // The settings go in before the camera, which derives the cloud position and shadow flag from
    // them.
    view3d_set_params(single);
    view3d_set_camera(camera);
    pal3d_select_remap();
}

struct frame_guard {
    frame_guard() {
        assert(!frame_open && "one 3D frame at a time");
        frame_open = true;
    }
    // The destructor clears the flag on early returns too, such as the one for a null instance in
    // render_single_object.
    ~frame_guard() { frame_open = false; }
};

}  // namespace

void world3d_set_frame_callback(world3d_frame_callback fn) {
    frame_callback = fn;
}
void world3d_set_object_callback(world3d_object_callback fn) {
    object_callback = fn;
}
world3d_object_callback world3d_get_object_callback() {
    return object_callback;
}

void world3d_init(world3d_setup_t* setup) {
    const world3d_stages_t& st = world3d_stages;
    world3d_generation++;
    // Only the pointer is kept, so the record must outlive its use through world3d_setup_ptr.
    world3d_setup_ptr = setup;
    view3d_invalidate_tiles();
    bool world = setup->flags & WORLD3D_LOAD_WORLD;
    if (world) {
        st.terrain_load(setup->zone_dir, setup->common_dir);
        st.features_load();
        st.objects3d_load();
    }
    st.mobobj_reset();
    if (world) st.gndobjs_load();
    st.gndobjs_init();
    if (world) st.stars_load();
    st.craters_reset();
    st.explosions_load();
    st.smoke_load();
    st.fragments_reset();
    if (setup->flags & WORLD3D_LOAD_PALETTE) st.pal3d_load();
    // The program's own generator: linked peers draw the same offset.
    int32_t r = lib_rand() / 11;
    view3d.cloud_offset = r;
    // The record of the previous frame decides, so right after start-up this is 26000.
    if (view3d.params.cloud_layer == 1) {
        view3d.params.cloud_base = (13000 + r) << 8;
        view3d.params.cloud_top = (15000 + r) << 8;
        view3d.cloud_grid_height = 14000 + r;
    } else {
        view3d.cloud_grid_height = 26000;
    }
    // Replaces the whole settings record, cloud base and top included. The cloud offset and grid
    // height lie outside that record and survive, as the default cloud_layer 0 leaves them alone.
    view3d_set_params(view3d_default_params);
    frame_callback = nullptr;
    object_callback = nullptr;
}

// Unlike world3d_init, this leaves the craters in place and loads nothing.
void world3d_reset_effects() {
    const world3d_stages_t& st = world3d_stages;
    st.mobobj_clear_callbacks();
    st.explosions_reset();
    st.smoke_reset();
    st.fragments_reset();
    st.pal3d_clear_effects();
    frame_callback = nullptr;
    object_callback = nullptr;
}

void world3d_update_effects(int32_t delta) {
    const world3d_stages_t& st = world3d_stages;
    world3d_effect_delta = delta;
    // Delta is a fraction of 2^31, turned into 200ths and rounded by bit 30. For 107374182, about
    // 0.05, the product falls 80 short of 10 * 2^31: the shift alone gives 9, the rounding bit
    // makes it 10.
    int64_t p = static_cast<int64_t>(delta) * 200;
    world3d_effect_ticks = static_cast<int32_t>((p >> 31) + ((p >> 30) & 1));
    st.craters_update();
    st.explosions_update();
    st.smoke_update();
    st.fragments_update();
}

// Draws with the settings already in view3d, so view3d_set_params must come first, above all after
// a sensor or single-object frame, which leaves its own settings there.
void render_world_view(const viewpoint& camera) {
    frame_guard guard;
    build_scene(camera, false);
    world3d_stages.pal3d_update();
}

void render_sensor_view(const viewpoint& camera, const view3d_params& params) {
    frame_guard guard;
    view3d_clear(0x02020202u);
    sensor_params = params;
    sensor_params.terrain_detail = 1;
    sensor_params.object_textures = 2;
    // With VIEW_CLOUDS cleared, build_scene hides the ground only for a nonzero cloud_layer.
    sensor_params.flags &= ~(VIEW_CLOUDS | VIEW_SHADOWS);
    view3d_set_params(sensor_params);
    build_scene(camera, true);
}

void render_single_object(const viewpoint& camera, object_instance* inst,
                          const view3d_params& params) {
    frame_guard guard;
    single_object_scene(camera, params);
    // By now the viewport is cleared and the view is set, so without an instance the result is an
    // empty background.
    if (!inst || !inst->vp) return;
    // No collecting stage runs here, so the distance is set by hand. It is measured from the
    // caller's camera, not from the copy that view3d_set_camera may have lifted above the ground.
    inst->distance = approx_dist3d(effect3d_wrap_sub(inst->vp->x, camera.x),
                                   effect3d_wrap_sub(inst->vp->y, camera.y),
                                   effect3d_wrap_sub(inst->vp->z, camera.z));
    object_draw(inst);
}

void render_single_gndobj(const viewpoint& camera, const gndobj_entry& entry, int32_t tile_x,
                          int32_t tile_y, const view3d_params& params) {
    frame_guard guard;
    single_object_scene(camera, params);
    // A local entry, drawn at once without passing through the display list; when none can be
    // made, only the background remains.
    display_entry de;
    if (gndobj_display_entry(&de, entry, tile_x, tile_y)) gndobj_draw(&de);
}
