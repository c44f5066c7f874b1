// Target handles: a pool for static objects and fixed points; drones keep their own.
#include "game/weapons/targets.h"

#include <cstdint>

#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

// Gives the weapon code one way to ask about anything it can aim at: ground objects, fixed points,
// and drones or rounds. Queries branch on the handle's kind and read the object behind it. Static
// and point handles come from this pool and go back through target_release, while a drone's handle
// belongs to the drone. A mobile handle stores its object's address and generation, and
// target_object_gone compares them before the object is read, because its slot may have been freed
// or reused. The segment tests at the end use the handles to tell the target itself from whatever
// hides it.
target_handle target_pool[TARGET_POOL_SIZE];
int32_t target_live_count = 0;
int32_t target_hint = 0;

namespace {

// Values of an instance's user_type; round_set_object writes 2 for rounds.
enum : int32_t { USER_DRONE_TYPE = 1, USER_ROUND_TYPE = 2 };

// Errors of a query on a handle of no known kind; the callers return their zero value after.
void kind_error(const target_handle* h, int line) {
    if (h->kind == TARGET_NONE)
        fatal_error("Trying to get data on target of unknown type", "targets", line);
    else
        fatal_error("Trying to get data on target of illegal (%d) type", "targets", line, h->kind);
}

// Shared ending for code that found neither a drone nor a round: type 0 is reported as unknown,
// other values as illegal.
void user_type_error(const object_instance* inst, int line_unknown, int line_illegal) {
    if (inst->user_type == 0)
        fatal_error("Weapon targeted on object with unknown user type!", "targets", line_unknown);
    else
        fatal_error("Weapon targeted on object with illegal user type!", "targets", line_illegal);
}

const gndobj_entry* static_entry(const target_handle* h) {
    return static_cast<const gndobj_entry*>(h->object);
}
const object_instance* mobile(const target_handle* h) {
    return static_cast<const object_instance*>(h->object);
}
// The drone of a kind-2 handle, or null when its instance is not a drone's.
const drone* mobile_drone(const target_handle* h) {
    const object_instance* inst = mobile(h);
    return inst->user_type == USER_DRONE_TYPE ? static_cast<const drone*>(inst->owner) : nullptr;
}

// The pool slot holding an instance, found by its address: a freed slot is cleared, owner
// and user type with it, so only the address still says it was a round's.
const weapon_round* pool_round(const object_instance* inst) {
    // Compared as integers, since ordering pointers into unrelated objects has no defined result
    // in C++. The instance lies inside its slot, so dividing its offset by the slot size rounds
    // down to the slot's index.
    auto at = reinterpret_cast<uintptr_t>(inst), base = reinterpret_cast<uintptr_t>(round_pool);
    if (at < base || at >= base + sizeof round_pool) return nullptr;
    return &round_pool[(at - base) / sizeof(weapon_round)];
}

// The pool is asked first because a cleared round slot has lost its owner and user type. An
// instance that is neither a round's nor an owned drone's gives 0.
uint32_t owner_generation(const object_instance* inst) {
    if (const weapon_round* r = pool_round(inst)) return r->generation;
    if (inst->user_type == USER_DRONE_TYPE && inst->owner)
        return static_cast<const drone*>(inst->owner)->generation;
    return 0;
}

}  // namespace

void target_set_mobile(target_handle* h, object_instance* inst) {
    h->kind = TARGET_MOBILE;
    // target_get_domain keeps its answer in the handle, so a handle pointed at a new object must
    // forget the old one's.
    h->domain = DOMAIN_UNKNOWN;
    h->object = inst;
    // Stamped now for target_object_gone to compare later; setting the object pointer by hand
    // without this would make the handle look stale or wrongly current.
    h->generation = owner_generation(inst);
}

bool target_object_gone(const target_handle* h) {
    if (h->kind != TARGET_MOBILE) return false;
    const object_instance* inst = mobile(h);
    if (const weapon_round* r = pool_round(inst))
        return r->type == 0 || r->generation != h->generation;
    return owner_generation(inst) != h->generation;
}

