/*
 * Turns a destroyed instance tree into separate pieces of debris held in a ring of records. Each
 * piece copies its part's object, state and viewpoint, so it moves independently of the source
 * tree. The update spins, drops and lands the pieces, asking the terrain for the height and the
 * ground features whether they fell in water. The collect step files a pointer to the instance
 * inside each live record.
 */
#include "library/3dvisual/fragment.h"

#include "library/3dvisual/effect3d.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndmarks.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"

fragment fragments[FRAGMENT_COUNT];
int fragment_next = 0;

namespace {

constexpr const char* SOURCE = "\\library\\3dvisual\\fragment";
constexpr int32_t MAX_SPEED = 0x4b00;

int32_t centred() {
    return static_cast<int32_t>(effect3d_random()) - 0x40000000;
}

// A zero vector has no direction: it takes the fixed one instead.
void normalise_or(vector3& v, const vector3& fixed) {
    if (v.x == 0 && v.y == 0 && v.z == 0)
        v = fixed;
    else
        vector_normalise(v);
}

// Takes the next slot even when its piece is still live, so a 65th piece replaces the first.
void spawn(const object_instance* part) {
    fragment& f = fragments[fragment_next];
    fragment_next = (fragment_next + 1) % FRAGMENT_COUNT;
    f.type = FRAGMENT_LIVE;
    f.inst = {};
    f.inst.object = part->object;
    f.inst.state = part->state;
    f.inst.vp = &f.vp;
    f.inst.flags = INST_HIDDEN;
    if (part->vp) {
        f.vp = *part->vp;
    } else {
        f.vp = {};
        matrix_identity(f.vp.m);
    }
    f.axis = {centred(), centred(), centred()};
    normalise_or(f.axis, {0, 0, FIX_ONE});
    // Doubling spreads the random value over the full signed range, so a piece spins either way at
    // up to half a turn per second.
    f.rate = static_cast<int32_t>(effect3d_random() << 1);
    vector3 d = {centred(), centred(), 0};
    // Halved to match the reach of x and y but not centred, so no piece starts out downward.
    d.z = static_cast<int32_t>(effect3d_random() >> 1);
    normalise_or(d, {0, 0, FIX_ONE});
    // The top speed is 19200 against a gravity of 8192, so a piece thrown straight up climbs for
    // at most about 2.3 seconds.
    int32_t speed = fix_mul(MAX_SPEED, static_cast<int32_t>(effect3d_random()));
    f.vx = fix_mul(d.x, speed);
    f.vy = fix_mul(d.y, speed);
    f.vz = fix_mul(d.z, speed);
}

bool is_water(feature_kind k) {
    return k == FEATURE_RIVER || k == FEATURE_LAKE || k == FEATURE_OCEAN;
}

}  // namespace

void fragments_reset() {
    for (auto& f : fragments) f.type = FRAGMENT_FREE;
    fragment_next = 0;
}

void fragment_explode_object(const object_instance* inst) {
    if (!inst) return;
    spawn(inst);
    for (int32_t i = 0; i < inst->sub_count && inst->subs; i++)
        if (inst->subs[i]) fragment_explode_object(inst->subs[i]);
}

void fragments_update() {
    for (auto& f : fragments) {
        if (f.type == FRAGMENT_FREE) continue;
        if (f.type != FRAGMENT_LIVE) {
            FATAL("Invalid fragment type.", SOURCE, __LINE__);
            return;
        }
        if (f.rate) {
            matrix3 r;
            matrix_axis_rotation(f.axis, static_cast<binary_angle>(effect3d_step(f.rate)), r);
            matrix_multiply(f.vp.m, r, f.vp.m);
        }
        f.vz = effect3d_wrap_sub(f.vz, effect3d_step(FRAGMENT_GRAVITY));
        f.vp.x = effect3d_wrap_add(f.vp.x, effect3d_step(f.vx));
        f.vp.y = effect3d_wrap_add(f.vp.y, effect3d_step(f.vy));
        f.vp.z = effect3d_wrap_add(f.vp.z, effect3d_step(f.vz));
        int32_t g = terrain_height(f.vp.x, f.vp.y);
        if (g < f.vp.z) continue;
        // A piece on dry ground stays live: gravity pulls it down a little in each later update,
        // and it is stopped and set back on the terrain here.
        f.rate = f.vx = f.vy = f.vz = 0;
        f.vp.z = g;
        // Water counts only at height 0; there the piece is freed, and a scorch mark is left if
        // the spot is inside the world.
        if (g == 0 && is_water(feature_at_point(f.vp.x, f.vp.y))) {
            f.type = FRAGMENT_FREE;
            if (effect3d_in_world(f.vp.x, f.vp.y)) {
                const int32_t at[3] = {f.vp.x, f.vp.y, f.vp.z};
                crater_add_scorch(at);
            }
        }
    }
}

void fragments_collect() {
    if (view3d.cloud_position == 1) return;
    for (auto& f : fragments) {
        if (f.type == FRAGMENT_FREE || !effect3d_camera_side(f.vp.z)) continue;
        if (!effect3d_file(DISPLAY_MOBILE, f.vp.x, f.vp.y, f.vp.z, &f.inst)) return;
    }
}
