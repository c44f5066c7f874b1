// The radar scan: what lies in the tiles ahead and can be seen, ranked by signal strength into
// the air and ground contact lists; and the designation that keeps the player's target on one
// of them, automatically, by key steps or by the cursor.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/drone/waypoint.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/sky.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/world3d_setup.h"
#include "library/debug/debug.h"

// A scan starts in tarscan_update, which walks the map tiles around the aircraft and fills the
// scan arrays with what the terrain does not hide. Contacts come from two fixed pools, get a
// signal strength and are linked into lists ordered strongest first; radar_clear_contacts empties
// those lists beforehand. radar_designate_target works on the finished lists and copies one
// contact's handle into designated_target, after regrouping the contacts into air_shown when in
// air mode. Key steps and the automatic toggle merely leave a request in designation for that
// pass, while the cursor step writes designated_target itself.
target_handle designated_target = {};
scan_static scan_statics[SCAN_STATIC_MAX];
scan_mobile scan_mobiles[SCAN_MOBILE_MAX];
scan_mobile scan_rounds[SCAN_ROUNDS_MAX];
int32_t scan_static_count = 0, scan_mobile_count = 0, scan_round_count = 0;
air_contact air_contacts[AIR_CONTACTS_MAX];
ground_contact ground_contacts[GROUND_CONTACTS_MAX];
int32_t air_contact_count = 0, ground_contact_count = 0;
air_contact *air_head = nullptr, *air_tail = nullptr;
ground_contact *ground_head = nullptr, *ground_tail = nullptr;
air_contact* air_shown[AIR_CONTACTS_MAX];
int32_t air_shown_count = 0;
int32_t air_current = -1;
// auto_mode is the lasting switch, auto_active says whether the next pass picks by itself, and
// step is a request used once: 0 stay, 1 next, 2 previous. A manual step clears auto_active but
// leaves auto_mode on, so losing the target later brings the automatic choice back.
designation_state designation = {};