// The slot returned still has kind TARGET_NONE and would be handed out again, so the caller must
// set the kind at once, as target_new_static and target_new_point do.
target_handle* target_alloc() {
    if (++target_live_count > TARGET_POOL_SIZE) {
        fatal_error("No target slots left", "targets", 996);
        return nullptr;
    }
    for (int pass = 0; pass < 2; pass++) {
        // Searches from the hint to the end, then from the start up to the hint, so the usual call
        // finds a slot near the last one handed out.
        int from = pass == 0 ? target_hint : 0, to = pass == 0 ? TARGET_POOL_SIZE : target_hint;
        for (int i = from; i < to; i++) {
            if (target_pool[i].kind != TARGET_NONE) continue;
            target_hint = i + 1;
            return &target_pool[i];
        }
    }
    // The live count says a slot is free but none is: the count went wrong, which would
    // otherwise hand out a null handle.
    fatal_error("No target slots left", "targets", 996);
    return nullptr;
}

// The position is copied, so the caller's array needn't last. The entry is kept as a pointer and
// later queries read its heading, flags and object number.
target_handle* target_new_static(gndobj_entry* entry, const int32_t* position) {
    target_handle* h = target_alloc();
    h->kind = TARGET_STATIC;
    h->object = entry;
    h->x = position[0];
    h->y = position[1];
    h->z = position[2];
    return h;
}

target_handle* target_new_point(const int32_t* position) {
    target_handle* h = target_alloc();
    h->kind = TARGET_POINT;
    h->object = nullptr;
    h->x = position[0];
    h->y = position[1];
    h->z = position[2];
    return h;
}

// Takes no pool slot: a drone answers with the handle it already owns. That is why target_release
// leaves drone handles alone and the live count doesn't change here.
target_handle* target_new_mobile(object_instance* inst) {
    if (inst->user_type == USER_DRONE_TYPE)
        return drone_own_target_handle(static_cast<drone*>(inst->owner));
    if (inst->user_type == USER_ROUND_TYPE)
        fatal_error("Trying to designate weapon round as target, no AMMs thank you!", "targets",
                    934);
    else
        user_type_error(inst, 948, 952);
    return nullptr;
}

void target_release(target_handle* h) {
    if (!h) return;
    if (h->kind == TARGET_MOBILE) {
        const object_instance* inst = mobile(h);
        // A drone's handle outlasts its users. A gone target is left too, since its instance no
        // longer tells what it was.
        if (inst->user_type == USER_DRONE_TYPE || target_object_gone(h)) return;
        if (inst->user_type == USER_ROUND_TYPE)
            fatal_error("Trying to release weapon round as target, no AMMs thank you!", "targets",
                        1039);
        else
            user_type_error(inst, 1043, 1047);
        return;
    }
    target_clear(h);
}

// Lowers the count without looking at the kind, so it is meant for handles that came from
// target_alloc, once for each. A second call would make the count too low and let target_alloc
// search a full pool.
void target_clear(target_handle* h) {
    target_live_count--;
    *h = {};
}

// Leaves the live count and the hint as they are; targets_reset puts those right as well.
void targets_clear_pool() {
    for (target_handle& h : target_pool) h = {};
}

void targets_reset() {
    targets_clear_pool();
    target_live_count = 0;
    target_hint = 0;
}

// Returns 1 when the three outputs were written. For an unknown kind it returns 0 and leaves them
// untouched, so callers that ignore the result must pass a handle of a known kind.
int target_get_position(const target_handle* h, int32_t* x, int32_t* y, int32_t* z) {
    switch (h->kind) {
        case TARGET_STATIC:
            *x = h->x;
            *y = h->y;
            *z = 0;
            return 1;
        case TARGET_MOBILE: {
            // Gone: the handle's own words, never the freed object's.
            const int32_t* p = target_get_position_ptr(h);
            *x = p[0];
            *y = p[1];
            *z = p[2];
            return 1;
        }
        case TARGET_POINT:
            *x = h->x;
            *y = h->y;
            *z = h->z;
            return 1;
        default:
            kind_error(h, 310);
            return 0;
    }
}

// Relies on x, y and z lying next to each other in both the handle and the viewpoint. For a mobile
// target the pointer leads into the live object and follows its movement, so it shouldn't be kept
// past the object's end. For a static it exposes the stored z, where target_get_position gives 0.
const int32_t* target_get_position_ptr(const target_handle* h) {
    switch (h->kind) {
        case TARGET_STATIC:
        case TARGET_POINT:
            return &h->x;
        case TARGET_MOBILE:
            return target_object_gone(h) ? &h->x : &mobile(h)->vp->x;
        default:
            kind_error(h, 340);
            return nullptr;
    }
}

