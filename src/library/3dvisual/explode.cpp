/*
 * Plays explosions as records in a fixed ring that is advanced one sprite frame per update. A
 * start call fills the next record, explosions_update moves it and frees it after its last frame,
 * explosion_collect files the live ones, and explosion_draw picks the sprite set and builds the
 * quad. The records, the ring index and the loaded frames are file-wide state shared by these
 * steps. Without a successful explosions_load the animation still runs but nothing is drawn.
 */
#include "library/3dvisual/explode.h"

#include <cstdio>

#include "library/3dvisual/effect3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"
#include "library/graphics/poly.h"
#include "library/maths/maths.h"
#include "library/system/memory.h"

explosion explosions[EXPLOSION_COUNT];
int explosion_next = 0;

namespace {

constexpr const char* SOURCE = "\\library\\3dvisual\\explode";
// Texture coordinates with 16 fraction bits: FULL is just below 64 texels and HALF just below 32,
// so a corner never reaches the texel past the edge.
constexpr int32_t FULL = 0x3fffff, HALF = 0x1fffff;

struct sprite_set {
    const char* pattern;
    int32_t frames;
    int32_t size_field;
};
// The order matters to explosion_draw: sets 0 and 1 are the ground variants, 2 and 3 the air
// variants, and 4 is flak, reached as 2 + variant 2.
constexpr sprite_set SETS[5] = {{"GNDEXP%d.BMP", EXPLOSION_GROUND_FRAMES, 46},
                                {"NEWGND%d.BMP", EXPLOSION_GROUND_FRAMES, 46},
                                {"AIREXP%d.BMP", EXPLOSION_AIR_FRAMES, 64},
                                {"AIREXL%d.BMP", EXPLOSION_AIR_FRAMES, 64},
                                {"FLKEXP%d.BMP", EXPLOSION_AIR_FRAMES, 64}};

// Kind 2 frames: 64 texels wide, texel 0 transparent.
poly_texture frames[5][EXPLOSION_GROUND_FRAMES];
bool loaded = false;

bool load_sets() {
    for (int s = 0; s < 5; s++)
        for (int f = 0; f < SETS[s].frames; f++) {
            char name[32];
            // File numbers start at 1 and frame indices at 0, so frame 0 of the first set comes
            // from GNDEXP1.BMP.
            snprintf(name, sizeof name, SETS[s].pattern, f + 1);
            const uint8_t* t = effect3d_load_sprite(name, EXPLOSION_FRAME_BYTES);
            if (!t) return false;
            frames[s][f] = {2, EXPLOSION_FRAME_BYTES, t};
        }
    return true;
}

// Hands out records in turn without looking at their type, so with all 128 in use the oldest
// explosion is cut short. After index 127 comes 0.
explosion* take() {
    explosion* e = &explosions[explosion_next];
    explosion_next = (explosion_next + 1) % EXPLOSION_COUNT;
    return e;
}

}  // namespace

void explosions_reset() {
    for (auto& e : explosions) e.type = EXPLOSION_FREE;
    explosion_next = 0;
}

void explosions_load() {
    explosions_reset();
    if (loaded) return;
    // What a failed load left is read again.
    explosions_unload();
    loaded = load_sets();
}

void explosions_unload() {
    for (auto& set : frames)
        for (auto& f : set) {
            // Clearing each entry after the free lets this run on a partly filled table and run
            // twice.
            if (f.texels) MEM_FREE(const_cast<uint8_t*>(f.texels));
            f = {};
        }
    loaded = false;
}

void explosion_start_ground(const int32_t* position, int32_t size) {
    int32_t x = position[0], y = position[1];
    // The test comes before take, so a start outside the world uses up neither a record nor a
    // random draw.
    if (!effect3d_in_world(x, y)) return;
    explosion* e = take();
    *e = {EXPLOSION_GROUND, x, y, terrain_height(x, y), 0, 0, 0, size, -1, lib_looks_rand() % 2};
}

void explosion_start_air(const int32_t* position, int32_t size, const int32_t* velocity, int flak) {
    int32_t x = position[0], y = position[1];
    if (!effect3d_in_world(x, y)) return;
    // Flak has one sprite set and skips the random draw; the others choose between two.
    int32_t variant = flak == 1 ? 2 : lib_looks_rand() % 2;
    explosion* e = take();
    *e = {EXPLOSION_AIR, x, y, position[2], 0, 0, 0, size, -1, variant};
    if (velocity) {
        e->vx = velocity[0];
        e->vy = velocity[1];
        e->vz = velocity[2];
    }
}