namespace {

constexpr int32_t TILE = 0x400000;
constexpr int32_t AIR_HEIGHT = 0x1E00;  // 30 ft
// There are 256 units to a foot: 30 x 256 is 0x1E00, and ten miles of 6076 ft are 60760 x 256 =
// 0xED5800. A tile is 2^22 units, so a position shifted right by 22 gives its tile index.
constexpr int32_t TEN_NM = 0xED5800;
constexpr int32_t CONSIDERED = 10;      // contacts that take part in the designation
constexpr int32_t HALF_STICK = 0x3FFFFFFF;
const int32_t target_class_order[8] = {2, 3, 1, 4, 5, 6, 7, 8};
int32_t lock_flags = 0, boresight_flag = 0;

int32_t side_of_flags(uint32_t flags) {
    return static_cast<int32_t>((flags >> 1) & 3);
}

int32_t radar_class_of(int32_t object) {
    const object_3d* def = objects3d_get(object);
    return def ? def->game[OBJ_GAME_RADAR_CATEGORY] : 0;
}

bool in_sight(const int32_t own[3], int32_t x, int32_t y, int32_t z) {
    return terrain_line_of_sight(vector3{own[0], own[1], own[2]}, vector3{x, y, z}, 3) != 0;
}

// Both tables use the index tx * 64 + ty but differ in layout: the static one is an array of
// lists, the dynamic one an array of pointers. Null means the table or the tile's list is absent.
// Tile numbers must lie within 0 to 63; tarscan_update clips them.
const gndobj_list* tile_list(int which, int32_t tx, int32_t ty) {
    int i = tx * 64 + ty;
    if (which == 0) return gndobjs_grid ? &gndobjs_grid[i] : nullptr;
    auto* dyn = static_cast<gndobj_list* const*>(world3d_setup_ptr ? world3d_setup_ptr->dynamic_gndobjs
                                                                   : world3d_setup.dynamic_gndobjs);
    return dyn ? dyn[i] : nullptr;
}

// Appends what one tile holds to the three scan arrays, stopping quietly at each array's limit.
// The records point at the live entries and instances, so they are good only as long as those
// objects exist.
void scan_tile(int32_t tx, int32_t ty, const int32_t own[3], const object_instance* own_inst) {
    for (int which = 0; which < 2; which++) {
        const gndobj_list* l = tile_list(which, tx, ty);
        if (!l || !l->entries) continue;
        for (int32_t i = 0; i < l->count && scan_static_count < SCAN_STATIC_MAX; i++) {
            gndobj_entry& e = l->entries[i];
            if (!e.object || (e.flags & GNDOBJ_DESTROYED) || !(e.flags & GNDOBJ_SIDE_MASK)) continue;
            if (!radar_class_of(e.object)) continue;
            // An entry's x and y count in steps of 256 within its tile: in tile 3, e.x = 16 gives
            // 3 x 4194304 + 4096 = 12587008.
            int32_t x = (tx << 22) + (e.x << 8), y = (ty << 22) + (e.y << 8);
            if (!in_sight(own, x, y, terrain_height(x, y) + 256)) continue;
            scan_statics[scan_static_count++] = {tx, ty, x, y, &e};
        }
    }
    for (object_instance* inst = mobobj_tiles[tx][ty]; inst; inst = inst->tile_next) {
        if (inst->user_type != 1 && inst->user_type != 2) continue;
        if (inst == own_inst || !inst->vp) continue;
        if (!radar_class_of(inst->object)) continue;
        const viewpoint& p = *inst->vp;
        if (inst->user_type == 1) {
            const auto* d = static_cast<const drone*>(inst->owner);
            if (!d) {
                fatal_error("Drone is NULL", __FILE__, __LINE__);
                return;
            }
            if (d == user_drone || (inst->flags & INST_HIDDEN) || !(inst->flags & INST_SIDE_MASK)) continue;
            if (scan_mobile_count >= SCAN_MOBILE_MAX || !in_sight(own, p.x, p.y, p.z)) continue;
            bool flier = d->drone_class == CLASS_HELICOPTER || d->drone_class == CLASS_FIXED_WING;
            // A helicopter or fixed wing aircraft is an air contact from 7680 units above the
            // terrain under it; one hovering at 20 ft, 5120 units, is filed with the ground
            // contacts.
            bool air = flier && int64_t{p.z} - terrain_height(p.x, p.y) >= AIR_HEIGHT;
            scan_mobiles[scan_mobile_count++] = {tx, ty, p.x, p.y, p.z, air ? SCAN_AIR : SCAN_GROUND, inst};
        } else {
            if (scan_round_count >= SCAN_ROUNDS_MAX || !in_sight(own, p.x, p.y, p.z)) continue;
            scan_rounds[scan_round_count++] = {tx, ty, p.x, p.y, p.z, SCAN_AIR, inst};
        }
    }
}

// A mobile target has to pass target_object_gone before its instance is read, because the pointer
// may outlive the object. Kinds other than static and mobile count as not visible.
bool visible(const target_handle& h) {
    if (h.kind == TARGET_STATIC) return !target_is_destroyed(&h);
    if (h.kind != TARGET_MOBILE || target_object_gone(&h)) return false;
    return !(static_cast<const object_instance*>(h.object)->flags & INST_HIDDEN);
}

// Squares in 64 bits: ten miles along one axis is 15554560, whose square of about 2.4 x 10^14 is
// far past 32 bits. Without a viewpoint the result is 0.
int64_t distance_to(const target_handle& h) {
    int32_t p[3];
    radar_handle_position(&h, p);
    const viewpoint* vp = flight_model.vp;
    if (!vp) return 0;
    int64_t dx = int64_t{p[0]} - vp->x, dy = int64_t{p[1]} - vp->y, dz = int64_t{p[2]} - vp->z;
    return isqrt64(static_cast<uint64_t>(dx * dx + dy * dy + dz * dz));
}

void designate(const target_handle& h) {
    designated_target = h;
}

void clear_designation() {
    designated_target.kind = TARGET_NONE;
    designated_target.object = nullptr;
}

bool same_object(const target_handle& a) {
    return designated_target.kind != TARGET_NONE && target_equal(&a, &designated_target);
}

// Chooses among the ten strongest contacts shown, which regrouping must rebuild first. In AIR_ACM
// a target brought over from AIR_TWS is held while it is visible and in range; failing that, the
// strongest within working_range is taken. In the other submodes the automatic choice goes before
// a key step, and a target no longer among the ten gives way to the strongest.
void designate_air() {
    radar_group_air_contacts();
    if (!air_head) {
        clear_designation();
        std::strcpy(designation.target_name, "NO TARGET");
        if (radar.air_submode == AIR_ACM && radar.range_nm != 10) radar_set_acm_range(10);
        return;
    }
    // A list with a head yields at least one shown contact, because a group hides its members
    // behind one that stays shown. So n is at least 1 and air_shown[0] exists below.
    int32_t n = std::min(air_shown_count, CONSIDERED);
    if (radar.air_submode == AIR_ACM) {
        if (radar.previous_submode == AIR_TWS && designated_target.kind != TARGET_NONE &&
            visible(designated_target) && distance_to(designated_target) <= radar.working_range) {
            for (int32_t i = 0; i < n; i++)
                if (same_object(air_shown[i]->handle)) {
                    designate(air_shown[i]->handle);
                    return;
                }
            clear_designation();
            std::strcpy(designation.target_name, "NO TARGET");
            return;
        }
        // air_shown runs from strong to weak, so the first contact in range is also the strongest
        // in range.
        for (int32_t i = 0; i < n; i++)
            if (distance_to(air_shown[i]->handle) <= radar.working_range) {
                designate(air_shown[i]->handle);
                return;
            }
        clear_designation();
        radar_set_acm_range(10);
        return;
    }
    if (designation.auto_active) {
        designate(air_shown[0]->handle);
        return;
    }
    for (int32_t i = 0; i < n; i++) {
        if (!same_object(air_shown[i]->handle)) continue;
        int32_t k = i;
        // Steps wrap round: with n = 3, next from index 2 gives 3 % 3 = 0, and previous from 0
        // gives (0 + 3 - 1) % 3 = 2. Without the added n, previous from 0 would give -1.
        if (designation.step == 1) k = (i + 1) % n;
        if (designation.step == 2) k = (i + n - 1) % n;
        air_current = k;
        designate(air_shown[k]->handle);
        return;
    }
    designate(air_shown[0]->handle);
    designation.auto_active = 1;
}

// Walks the linked list itself, with no limit on how many contacts take part. An empty list also
// ends the zoom and sets the symbol size back to a sixtieth of the ground range.
void designate_ground() {
    if (!ground_head) {
        clear_designation();
        if (radar.zoom != 0) {
            radar.zoom = 0;
            radar.zoom_window = 0;
            radar.ground_symbol = radar.ground_range / 60;
        }
        return;
    }
    // While the threat scope holds an emitter, threat_update writes it into designated_target, and
    // a choice made here would overwrite it.
    if (threat && threat->selection_held) return;
    if (designation.auto_active) {
        // When the search returns a waypoint of type 4, the contact closest to it on the map is
        // taken instead of the strongest, height ignored. It must be less than ten miles from the
        // waypoint. At equal distances the stronger contact stays, since the list runs from strong
        // to weak and the test is strict.
        waypoint* w = user_drone ? waypoint_find_nearest_of_type(user_drone->first_waypoint, 4, TEN_NM, nullptr)
                                 : nullptr;
        if (w) {
            const ground_contact* best = nullptr;
            int64_t best_d = TEN_NM;
            for (const ground_contact* c = ground_head; c; c = c->next) {
                int32_t p[3];
                radar_handle_position(&c->handle, p);
                int64_t dx = int64_t{p[0]} - w->x, dy = int64_t{p[1]} - w->y;
                int64_t d = isqrt64(static_cast<uint64_t>(dx * dx + dy * dy));
                if (d < best_d) best_d = d, best = c;
            }
            designate((best ? best : ground_head)->handle);
        } else {
            designate(ground_head->handle);
        }
        return;
    }
    for (const ground_contact* c = ground_head; c; c = c->next) {
        if (!same_object(c->handle)) continue;
        const ground_contact* k = c;
        if (designation.step == 1) k = c->next ? c->next : ground_head;
        if (designation.step == 2) k = c->prev ? c->prev : ground_tail;
        designate(k->handle);
        return;
    }
    designate(ground_head->handle);
    designation.auto_active = 1;
}

}  // namespace

