/*
 * Keeps smoke puffs in a fixed ring, where a new puff takes the next slot even if an older one
 * still lives there. Trails add puffs, smoke_update ages them and frees their slots, and
 * smoke_collect files the live ones in the display list with a pointer into the ring. smoke_draw
 * later follows that pointer, so the slot must still hold the puff when the list is drawn.
 */
#include "library/3dvisual/smoke.h"

#include <algorithm>
#include <cstdio>

#include "library/3dvisual/effect3d.h"
#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"
#include "library/graphics/poly.h"
#include "library/maths/maths.h"
#include "library/system/memory.h"

int smoke_life = 600;
int smoke_density = 3;
smoke_puff smoke_ring[SMOKE_COUNT];
int smoke_next = 0;

namespace {

constexpr const char* SOURCE = "\\library\\3dvisual\\smoke";
constexpr int32_t FULL = 0x1fffff;

poly_texture sprites[SMOKE_FRAMES];
bool loaded = false;

bool load_sprites() {
    for (int f = 0; f < SMOKE_FRAMES; f++) {
        char name[16];
        snprintf(name, sizeof name, "SMOKE%d.BMP", f + 1);
        const uint8_t* t = effect3d_load_sprite(name, SMOKE_FRAME_BYTES);
        if (!t) return false;
        sprites[f] = {1, SMOKE_FRAME_BYTES, t};
    }
    return true;
}

}  // namespace

void smoke_reset() {
    for (auto& p : smoke_ring) p.type = SMOKE_FREE;
    smoke_next = 0;
}

void smoke_load() {
    smoke_reset();
    if (loaded) return;
    // Frees the sprites left by an earlier load that failed part way, before the table is filled
    // again.
    smoke_unload();
    loaded = load_sprites();
}

void smoke_unload() {
    for (auto& f : sprites) {
        if (f.texels) MEM_FREE(const_cast<uint8_t*>(f.texels));
        f = {};
    }
    loaded = false;
}

void smoke_add_puff(const int32_t* position, int32_t size, int32_t life) {
    // A puff outside the world is dropped without using up a slot.
    if (!effect3d_in_world(position[0], position[1])) return;
    smoke_ring[smoke_next] = {SMOKE_PUFF, position[0],       position[1], position[2],
                              size,       std::max(life, 1), 0,           effect3d_random()};
    smoke_next = (smoke_next + 1) % SMOKE_COUNT;
}

void smoke_add(const int32_t* from, const int32_t* to, int32_t size, int32_t life, int shift) {
    shift = std::clamp(shift, 0, SMOKE_MAX_SHIFT);
    int32_t step[3];
    // With shift 3 the puffs lie at 0/8 to 7/8 of the way; none is laid at `to`, so a trail
    // continued from there does not double it.
    for (int i = 0; i < 3; i++) step[i] = effect3d_wrap_sub(to[i], from[i]) >> shift;
    for (int32_t k = 0; k < (1 << shift); k++) {
        // Adds a rounded 0 to 200 ticks, up to one second, so that puffs laid together do not all
        // vanish at once.
        int32_t extra = (200 * effect3d_random15() + 16384) >> 15;
        int32_t at[3];
        for (int i = 0; i < 3; i++)
            at[i] = static_cast<int32_t>(static_cast<uint32_t>(from[i]) +
                                         static_cast<uint32_t>(k) * static_cast<uint32_t>(step[i]));
        smoke_add_puff(at, size, life + extra);
    }
}

void smoke_update() {
    for (auto& p : smoke_ring) {
        if (p.type == SMOKE_FREE) continue;
        if (p.type != SMOKE_PUFF) {
            FATAL("Invalid smoke type.", SOURCE, __LINE__);
            return;
        }
        p.age += world3d_effect_ticks;
        if (p.age >= p.life) p.type = SMOKE_FREE;
    }
}

void smoke_collect() {
    if (view3d.params.palette_mode == 2) return;
    for (auto& p : smoke_ring) {
        if (p.type == SMOKE_FREE || !effect3d_camera_side(p.z)) continue;
        if (!effect3d_file(DISPLAY_SMOKE, p.x, p.y, p.z, &p)) return;
    }
}

int32_t smoke_age_fraction(const smoke_puff& p) {
    int64_t life = std::max(p.life, 1);
    // An age of 150 in a life of 600 gives 0x20000000. At full age the quotient is 2^31, one too
    // many for int32, hence the cap.
    int64_t t = (static_cast<int64_t>(std::clamp(p.age, 0, p.life)) << 31) / life;
    return static_cast<int32_t>(std::min<int64_t>(t, FIX_ONE));
}

void smoke_draw(const display_entry* e) {
    const auto* p = static_cast<const smoke_puff*>(e->ref);
    if (!p) return;
    if (p->type != SMOKE_PUFF) {
        FATAL("Invalid smoke type.", SOURCE, __LINE__);
        return;
    }
    vector3 v;
    view3d_world_to_view(p->x, p->y, p->z, v);
    if (v.y <= 0 || !loaded) return;
    int32_t t = smoke_age_fraction(*p);
    int64_t grow = 4 * static_cast<int64_t>(p->size) * t;
    // Rounded to nearest, the half side grows from size to five times size: size 100 at a quarter
    // of its life gives 100 + 100 = 200.
    int32_t s = p->size + static_cast<int32_t>((grow >> 31) + ((grow >> 30) & 1));
    binary_angle angle = p->rotation + view3d.roll;
    int32_t b = fix_mul(s, fix_sin(angle)), c = fix_mul(s, fix_cos(angle));
    int32_t X = v.x, Z = v.z;
    // Corners run bottom left, top left, top right, bottom right before rotation, matching the
    // texture coordinates below.
    const int32_t xs[4] = {X - c + b, X - c - b, X + c - b, X + c + b};
    const int32_t zs[4] = {Z - b - c, Z - b + c, Z + b + c, Z + b - c};
    const int32_t us[4] = {0, 0, FULL, FULL}, vs[4] = {FULL, 0, 0, FULL};
    // The top three bits of the fraction pick the frame, 0 to 7; 0x20000000 shows frame 2.
    effect3d_draw_sprite(xs, zs, v.y, us, vs, &sprites[t >> 28]);
}
