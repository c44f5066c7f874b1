/*
 * Keeps a table of carriers and ties aircraft to the deck slots of each one. ship_setup records a
 * ship whose instance has empty sub-instance places; parking hangs an aircraft's instance in such
 * a place, so the ship's instance tree carries it along. A drone holds only two indices, its
 * carrier and its slot, and these outlast a launch, so ship_repark can bring it back. Run
 * ship_init first, then ship_setup for the ships, then the parking calls. The player's aircraft
 * has its own paths for starting and landing, which may trade slots with another drone.
 */
#include "game/drone/ship.h"

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

// Drones refer to a record by its index here and hung instances point at its placements, so
// records are appended or cleared in place and not moved.
carrier carrier_table[CARRIERS_MAX];
int32_t carrier_count = 0;

namespace {
constexpr const char* SOURCE = "\\source\\drone\\ship";

// Gives a record both for the ship itself and for aircraft assigned to it, so callers that mean
// the ship must also compare c->ship. An index at or above carrier_count means no carrier.
carrier* record_of(const drone* d) {
    if (!d || d->carrier >= carrier_count) return nullptr;
    return &carrier_table[d->carrier];
}

// The slots of a carrier's present instance: its empty variable places, in order.
void find_slots(carrier& c, drone* s) {
    const object_3d* def = objects3d_get(s->inst.object);
    c.slot_count = 0;
    for (uint8_t& p : c.places) p = 255;
    for (int32_t i = 0; s->inst.subs && i < s->inst.sub_count && c.slot_count < CARRIER_SLOTS;
         i++) {
        if (s->inst.subs[i]) continue;
        // An empty place must also be empty in the definition, which supplies its placement; a
        // mismatch stops the scan.
        if (!def || i >= def->sub_count || def->subs[i].object != 0) {
            fatal_error("Ship sub object indicies incorrect", SOURCE, __LINE__);
            return;
        }
        c.places[c.slot_count] = static_cast<uint8_t>(i);
        c.placements[c.slot_count] = def->subs[i].place;
        c.slot_count++;
    }
    c.free_slots = c.slot_count;
}

// The aircraft leaves the tile list because it now belongs to the ship's tree. Its local pointer
// aims at the slot's placement itself, so a later change to that placement moves the aircraft too.
void hang(carrier& c, int32_t slot, drone* a) {
    uint8_t place = c.places[slot];
    if (place == 255) {
        fatal_error("Carrier can't count - null index for slot", SOURCE, __LINE__);
        return;
    }
    object_instance& ci = c.ship->inst;
    if (!ci.subs || place >= ci.sub_count) {
        fatal_error("Carrier can't count - sub object index invalid", SOURCE, __LINE__);
        return;
    }
    if (a->inst.tile_slot) mobobj_unlink(&a->inst);
    ci.subs[place] = &a->inst;
    a->inst.local = &c.placements[slot];
}

// Empties the place only if this aircraft is in it, so a call for one that is already flying does
// nothing. The parked entry and the local pointer are left to the caller.
void unhang(carrier& c, int32_t slot, const drone* a) {
    uint8_t place = c.places[slot];
    object_instance& ci = c.ship->inst;
    if (place != 255 && ci.subs && place < ci.sub_count && ci.subs[place] == &a->inst)
        ci.subs[place] = nullptr;
}

// The world point of a position in the carrier's frame, as the instance tree places it.
void to_world(const drone* s, const viewpoint& local, int32_t out[3]) {
    const int32_t* m = s->vp.m.m;
    const int32_t pos[3] = {s->vp.x, s->vp.y, s->vp.z};
    // Takes the matrix by columns, the reverse of to_local. If row 1 points along world x, a local
    // y of 256 moves the point 256 along x.
    for (int k = 0; k < 3; k++)
        out[k] = pos[k] + fix_mul_sum3(local.x, m[k], local.y, m[3 + k], local.z, m[6 + k]);
}

// A world position in the carrier's frame.
void to_local(const drone* s, const int32_t world[3], int32_t out[3]) {
    vector3 d = {world[0] - s->vp.x, world[1] - s->vp.y, world[2] - s->vp.z};
    vector3 r;
    matrix_mul_vector(s->vp.m, d, r);
    out[0] = r.x, out[1] = r.y, out[2] = r.z;
}

// Makes the aircraft's present position the slot's placement. Only the heading difference is kept,
// so it sits level with the ship: headings of 90 and 30 degrees give 60.
void slot_from_world(carrier& c, int32_t slot, const drone* a) {
    int32_t world[3] = {a->vp.x, a->vp.y, a->vp.z}, local[3];
    to_local(c.ship, world, local);
    viewpoint& p = c.placements[slot];
    p.x = local[0], p.y = local[1], p.z = local[2];
    matrix_from_angles(a->heading - c.ship->heading, 0, 0, p.m);
}
}  // namespace

