// Damage and destruction: the damage of a round to each object it reaches, direct hits, blasts
// and chain explosions, kills with their records and reactions, and the kill and impact effects.
#include "game/weapons/damage.h"

#include <algorithm>
#include <cmath>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/core/forces.h"
#include "game/core/state.h"
#include "game/mission/dbrecord.h"
#include "game/netplay/netplay.h"
#include "game/core/random.h"
#include "game/sound/sound.h"
#include "game/weapons/roundmove.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/effect3d.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndmarks.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"

// Both overrides are floors: damage_amount takes the larger of the weapon's own value and these,
// so zero leaves the weapon as it is. Each direct hit or blast has to zero them first, or one
// explosion would strengthen the next round.
int32_t damage_radius_override = 0;
int32_t damage_override = 0;
// Step of the warnings in damage_kill_reaction. It is silent at 0, then runs 1 to 4 and goes back
// to 1, so only the first allied kill after a reset passes without a message.
int32_t damage_friendly_fire = 0;
int32_t damage_killer_object = 0;

namespace {

// The entries are matched to damage_neighbour_calls by position alone. Several neighbours share a
// signature, for instance pass_kill with pass_gob and send_kill with end_flight, so a swap would
// compile and call the wrong routine.
constexpr damage_neighbour_calls default_calls = {
    drone_destroyed,
    human_killed,
    multidr_remote_kill,
    dbrecord_add_static_kill,
    dbrecord_add_static_kill_value,
    dbrecord_add_mobile_kill,
    dbrecord_add_mobile_kill_value,
    dbrecord_add_event_13,
    dbrecord_add_event_14,
    killpass_add_kill,
    killpass_add_gob,
    net_send_kill,
    gameloop_end_flight,
    comms_add_message,
    sound_play_random_hit,
    sound_play_message,
    sound_count_explosions,
};

// A strength of this value or more cannot be worn down. Stored damage on such an object stops at
// 254, one short of it.
constexpr int32_t INDESTRUCTIBLE = 255;
constexpr int32_t AIR_BURST_HEIGHT = 0x1400;  // 20 ft
constexpr int32_t DEBRIS_CAP = 0x9600;        // 150 ft
constexpr int32_t CENTRE_PAN = 0x8000;
// Enough for any blast over the demo world; more are left undamaged rather than overrun.
constexpr int AREA_MAX = 512;

// These object numbers go to human_killed instead of exploding in destruction_effects, and leave
// no ground mark in effect_spawn_at.
bool is_human(int32_t object) {
    return object == 640 || object == 743 || (object >= 916 && object <= 921) || object == 984 ||
           (object >= 987 && object <= 989);
}

// Null stands for both no instance and an instance that is no drone; callers rely on that single
// test before touching drone fields.
drone* drone_of(const object_instance* inst) {
    return inst && inst->user_type == 1 ? static_cast<drone*>(inst->owner) : nullptr;
}

// The caller picks the value for an object without a definition: strength_of asks for
// INDESTRUCTIBLE, so an unknown object is never destroyed, while the damage word falls back to 0,
// meaning no scoring and no explosion radius.
int32_t game_word(int32_t object, int word, int32_t missing) {
    const object_3d* def = objects3d_get(object);
    return def ? def->game[word] : missing;
}
int32_t strength_of(int32_t object) {
    return game_word(object, OBJ_GAME_STRENGTH, INDESTRUCTIBLE);
}
int32_t radius_of(int32_t object) {
    const object_3d* def = objects3d_get(object);
    return def ? def->radius : 0;
}

// The side sits in bits 1 and 2, giving 0 to 3; flags of 0x05, for example, give side 2. Static
// and mobile objects use the same layout.
int32_t side_of_flags(uint32_t flags) {
    return static_cast<int32_t>((flags >> 1) & 3);
}
// Gives 0 when there is no round, no launcher or an empty target, so unowned damage counts as side
// 0.
int32_t launcher_side(const weapon_round* r) {
    return r && r->launcher && r->launcher->kind != TARGET_NONE ? target_get_side(r->launcher) : 0;
}
bool players_round(const weapon_round* r) {
    return r && user_drone && r->launcher == drone_own_target_handle(user_drone);
}

// A launcher spares its own side, unless a player aims it or it is no drone.
bool spared(const weapon_round* r, int32_t side) {
    // A static launcher on the same side spares its own without exception. A mobile one does so
    // only when it is a drone with controlling_player at -1, so a player can hit friends.
    if (launcher_side(r) != side) return false;
    const target_handle* l = r ? r->launcher : nullptr;
    if (l && l->kind == TARGET_MOBILE) {
        const drone* d = drone_of(static_cast<const object_instance*>(l->object));
        return d && d->controlling_player == -1;
    }
    return true;
}

// The object or the drone is filled in according to the launcher's kind; recorded tells the caller
// whether there is anyone to credit in the kill record.
struct killer {
    gndobj_entry* object;
    drone* d;
    bool recorded;
};
// Needs a round. A mobile launcher that is no drone comes back with recorded false: the kill still
// goes ahead, but no record is written for it.
killer killer_of(const weapon_round* r) {
    const target_handle* l = r->launcher;
    if (l && l->kind == TARGET_STATIC)
        return {static_cast<gndobj_entry*>(l->object), nullptr, true};
    if (l && l->kind == TARGET_MOBILE) {
        drone* d = drone_of(static_cast<const object_instance*>(l->object));
        return {nullptr, d, d != nullptr};
    }
    fatal_error("Killed by something strange!", __FILE__, __LINE__);
    return {nullptr, nullptr, false};
}

// Game modes in which a kill is reported through pass_gob or pass_kill; both destroy routines ask
// here, so the two kinds of kill stay in step.
bool passes_kills() {
    return game_mode == 2 || game_mode == 3 || game_mode == 6;
}

// The code the other machine gets: 3 for its own player (or, pilot and gunner, ours).
int32_t pass_code(const weapon_round* r) {
    if (!r) return KILL_NONE;
    const target_handle* l = r->launcher;
    const drone* k = l && l->kind == TARGET_MOBILE
                         ? drone_of(static_cast<const object_instance*>(l->object))
                         : nullptr;
    const drone* partner = net_player_table[two_player_number == 1 ? 1 : 0].player_drone;
    if (k && (k == partner || (game_mode == 3 && k == user_drone))) return KILL_PLAYER;
    bool side_1 = launcher_side(r) == 1;
    // In mode 6 the sides are swapped for the receiver: a side 1 launcher is passed as
    // KILL_OTHER_SIDE. damage_kill_mobile swaps the task number in the same mode, and the two must
    // agree.
    if (game_mode == 6) side_1 = !side_1;
    return side_1 ? KILL_SIDE_1 : KILL_OTHER_SIDE;
}

// The differences are taken in double because two int32 coordinates can lie further apart than an
// int32 holds; the result saturates. Static objects are measured on the ground plane only, mobile
// ones with height as well.
int32_t ground_distance(const int32_t* a, const int32_t* b) {
    double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1];
    return saturate_int32(std::sqrt(dx * dx + dy * dy));
}
int32_t distance_3d(const int32_t* a, const int32_t* b) {
    double dx = double(a[0]) - b[0], dy = double(a[1]) - b[1], dz = double(a[2]) - b[2];
    return saturate_int32(std::sqrt(dx * dx + dy * dy + dz * dz));
}