const void* radar_handle_object(const target_handle* h) {
    return h->kind == TARGET_STATIC || h->kind == TARGET_MOBILE ? h->object : nullptr;
}

// Starts from the coordinates stored in the handle and replaces them with the live viewpoint of a
// mobile target that still exists. A target that is gone keeps its stored position, and its
// pointer is not followed.
void radar_handle_position(const target_handle* h, int32_t out[3]) {
    out[0] = h->x, out[1] = h->y, out[2] = h->z;
    if (h->kind == TARGET_MOBILE && h->object && !target_object_gone(h)) {
        const auto* inst = static_cast<const object_instance*>(h->object);
        if (inst->vp) out[0] = inst->vp->x, out[1] = inst->vp->y, out[2] = inst->vp->z;
    }
}

// The counts go to zero before the first return, so a scan without a viewpoint or with an unknown
// mode leaves empty arrays and not the previous picture.
void tarscan_update(object_instance* own_inst) {
    scan_static_count = scan_mobile_count = scan_round_count = 0;
    const viewpoint* vp = own_inst && own_inst->vp ? own_inst->vp : flight_model.vp;
    if (!vp) return;
    // w is the reach in tiles along y. A tile is about 2.7 miles wide, so 7, 10 and 13 tiles reach
    // about 19, 27 and 35 miles.
    int32_t w;
    if (radar_ground_mode || radar.air_submode == AIR_ACM) {
        w = 4;
    } else if (radar.air_submode == AIR_RCR) {
        w = 13;
    } else if (radar.air_submode == AIR_TWS) {
        switch (radar.range_nm) {
            case 15: w = 7; break;
            case 25: w = 10; break;
            case 35: w = 13; break;
            default:
                fatal_error("unknown radar range %d", __FILE__, __LINE__, radar.range_nm);
                return;
        }
    } else {
        fatal_error("unknown radar mode %d", __FILE__, __LINE__, radar.air_submode);
        return;
    }
    int32_t own[3] = {vp->x, vp->y, vp->z};
    int32_t tx0 = own[0] >> 22, ty0 = own[1] >> 22;
    double s = std::sin(flight_model.heading * (2 * M_PI / 4294967296.0));
    double c = std::cos(flight_model.heading * (2 * M_PI / 4294967296.0));
    for (int32_t tx = tx0 - 11; tx <= tx0 + 11; tx++) {
        if (tx < 0 || tx > 63) continue;
        for (int32_t ty = ty0 - w; ty <= ty0 + w; ty++) {
            if (ty < 0 || ty > 63) continue;
            double dx = (double(tx) * TILE + TILE / 2) - own[0], dy = (double(ty) * TILE + TILE / 2) - own[1];
            // The sum is how far the tile's centre lies ahead, with heading 0 along +y and a
            // quarter turn along +x. Flying heading 0 from a tile's centre, the tile right behind
            // gives exactly -TILE and is scanned; the next one gives -2 x TILE and is not.
            if (dx * s + dy * c < -TILE) continue;
            scan_tile(tx, ty, own, own_inst);
        }
    }
}