void ship_init() {
    for (carrier& c : carrier_table) c = {};
    carrier_count = 0;
}

void ship_setup(drone* s) {
    // A ship given a new type keeps its one record, refreshed from the new instance.
    if (carrier* c = record_of(s); c && c->ship == s) {
        find_slots(*c, s);
        return;
    }
    if (carrier_count >= CARRIERS_MAX) return;
    carrier c{};
    c.ship = s;
    find_slots(c, s);
    // A ship without empty places gets no record and so does not count as a carrier.
    if (c.slot_count == 0) return;
    carrier_table[carrier_count] = c;
    s->carrier = static_cast<uint8_t>(carrier_count);
    carrier_count++;
}

bool ship_is_carrier(const drone* d) {
    const carrier* c = record_of(d);
    return c && c->ship == d;
}

// Takes the first carrier with room and fills from the highest slot down: with nine slots the
// first aircraft gets 8, the next 7. When all are full it returns 0 and leaves the drone
// unchanged.
int32_t ship_park_on_carrier(drone* a) {
    for (int32_t i = 0; i < carrier_count; i++) {
        carrier& c = carrier_table[i];
        if (!c.ship || c.free_slots == 0) continue;
        int32_t slot = c.free_slots - 1;
        hang(c, slot, a);
        c.parked[slot] = a;
        c.free_slots--;
        a->carrier = static_cast<uint8_t>(i);
        a->carrier_slot = static_cast<uint8_t>(slot);
        a->flags |= DF_ON_CARRIER;
        return 1;
    }
    return 0;
}

void ship_launch_from_carrier(drone* a) {
    carrier* c = record_of(a);
    // A deleted carrier's record has slot_count 0, so this test also stops before its null ship is
    // used.
    if (!c || a->carrier_slot >= c->slot_count) return;
    drone* s = c->ship;
    // Updated while the aircraft still hangs in the tree, before its position is read for the
    // distance and the tile link below.
    inst3d_update_tree(&s->inst);
    a->speed = s->speed;
    a->heading = s->heading;
    a->roll = s->roll;
    a->pitch = s->pitch;
    a->flags &= ~DF_ON_CARRIER;
    if (a->current_waypoint) {
        // Widened before subtracting, as the squares soon pass 32 bits: 300000 and 400000 give
        // 500000.
        int64_t dx = a->current_waypoint->x - static_cast<int64_t>(a->vp.x);
        int64_t dy = a->current_waypoint->y - static_cast<int64_t>(a->vp.y);
        a->remaining = static_cast<int32_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)));
    }
    matrix_from_angles(a->heading, a->pitch, a->roll, a->vp.m);
    unhang(*c, a->carrier_slot, a);
    a->inst.local = nullptr;
    if ((a->vp.x || a->vp.y) && !a->inst.tile_slot) mobobj_link(&a->inst);
}

// Returns a launched aircraft to the slot it kept, at the spot where it now is. With a dead
// carrier only the flag is set and nothing is hung.
void ship_repark(drone* a) {
    carrier* c = record_of(a);
    if (!c || a->carrier_slot >= c->slot_count) return;
    a->flags |= DF_ON_CARRIER;
    if (c->ship->dead) return;
    slot_from_world(*c, a->carrier_slot, a);
    hang(*c, a->carrier_slot, a);
}