int32_t clamp_byte(int32_t v) {
    return std::clamp(v, 0, 255);
}

// The objects of an area pass, gathered before any is damaged: a kill may unlink an object
// and the searches keep a single state.
struct area {
    gndobj_entry* statics[AREA_MAX];
    // Each search call overwrites the same place buffer, so the position is copied here next to
    // its object.
    int32_t places[AREA_MAX][3];
    int static_count = 0;
    object_instance* mobiles[AREA_MAX];
    int mobile_count = 0;

    // The skipped entry is the object hit directly, which has already taken its damage. Destroyed
    // and indestructible objects are left out too, so an area pass never dents the latter.
    void gather_statics(const int32_t* at, int32_t radius, const gndobj_entry* skip) {
        if (radius <= 0) return;
        int32_t place[3];
        // The last argument is 0 to begin a search and 1 to carry on with it. Damaging inside this
        // loop could start another search and lose the place.
        for (gndobj_entry* e = gndobj_search(at, radius, place, 0); e;
             e = gndobj_search(at, radius, place, 1)) {
            if (e == skip || (e->flags & GNDOBJ_DESTROYED) ||
                strength_of(e->object) >= INDESTRUCTIBLE)
                continue;
            if (static_count == AREA_MAX) continue;
            statics[static_count] = e;
            std::copy(place, place + 3, places[static_count]);
            static_count++;
        }
    }
    void gather_mobiles(const int32_t* at, int32_t radius, const object_instance* skip) {
        if (radius <= 0) return;
        for (object_instance* i = mobobj_search(at, radius, 0); i;
             i = mobobj_search(at, radius, 1)) {
            if (i == skip || (i->flags & INST_HIDDEN) || mobile_count == AREA_MAX) continue;
            mobiles[mobile_count++] = i;
        }
    }
    // Order counts: an object destroyed early in the list sets the overrides, and those after it
    // take the stronger damage. The list itself is not widened by that.
    int32_t damage_statics(weapon_round* r, const int32_t* at) {
        int32_t total = 0;
        for (int i = 0; i < static_count; i++)
            total += damage_static_object(statics[i], places[i], r, at);
        return total;
    }
    // An object hidden since the gathering, for example as the linked drone of an earlier victim,
    // is still in the list; damage_mobile_object finds it hidden and deals it nothing.
    int32_t damage_mobiles(weapon_round* r, const int32_t* at) {
        int32_t total = 0;
        for (int i = 0; i < mobile_count; i++) total += damage_mobile_object(mobiles[i], r, at);
        return total;
    }
};

void reset_overrides() {
    damage_radius_override = 0;
    damage_override = 0;
}

void play_explosion(int32_t size, const int32_t* at) {
    if (size != 0 && !damage_calls.explosions_busy())
        damage_calls.play_hit(effect_sound_volume(size, at), effect_sound_pan(at));
}