// Returns the sort key of the contact lists, or -1 for what cannot be ranked: another kind of
// handle, an object that is gone, or one without a radar category. Aircraft of side 0 get a fixed
// 2, those of sides 1 and 3 a fixed 1; the rest are ranked by signature less a loss for distance.
// A static handle must carry its gndobj_entry.
int32_t radar_signal_strength(target_handle* h, int32_t own_x, int32_t own_y) {
    int32_t object, x, y, side;
    if (h->kind == TARGET_STATIC) {
        const auto* e = static_cast<const gndobj_entry*>(h->object);
        object = e->object;
        x = h->x, y = h->y;
        side = side_of_flags(e->flags);
    } else if (h->kind == TARGET_MOBILE) {
        const auto* inst = static_cast<const object_instance*>(h->object);
        if (!inst || target_object_gone(h)) return -1;
        object = inst->object;
        x = inst->vp ? inst->vp->x : h->x;
        y = inst->vp ? inst->vp->y : h->y;
        side = side_of_flags(inst->flags);
    } else {
        return -1;
    }
    const object_3d* def = objects3d_get(object);
    if (!def || !def->game[OBJ_GAME_RADAR_CATEGORY]) return -1;
    int32_t domain = target_get_domain(h);
    if (domain == DOMAIN_AIR) {
        if (side == 0) return 2;
        if (side == 1 || side == 3) return 1;
    }
    double dx = double(x) - own_x, dy = double(y) - own_y;
    double d = std::sqrt(dx * dx + dy * dy);
    double strength = def->game[OBJ_GAME_RADAR_SIGNATURE];
    if (domain == DOMAIN_SURFACE) {
        double s = std::sin(flight_model.heading * (2 * M_PI / 4294967296.0));
        double c = std::cos(flight_model.heading * (2 * M_PI / 4294967296.0));
        // a is the offset to the side and b the distance along the nose, both without sign, so a <
        // b accepts 45 degrees either side of the axis, ahead and behind alike.
        double a = std::fabs(dx * c - dy * s), b = std::fabs(dx * s + dy * c);
        double factor = 0;
        if (b != 0 && a < b) {
            double d1 = d >= 0x4074000 ? double(0x3F2A000) : d;
            // With a / b = 0.5 at half of 0x4074000 the factor is 1 - 0.5 / 16 x 0.5, about 0.984.
            // From 0x4074000 on, d1 is held at 98 percent of that limit.
            factor = 1.0 - (a / b) / 16.0 * d1 / double(0x4074000);
        }
        strength *= factor;
    }
    double d2 = d >= 0x19C8000 ? double(0x187E000) : d;
    // Half of 0x19C8000 costs 10000. From that limit on, the distance is held at 95 percent of it,
    // a fixed cost of 19000.
    strength -= d2 / double(0x19C8000) * 20000.0;
    // The absolute value keeps the result from being the -1 that callers read as a rejection.
    return static_cast<int32_t>(std::fabs(strength));
}

