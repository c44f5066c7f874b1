/*
 * Places flat marks on the terrain and tests points and segments against the craters among them.
 * Craters go into one ring, scorch marks and wrecks into the other, and each ring overwrites its
 * oldest entry when full. The collect step files pointers to the records, and the draw routine
 * fills one shared instance and viewpoint from whichever record it is given. craters_reset must
 * run first, after the objects are loaded, because a zeroed record holds object 0 and only a
 * negative object means free.
 */
#include "library/3dvisual/gndmarks.h"

#include <algorithm>

#include "library/3dvisual/effect3d.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"

ground_mark crater_ring[GROUND_MARK_COUNT];
ground_mark mark_ring[GROUND_MARK_COUNT];
int crater_next = 0, mark_next = 0;
int32_t mark_height_limit = 0;

namespace {

constexpr int32_t SCALE_ONE = 0x1000000;

viewpoint draw_vp;
object_instance draw_inst;

binary_angle random_heading() {
    return effect3d_random();
}

void fill(ground_mark& m, int32_t x, int32_t y, int32_t object, binary_angle heading,
          int32_t scale) {
    m = {x, y, terrain_height(x, y), object, heading, 0, scale, scale, scale};
}

// The small-blast rule: full size from 0x2a00 up, else half of 1/n.
int32_t small_scale(int32_t size) {
    if (size >= 0x2a00) return SCALE_ONE;
    // Size 0x800 gives q = 8 and n = 4, so the scale is 0x200000, an eighth. From q = 17 (size
    // 0x1100) n is 1 and the crater is already full size. Raising q to at least 1 prevents a
    // division by zero and makes 1/64 the smallest scale.
    int32_t q = size / 256;
    int32_t n = 32 / std::max(q, 1);
    return n <= 1 ? SCALE_ONE : 0x800000 / n;
}

int32_t tile_of(int32_t v) {
    return v >> 22;
}

// A position outside the world is dropped without using up a slot. The height is taken from the
// terrain, not from position[2].
void crater_file(const int32_t* position, int32_t object, int32_t scale) {
    int32_t x = position[0], y = position[1];
    if (!effect3d_in_world(x, y)) return;
    fill(crater_ring[crater_next], x, y, object, random_heading(), scale);
    crater_next = (crater_next + 1) % GROUND_MARK_COUNT;
}

}  // namespace

// For size 0x5000, q is 80: the whole part is 2 and the remainder 16 of 32 counts as a quarter,
// giving 2.25. Large blasts start at 2.0 and stay below 3.5, and kind 1 keeps to the small rule at
// any size.
int32_t crater_scale(int32_t size, int32_t kind) {
    if (kind == 1 || size < 0x4000) return small_scale(size);
    // q / 32 with its whole part capped at 3 and half its fraction.
    int32_t q = size / 256;
    int32_t whole = std::min(q / 32, 3);
    int32_t fraction = static_cast<int32_t>(static_cast<uint32_t>(q % 32) << 26);
    return (whole << 24) + (fraction >> 8);
}

void craters_reset() {
    for (auto& m : crater_ring) m.object = -1;
    for (auto& m : mark_ring) m.object = -1;
    crater_next = mark_next = 0;
    draw_vp = {};
    draw_inst = {};
    draw_inst.vp = &draw_vp;
    draw_inst.scaled = 1;
    mark_height_limit = 0;
    // Without any object file (a world set up for its palette only) nothing is drawn or hit.
    if (!objects3d_table) return;
    for (int32_t n : {MARK_CRATER, MARK_WRECK, MARK_CRATER_SPARE, MARK_SCORCH, MARK_CRATER_LARGE}) {
        const object_3d* d = objects3d_get(n);
        if (!d) {
            FATAL("Ground mark object %d missing from 3DOBJS.BIN", __FILE__, __LINE__, n);
            return;
        }
        // The scorch object must exist but does not raise the limit; scorch marks go into
        // mark_ring, which the hit tests do not scan.
        if (n != MARK_SCORCH) mark_height_limit = std::max(mark_height_limit, d->height);
    }
}

void crater_add(const int32_t* position, int32_t size, int32_t kind) {
    crater_file(position, kind == 1 ? MARK_CRATER_LARGE : MARK_CRATER, crater_scale(size, kind));
}

// Craters of a fixed object at full size, facing a random way.
void crater_add_small(const int32_t* position) {
    crater_file(position, MARK_CRATER, SCALE_ONE);
}
void crater_add_spare(const int32_t* position) {
    crater_file(position, MARK_CRATER_SPARE, SCALE_ONE);
}
void crater_add_spare_twin(const int32_t* position) {
    crater_file(position, MARK_CRATER_SPARE, SCALE_ONE);
}
void crater_add_large(const int32_t* position) {
    crater_file(position, MARK_CRATER_LARGE, SCALE_ONE);
}

void ground_mark_add(const int32_t* position, int32_t object, binary_angle heading) {
    int32_t x = position[0], y = position[1];
    if (!effect3d_in_world(x, y)) return;
    fill(mark_ring[mark_next], x, y, object, heading, SCALE_ONE);
    mark_next = (mark_next + 1) % GROUND_MARK_COUNT;
}