// A burst in the air stands still; near the ground it stands on it, unless the camera looks
// down so steeply that a flat sprite would show edge-on.
void burst(const int32_t* at, int32_t size, int32_t flak) {
    // The height is worked out in 64 bits because position minus terrain can leave the int32
    // range.
    if (size <= 0 || !effect3d_in_world(at[0], at[1])) return;
    if (int64_t(at[2]) - terrain_height(at[0], at[1]) < AIR_BURST_HEIGHT && effect_camera_level())
        explosion_start_ground(at, size);
    else
        explosion_start_air(at, size, nullptr, flak);
}

// Declared ahead because destroy_linked and destruction_effects call each other.
void destruction_effects(object_instance* inst, int32_t code, int depth);

// The linked drone gets the same kill code as its owner, recorded by value. The depth test ends
// the recursion even if links form a loop: depths 0 to 4 pass, so at most five levels follow the
// first victim.
void destroy_linked(drone* d, int32_t code, int depth) {
    if (!d || (d->inst.flags & INST_HIDDEN) || depth > 4) return;
    damage_calls.mobile_kill_value(&d->inst, code);
    destruction_effects(&d->inst, code, depth + 1);
}

// Turns a kill that is already recorded into its visible result, by object number. An instance
// without a drone is left untouched.
void destruction_effects(object_instance* inst, int32_t code, int depth) {
    drone* v = drone_of(inst);
    if (!v) return;
    int32_t object = inst->object;
    if (is_human(object)) {
        damage_calls.human_killed(v, code);
        return;
    }
    // These two are destroyed and explode like an ordinary drone, then take their first linked
    // drone with them.
    if (object == 852 || object == 966) {
        damage_calls.drone_destroyed(v);
        effect_explosion_at_mobile(inst, v->speed);
        destroy_linked(v->linked[0], code, depth);
        return;
    }
    // This object is hidden here by hand rather than through drone_destroyed, and shows no
    // explosion of its own. The hidden flag must be set before the links are followed, so that a
    // link leading back to it stops at once.
    if (object == 1013) {
        inst->flags |= INST_HIDDEN;
        v->dead = 1;
        // The count of live members is kept from going below zero.
        if (v->home_task && v->home_task->live > 0) v->home_task->live--;
        v->speed = 0;
        v->move_word = 0;
        destroy_linked(v->linked[0], code, depth);
        destroy_linked(v->linked[1], code, depth);
        return;
    }
    // Remote players' aircraft in network games are the link's to destroy.
    if (object == 473 || (game_mode != 4 && game_mode != 5)) damage_calls.drone_destroyed(v);
    // The explosion is shown even when drone_destroyed was held back above.
    effect_explosion_at_mobile(inst, v->speed);
}

// Within a box side that a damaged definition might give the wrong way round.
int32_t box_clamp(int32_t v, int32_t lo, int32_t hi) {
    // With the limits reversed the lower one wins, a defined result, where std::clamp would have
    // undefined behaviour.
    return std::max(lo, std::min(v, hi));
}

// Matrix elements 3 and 4 serve as the x and y of the forward axis, and x goes first, as for the
// velocity in round_impact_effect.
binary_angle heading_of(const viewpoint& vp) {
    return fix_atan2(vp.m.m[3], vp.m.m[4]);
}

// The object number and heading are copied before the damage is dealt, since a destroyed static
// object moves on to its next state. The position is still a pointer to the live one.
struct hit_object {
    int32_t object;
    const int32_t* at;
    binary_angle heading;
    int32_t flak;
};

// After a direct hit: debris from a heavy hit that did not destroy, then everything else within
// twice the blast radius, or twice the victim's explosion radius when it went up.
void hit_aftermath(weapon_round* r, const int32_t* impact, const hit_object& hit, int32_t d,
                   bool destroyed, const gndobj_entry* skip_static,
                   const object_instance* skip_mobile) {
    // Worked in 64 bits, as doubling a large radius can overflow, then cut to INT32_MAX. A weapon
    // of radius 0x1400 reaches 0x2800, but if the victim's explosion radius is 0x6400 (100 ft) the
    // reach becomes 0xc800.
    int64_t reach = 2 * int64_t(weapon_table[r->type].blast_radius);
    if (destroyed)
        reach = std::max(reach, 2 * int64_t(damage_explosion_radius(hit.object)));
    else if (d > 10)
        effect_spawn_debris(hit.at, radius_of(hit.object) / 4, hit.object, hit.heading, hit.flak);
    int32_t within = static_cast<int32_t>(std::min<int64_t>(reach, INT32_MAX));
    area a;
    // Both lists are complete before either is damaged. The overrides left by the direct victim
    // are still in force here, which is how its explosion harms its neighbours.
    a.gather_statics(impact, within, skip_static);
    a.gather_mobiles(impact, within, skip_mobile);
    a.damage_statics(r, impact);
    a.damage_mobiles(r, impact);
}

}  // namespace

damage_neighbour_calls damage_calls = default_calls;

void damage_calls_use_default() {
    damage_calls = default_calls;
}

