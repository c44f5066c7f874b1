// Round collision, in the order of the cheap tests first: the world's edge, mobile objects,
// ground objects, speed and range, then the terrain.
#include "game/weapons/collide.h"

#include <algorithm>

#include "game/core/state.h"
#include "game/weapons/damage.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/maths/maths.h"

int32_t collision_hit[3];
int32_t collision_clipped[3];

namespace {

constexpr round_damage_calls default_calls = {
    [](object_instance* i, weapon_round* r, const int32_t* at) { damage_hit_mobile(i, r, at); },
    [](gndobj_entry* e, const int32_t* hit, weapon_round* r, const int32_t* at) {
        damage_hit_static(e, hit, r, at);
    },
    [](const int32_t* at, weapon_round* r) { damage_apply_blast(at, r); },
    [](weapon_round* r) { round_impact_effect(r, 0, 0, nullptr); }};

// A point's three coordinates, by hand: every round's step copies a few, and the library's copy
// of an array whose length it is not shown is a call.
void copy_point(const int32_t* from, int32_t* to) {
    to[0] = from[0], to[1] = from[1], to[2] = from[2];
}

bool in_world(int32_t v) {
    return v >= 0 && v <= 0x0fffffff;
}

int32_t plus(int32_t v, int32_t d) {
    return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(d));
}

bool minefield(weapon_round* r, const int32_t* start, bool terrain) {
    if (!terrain) return false;
    object_instance* found = nullptr;
    for (object_instance* i = mobobj_search(start, r->mine.radius, 0); i;
         i = mobobj_search(start, r->mine.radius, 1)) {
        if ((i->flags & 1) || i->object == 1201 || i->object == 607) continue;
        found = i;
        break;
    }
    if (!found) return false;
    int64_t k = r->mine.radius / 1024;
    int64_t n = k * k / std::max(1, r->mine.charges);
    n = std::clamp<int64_t>(n, 1, 0x7ffffffe);
    if (lib_rand() % n % 10 == 1) {
        round_damage_call(round_damage.hit_mobile, found, r, &found->vp->x);
        if (--r->mine.charges <= 0) rounds_free(r);
    }
    return false;
}

}  // namespace

round_damage_calls round_damage = default_calls;

void round_damage_use_default() {
    round_damage = default_calls;
}

namespace {

int32_t clearance_of(const weapon_round* r) {
    return r && (r->type == 14 || r->type == 15) ? 12800 : 0;
}

bool above_ground(const int32_t* p, int32_t clearance) {
    return int64_t(p[2]) - (int64_t(terrain_height(p[0], p[1])) + clearance) >= 0;
}

// The eighth of a-b at whose end the ground is first reached (its last when none is).
void bracket_crossing(const int32_t* a, const int32_t* b, int32_t* before, int32_t* after) {
    int32_t step[3];
    for (int i = 0; i < 3; i++) step[i] = static_cast<int32_t>((int64_t(b[i]) - a[i]) / 8);
    copy_point(a, after);
    for (int n = 0; n < 8; n++) {
        for (int i = 0; i < 3; i++) after[i] += step[i];
        if (after[2] - terrain_height(after[0], after[1]) <= 0) break;
    }
    for (int i = 0; i < 3; i++) before[i] = after[i] - step[i];
}

// The step d from the round's position, from start to end_point, and its terrain test. Most
// steps end above the ground: they are told by the end point alone, with nothing copied.
[[gnu::always_inline]] inline bool step_terrain_hit(int32_t dx, int32_t dy, int32_t dz,
                                                    const weapon_round* r, int32_t* start,
                                                    int32_t* end_point) {
    start[0] = r->vp.x, start[1] = r->vp.y, start[2] = r->vp.z;
    end_point[0] = plus(r->vp.x, dx), end_point[1] = plus(r->vp.y, dy);
    end_point[2] = plus(r->vp.z, dz);
    if (r->type == 20) end_point[2] += 2560;
    int32_t clearance = clearance_of(r);
    if (int64_t(end_point[2]) - clearance >= terrain_ceiling(end_point[0], end_point[1]) ||
        above_ground(end_point, clearance)) {
        collision_clipped[0] = dx, collision_clipped[1] = dy, collision_clipped[2] = dz;
        return false;
    }
    int32_t a[3], b[3], a2[3], b2[3], ignored[3];
    bracket_crossing(start, end_point, a, b);
    terrain_segment_bracket(a, b, a2, b2, r);
    terrain_segment_bracket(a2, b2, ignored, collision_hit, r);
    collision_clipped[0] = collision_hit[0] - start[0];
    collision_clipped[1] = collision_hit[1] - start[1];
    collision_clipped[2] = 0;
    return true;
}

}  // namespace

