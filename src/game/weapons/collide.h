// Round collision: the world's edge, mobile and ground objects, energy and range, the terrain.
#pragma once
#include <cstdint>

#include "library/3dvisual/mobobjs.h"

struct gndobj_entry;
struct object_instance;
struct weapon_round;

// What a hit or an impact does, by the damage code. Tests listen in.
struct round_damage_calls {
    void (*hit_mobile)(object_instance* inst, weapon_round* r, const int32_t* at);
    void (*hit_static)(gndobj_entry* e, const int32_t* hit, weapon_round* r, const int32_t* at);
    void (*blast)(const int32_t* at, weapon_round* r);
    void (*impact_effect)(weapon_round* r);
};
extern round_damage_calls round_damage;
void round_damage_use_default();
// Makes one of the damage calls. The segment tests damage makes on its way (who retaliates,
// who sees whom) walk the mobile lists as they always did.
template <class Call, class... Args>
void round_damage_call(Call call, Args... args) {
    bool was = mobobj_index_rest(true);
    call(args...);
    mobobj_index_rest(was);
}

// True when the round has ended (been freed) on the step d.
bool round_check_collision(weapon_round* r, const int32_t* d);
// The same with the step in registers, as the rounds' update has it: a step stored just before
// the call and read back at once as a wider word waits on the store.
bool round_check_step(weapon_round* r, int32_t dx, int32_t dy, int32_t dz);
// The terrain test of the step d from the round's position; the hit point and the clipped
// displacement are kept for the tests after it.
bool round_terrain_hit(const int32_t* d, weapon_round* r);
bool terrain_segment_bracket(const int32_t* a, const int32_t* b, int32_t* before, int32_t* after,
                             const weapon_round* r);
bool round_timed_impact(weapon_round* r);
// The last terrain hit point and clipped displacement.
extern int32_t collision_hit[3];
extern int32_t collision_clipped[3];