// A word of 0x6401 is a scoring object with a radius of 0x6400, or 100 ft. The top bit is masked
// off as well, so the result is never negative.
int32_t damage_explosion_radius(int32_t object) {
    // Feet in bits 8 and up: masking the flags off leaves world units.
    return static_cast<int32_t>(static_cast<uint32_t>(game_word(object, OBJ_GAME_DAMAGE, 0)) &
                                0x7fffff00u);
}

// Starts from the weapon's damage and its penetration less the armour, weakens both with distance,
// then halves the damage for each point of penetration lacking. For damage 40, a margin of 1 and a
// distance of 1.5 radii: 20 with margin 0, then 10 with margin -1, and a final shift gives 5.
int32_t damage_amount(int32_t object, weapon_round* r, int32_t distance) {
    const object_3d* def = objects3d_get(object);
    if (!def || r->type <= 0 || r->type >= WEAPON_TYPES) return 0;
    const weapon_info& w = weapon_table[r->type];
    int64_t radius = std::max(w.blast_radius, damage_radius_override);
    // Nothing is harmed beyond twice the radius, in any game mode. A chain explosion extends this
    // through the radius override.
    if (distance > 2 * radius) return 0;
    int32_t p = (def->game[OBJ_GAME_ARMOURED] ? w.armour_pierce : w.penetration) -
                def->game[OBJ_GAME_ARMOUR];
    int32_t d = std::max<int32_t>(w.damage, damage_override);
    if (w.kind == 2) {
        // Kind 2 is a gamble: for d = 10 the draw runs from -10 to 10, and the 11 values up to
        // zero do no damage.
        int32_t v = game_random() % (2 * d + 1) - d;
        d = std::max(v, 0);
    }
    // Between half the radius and the full radius only this step applies; beyond the radius the
    // next one is added to it.
    if (distance > radius / 2) d /= 2, p--;
    if (distance > radius) d /= 2, p--;
    // A shift by the full width of an int32 or more is undefined, so a large shortfall of
    // penetration gives zero directly.
    if (p <= 0) d = -p >= 31 ? 0 : d >> -p;
    // In these modes everything worked out above is replaced, leaving only the distance limit.
    // Types 1 and 19 do one point on a quarter of the draws; other types do 12 to 35 for a
    // non-negative draw, whatever the armour.
    if (game_mode == 1 || game_mode == 4 || game_mode == 5) {
        int32_t draw = round_random(r);
        d = r->type == 1 || r->type == 19 ? (draw % 4 == 0 ? 1 : 0) : 12 + draw % 24;
    } else if (launcher_side(r) == 2) {
        // The product is taken in 64 bits and truncated: 15 points at 50 percent become 7.
        d = static_cast<int32_t>(int64_t(d) * forces_damage_percent() / 100);
    }
    return d;
}

// Called for an object about to be destroyed. If its strength exceeds the damage override, half of
// it becomes the new damage floor and its explosion radius the new radius floor. After a reset, a
// victim of strength 80 makes every later object in the pass face at least 40 before distance and
// armour.
void damage_check_indestructible(int32_t object) {
    int32_t strength = strength_of(object);
    if (strength > damage_override) {
        damage_override = strength / 2;
        damage_radius_override = damage_explosion_radius(object);
    }
}

int32_t damage_static_object(gndobj_entry* e, const int32_t* position, weapon_round* r,
                             const int32_t* impact) {
    // The destroyed test keeps an object from being killed twice when several explosions of one
    // pass reach it.
    if ((e->flags & GNDOBJ_DESTROYED) || spared(r, side_of_flags(e->flags))) return 0;
    int32_t d = damage_amount(e->object, r, ground_distance(position, impact));
    int32_t strength = strength_of(e->object);
    // Earlier damage is kept in the flags, shifted up by three bits. With 30 stored and 25 dealt,
    // an object of strength 50 is destroyed, while one of strength 60 stores 55.
    int32_t total = d + ((e->flags & GNDOBJ_DAMAGE_MASK) >> 3);
    if (total >= strength && strength < INDESTRUCTIBLE) {
        // Has to come before the destruction, which moves the object to its next state.
        damage_check_indestructible(e->object);
        damage_destroy_static(e, position, r);
        return d;
    }
    // An indestructible object keeps its dents but never reaches its strength.
    total = std::min(clamp_byte(total), strength >= INDESTRUCTIBLE ? INDESTRUCTIBLE - 1 : 255);
    // Only the damage bits are replaced; side and state bits stay. The clamp above keeps the total
    // to eight bits, so it cannot spill into the flags beyond.
    e->flags = static_cast<uint16_t>((e->flags & ~GNDOBJ_DAMAGE_MASK) | (total << 3));
    return d;
}

// The object a hit on a drone is reckoned on. The other machines of a lock-step game see the
// user's jet as the object its vehicle is bound to there, so this one reckons its hits so too:
// the same hit then kills it, or not, on every machine.
int32_t reckoned_object(const object_instance* inst, const drone* v) {
    // The index test guards the table lookup below; outside a lock-step game, or for another drone
    // than the user's, the instance's own object number holds.
    if (v != user_drone || !links_lock_step() || net_own_index < 0 || net_own_index >= NET_PLAYERS)
        return inst->object;
    return multidr_bound_object(net_player_table[net_own_index].vehicle_type);
}