bool terrain_segment_bracket(const int32_t* a, const int32_t* b, int32_t* before, int32_t* after,
                             const weapon_round* r) {
    if (above_ground(b, clearance_of(r))) {
        copy_point(a, before);
        copy_point(b, after);
        return false;
    }
    bracket_crossing(a, b, before, after);
    return true;
}

bool round_terrain_hit(const int32_t* d, weapon_round* r) {
    int32_t start[3], end_point[3];
    return step_terrain_hit(d[0], d[1], d[2], r, start, end_point);
}

bool round_check_collision(weapon_round* r, const int32_t* d) {
    return round_check_step(r, d[0], d[1], d[2]);
}

bool round_check_step(weapon_round* r, int32_t dx, int32_t dy, int32_t dz) {
    int32_t start[3], end_point[3];
    bool terrain = step_terrain_hit(dx, dy, dz, r, start, end_point);
    if (r->type == 20) return minefield(r, start, terrain);
    if (!(r->flags & ROUND_ACTIVE)) {
        rounds_free(r);
        return true;
    }
    const weapon_info& w = weapon_table[r->type];
    auto end_with = [r] {
        rounds_free(r);
        return true;
    };
    // From the round and the step: end_point was stored a moment ago, and reading half of a
    // wider store back waits on it.
    if (!in_world(plus(r->vp.x, dx)) || !in_world(plus(r->vp.y, dy))) {
        round_damage_call(round_damage.impact_effect, r);
        return end_with();
    }
    // The launcher is left out of what the step can meet, but its handle is looked at only
    // when the step meets something: leaving out one object can only take that one away from
    // the answer, and most steps meet nothing.
    object_instance* h = mobobj_segment_hit(start, end_point, nullptr, &r->inst);
    if (h) {
        const object_instance* own = r->launcher && r->launcher->kind == TARGET_MOBILE
                                         ? static_cast<const object_instance*>(r->launcher->object)
                                         : nullptr;
        if (h == own) h = mobobj_segment_hit(start, end_point, own, &r->inst);
    }
    if (h && !(h->flags & 1)) {
        round_damage_call(round_damage.hit_mobile, h, r, &h->vp->x);
        return end_with();
    }
    int32_t hit[3];
    // Most steps pass wholly above the tallest ground object, the test's own first answer.
    bool above_objects = start[2] > objects3d_max_height && end_point[2] > objects3d_max_height;
    gndobj_entry* g = above_objects ? nullptr : gndobj_segment_hit(start, end_point, hit, nullptr);
    if (g) {
        const gndobj_entry* own_site = r->launcher && r->launcher->kind == TARGET_STATIC
                                           ? static_cast<const gndobj_entry*>(r->launcher->object)
                                           : nullptr;
        if (g == own_site) g = gndobj_segment_hit(start, end_point, hit, own_site);
    }
    if (g && !(g->flags & 1)) {
        round_damage_call(round_damage.hit_static, g, hit, r, hit);
        return end_with();
    }
    if ((r->speed < w.min_speed && !(r->flags & ROUND_MOTOR)) ||
        2 * int64_t(r->distance) > 3 * int64_t(w.max_range)) {  // 1.5 x the range, exactly
        round_damage_call(round_damage.impact_effect, r);
        return end_with();
    }
    if (terrain) {
        round_damage_call(round_damage.blast, collision_hit, r);
        return end_with();
    }
    return false;
}

bool round_timed_impact(weapon_round* r) {
    if (global_time < r->shell.impact_time) return false;
    round_damage_call(round_damage.blast, r->shell.impact, r);
    rounds_free(r);
    return true;
}