int target_get_direction(const target_handle* h, int32_t* out) {
    switch (h->kind) {
        case TARGET_STATIC: {
            // The entry's heading is a 16-bit angle moved up to 32 bits: 0x4000 becomes
            // 0x40000000, a quarter turn, and the direction points along x.
            binary_angle a = static_cast<binary_angle>(static_entry(h)->heading) << 16;
            out[0] = fix_sin(a);
            out[1] = fix_cos(a);
            out[2] = 0;
            return 1;
        }
        case TARGET_MOBILE: {
            // With no object to ask, the direction is along y, the same as for a fixed point, so
            // the caller still gets a unit vector.
            if (target_object_gone(h)) {
                out[0] = 0;
                out[1] = FIX_ONE;
                out[2] = 0;
                return 1;
            }
            const drone* d = mobile_drone(h);
            vector3 v;
            // A drone flown here gives the direction it moves in, which may differ from where its
            // nose points. Other mobile objects give the nose, the second row of their matrix.
            if (drone_flown_here(d)) {
                int32_t vel[3];
                models_body_to_world(vel);
                v = {vel[0], vel[1], vel[2]};
                vector_normalise(v);
            } else {
                const matrix3& m = mobile(h)->vp->m;
                v = {m.m[3], m.m[4], m.m[5]};
            }
            out[0] = v.x;
            out[1] = v.y;
            out[2] = v.z;
            return 1;
        }
        case TARGET_POINT:
            out[0] = 0;
            out[1] = FIX_ONE;
            out[2] = 0;
            return 1;
        default:
            kind_error(h, 380);
            return 0;
    }
}

// 0 stands for no object: a fixed point or a target that has gone.
int32_t target_get_object_type(const target_handle* h) {
    switch (h->kind) {
        case TARGET_STATIC:
            return static_entry(h)->object;
        case TARGET_MOBILE:
            return target_object_gone(h) ? 0 : mobile(h)->object;
        case TARGET_POINT:
            return 0;
        default:
            kind_error(h, 420);
            return 0;
    }
}

int32_t target_get_speed(const target_handle* h) {
    switch (h->kind) {
        case TARGET_MOBILE: {
            if (target_object_gone(h)) return 0;
            const object_instance* inst = mobile(h);
            if (inst->user_type == USER_DRONE_TYPE) {
                const drone* d = static_cast<const drone*>(inst->owner);
                return drone_speed(d);
            }
            // Rounds are answered too, because a launcher handle can belong to a round:
            // round_setup_flight adds this speed to what the new round starts with.
            if (inst->user_type == USER_ROUND_TYPE) {
                const weapon_round* r = static_cast<const weapon_round*>(inst->owner);
                return r ? r->speed : 0;
            }
            fatal_error("Mobile instance of unknown type...", "targets", 470);
            return 0;
        }
        case TARGET_STATIC:
        case TARGET_POINT:
            return 0;
        default:
            kind_error(h, 480);
            return 0;
    }
}

// An empty handle and a gone object count as destroyed, so a weapon doesn't go on chasing them. A
// fixed point can't be destroyed, and a round counts as intact while it is in its slot.
bool target_is_destroyed(const target_handle* h) {
    switch (h->kind) {
        case TARGET_NONE:
            return true;
        case TARGET_STATIC:
            return static_entry(h)->flags & 1;
        case TARGET_MOBILE:
            if (target_object_gone(h)) return true;
            return mobile_drone(h) ? (mobile(h)->flags & 1) != 0 : false;
        case TARGET_POINT:
            return false;
        default:
            kind_error(h, 520);
            return false;
    }
}

int32_t target_get_side(const target_handle* h) {
    switch (h->kind) {
        case TARGET_STATIC:
            // A static's flag word holds destroyed in bit 0, the side in bits 1 and 2, damage in
            // bits 3 to 10 and laser designation in bit 11. A word of 0x82d reads as destroyed,
            // side 2, damage 5, designated.
            return (static_entry(h)->flags >> 1) & 3;
        case TARGET_MOBILE:
            return target_object_gone(h) ? 0 : (mobile(h)->flags >> 1) & 3;
        case TARGET_POINT:
            return 0;
        default:
            kind_error(h, 550);
            return 0;
    }
}