int32_t damage_mobile_object(object_instance* inst, weapon_round* r, const int32_t* impact) {
    drone* v = drone_of(inst);
    if (!v || (inst->flags & INST_HIDDEN) || spared(r, side_of_flags(inst->flags))) return 0;
    int32_t object = reckoned_object(inst, v);
    int32_t d = damage_amount(object, r, distance_3d(&inst->vp->x, impact));
    // A computer-controlled 990 under fire from side 2 takes a half or a third of the damage, by
    // the round's chance: 30 becomes 15 or 10. The chance is drawn only when all the other
    // conditions hold.
    if (gameflow_get() != 8 && object == 990 && v->controlling_player == -1 &&
        launcher_side(r) == 2)
        d /= 2 + (round_chance(r) ? 1 : 0);
    int32_t strength = strength_of(object);
    int32_t total = d + v->damage;
    if (total >= strength && strength < INDESTRUCTIBLE) {
        damage_check_indestructible(object);
        // For an invulnerable player this returns without effect, and the damage stored before the
        // hit stays as it was because the new total is not written.
        damage_kill_mobile(inst, r);
        // Notes which drone or object shot the player down and with what weapon type. This is
        // separate from the kill record, which damage_kill_mobile does not write for the user's
        // drone.
        if (v == user_drone && !player_invulnerable && r) {
            const target_handle* l = r->launcher;
            if (l && l->kind == TARGET_STATIC)
                damage_calls.killed_by_object(static_cast<gndobj_entry*>(l->object), r->type);
            else if (l && l->kind == TARGET_MOBILE) {
                drone* k = drone_of(static_cast<const object_instance*>(l->object));
                if (k) damage_calls.killed_by_drone(k, r->type);
            } else
                fatal_error("Killed by something strange!", __FILE__, __LINE__);
        }
        return d;
    }
    total = std::min(clamp_byte(total), strength >= INDESTRUCTIBLE ? INDESTRUCTIBLE - 1 : 255);
    v->damage = static_cast<uint8_t>(total);
    if (v == user_drone) {
        // Follows the storing of the new total, so the random failures are drawn with this hit
        // already counted.
        damage_player_hit();
        if (d >= 10) damage_calls.play_hit(63, CENTRE_PAN);
    }
    return d;
}

int32_t damage_hit_static(gndobj_entry* e, const int32_t* position, weapon_round* r,
                          const int32_t* impact) {
    reset_overrides();
    int32_t object = e->object, side = side_of_flags(e->flags);
    // The stored heading is a 16-bit angle and is moved to the top of a 32-bit one: 0x4000 becomes
    // 0x40000000, a quarter turn in both.
    binary_angle heading = binary_angle(e->heading) << 16;
    int32_t d = damage_static_object(e, position, r, impact);
    bool destroyed = e->flags & GNDOBJ_DESTROYED;
    hit_aftermath(r, impact, {object, position, heading, 0}, d, destroyed, e, nullptr);
    // Comes after the aftermath and uses the side and object number read before the hit. A static
    // object has no drone, so the group's call at the end of the reaction is left out.
    if (destroyed) damage_kill_reaction(r, side, object, nullptr);
    return d;
}

int32_t damage_hit_mobile(object_instance* inst, weapon_round* r, const int32_t* impact) {
    reset_overrides();
    int32_t object = inst->object, side = side_of_flags(inst->flags);
    drone* owner = drone_of(inst);
    binary_angle heading = heading_of(*inst->vp);
    int32_t d = damage_mobile_object(inst, r, impact);
    // The return value is only the damage dealt, so the hidden flag is what tells that the object
    // was destroyed.
    bool destroyed = inst->flags & INST_HIDDEN;
    // destruction_effects gives these no explosion, so the burst is placed here, sized by the
    // weapon and shown whether or not the hit killed.
    if (is_human(object) || object == 1013)
        effect_spawn_at(&inst->vp->x, weapon_table[r->type].blast_radius, heading, object, 0);
    hit_aftermath(r, impact, {object, &inst->vp->x, heading, 1}, d, destroyed, nullptr, inst);
    if (destroyed) damage_kill_reaction(r, side, object, owner);
    return d;
}

int32_t damage_apply_blast(const int32_t* impact, weapon_round* r) {
    // A dispenser bursts through its bomblets.
    if (r->type == 11) return 0;
    reset_overrides();
    round_impact_effect(r, 0, 0, impact);
    int64_t radius = weapon_table[r->type].blast_radius;
    area a;
    // Mobile objects are gathered to five radii although damage_amount stops at two: the outer
    // ones are hurt only if a destruction during the pass raises the radius override. For a radius
    // of 0x1000 that is 0x5000, against 0x2000 for static objects.
    a.gather_mobiles(impact, static_cast<int32_t>(std::min<int64_t>(5 * radius, INT32_MAX)),
                     nullptr);
    a.gather_statics(impact, static_cast<int32_t>(std::min<int64_t>(2 * radius, INT32_MAX)),
                     nullptr);
    return a.damage_mobiles(r, impact) + a.damage_statics(r, impact);
}