// Hands out the next pool slot, zeroed but not yet linked; the caller fills it and passes it to
// radar_add_air_contact. air_contact_count must be below AIR_CONTACTS_MAX on entry.
air_contact* radar_new_air_contact() {
    air_contact* c = &air_contacts[air_contact_count++];
    *c = {};
    return c;
}

ground_contact* radar_new_ground_contact() {
    ground_contact* c = &ground_contacts[ground_contact_count++];
    *c = {};
    return c;
}

// The handle and radar_frame must be filled in before the call. A contact with strength -1 stays
// out of the list, though its pool slot remains used until the contacts are cleared.
void radar_add_air_contact(air_contact* c) {
    const viewpoint* vp = flight_model.vp;
    int32_t s = radar_signal_strength(&c->handle, vp ? vp->x : 0, vp ? vp->y : 0);
    if (s == -1) return;
    c->strength = s;
    int32_t p[3];
    radar_handle_position(&c->handle, p);
    int64_t d = distance_to(c->handle);
    if (radar.air_submode == AIR_RCR) {
        int32_t dp[3];
        radar_handle_position(&designated_target, dp);
        int64_t dx = int64_t{p[0]} - dp[0], dy = int64_t{p[1]} - dp[1], dz = int64_t{p[2]} - dp[2];
        c->display_y = static_cast<int32_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy + dz * dz)));
        c->display_x = c->radar_frame[0];
    } else {
        c->display_y = static_cast<int32_t>(std::min<int64_t>(d, 0x7FFFFFFF));
        // spread is the half width of the scanned fan at this distance, and display_x stretches
        // the offset so that the fan has the same width at near and far. With range 1000,
        // half_width 500 and d 500, spread is 250, and an offset of 125 becomes 500 x 125 / 250 =
        // 250. At distance 0 spread is 0 and the contact goes to the middle, which avoids the
        // division.
        double spread = double(radar.half_width) * double(d) / double(radar.range);
        c->display_x = spread > 0 ? static_cast<int32_t>(std::clamp(
                                        double(radar.range) / 2.0 * c->radar_frame[0] / spread,
                                        -2147483647.0, 2147483647.0))
                                  : 0;
    }
    c->group_member = c->group_number = c->group_leader = 0;
    // The contact goes in front of the first one that is not stronger, so the latest comes first
    // among equals: a 5 put into 9, 5, 3 lands right after the 9. If at runs out to null, it
    // becomes the tail.
    air_contact* at = air_head;
    while (at && at->strength > s) at = at->next;
    c->next = at;
    c->prev = at ? at->prev : air_tail;
    if (c->prev)
        c->prev->next = c;
    else
        air_head = c;
    if (at)
        at->prev = c;
    else
        air_tail = c;
}