int32_t target_get_damage(const target_handle* h) {
    switch (h->kind) {
        case TARGET_STATIC:
            return (static_entry(h)->flags >> 3) & 0xff;
        case TARGET_MOBILE: {
            // The gone test has to come first, since mobile_drone reads the instance. A round
            // gives null here and so reports no damage.
            const drone* d = target_object_gone(h) ? nullptr : mobile_drone(h);
            return d ? d->damage : 0;
        }
        case TARGET_POINT:
            return 0;
        default:
            kind_error(h, 580);
            return 0;
    }
}

bool target_is_radar_platform(const target_handle* h) {
    if (h->kind != TARGET_MOBILE || target_object_gone(h)) return false;
    const drone* d = mobile_drone(h);
    return d && drone_is_radar_platform(d);
}

// The answer is worked out once and kept in the handle, which is why the handle isn't const. A
// change of the object's class or the point's height afterwards isn't noticed until the domain is
// set back to DOMAIN_UNKNOWN.
int32_t target_get_domain(target_handle* h) {
    if (h->domain != DOMAIN_UNKNOWN) return h->domain;
    switch (h->kind) {
        case TARGET_STATIC:
            h->domain = DOMAIN_SURFACE;
            break;
        case TARGET_MOBILE: {
            // Nothing left to ask; not kept, the handle may be pointed anew.
            if (target_object_gone(h)) return DOMAIN_SURFACE;
            const drone* d = mobile_drone(h);
            // No drone here means another mobile object such as a round, which counts as airborne
            // along with drone classes 1 and 2.
            bool air = !d || d->drone_class == 1 || d->drone_class == 2;
            h->domain = air ? DOMAIN_AIR : DOMAIN_SURFACE;
            break;
        }
        case TARGET_POINT:
            // Needs exact equality: a point one unit above the ground is already in the air.
            // Points meant for the surface must take their z from terrain_height.
            h->domain = h->z == terrain_height(h->x, h->y) ? DOMAIN_SURFACE : DOMAIN_AIR;
            break;
        default:
            kind_error(h, 640);
            return 0;
    }
    return h->domain;
}

bool target_is_laser_designated(const target_handle* h) {
    switch (h->kind) {
        case TARGET_STATIC:
            return (static_entry(h)->flags >> 11) & 1;
        case TARGET_MOBILE: {
            const drone* d = target_object_gone(h) ? nullptr : mobile_drone(h);
            return d && (d->flags & 1);
        }
        // Fixed points and empty handles just give false, without the error that the other queries
        // raise for an unknown kind.
        default:
            return false;
    }
}

namespace {
// Common body of the chaff and flare queries; the caller passes the drone test to apply and the
// number for the error text. Targets that aren't mobile or have gone count as having no decoy out.
bool decoy_active(const target_handle* h, bool (*active)(const drone*), int line) {
    if (h->kind != TARGET_MOBILE || target_object_gone(h)) return false;
    const object_instance* inst = mobile(h);
    if (inst->user_type == USER_DRONE_TYPE) return active(static_cast<const drone*>(inst->owner));
    if (inst->user_type == USER_ROUND_TYPE) {
        const weapon_round* r = static_cast<const weapon_round*>(inst->owner);
        // Rounds of types 7 and 8 are accepted as targets and give a quiet false; a round of
        // another type raises the error.
        if (r && (r->type == 7 || r->type == 8)) return false;
        fatal_error("Weapon targeted on another weapon! How'd that happen?", "targets", line);
        return false;
    }
    user_type_error(inst, 948, 952);
    return false;
}
}  // namespace

bool target_chaff_active(const target_handle* h) {
    return decoy_active(h, drone_chaff_active, 700);
}

bool target_flare_active(const target_handle* h) {
    return decoy_active(h, drone_flare_active, 730);
}

// Fixed points are equal when their coordinates match exactly, even in different slots. Other
// kinds are compared by object address, without their generations, so two empty handles are equal
// as well.
bool target_equal(const target_handle* a, const target_handle* b) {
    if (a == b) return true;
    if (a->kind != b->kind) return false;
    if (a->kind == TARGET_POINT) return a->x == b->x && a->y == b->y && a->z == b->z;
    return a->object == b->object;
}