void explosions_update() {
    for (auto& e : explosions) {
        if (e.type == EXPLOSION_FREE) continue;
        if (e.type != EXPLOSION_GROUND && e.type != EXPLOSION_AIR) {
            FATAL("Invalid explosion type.", SOURCE, __LINE__);
            return;
        }
        // The first update takes the frame from -1 to 0, which shows the explosion where it
        // started; an air explosion drifts from frame 1 on.
        e.frame++;
        if (e.type == EXPLOSION_GROUND) {
            if (e.frame >= EXPLOSION_GROUND_FRAMES) e.type = EXPLOSION_FREE;
            continue;
        }
        if (e.frame >= EXPLOSION_AIR_FRAMES) {
            e.type = EXPLOSION_FREE;
            continue;
        }
        if (e.frame >= 1) {
            e.x = effect3d_wrap_add(e.x, effect3d_step(e.vx));
            e.y = effect3d_wrap_add(e.y, effect3d_step(e.vy));
            e.z = effect3d_wrap_add(e.z, effect3d_step(e.vz));
        }
        int32_t floor = effect3d_wrap_add(terrain_height(e.x, e.y), e.size);
        // Keeps the centre at least size above the terrain, so the lower edge stays out of the
        // ground: over terrain at 1000 with size 300, a z of 1100 becomes 1300.
        if (e.z < floor) e.z = floor;
    }
}

void explosion_collect() {
    if (view3d.params.palette_mode == 2) return;
    for (auto& e : explosions) {
        if (e.type == EXPLOSION_FREE || !effect3d_camera_side(e.z)) continue;
        // The entry keeps the record's address, so explosion_draw reads the record as it is when
        // drawing.
        if (!effect3d_file(DISPLAY_EXPLOSION, e.x, e.y, e.z, &e)) return;
    }
}

void explosion_draw(const display_entry* entry) {
    const auto* e = static_cast<const explosion*>(entry->ref);
    // A record started after the last update has no frame to show yet.
    if (!e || e->frame == -1) return;
    if (e->type != EXPLOSION_GROUND && e->type != EXPLOSION_AIR) {
        FATAL("Invalid explosion type.", SOURCE, __LINE__);
        return;
    }
    vector3 v;
    view3d_world_to_view(e->x, e->y, e->z, v);
    if (v.y <= 0) return;
    // The half width turned by the camera's roll. With no roll a is 0 and b is size, which gives
    // upright corners at X - b and X + b.
    int32_t a = fix_mul(e->size, view3d.roll_sin), b = fix_mul(e->size, view3d.roll_cos);
    int32_t X = v.x, Z = v.z;
    int set = e->type == EXPLOSION_GROUND ? e->variant : 2 + e->variant;
    int32_t limit = e->type == EXPLOSION_GROUND ? EXPLOSION_GROUND_FRAMES : EXPLOSION_AIR_FRAMES;
    if (set < 0 || set > 4 || e->frame < 0 || e->frame >= limit || !loaded) return;
    const poly_texture* tex = &frames[set][e->frame];
    if (e->type == EXPLOSION_GROUND) {
        // Standing on the point: the upper half of the frame, 2 x size wide, size tall.
        const int32_t xs[4] = {X - b, X - b - a, X + b - a, X + b};
        const int32_t zs[4] = {Z - a, Z - a + b, Z + a + b, Z + a};
        const int32_t us[4] = {0, 0, FULL, FULL}, vs[4] = {HALF, 0, 0, HALF};
        effect3d_draw_sprite(xs, zs, v.y, us, vs, tex);
    } else {
        // Centred on the point: the whole frame, reaching size to each side along both turned
        // axes.
        const int32_t xs[4] = {X - b + a, X - b - a, X + b - a, X + b + a};
        const int32_t zs[4] = {Z - a - b, Z - a + b, Z + a + b, Z + a - b};
        const int32_t us[4] = {0, 0, FULL, FULL}, vs[4] = {FULL, 0, 0, FULL};
        effect3d_draw_sprite(xs, zs, v.y, us, vs, tex);
    }
}