int32_t ship_slot_world_point(const drone* a, int32_t p[3]) {
    const carrier* c = record_of(a);
    if (!c || a->carrier_slot >= c->slot_count) return 0;
    to_world(c->ship, c->placements[a->carrier_slot], p);
    return 1;
}

drone* ship_carrier_of(const drone* d) {
    const carrier* c = record_of(d);
    return c ? c->ship : nullptr;
}

int32_t ship_carrier_speed(const drone* d) {
    const drone* s = ship_carrier_of(d);
    return s ? s->speed : 0;
}

int32_t ship_deck_height(const drone* d) {
    const drone* s = ship_carrier_of(d);
    if (!s) return 0;
    const object_3d* def = objects3d_get(s->inst.object);
    return s->vp.z + (def ? def->height : 0);
}

// Refuses only when both the present and the previous height are below the deck. With the deck at
// 5000, going from 5100 to 4900 gives 1, and from 4800 to 4900 gives 0.
int32_t ship_can_land(const drone* a, const object_instance* inst, const int32_t* previous) {
    if (!inst || inst->user_type != 1 || !ship_is_carrier(static_cast<const drone*>(inst->owner)))
        return 0;
    int32_t deck = ship_deck_height(static_cast<const drone*>(inst->owner));
    int32_t now = a ? a->vp.z : 0, before = previous ? previous[2] : now;
    return deck > now && deck > before ? 0 : 1;
}

// Free means that nothing hangs in the place now. A slot whose aircraft is out flying qualifies
// although parked still names it, so the caller must deal with that holder. Returns -1 if there is
// none; a tie goes to the lower slot.
int32_t ship_nearest_free_slot(const carrier& c, const int32_t local[3]) {
    int32_t best = -1, best_d = 0;
    const object_instance& ci = c.ship->inst;
    for (int32_t i = 0; i < c.slot_count; i++) {
        uint8_t place = c.places[i];
        if (place == 255 || !ci.subs || place >= ci.sub_count || ci.subs[place]) continue;
        const viewpoint& p = c.placements[i];
        int32_t d = approx_dist3d(p.x - local[0], p.y - local[1], p.z - local[2]);
        if (best < 0 || d < best_d) best = i, best_d = d;
    }
    return best;
}

void ship_swap_slots(drone* a, drone* b) {
    carrier* ca = record_of(a);
    carrier* cb = record_of(b);
    uint8_t sa = a->carrier_slot, sb = b->carrier_slot;
    // Noted before the exchange, since a drone that is flying keeps its slot but must not be hung
    // by the swap.
    bool a_hung = ca && sa < ca->slot_count && (a->flags & DF_ON_CARRIER);
    bool b_hung = cb && sb < cb->slot_count && (b->flags & DF_ON_CARRIER);
    // Both leave their places before either is hung again, as each may be going to the place the
    // other held.
    if (a_hung) unhang(*ca, sa, a);
    if (b_hung) unhang(*cb, sb, b);
    std::swap(a->carrier, b->carrier);
    std::swap(a->carrier_slot, b->carrier_slot);
    if (ca && cb && sa < ca->slot_count && sb < cb->slot_count) {
        // Placements move with their aircraft, so on one carrier each keeps its spot while its
        // slot number changes.
        std::swap(ca->placements[sa], cb->placements[sb]);
        ca->parked[sa] = b;
        cb->parked[sb] = a;
    }
    // Each parked one hangs at its new place.
    if (b_hung && ca) hang(*ca, sa, b);
    if (a_hung && cb) hang(*cb, sb, a);
    if (ca) inst3d_update_tree(&ca->ship->inst);
    if (cb && cb != ca) inst3d_update_tree(&cb->ship->inst);
}