void radar_add_ground_contact(ground_contact* c) {
    const viewpoint* vp = flight_model.vp;
    int32_t s = radar_signal_strength(&c->handle, vp ? vp->x : 0, vp ? vp->y : 0);
    if (s == -1) return;
    c->strength = s;
    // Same ordering as in the air list: before equals, after stronger ones.
    ground_contact* at = ground_head;
    while (at && at->strength > s) at = at->next;
    c->next = at;
    c->prev = at ? at->prev : ground_tail;
    if (c->prev)
        c->prev->next = c;
    else
        ground_head = c;
    if (at)
        at->prev = c;
    else
        ground_tail = c;
}

// Has to run before air contacts are added afresh, since the pool is then handed out again from
// its start and old links would run through reused slots.
void radar_clear_contacts() {
    air_head = air_tail = nullptr;
    ground_head = ground_tail = nullptr;
    air_contact_count = 0;
    air_shown_count = 0;
    // A frozen picture keeps its stored ground contacts for the next scan to put back.
    if (!radar_frozen) ground_contact_count = 0;
}

// Merges contacts whose symbols would crowd each other on the display, then rebuilds air_shown.
// Group numbers start at 1, as 0 means ungrouped. The list runs from strong to weak, so the
// strongest contact leads its group unless the designated aircraft takes its place.
void radar_group_air_contacts() {
    int32_t next_group = 1;
    int32_t unit = 2 * radar.symbol;
    for (air_contact* a = air_head; a; a = a->next) a->group_member = a->group_number = a->group_leader = 0;
    for (air_contact* a = air_head; a; a = a->next) {
        if (a->group_member) continue;
        for (air_contact* b = a->next; b; b = b->next) {
            if (b->group_number) continue;
            // Both offsets must be below twice the symbol size: with symbol 100, offsets of 150
            // and 100 group, while 200 on either axis does not.
            if (std::abs(int64_t{a->display_x} - b->display_x) >= unit ||
                std::abs(int64_t{a->display_y} - b->display_y) >= unit)
                continue;
            if (!a->group_number) a->group_number = next_group++;
            a->group_leader = 1;
            b->group_member = 1;
            b->group_number = a->group_number;
            // The designated aircraft is the one shown of its pair.
            if (same_object(b->handle)) {
                std::swap(a->group_leader, b->group_leader);
                std::swap(a->group_member, b->group_member);
            }
        }
    }
    air_shown_count = 0;
    // A contact adds at most one pointer, so air_shown, which is as long as the pool, cannot
    // overflow. In AIR_ACM the designated contact is kept even as a member, so that designate_air
    // can find it again.
    for (air_contact* a = air_head; a; a = a->next)
        if (!a->group_member || (radar.air_submode == AIR_ACM && same_object(a->handle)))
            air_shown[air_shown_count++] = a;
}