void damage_destroy_static(gndobj_entry* e, const int32_t* position, weapon_round* r) {
    if (e->flags & GNDOBJ_DESTROYED) return;
    if (r) {
        killer k = killer_of(r);
        // Recorded before the explosion, while the entry still describes the intact object.
        if (k.recorded) damage_calls.static_kill(e, k.object, k.d);
    }
    // A static object is identified to the receiver by its x and y, not by a number.
    if (passes_kills()) damage_calls.pass_gob(position[0], position[1], pass_code(r));
    links_network_hook(position);
    effect_explosion_at_object(e, position);
    // Set last, so the record and the explosion work on an object still marked as standing; from
    // here on further damage or destruction returns at once.
    e->flags |= GNDOBJ_DESTROYED;
}

void damage_destroy_static_quiet(gndobj_entry* e, const int32_t* position, int32_t value) {
    if (e->flags & GNDOBJ_DESTROYED) return;
    damage_calls.static_kill_value(e, value);
    links_network_hook(position);
    effect_explosion_at_object(e, position);
    e->flags |= GNDOBJ_DESTROYED;
}

// The user's own drone ends the flight and returns early. Any other drone is recorded, passed on
// where the mode asks for it, and then given its destruction effects.
void damage_kill_mobile(object_instance* inst, weapon_round* r) {
    drone* v = drone_of(inst);
    if (!v || (inst->flags & INST_HIDDEN)) return;
    const target_handle* l = r ? r->launcher : nullptr;
    if (v == user_drone) {
        if (player_invulnerable) return;
        // Read before end_flight, which may set the reason; a flight that had already ended for
        // another cause keeps its own detail.
        bool ends_here = end_reason == 0;
        damage_calls.end_flight(END_SHOT_DOWN);
        damage_killer_object = l && l->kind != TARGET_NONE ? target_get_object_type(l) : 0;
        // The debriefing names the killer when this is what ended the flight.
        if (ends_here && end_reason == END_SHOT_DOWN) end_detail = damage_killer_object;
        v->damage = v->previous_damage = 0;
        // A mobile launcher that is no drone suppresses send_kill, as does a drone already marked
        // dead.
        bool by_object = l && l->kind == TARGET_MOBILE &&
                         !drone_of(static_cast<const object_instance*>(l->object));
        if (!v->dead && !by_object) damage_calls.send_kill(v->number);
        // The other machines of a lock-step game take the jet out of their world at this hit:
        // so does this one, or their computer aircraft would go on seeing it otherwise.
        if (links_lock_step()) damage_calls.drone_destroyed(v);
        return;
    }
    int32_t code = KILL_NONE;
    if (r) {
        killer k = killer_of(r);
        if (k.recorded) damage_calls.mobile_kill(inst, k.object, k.d);
        code = k.d && k.d == user_drone ? KILL_PLAYER
               : launcher_side(r) == 1  ? KILL_SIDE_1
                                        : KILL_OTHER_SIDE;
    }
    if (passes_kills()) {
        int32_t task = v->task_number;
        // Tasks 0 and 1 trade places for the receiver in mode 6; higher numbers pass unchanged.
        if (game_mode == 6 && task < 2) task = 1 - task;
        damage_calls.pass_kill(task, v->number, pass_code(r));
    }
    if (players_round(r)) damage_calls.remote_kill(v);
    // Left to the end because it can hide the drone and clear its state, which the records and
    // messages above still read.
    destruction_effects(inst, code, 0);
}

void damage_destroy_mobile(object_instance* inst, int32_t code) {
    if (!drone_of(inst) || (inst->flags & INST_HIDDEN)) return;
    if (code < KILL_NONE || code > KILL_PLAYER) code = KILL_NONE;
    damage_calls.mobile_kill_value(inst, code);
    destruction_effects(inst, code, 0);
}