int32_t ship_landing_point(object_instance* inst) {
    if (!inst || inst->user_type != 1 || !inst->owner) {
        fatal_error("Trying to get landing point for non-drone", SOURCE, __LINE__);
        return 0;
    }
    drone* s = static_cast<drone*>(inst->owner);
    if (!ship_is_carrier(s)) {
        fatal_error("Trying to get landing point for non-carrier", SOURCE, __LINE__);
        return 0;
    }
    drone* d = user_drone;
    if (!d) return 0;
    carrier& c = carrier_table[s->carrier];
    int32_t world[3] = {d->vp.x, d->vp.y, d->vp.z}, local[3];
    to_local(s, world, local);
    int32_t slot;
    // An aircraft that already belongs here goes back to its own slot; otherwise the nearest free
    // one is sought.
    if (d->carrier == s->carrier && d->carrier_slot < c.slot_count) {
        slot = d->carrier_slot;
    } else {
        slot = ship_nearest_free_slot(c, local);
        if (slot < 0) {
            d->carrier = s->carrier;
            return 0;
        }
        drone* holder = c.parked[slot];
        if (!holder || holder == d) {
            d->carrier = s->carrier;
            d->carrier_slot = static_cast<uint8_t>(slot);
            c.parked[slot] = d;
        } else {
            // The holder is away but owns this slot, so the player first draws a spare one to
            // trade. With free_slots 3 it draws slot 2, and after the swap the holder owns 2 and
            // the player the near slot.
            if (d->carrier_slot == 255 && c.free_slots > 0) {
                int32_t own = --c.free_slots;
                d->carrier = s->carrier;
                d->carrier_slot = static_cast<uint8_t>(own);
                c.parked[own] = d;
            }
            if (d->carrier_slot != 255) {
                ship_swap_slots(d, holder);
            } else {
                d->carrier = s->carrier;
                d->carrier_slot = static_cast<uint8_t>(slot);
                c.parked[slot] = d;
                // With nothing to trade the holder loses its slot; 255 makes the launch and repark
                // calls return early.
                holder->carrier_slot = 255;
            }
        }
    }
    // The aircraft stays where it came down, since the slot's placement is taken from its
    // position.
    slot_from_world(c, d->carrier_slot, d);
    d->vp.z = ship_deck_height(s);
    d->flags |= DF_ON_CARRIER;
    return 1;
}

void ship_user_start() {
    drone* d = user_drone;
    carrier* c = record_of(d);
    if (!d || !c || !(d->flags & DF_ON_CARRIER) || d->carrier_slot >= c->slot_count) return;
    // On this ship, outside mode 2, the player is given slot 7, trading with its holder if there
    // is one. The count test keeps index 7 in range.
    if (game_mode != 2 && c->ship->inst.object == 130 && c->slot_count > 7 &&
        d->carrier_slot != 7) {
        drone* holder = c->parked[7];
        if (!holder) {
            unhang(*c, d->carrier_slot, d);
            c->parked[d->carrier_slot] = nullptr;
            d->carrier_slot = 7;
            c->parked[7] = d;
            hang(*c, 7, d);
        } else {
            ship_swap_slots(d, holder);
        }
    }
    ship_launch_from_carrier(d);
    // The launch cleared the flag, but the player still stands on the deck, now outside the ship's
    // tree and handled by the flight model as landed.
    d->flags |= DF_ON_CARRIER;
    int32_t at[3];
    to_world(c->ship, c->placements[d->carrier_slot], at);
    flight_model.landed = 1;
    models_reposition(at[0], at[1], at[2]);
}

void ship_drone_deleted(drone* d) {
    for (int32_t i = 0; i < carrier_count; i++) {
        carrier& c = carrier_table[i];
        if (!c.ship) continue;
        if (c.ship == d) {
            // Cleared but still counted, so the indices held by drones of the other carriers stay
            // valid.
            c = {};
            continue;
        }
        // Searches by pointer, as an aircraft in flight still has its parked entry.
        for (int32_t k = 0; k < c.slot_count; k++) {
            if (c.parked[k] != d) continue;
            unhang(c, k, d);
            c.parked[k] = nullptr;
        }
    }
    d->inst.local = nullptr;
}