// Runs one designation pass. While the pod is tracking on the selected display's page, the target
// is left alone and a requested step stays pending. With the radar off the designation is dropped,
// unless a display shows the MFD_MAVERICK page.
void radar_designate_target() {
    if (mfd_get_selected() != 0) {
        int32_t page = mfd_get_selected() == 2 ? mfd_get_right_page() : mfd_get_left_page();
        if (page == MFD_POD && lantirn_get_track()) return;
    }
    if (!radar_power) {
        if (mfd_get_left_page() != MFD_MAVERICK && mfd_get_right_page() != MFD_MAVERICK) {
            clear_designation();
            designation.step = 0;
        }
        return;
    }
    if (radar_air_mode)
        designate_air();
    else
        designate_ground();
    // Without auto_mode, an automatic choice made for a lost target lasts for this pass alone. The
    // step is used up whether or not it moved the target.
    if (!designation.auto_mode) designation.auto_active = 0;
    designation.step = 0;
}

namespace {
// A designation step (1 next, 2 previous): the pod's candidates on its page in ground mode, the
// threat scope's emitters with the anti-radiation missile, else the radar's contacts.
void step_target(int32_t direction) {
    int32_t page = mfd_get_selected() == 2 ? mfd_get_right_page() : mfd_get_left_page();
    if (page == MFD_POD && !radar_air_mode) {
        // Automatic targeting would take the strongest candidate again at once.
        if (designation.auto_active) comms_add_message("AUTO TARGET OFF", 2, 400);
        designation.auto_active = 0;
        if (direction == 1)
            lantirn_request_next_target();
        else
            lantirn_request_previous_target();
        return;
    }
    if (crew_role == 0) return;
    if (designation.auto_active) comms_add_message("AUTO TARGET OFF", 2, 400);
    if (selected_weapon == 41) {
        threat_set_display(direction);
        return;
    }
    // auto_active has to go off, or the next pass would take its automatic branch before looking
    // at the step.
    designation.auto_active = 0;
    designation.step = direction;
}
}  // namespace

int32_t radar_next_target(int32_t) {
    step_target(1);
    return 1;
}

int32_t radar_previous_target(int32_t) {
    step_target(2);
    return 1;
}

// Turning the mode off leaves the present target designated; turning it on lets the next pass
// replace it.
int32_t radar_toggle_auto_target(int32_t) {
    if (crew_role == 0) return 1;
    if (designation.auto_mode) {
        comms_add_message("AUTO TARGET OFF", 2, 400);
        designation.auto_mode = designation.auto_active = designation.step = 0;
    } else {
        comms_add_message("AUTO TARGET ON", 2, 400);
        designation.auto_mode = designation.auto_active = 1;
        designation.step = 0;
    }
    return 1;
}