void damage_kill_reaction(weapon_round* r, int32_t side, int32_t object, drone* owner) {
    // Objects without the scoring bit bring neither score nor speech.
    if (!(game_word(object, OBJ_GAME_DAMAGE, 0) & OBJ_DAMAGE_SCORING)) return;
    auto say = [](const char* text, int32_t sample) {
        damage_calls.message(text, 3, 200);
        damage_calls.play_message(sample);
    };
    if (players_round(r)) {
        // Integer arithmetic, so the order of operations matters: forces_type 0 gives 6000 / 15 +
        // 1 = 401 and forces_type 4 gives 10000 / 15 + 1 = 667.
        quickstart_score += 1000 * (forces_type + 6) / 15 + 1;
        if (side == 1) {
            switch (damage_friendly_fire) {
                case 1:
                    say("HIT ALLIED TGT", 204);
                    break;
                case 2:
                    say("CEASE FIRE", 203);
                    break;
                case 3:
                    say("HOLD YOUR FIRE", 205);
                    break;
                case 4:
                    say("FRIENDLY FIRE", 206);
                    // The increment after the switch turns this into 1, so the next allied kill
                    // starts again at the first warning.
                    damage_friendly_fire = 0;
                    break;
                default:
                    break;
            }
            damage_friendly_fire++;
        } else if (object >= 30 && object <= 38) {
            if (game_random() % 5 == 1) damage_calls.play_message(99);
        } else {
            // Entry 0 only fills the place of an unused index. Draws 1 to 3 out of 8 speak; the
            // other five stay silent.
            constexpr int32_t samples[] = {0, 65, 74, 119};
            int32_t k = game_random() % 8;
            if (k >= 1 && k <= 3) damage_calls.play_message(samples[k]);
        }
    } else {
        // Kills by anyone but the player speak on 8 of 20 draws.
        constexpr int32_t samples[] = {0, 61, 62, 94, 98, 103, 117, 121, 124};
        int32_t k = game_random() % 20;
        if (k >= 1 && k <= 8) damage_calls.play_message(samples[k]);
    }
    if (side != 1 || !owner) return;
    // The victim's group calls out: aircraft of the player's own task always do.
    enum : int32_t { FIXED_WING = 1, HELICOPTER = 2, SHIP = 3 };
    if (owner->drone_class == SHIP) {
        int32_t k = game_random() % 5;
        if (k == 1) damage_calls.play_message(164);
        if (k == 2) damage_calls.play_message(163);
        return;
    }
    // Other drone classes have no call.
    if (owner->drone_class != FIXED_WING && owner->drone_class != HELICOPTER) return;
    // The null test matters: without it a drone with no task would match a null result from
    // task_user.
    if (owner->drone_class == FIXED_WING && owner->home_task && owner->home_task == task_user()) {
        damage_calls.play_message(123);
        return;
    }
    constexpr int32_t samples[] = {0, 123, 125, 107};
    int32_t k = game_random() % 5;
    if (k >= 1 && k <= 3) damage_calls.play_message(samples[k]);
}

bool effect_camera_level() {
    int32_t up = views_camera_viewpoint.m.m[5];
    // The absolute value of INT32_MIN does not fit an int32, so it is replaced by the maximum.
    // Dropping the sign treats looking up and looking down alike.
    int32_t magnitude = up == INT32_MIN ? INT32_MAX : std::abs(up);
    return fix_asin(magnitude) < 0x15555555u;  // 30 degrees
}

void effect_ground_mark(const int32_t* at, int32_t size, binary_angle heading) {
    // The range tests here and below depend on the order of feature_kind: river to ocean takes a
    // scorch instead of a crater or wreck, and road to taxiway sets the crater's last argument to
    // 1.
    feature_kind f = feature_at_point(at[0], at[1]);
    if (f >= FEATURE_RIVER && f <= FEATURE_OCEAN) {
        crater_add_scorch(at);
        return;
    }
    // Size 0 is the request for a wreck mark, the only one that uses the heading.
    if (size == 0) {
        matrix3 m;
        matrix_rotation_heading(heading, m);
        crater_add_wreck(at, m);
        return;
    }
    crater_add(at, size, f >= FEATURE_ROAD && f <= FEATURE_TAXIWAY ? 1 : 0);
}

void round_impact_effect(weapon_round* r, int32_t no_effect, int32_t no_crater,
                         const int32_t* position) {
    const weapon_info& w = weapon_table[r->type];
    binary_angle heading = 0;
    // A weapon of this class has no flight direction to use, so its heading stays 0, and it
    // ignores no_effect.
    if (w.wclass != WCLASS_NO_FLIGHT) {
        if (no_effect) return;
        heading = fix_atan2(r->velocity[0], r->velocity[1]);
    }
    const int32_t* p = position ? position : &r->vp.x;
    int32_t radius = w.blast_radius;
    if (int64_t(p[2]) - terrain_height(p[0], p[1]) >= AIR_BURST_HEIGHT) {
        if (radius > 0) explosion_start_air(p, radius, nullptr, 0);
        // In the air, type 14 adds ten bursts of half size, offset up to 50 ft on each ground
        // axis, and type 15 adds twenty of full size, offset up to 500 ft. The scatter draws on
        // lib_looks_random_step, not on the game_random that damage uses.
        const int count = r->type == 14 ? 10 : r->type == 15 ? 20 : 0;
        const int32_t spread = r->type == 14 ? 0x3200 : 0x1f400;
        const int32_t size = r->type == 14 ? radius / 2 : radius;
        for (int i = 0; i < count && size > 0; i++) {
            int32_t at[3] = {
                effect3d_wrap_add(p[0], int32_t((lib_looks_random_step() >> 1) % (spread + 1))),
                effect3d_wrap_add(p[1], int32_t((lib_looks_random_step() >> 1) % (spread + 1))),
                effect3d_wrap_add(p[2], int32_t((lib_looks_random_step() >> 1) % 0x1771))};
            explosion_start_air(at, size, nullptr, 0);
        }
    } else {
        if (radius > 0) {
            if (effect_camera_level())
                explosion_start_ground(p, radius);
            else
                explosion_start_air(p, radius, nullptr, 0);
        }
        // A round without a blast leaves no mark (a zero size would make a wreck).
        if (!no_crater && radius / 2 > 0) effect_ground_mark(p, radius / 2, heading);
    }
    play_explosion(radius, p);
}