void crater_add_scorch(const int32_t* position) {
    ground_mark_add(position, MARK_SCORCH, random_heading());
}

void crater_add_wreck(const int32_t* position, const matrix3& m) {
    ground_mark_add(position, MARK_WRECK, matrix_get_heading(m));
}

void craters_update() {
    // The age advances only for scorch marks, since the object is tested first. The fifth update
    // frees the mark.
    for (auto& m : mark_ring)
        if (m.object == MARK_SCORCH && ++m.age >= SCORCH_LIFE) m.object = -1;
}

void craters_collect() {
    if (view3d.cloud_position != 0) return;
    for (auto* ring : {mark_ring, crater_ring})
        for (int i = 0; i < GROUND_MARK_COUNT; i++) {
            ground_mark& m = ring[i];
            if (m.object < 0) continue;
            if (!effect3d_file(DISPLAY_GROUND_MARK, m.x, m.y, m.z, &m)) return;
        }
}

void ground_mark_draw(const display_entry* e) {
    const auto* m = static_cast<const ground_mark*>(e->ref);
    if (!m || m->object < 0) return;
    draw_inst.object = m->object;
    draw_inst.distance = e->depth;
    draw_inst.scale_x = m->scale_x;
    draw_inst.scale_y = m->scale_y;
    draw_inst.scale_z = m->scale_z;
    draw_inst.scaled = 1;
    // State 1 is the flash, shown while the scorch mark's age is 0, 1 or 2; other marks use state
    // 0.
    draw_inst.state = m->object == MARK_SCORCH && m->age < SCORCH_FLASH ? 1 : 0;
    draw_inst.vp = &draw_vp;
    draw_vp.x = m->x;
    draw_vp.y = m->y;
    draw_vp.z = m->z;
    matrix_rotation_heading(m->heading, draw_vp.m);
    object_draw(&draw_inst);
}

int crater_hit_test(const int32_t* point) {
    int32_t x = point[0], y = point[1], z = point[2];
    if (!effect3d_in_world(x, y)) return 0;
    // Skips the ring scan for a point above anything a crater could reach. The sum is made in 64
    // bits so that it cannot overflow.
    if (static_cast<int64_t>(z) > static_cast<int64_t>(terrain_height(x, y)) + mark_height_limit)
        return 0;
    for (const ground_mark& m : crater_ring) {
        // Only craters centred in the point's own tile are considered, a tile being 0x400000 units
        // wide.
        if (m.object < 0 || tile_of(m.x) != tile_of(x) || tile_of(m.y) != tile_of(y)) continue;
        const object_3d* d = objects3d_get(m.object);
        if (!d || z < m.z || static_cast<int64_t>(z) > static_cast<int64_t>(m.z) + d->height)
            continue;
        // The radius is the object's own, without the mark's scale, and a point exactly at that
        // distance misses.
        if (approx_dist2d(effect3d_wrap_sub(m.x, x), effect3d_wrap_sub(m.y, y)) < d->radius)
            return 1;
    }
    return 0;
}

// Both ends must lie inside the world. The segment misses at once if each end is above the height
// limit over its own ground; one low end is enough to go on to the ring.
int crater_segment_hit(const int32_t* a, const int32_t* b) {
    if (!effect3d_in_world(a[0], a[1]) || !effect3d_in_world(b[0], b[1])) return 0;
    auto above = [](const int32_t* p) {
        return static_cast<int64_t>(p[2]) >
               static_cast<int64_t>(terrain_height(p[0], p[1])) + mark_height_limit;
    };
    if (above(a) && above(b)) return 0;
    int32_t tx0 = std::min(tile_of(a[0]), tile_of(b[0])),
            tx1 = std::max(tile_of(a[0]), tile_of(b[0]));
    int32_t ty0 = std::min(tile_of(a[1]), tile_of(b[1])),
            ty1 = std::max(tile_of(a[1]), tile_of(b[1]));
    // The lower bound drops by the height limit because m.z is a crater's base: with the lowest
    // end at 1000 and a limit of 300, bases from 700 up still qualify.
    int64_t low = static_cast<int64_t>(std::min(a[2], b[2])) - mark_height_limit;
    int64_t high = std::max(a[2], b[2]);
    const vector3 va = {a[0], a[1], a[2]}, vb = {b[0], b[1], b[2]};
    for (const ground_mark& m : crater_ring) {
        if (m.object < 0) continue;
        int32_t tx = tile_of(m.x), ty = tile_of(m.y);
        // Cheap rejection by tile range and base height before the distance calculation: ends in
        // tiles 3 and 5 admit craters centred in tiles 3 to 5.
        if (tx < tx0 || tx > tx1 || ty < ty0 || ty > ty1 || m.z < low || m.z > high) continue;
        const object_3d* d = objects3d_get(m.object);
        if (d && point_segment_distance(va, vb, {m.x, m.y, m.z}) < d->radius) return 1;
    }
    return 0;
}