// Moves the designation to the neighbour in the direction the stick is held, at most once per 50
// timer counts. A delta_time of 0x7FFFFFFF adds 200 counts, and a very short frame still adds 1.
// The timer restarts even when the stick is centred.
void radar_cursor_step_target() {
    designation.cursor_timer += std::max<int32_t>(1, static_cast<int32_t>(delta_time / (0x7FFFFFFF / 200)));
    if (designation.cursor_timer < 50) return;
    designation.cursor_timer = 0;
    int32_t pitch = model_pitch, roll = model_roll;
    if (radar_air_mode) {
        if (air_shown_count == 0 || air_current < 0 || air_current >= air_shown_count) return;
        const air_contact* cur = air_shown[air_current];
        const air_contact* found = nullptr;
        // found changes only when a neighbour exists. Roll is tried after pitch, so with the stick
        // held diagonally the sideways neighbour wins, and the pitch result stands if there is
        // none.
        auto pick = [&](auto better) {
            const air_contact* best = nullptr;
            for (int32_t i = 0; i < air_shown_count; i++)
                if (air_shown[i] != cur && better(air_shown[i], best)) best = air_shown[i];
            if (best) found = best;
        };
        // From display_y 100, with others at 80 and 40, this takes 80. A contact at the same value
        // is no neighbour.
        if (pitch >= HALF_STICK)
            pick([&](const air_contact* c, const air_contact* b) {
                return c->display_y < cur->display_y && (!b || c->display_y > b->display_y);
            });
        else if (pitch <= -HALF_STICK)
            pick([&](const air_contact* c, const air_contact* b) {
                return c->display_y > cur->display_y && (!b || c->display_y < b->display_y);
            });
        if (roll >= HALF_STICK)
            pick([&](const air_contact* c, const air_contact* b) {
                return c->display_x > cur->display_x && (!b || c->display_x < b->display_x);
            });
        else if (roll <= -HALF_STICK)
            pick([&](const air_contact* c, const air_contact* b) {
                return c->display_x < cur->display_x && (!b || c->display_x > b->display_x);
            });
        designate(found ? found->handle : cur->handle);
        // If auto_active stayed on after a move, the next pass would take the strongest contact
        // back. air_current is left for designate_air to set when it finds the new target.
        if (found) designation.auto_active = 0;
        return;
    }
    const ground_contact* cur = nullptr;
    for (const ground_contact* c = ground_head; c; c = c->next)
        if (same_object(c->handle)) cur = c;
    if (!cur) return;
    int32_t cp[3];
    radar_handle_position(&cur->handle, cp);
    const ground_contact* found = nullptr;
    // Neighbours are sought along the map axes, 0 for x and 1 for y, whatever the heading. From y
    // 100 with sign -1, contacts at 70, 90 and 130 give gaps of 30, 10 and -30, so 90 is taken.
    auto pick = [&](int axis, int sign) {
        const ground_contact* best = nullptr;
        int64_t best_gap = INT64_MAX;
        for (const ground_contact* c = ground_head; c; c = c->next) {
            if (c == cur) continue;
            int32_t p[3];
            radar_handle_position(&c->handle, p);
            int64_t gap = (int64_t{p[axis]} - cp[axis]) * sign;
            if (gap > 0 && gap < best_gap) best_gap = gap, best = c;
        }
        if (best) found = best;
    };
    if (pitch >= HALF_STICK) pick(1, -1);
    else if (pitch <= -HALF_STICK) pick(1, 1);
    if (roll >= HALF_STICK) pick(0, 1);
    else if (roll <= -HALF_STICK) pick(0, -1);
    designate(found ? found->handle : cur->handle);
    if (found) designation.auto_active = 0;
}

void targeting_reset() {
    lock_flags = boresight_flag = 0;
    clear_designation();
}

void targeting_clear_lock() {
    lock_flags = 0;
    clear_designation();
}

int32_t targeting_is_active() {
    return lock_flags != 0;
}

int32_t targeting_target_in_cone() {
    return boresight_flag;
}

const int32_t* targeting_get_list() {
    return target_class_order;
}

// Turns the offset to the target into the aircraft's own axes and measures the angles from its y
// axis. Without a target or viewpoint it returns false and leaves both outputs untouched.
bool targeting_look_angles(int32_t* azimuth, int32_t* elevation) {
    if (designated_target.kind == TARGET_NONE || !flight_model.vp) return false;
    int32_t p[3];
    radar_handle_position(&designated_target, p);
    const viewpoint& vp = *flight_model.vp;
    vector3 rel{static_cast<int32_t>(static_cast<uint32_t>(p[0]) - static_cast<uint32_t>(vp.x)),
                static_cast<int32_t>(static_cast<uint32_t>(p[1]) - static_cast<uint32_t>(vp.y)),
                static_cast<int32_t>(static_cast<uint32_t>(p[2]) - static_cast<uint32_t>(vp.z))};
    vector3 body;
    matrix_mul_vector(vp.m, rel, body);
    // Degrees become binary angles at 2^32 / 360, about 11930464.7 each, so the azimuth limit of
    // 90 degrees comes out near 0x40000000. Elevation is held between -60 and 40 degrees.
    double az = std::atan2(double(body.x), double(body.y)) * 180.0 / M_PI;
    double el = std::atan2(double(body.z), std::hypot(double(body.x), double(body.y))) * 180.0 / M_PI;
    *azimuth = static_cast<int32_t>(std::clamp(az, -90.0, 90.0) * 11930464.7);
    *elevation = static_cast<int32_t>(std::clamp(el, -60.0, 40.0) * 11930464.7);
    return true;
}

void radar_noop() {}
