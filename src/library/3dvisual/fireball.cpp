/*
 * Keeps a fixed pool of fireball records, each linked on either a free list or an in-use list.
 * Starting a fireball takes a record and fills it. The update ages and moves the moving ones, and
 * a generation 0 record that runs out spawns two of generation 1 before going back to the free
 * list. The collect step files in-use records with the display list, and the draw routine gets the
 * record back through the entry, choosing and scaling an object pair by its age.
 */
#include "library/3dvisual/fireball.h"

#include "library/3dvisual/effect3d.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"

fireball* fireball_used = nullptr;
int fireball_count = 0;
int32_t fireball_objects[FIREBALL_STAGES][2] = {};

namespace {

constexpr const char* SOURCE = "\\library\\3dvisual\\fireball";

fireball pool[FIREBALL_COUNT];
fireball* free_list = nullptr;
bool ready = false;

void push(fireball*& head, fireball* f) {
    f->prev = nullptr;
    f->next = head;
    if (head) head->prev = f;
    head = f;
}

// The links inside f are left stale. Both callers push it onto the other list straight away, which
// rewrites them.
void unlink(fireball*& head, fireball* f) {
    if (f->prev)
        f->prev->next = f->next;
    else
        head = f->next;
    if (f->next) f->next->prev = f->prev;
}

// Builds the lists on first use. The record comes back already linked as in use but with old
// contents, so the caller must fill it.
fireball* take() {
    if (!ready) fireballs_reset();
    fireball* f = free_list;
    if (!f) return nullptr;
    unlink(free_list, f);
    push(fireball_used, f);
    fireball_count++;
    return f;
}

// Type 0 marks a pooled record; fireballs_update stops with a fatal error if it meets one on the
// in-use list.
void release(fireball* f) {
    unlink(fireball_used, f);
    f->type = 0;
    push(free_list, f);
    fireball_count--;
}

// base + 200 r, r a random fraction from the shared seed.
int32_t random_life(int32_t base) {
    // A random value of 16384 adds 100, so a base of 800 gives 900 ticks, or 4.5 seconds.
    return base + ((200 * effect3d_random15()) >> 15);
}

int32_t centred() {
    return static_cast<int32_t>(effect3d_random()) - 0x40000000;
}

void random_angles(fireball* f) {
    for (auto& a : f->angles) a = effect3d_random() << 1;
}

// The whole record is assigned at once, so the links set by take() are read back from f; losing
// them would cut the in-use list. A null v means no velocity.
fireball* moving(const int32_t* p, int32_t size, const int32_t* v, int32_t life, int32_t gen) {
    fireball* f = take();
    if (!f) return nullptr;
    *f = {FIREBALL_MOVING, p[0], p[1], p[2], size, 0, 0, 0, 0, life, {}, gen, f->prev, f->next};
    if (v) {
        f->vx = v[0];
        f->vy = v[1];
        f->vz = v[2];
    }
    random_angles(f);
    return f;
}

int32_t ground_floor(const fireball& f) {
    return effect3d_wrap_add(terrain_height(f.x, f.y), f.size);
}

}  // namespace

void fireballs_reset() {
    free_list = fireball_used = nullptr;
    // Counting down leaves pool[0] at the head, to be handed out first.
    for (int i = FIREBALL_COUNT - 1; i >= 0; i--) {
        pool[i] = {};
        push(free_list, &pool[i]);
    }
    fireball_count = 0;
    ready = true;
}

fireball* fireball_start_static(const int32_t* position, int32_t size) {
    fireball* f = take();
    if (!f) return nullptr;
    *f = {FIREBALL_STATIC,
          position[0],
          position[1],
          terrain_height(position[0], position[1]),
          size,
          0,
          0,
          0,
          0,
          800,
          {},
          0,
          f->prev,
          f->next};
    return f;
}