void effect_spawn_at(const int32_t* at, int32_t size, binary_angle heading, int32_t object,
                     int32_t flak) {
    if (size <= 0 || !effect3d_in_world(at[0], at[1])) return;
    if (int64_t(at[2]) - terrain_height(at[0], at[1]) >= AIR_BURST_HEIGHT) {
        explosion_start_air(at, size, nullptr, flak);
        return;
    }
    burst(at, size, flak);
    // The mark is half the size of the burst. Air bursts have returned above, so they leave none.
    if (!is_human(object)) effect_ground_mark(at, size / 2, heading);
}

void effect_spawn_debris(const int32_t* at, int32_t size, int32_t object, binary_angle heading,
                         int32_t flak) {
    int32_t capped = std::min(size, DEBRIS_CAP);
    effect_spawn_at(at, capped, heading, object, flak);
    if (size < DEBRIS_CAP) return;
    // Sizes below the cap have returned, so capped equals DEBRIS_CAP here and the count is (1 + 1)
    // squared, four extra bursts.
    const int n = (capped / DEBRIS_CAP + 1) * (capped / DEBRIS_CAP + 1);
    const object_3d* def = object ? objects3d_get(object) : nullptr;
    for (int i = 0; i < n; i++) {
        int32_t p[3];
        if (!def) {
            // Without a definition the bursts are pushed clear of the centre. For a size of
            // 0x9600, s is 19200 and each axis draws -19200 to 19200 in steps of 256; a nonzero
            // draw then moves a further 38400 outwards.
            int32_t s = std::min<int32_t>(size / 2, capped * 3 / 4);
            for (int k = 0; k < 3; k++) {
                int32_t v = lib_looks_rand() % (2 * (s >> 8) + 1) * 256 - s;
                int32_t push = v > 0 ? DEBRIS_CAP : v < 0 ? -DEBRIS_CAP : 0;
                p[k] = effect3d_wrap_add(at[k], v + push);
            }
            p[2] = std::clamp(p[2], 0, 0x7ffffffe);
        } else {
            // A random point of the object, in its own frame, then turned by its heading.
            binary_angle bearing = static_cast<binary_angle>(lib_looks_random_step());
            // The distance lies between 300 ft and the object's radius, whichever is larger. The
            // box limits below pull it back, so on a small object many points end up on the edge.
            // Adding 1 to the span avoids a modulo by zero.
            int64_t lo = std::min(0x12c00, def->radius), hi = std::max(0x12c00, def->radius);
            int32_t dist = static_cast<int32_t>(lo + (lib_looks_random_step() >> 1) % (hi - lo + 1));
            int32_t x = box_clamp(fix_mul(dist, fix_sin(bearing)), def->min_x, def->max_x);
            int32_t y = box_clamp(fix_mul(dist, fix_cos(bearing)), def->min_y, def->max_y);
            int32_t h =
                def->height > 0 ? int32_t((lib_looks_random_step() >> 1) % uint32_t(def->height)) : 0;
            int32_t z = box_clamp(h, def->min_z, def->max_z);
            // Heading 0 leaves the point as it is; a quarter turn carries a point on the +y axis
            // to +x.
            int32_t c = fix_cos(heading), s = fix_sin(heading);
            p[0] = effect3d_wrap_add(at[0], fix_mul(x, c) + fix_mul(y, s));
            p[1] = effect3d_wrap_add(at[1], fix_mul(y, c) - fix_mul(x, s));
            p[2] = effect3d_wrap_add(at[2], z);
        }
        effect_spawn_at(p, capped, heading, object, flak);
    }
}

void effect_explosion_at_object(gndobj_entry* e, const int32_t* position) {
    // Both are read before gndobj_next_state, so the explosion is sized by the object that was
    // destroyed.
    int32_t object = e->object, radius = radius_of(object);
    gndobj_next_state(e);
    effect_spawn_debris(position, radius, object, binary_angle(e->heading) << 16, 0);
    play_explosion(radius, position);
}

void effect_explosion_at_mobile(object_instance* inst, int32_t) {
    // The bursts stand still whatever the wreck's speed.
    int32_t radius = radius_of(inst->object);
    effect_spawn_debris(&inst->vp->x, radius, inst->object, heading_of(*inst->vp), 0);
    play_explosion(radius, &inst->vp->x);
}

int32_t effect_sound_volume(int32_t size, const int32_t* p) {
    if (size <= 0) return 0;
    const viewpoint& c = views_camera_viewpoint;
    int32_t d = approx_dist3d(effect3d_wrap_sub(p[0], c.x), effect3d_wrap_sub(p[1], c.y),
                              effect3d_wrap_sub(p[2], c.z));
    // Distance is counted in units of one and a half burst sizes, so a larger explosion carries
    // further. With a size of 0x1000 and a distance of 245760, q is 40 and the volume is 64 - 10 =
    // 54.
    int64_t q = static_cast<int64_t>(d / (1.5 * size));
    int64_t v = q <= 2 ? 63 : q >= 256 ? 1 : 64 - q / 4;
    // The upper limit turns the 64 that q = 3 gives into 63, and the lower one keeps distant
    // bursts at 10, so the 1 for very large q is never returned.
    return static_cast<int32_t>(std::clamp<int64_t>(v, 10, 63));
}

int32_t effect_sound_pan(const int32_t* p) {
    return sound_pan_from_position(p);
}