const char* target_get_name(const target_handle* h, int long_name) {
    int32_t object;
    switch (h->kind) {
        case TARGET_NONE:
            return "No Target";
        case TARGET_STATIC:
            object = static_entry(h)->object;
            break;
        case TARGET_MOBILE: {
            if (target_object_gone(h)) return "No Target";
            const drone* d = mobile_drone(h);
            // In a network game a drone goes by its player's name. When there is none, the
            // object's name below is used.
            if (d && connection_type != 0) {
                const char* name = multidr_player_name(d);
                if (name) return name;
            }
            object = mobile(h)->object;
            break;
        }
        case TARGET_POINT:
            return "Fixed point target";
        default:
            return "Illegal target type";
    }
    // The number is checked before the table is read: out of range or with an empty entry, the
    // name comes from winfo_object_name instead.
    if (object < 0 || object >= objects3d_count || !objects3d_table[object])
        return winfo_object_name(object);
    return long_name ? objects3d_table[object]->long_name : objects3d_table[object]->name;
}

// Compares map sectors of 0x400000 units, not true distance. The distance is rounded to whole
// sectors, a half going down: 0x600000 gives 1 and 0x600001 gives 2. The target must then lie in
// the square of that many sectors around the point's own. With 0, two places either side of a
// sector border don't count as near.
bool target_near_sector(const target_handle* h, const int32_t* point, int32_t distance) {
    int32_t n = distance / 0x400000;
    if (distance % 0x400000 > 0x200000) n++;
    int32_t x, y, z;
    if (!target_get_position(h, &x, &y, &z)) return false;
    int32_t dx = (x >> 22) - (point[0] >> 22), dy = (y >> 22) - (point[1] >> 22);
    return dx <= n && dx >= -n && dy <= n && dy >= -n;
}

// Ignores the results of target_get_position, so both handles must be of a known kind or the end
// points stay unset.
bool target_line_of_sight(const target_handle* a, const target_handle* b) {
    int32_t pa[3], pb[3];
    target_get_position(a, &pa[0], &pa[1], &pa[2]);
    target_get_position(b, &pb[0], &pb[1], &pb[2]);
    return target_segment_clear(pa, pb, a, b);
}

// Counts the calls, including those that the terrain test ends early.
int64_t target_segment_tests = 0;

// Terrain is tested first and settles the matter alone when it blocks. The handles may be null;
// they serve to leave the object at a out of the search and to recognise the one at b, since
// hitting the target itself doesn't hide it.
bool target_segment_clear(const int32_t* a, const int32_t* b, const target_handle* ha,
                          const target_handle* hb) {
    target_segment_tests++;
    if (!terrain_line_of_sight(vector3{a[0], a[1], a[2]}, vector3{b[0], b[1], b[2]}, 3))
        return false;
    // Used for its address alone, so that the segment's start doesn't count as blocked by the
    // object it begins in.
    const object_instance* excluded = ha && ha->kind == TARGET_MOBILE ? mobile(ha) : nullptr;
    const gndobj_entry* b_static = hb && hb->kind == TARGET_STATIC ? static_entry(hb) : nullptr;
    // A gone target is no object of its own: what meets the segment hides it.
    const object_instance* b_mobile =
        hb && hb->kind == TARGET_MOBILE && !target_object_gone(hb) ? mobile(hb) : nullptr;
    object_instance* m = mobobj_segment_hit(a, b, excluded, nullptr);
    int32_t hit[3];
    gndobj_entry* s = gndobj_segment_hit(a, b, hit, nullptr);
    if (!m && !s) return true;
    if (m) {
        if (m != b_mobile) return false;
        if (!s) return true;
        const viewpoint* vp = b_mobile->vp;
        // Both a ground object and the target lie on the segment, so the nearer one decides. With
        // the target at 900 and the ground hit at 1000 the view is clear; the other way round it
        // is hidden. A tie goes to the target.
        int32_t to_b = vector_length(vp->x - a[0], vp->y - a[1], vp->z - a[2]);
        int32_t to_s = vector_length(hit[0] - a[0], hit[1] - a[1], hit[2] - a[2]);
        return to_b <= to_s;
    }
    if (b_mobile) return true;
    // The ground object hit must be the target itself. For a fixed point or no handle b_static is
    // null, so a ground object in the way blocks the segment.
    return s == b_static;
}

void target_drone_waypoint_state(const target_handle*) {}