// Parent and children are all generation 0, so each can leave two more when its life ends. If the
// pool runs out, the remaining children are dropped and the parent is still returned.
fireball* fireball_start_moving(const int32_t* position, int32_t size, const int32_t* velocity) {
    fireball* parent = moving(position, size, velocity, random_life(800), 0);
    if (!parent) return nullptr;
    const fireball p = *parent;
    for (int i = 0; i < FIREBALL_CHILDREN; i++) {
        // Within size / 8 of the parent on each axis, size / 2 to size, thrown outward.
        int32_t reach = p.size / 8;
        int32_t at[3] = {effect3d_wrap_add(p.x, fix_mul(centred() * 2, reach)),
                         effect3d_wrap_add(p.y, fix_mul(centred() * 2, reach)),
                         effect3d_wrap_add(p.z, fix_mul(centred() * 2, reach))};
        // A parent of size 800 gets children of 400 to 800, within 100 of it on each axis, with
        // 100 to 200 of speed added to its own velocity.
        int32_t child = p.size / 2 + fix_mul(p.size / 2, static_cast<int32_t>(effect3d_random()));
        vector3 d = {centred(), centred(), centred()};
        if (d.x == 0 && d.y == 0 && d.z == 0)
            d = {0, 0, FIX_ONE};
        else
            vector_normalise(d);
        int32_t speed = child / 4;
        int32_t v[3] = {p.vx + fix_mul(d.x, speed), p.vy + fix_mul(d.y, speed),
                        p.vz + fix_mul(d.z, speed)};
        if (!moving(at, child, v, random_life(800), 0)) break;
    }
    return parent;
}

void fireballs_update() {
    fireball* f = fireball_used;
    while (f) {
        // Read first because release() rewrites f->next for the free list. Fireballs spawned in
        // this pass go in at the head, so they wait for the next update.
        fireball* next = f->next;
        switch (f->type) {
            case FIREBALL_STATIC:
                break;
            case FIREBALL_MOVING:
                f->age += world3d_effect_ticks;
                if (f->age >= f->lifetime) {
                    if (f->generation == 0) {
                        const int32_t at[3] = {f->x, f->y, f->z}, v[3] = {f->vx, f->vy, f->vz};
                        // These take their records before f is released, so they cannot reuse its
                        // slot when the pool is full.
                        for (int i = 0; i < 2; i++) moving(at, f->size, v, random_life(400), 1);
                    }
                    release(f);
                    break;
                }
                f->angles[2] += static_cast<binary_angle>(effect3d_step(0x40000000));
                f->x = effect3d_wrap_add(f->x, effect3d_step(f->vx));
                f->y = effect3d_wrap_add(f->y, effect3d_step(f->vy));
                f->z = effect3d_wrap_add(f->z, effect3d_step(f->vz));
                if (f->z < ground_floor(*f)) f->z = ground_floor(*f);
                break;
            case 0:
                FATAL("Unknown fireball type.", SOURCE, __LINE__);
                return;
            default:
                FATAL("Invalid fireball type.", SOURCE, __LINE__);
                return;
        }
        f = next;
    }
}

void fireballs_collect() {
    if (view3d.params.palette_mode == 2) return;
    for (fireball* f = fireball_used; f; f = f->next) {
        if (!effect3d_camera_side(f->z)) continue;
        if (!effect3d_file(DISPLAY_FIREBALL, f->x, f->y, f->z, f)) return;
    }
}

// Percentages are compared by multiplying instead of dividing: age 200 of 900 gives 20000, not
// below 18000 but below 45000, so stage 1. Generation 1 uses stage 5 at any age.
int fireball_stage(const fireball& f) {
    if (f.generation) return 5;
    int64_t a = static_cast<int64_t>(f.age) * 100, l = f.lifetime;
    if (a < 20 * l) return 0;
    if (a < 50 * l) return 1;
    if (a < 65 * l) return 2;
    if (a < 80 * l) return 3;
    return 4;
}

void fireball_draw(const display_entry* e) {
    const auto* f = static_cast<const fireball*>(e->ref);
    if (!f) return;
    int64_t s = static_cast<int64_t>(f->size) << 16;
    // Generation 0 grows in step with its age, while generation 1 has the final scale from the
    // start. Size 12800 reaches 0x800000 halfway through its life and 0x1000000 at the end.
    s = f->generation ? s / 50
                      : s * f->age / (50 * static_cast<int64_t>(f->lifetime ? f->lifetime : 1));
    int32_t scale = static_cast<int32_t>(s > 0x7fffffff ? 0x7fffffff : s);
    static viewpoint vp;
    static object_instance inst;
    vp = {f->x, f->y, f->z, {}};
    matrix_from_angles(f->angles[0], f->angles[1], f->angles[2], vp.m);
    const int32_t* pair = fireball_objects[fireball_stage(*f)];
    for (int k = 0; k < 2; k++) {
        if (!objects3d_get(pair[k])) continue;
        int32_t sk = k == 0 ? static_cast<int32_t>(static_cast<int64_t>(scale) * 95 / 100) : scale;
        inst = {};
        inst.object = pair[k];
        inst.distance = e->depth;
        inst.vp = &vp;
        inst.scale_x = inst.scale_y = inst.scale_z = sk;
        inst.scaled = 1;
        object_draw(&inst);
    }
}
