// The threat warning: the radars and missiles that threaten the aircraft, by bearing and
// distance, in the scope's outer ring of twelve positions and inner ring of eight; its lamps,
// new-threat tones and call-outs, and the emitters the anti-radiation missile steps through.
#include <algorithm>
#include <cstdlib>
#include <new>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/sound/sound.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/mobobjs.h"
#include "library/debug/debug.h"
#include "library/graphics/view2d.h"

// A handle that threat_update_one finds to be a threat gets an entry at one of twenty scope
// positions, taken from that position's own free list and kept strongest first. The two scans feed
// handles in; threat_update then re-examines those listed, rebuilds the anti-radiation list and
// copies its selection into designated_target. Incoming missiles are held in separate lists until
// threat_clear_incoming, and threat_draw lets them take precedence over emitters. threat_init must
// come first, and because entries keep pointers to handles, a handle about to disappear has to go
// through threat_forget_handle.
threat_state* threat = nullptr;

namespace {

constexpr int32_t F = 0x10000;  // 1.0 in the scope's units
constexpr int32_t R1 = 838861, R2 = 734003, R3 = 419430, R4 = 314573;  // 12.8, 11.2, 6.4, 4.8
constexpr int32_t GLYPH = 0x19999;                                     // 1.6
constexpr int32_t NM = 1555456;
constexpr int32_t PLAYER_AIRCRAFT = 606;
constexpr int32_t ARM_WEAPON = 41;

// Within inner an object belongs to the inner ring, from there to outer to the outer ring, and
// beyond that it is no threat. An inner of 0 means it does not enter the inner ring.
struct emitter_row {
    int32_t object;
    double inner, outer;  // nautical miles
};
const emitter_row emitter_rows[] = {
    {231, 40, 80},  {228, 3, 80},   {234, 1.5, 40}, {77, 0, 50},   {526, 0, 200}, {514, 0, 15},
    {489, 10, 50},  {316, 0, 15},   {99, 2, 8},     {100, 2, 8},   {211, 1, 4},   {469, 4, 15},
    {87, 1, 4},     {328, 0, 60},   {46, 0, 60},    {111, 0, 60},  {84, 8, 20},   {1085, 0, 600},
    {1145, 0, 600}, {577, 100, 400}, {225, 45, 200}, {453, 40, 80}, {507, 10, 50}, {130, 10, 50},
    {320, 10, 50},  {450, 2.5, 25},
};

bool is_sam_site(int32_t object) {
    return object == 1085 || object == 1145;
}

bool is_arm_radar(int32_t object) {
    static const int32_t types[] = {46, 77, 84, 87, 99, 100, 111, 203, 316, 328, 450, 469, 489, 514, 526};
    for (int32_t t : types)
        if (t == object) return true;
    return false;
}

bool own(int32_t out[3]) {
    const viewpoint* vp = flight_model.vp;
    if (!vp) return false;
    out[0] = vp->x, out[1] = vp->y, out[2] = vp->z;
    return true;
}

// Angles wrap at 2^32, so the subtraction needs no correction: a bearing of 10 degrees on heading
// 350 gives 20. The differences are taken unsigned so that they wrap too, where signed overflow
// would be undefined.
binary_angle relative_bearing(const int32_t p[3], const int32_t o[3]) {
    binary_angle b = fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(p[0]) - static_cast<uint32_t>(o[0])),
                               static_cast<int32_t>(static_cast<uint32_t>(p[1]) - static_cast<uint32_t>(o[1])));
    return b - flight_model.heading;
}

// The sector of a bearing among n equal sectors centred on multiples of 360 / n degrees, each
// holding (lo, hi]; the boundaries are the exact binary angles, rounded.
int32_t sector_of(binary_angle relative, int32_t n) {
    auto boundary = [n](int64_t j) {  // j x 360 / n - 180 / n degrees
        int64_t twice = (2 * j - 1) * (int64_t{1} << 32);
        return twice >= 0 ? (twice + n) / (2 * n) : -((-twice + n) / (2 * n));
    };
    uint32_t s = relative - static_cast<uint32_t>(boundary(0));
    if (s == 0) return n - 1;
    for (int32_t k = 0; k < n; k++)
        if (int64_t{s} <= boundary(k + 1) - boundary(0)) return k;
    return n - 1;
}

// Takes a slot from the position's free list and files the handle behind entries of equal or
// greater strength; a full position ignores it. Strength and kind are measured here once and not
// refreshed while the entry stays. The tones sound when an entry moves to another position as well
// as when it is new.
void add_entry(int32_t pos, target_handle* h) {
    threat_position& p = threat->positions[pos];
    if (p.count >= THREAT_MAX_ENTRIES || !p.free_head) return;
    threat_entry* e = p.free_head;
    p.free_head = e->next;
    // remove_entry looks at free_tail to tell whether the free list is empty, so the tail must not
    // go on pointing at the slot just taken.
    if (!p.free_head) p.free_tail = nullptr;
    int32_t o[3] = {};
    own(o);
    e->strength = radar_signal_strength(h, o[0], o[1]);
    e->kind = threat_symbol_kind(target_get_object_type(h));
    e->handle = h;
    if (e->kind == 2) sound_play_throttled(26);
    if (e->kind == 3) sound_play_throttled(27);
    if (e->kind == 4) sound_play_throttled(25);
    threat_entry** at = &p.used;
    while (*at && (*at)->strength >= e->strength) at = &(*at)->next;
    e->next = *at;
    *at = e;
    p.count++;
    p.shown = p.used;
}

// Unlinks the entry and puts its slot at the end of the free list. This clears e->next, so a
// caller walking the list has to save the next pointer first. An entry not in this position
// changes nothing.
void remove_entry(int32_t pos, threat_entry* e) {
    threat_position& p = threat->positions[pos];
    for (threat_entry** at = &p.used; *at; at = &(*at)->next)
        if (*at == e) {
            *at = e->next;
            e->next = nullptr;
            e->handle = nullptr;
            if (p.free_tail)
                p.free_tail->next = e;
            else
                p.free_head = e;
            p.free_tail = e;
            p.count--;
            break;
        }
    p.shown = p.used;
}

// Matches by the address of the handle, not by what it describes, so two handles for the same
// object count as two threats.
threat_entry* entry_of(const target_handle* h, int32_t* pos) {
    for (int32_t p = 0; p < THREAT_POSITIONS; p++)
        for (threat_entry* e = threat->positions[p].used; e; e = e->next)
            if (e->handle == h) {
                if (pos) *pos = p;
                return e;
            }
    if (pos) *pos = -1;
    return nullptr;
}

// Re-classifies a listed entry and moves it when its position changed.
void reclassify(target_handle* h) {
    threat_update_one(h);
}

void drop(target_handle* h) {
    int32_t pos;
    if (threat_entry* e = entry_of(h, &pos)) remove_entry(pos, e);
}

bool hidden(const target_handle& h) {
    if (h.kind == TARGET_MOBILE) {
        if (target_object_gone(&h)) return true;
        return (static_cast<const object_instance*>(h.object)->flags & INST_HIDDEN) != 0;
    }
    return target_is_destroyed(&h);
}

// An index outside the list, such as -1, clears the selection. The handle is stored rather than
// the index because the list is rebuilt and reordered in threat_update.
void select_arm(int32_t i) {
    if (i < 0 || i >= threat->arm_count) {
        threat->selected = nullptr;
        threat->selected_position = -1;
        threat->selected_kind = 0;
        return;
    }
    threat->selected = threat->arm[i].handle;
    threat->selected_position = threat->arm[i].position;
    threat->selected_kind = threat->arm[i].kind;
}

int32_t arm_index(const target_handle* h) {
    for (int32_t i = 0; i < threat->arm_count; i++)
        if (threat->arm[i].handle == h) return i;
    return -1;
}

void glyph(int32_t kind, int32_t x, int32_t y) {
    constexpr int32_t h = GLYPH, C = 0xD9;
    auto l = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) { view2d_draw_line(x + x1, y + y1, x + x2, y + y2, C); };
    auto diamond = [&]() {
        l(0, -h, h, 0);
        l(h, 0, 0, h);
        l(0, h, -h, 0);
        l(-h, 0, 0, -h);
    };
    switch (kind) {
        case 1:
            l(-h, -h, h, -h);
            diamond();
            break;
        case 2:
            l(-h, -h, h, -h);
            l(0, -h, -h, h);
            l(0, -h, 0, h);
            l(0, -h, h, h);
            break;
        case 3:
            l(-h, -h, h, -h);
            l(0, -h, -h, h);
            l(0, -h, h, h);
            break;
        case 4:
            l(-h, -h, 0, h);
            l(0, h, h, -h);
            l(-h, -h, 0, 0);
            l(0, 0, h, -h);
            break;
        case 5:
            diamond();
            break;
        case 6:
            l(-h, 0, 0, h);
            l(0, h, h, 0);
            l(-h, -h, 0, 0);
            l(0, 0, h, -h);
            break;
        // Kind 7 is the shape of kind 8 with one more line, hence the fall through. A kind outside
        // 1 to 8 draws nothing.
        case 7:
            l(-h, h, h, h);
            [[fallthrough]];
        case 8:
            l(-h, h, 0, -h);
            l(0, -h, h, h);
            break;
        default:
            break;
    }
}

}  // namespace

// Indexed by the result of threat_classify: 0 to 11 are the outer ring in steps of 30 degrees, 12
// to 19 the inner ring in steps of 45. Both begin at relative bearing 0 and go on towards positive
// x.
const int32_t threat_position_table[THREAT_POSITIONS][2] = {
    {0, R1},   {R3, R2},  {R2, R3},   {R1, 0},    {R2, -R3}, {R3, -R2}, {0, -R1},
    {-R3, -R2}, {-R2, -R3}, {-R1, 0}, {-R2, R3}, {-R3, R2}, {0, R3},   {R4, R4},
    {R3, 0},   {R4, -R4}, {0, -R3},   {-R4, -R4}, {-R3, 0},  {-R4, R4},
};

int32_t threat_outer_sector(binary_angle relative) {
    return sector_of(relative, 12);
}

int32_t threat_inner_sector(binary_angle relative) {
    return 12 + sector_of(relative, 8);
}

// Kinds 1 to 6 mark emitters; 7 and 8 are set for missiles in threat_add_incoming_missile. The 0
// for an unlisted type means no symbol.
int32_t threat_symbol_kind(int32_t object) {
    switch (object) {
        case 46: case 77: case 111: case 328: case 526: return 1;
        case 99: case 100: case 211: case 450: return 2;
        case 84: case 87: case 469: return 3;
        case 225: case 228: case 231: case 234: case 453: case 507: case 577: return 4;
        case 1085: case 1145: return 5;
        case 130: case 316: case 320: case 489: case 514: return 6;
        default: return 0;
    }
}

// Returns false with the outputs untouched for a type without a row. The cap keeps the conversion
// within 32 bits; 600 miles give 933273600 and still fit.
bool threat_emitter_range(int32_t object, int32_t* inner, int32_t* outer) {
    for (const emitter_row& r : emitter_rows)
        if (r.object == object) {
            *inner = static_cast<int32_t>(std::min(r.inner * NM, 2147483647.0));
            *outer = static_cast<int32_t>(std::min(r.outer * NM, 2147483647.0));
            return true;
        }
    return false;
}

// Gives the scope position for a handle, or -1 if its type has no range, it is too far away or
// there is no viewpoint. Type 234, with 1.5 and 40 miles, is in the inner ring at 1 mile, in the
// outer at 20 and off the scope at 41. The kind test relies on the order of the target constants.
int32_t threat_classify(target_handle* h) {
    if (h->kind < TARGET_STATIC || h->kind > TARGET_POINT) {
        fatal_error("unknown target type %d", __FILE__, __LINE__, h->kind);
        return -1;
    }
    int32_t inner, outer, o[3], p[3];
    if (!threat_emitter_range(target_get_object_type(h), &inner, &outer) || !own(o)) return -1;
    radar_handle_position(h, p);
    int64_t dx = int64_t{p[0]} - o[0], dy = int64_t{p[1]} - o[1], dz = int64_t{p[2]} - o[2];
    auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -0x7FFFFFFF, 0x7FFFFFFF)); };
    int32_t d = approx_dist3d(clamp32(dx), clamp32(dy), clamp32(dz));
    binary_angle rel = relative_bearing(p, o);
    if (inner > 0 && d <= inner) return threat_inner_sector(rel);
    if (d <= outer) return threat_outer_sector(rel);
    return -1;
}

int32_t threat_find(const target_handle* h) {
    int32_t pos;
    entry_of(h, &pos);
    return pos;
}

// Replaces an earlier state, then chains the slots of each position into its free list; the used
// lists start out null from the value initialisation.
void threat_init() {
    threat_release();
    threat = new (std::nothrow) threat_state{};
    if (!threat) {
        fatal_error("unable to allocate memory for threat warning structure", __FILE__, __LINE__);
        return;
    }
    for (int32_t p = 0; p < THREAT_POSITIONS; p++) {
        threat_position& pos = threat->positions[p];
        pos.x = threat_position_table[p][0];
        pos.y = threat_position_table[p][1];
        for (int32_t s = 0; s < THREAT_SLOTS; s++) {
            pos.slots[s] = &threat->entries[p][s];
            threat->entries[p][s].next = s + 1 < THREAT_SLOTS ? &threat->entries[p][s + 1] : nullptr;
        }
        pos.free_head = pos.slots[0];
        pos.free_tail = pos.slots[THREAT_SLOTS - 1];
    }
    // Position 0 is a real place on the scope, so none is written as -1.
    threat->selected_position = -1;
    threat->boxed = -1;
}

void threat_release() {
    delete threat;
    threat = nullptr;
}

// Brings a handle's place on the scope up to date: it enters, moves, leaves or stays. The equality
// test also covers a handle that is neither listed nor in range, as both values are then -1. Past
// it the two positions differ, so the entry to be removed is not disturbed by the one added.
void threat_update_one(target_handle* h) {
    if (!threat || !h) return;
    int32_t cur;
    threat_entry* e = entry_of(h, &cur);
    int32_t next = threat_classify(h);
    if (next == cur) return;
    if (next >= 0) add_entry(next, h);
    if (e) remove_entry(cur, e);
}

// One radar can be returned for several sectors, so handles are gathered without duplicates first
// and then updated once each. The search ends at THREAT_ARM_MAX distinct radars.
void threat_scan_radars() {
    if (!threat) return;
    target_handle* seen[THREAT_ARM_MAX];
    int32_t n = 0;
    for (int32_t x = 0; x < 64 && n < THREAT_ARM_MAX; x++)
        for (int32_t y = 0; y < 64 && n < THREAT_ARM_MAX; y++) {
            target_handle* r = war_sector_enemy_radar(x, y);
            if (!r || std::find(seen, seen + n, r) != seen + n) continue;
            seen[n++] = r;
        }
    for (int32_t i = 0; i < n; i++) threat_update_one(seen[i]);
    threat_scan_sam_sites();
}

// The walk ends after 512 instances of any sort or five matching sites, whichever comes first. A
// site uses up one of the five even when it proves to be out of range.
void threat_scan_sam_sites() {
    int32_t visited = 0, taken = 0;
    for (int32_t tx = 0; tx < 64 && visited < 512 && taken < 5; tx++)
        for (int32_t ty = 0; ty < 64 && visited < 512 && taken < 5; ty++)
            for (object_instance* inst = mobobj_tiles[tx][ty]; inst && visited < 512 && taken < 5;
                 inst = inst->tile_next) {
                visited++;
                if (inst->user_type != 1 || !inst->owner || (inst->flags & INST_HIDDEN)) continue;
                if (((inst->flags & INST_SIDE_MASK) >> 1) != 2 || !is_sam_site(inst->object)) continue;
                taken++;
                threat_update_one(drone_own_target_handle(static_cast<drone*>(inst->owner)));
            }
}

void threat_clear_arm_list() {
    if (threat) threat->arm_count = 0;
}

void threat_update() {
    if (!threat) return;
    bool air = false, surface = false;
    // The handles are copied out first, because dropping or moving an entry relinks the lists that
    // would otherwise be walked.
    target_handle* listed[THREAT_POSITIONS * THREAT_SLOTS];
    int32_t n = 0;
    for (threat_position& p : threat->positions)
        for (threat_entry* e = p.used; e; e = e->next) listed[n++] = e->handle;
    for (int32_t i = 0; i < n; i++) {
        target_handle* h = listed[i];
        if (h->kind == TARGET_MOBILE && target_object_gone(h)) {
            drop(h);
            continue;
        }
        if (target_get_domain(h) == DOMAIN_AIR) {
            air = true;
            emitter_flags |= EMIT_AIR_THREAT;
            // The timer gains 200 counts per 0x7FFFFFFF of delta_time. Resetting it at once means
            // a single air threat is called out, and the others wait for the timer to pass 2000
            // again.
            if (threat->callout_timer > 2000) {
                threat->callout_timer = 0;
                threat_call_bearing(*h);
            }
        } else {
            surface = true;
            if (cockpit_data.height_above_ground > 5 * 256)
                emitter_flags |= EMIT_SURFACE_THREAT;
            else
                emitter_flags &= static_cast<uint8_t>(~EMIT_SURFACE_THREAT);
        }
        int32_t object = target_get_object_type(h);
        // What keeps an entry depends on its type. Radars and the two site types stay until
        // hidden, gone or destroyed, and other fixed targets until destroyed. Another mobile
        // target stays only while it is a drone whose current target has the player's aircraft
        // type.
        if (winfo_is_radar_type(object) || is_sam_site(object)) {
            if (hidden(*h))
                drop(h);
            else
                reclassify(h);
        } else if (h->kind == TARGET_STATIC || h->kind == TARGET_POINT) {
            if (target_is_destroyed(h))
                drop(h);
            else
                reclassify(h);
        } else if (h->kind == TARGET_MOBILE) {
            const auto* inst = static_cast<const object_instance*>(h->object);
            const drone* d = inst->user_type == 1 ? static_cast<const drone*>(inst->owner) : nullptr;
            if (!d || !d->current_target) {
                drop(h);
            } else if (target_get_object_type(d->current_target) == PLAYER_AIRCRAFT) {
                reclassify(h);
            } else {
                drop(h);
            }
        } else {
            fatal_error("incorrect target type %d", __FILE__, __LINE__, h->kind);
            return;
        }
    }
    // The anti-radiation missile's emitters, strongest first.
    threat->arm_count = 0;
    for (int32_t p = 0; p < THREAT_POSITIONS; p++)
        for (threat_entry* e = threat->positions[p].used; e && threat->arm_count < THREAT_ARM_MAX; e = e->next) {
            if (!is_arm_radar(target_get_object_type(e->handle))) continue;
            threat_arm_entry a{e->handle, p, e->strength, e->kind};
            int32_t k = threat->arm_count++;
            // Weaker entries shift up by one until the place is found; the strict test leaves
            // equals in the order in which they were met.
            while (k > 0 && threat->arm[k - 1].strength < a.strength) {
                threat->arm[k] = threat->arm[k - 1];
                k--;
            }
            threat->arm[k] = a;
        }
    // Changing to this weapon requests a step, and since nothing is selected under other weapons,
    // that step lands on the strongest emitter.
    if (selected_weapon == ARM_WEAPON && threat->last_weapon != ARM_WEAPON) threat_set_display(1);
    threat->last_weapon = selected_weapon;
    // Without a valid selection a step in either direction starts at index 0. Otherwise it wraps:
    // with four emitters, previous from 0 gives (0 + 4 - 1) % 4 = 3.
    if (threat->step_request) {
        int32_t i = threat->selected ? arm_index(threat->selected) : -1;
        if (threat->arm_count == 0)
            select_arm(-1);
        else if (i < 0)
            select_arm(0);
        else if (threat->direction == 2)
            select_arm((i + threat->arm_count - 1) % threat->arm_count);
        else
            select_arm((i + 1) % threat->arm_count);
        threat->step_request = 0;
    }
    // Comes after the step, so a step requested under another weapon leaves nothing selected.
    if (selected_weapon != ARM_WEAPON) select_arm(-1);
    // The target is copied again in each update, which carries the emitter's current handle into
    // designated_target. If it has left the list or is hidden, the strongest one is selected
    // instead and gets designated on the next call.
    if (threat->selected) {
        int32_t i = arm_index(threat->selected);
        if (i >= 0 && !hidden(*threat->selected)) {
            designated_target = *threat->selected;
            threat->selected_position = threat->arm[i].position;
        } else {
            select_arm(threat->arm_count ? 0 : -1);
        }
    }
    if (!air) emitter_flags &= static_cast<uint8_t>(~EMIT_AIR_THREAT);
    if (!surface) emitter_flags &= static_cast<uint8_t>(~EMIT_SURFACE_THREAT);
    threat->callout_timer += std::max<int32_t>(1, static_cast<int32_t>(delta_time / (0x7FFFFFFF / 200)));
}

// Files the missile under its inner sector, ordered by rising key, with equals in order of
// arrival. A full sector ignores it whatever its key. Kind 8 stands for radar guidance and 7 for
// the rest, including a type outside the weapon table.
void threat_add_incoming_missile(weapon_round* round, int32_t key) {
    if (!threat || !round) return;
    int32_t o[3];
    if (!own(o)) return;
    int32_t p[3] = {round->vp.x, round->vp.y, round->vp.z};
    int32_t sector = threat_inner_sector(relative_bearing(p, o)) - 12;
    int32_t& n = threat->missile_count[sector];
    if (n >= THREAT_MISSILES) return;
    int32_t guidance = round->type > 0 && round->type < WEAPON_TYPES ? weapon_table[round->type].guidance : 0;
    threat_missile m{key, guidance == GUIDE_RADAR ? 8 : 7, {p[0] - o[0], p[1] - o[1], p[2] - o[2]}};
    int32_t k = n++;
    threat_missile* list = threat->missiles[sector];
    while (k > 0 && list[k - 1].key > key) {
        list[k] = list[k - 1];
        k--;
    }
    list[k] = m;
}

// Merely records the request; the list may be out of date here, so threat_update carries it out
// after rebuilding it.
void threat_set_display(int32_t direction) {
    if (!threat) return;
    threat->direction = direction;
    threat->step_request = 1;
}

// Removes each trace of the pointer: scope entries, the anti-radiation list, which is closed up in
// place, and the selection. Skipping one would leave threat_update or threat_draw following a dead
// handle.
void threat_forget_handle(const target_handle* h) {
    if (!threat || !h) return;
    for (int32_t p = 0; p < THREAT_POSITIONS; p++) {
        threat_entry* e = threat->positions[p].used;
        while (e) {
            threat_entry* next = e->next;
            if (e->handle == h) remove_entry(p, e);
            e = next;
        }
    }
    int32_t k = 0;
    for (int32_t i = 0; i < threat->arm_count; i++)
        if (threat->arm[i].handle != h) threat->arm[k++] = threat->arm[i];
    threat->arm_count = k;
    if (threat->selected == h) select_arm(-1);
}

void threat_draw() {
    // The two missile lamp bits are cleared before the null test, so they also go out when there
    // is no threat state.
    emitter_flags &= static_cast<uint8_t>(~0x18u);
    if (!threat) return;
    int32_t boxed = -1, best_key = 0, best_strength = -1;
    bool missiles = false;
    for (int32_t p = 0; p < THREAT_POSITIONS; p++) {
        const threat_position& pos = threat->positions[p];
        int32_t kind = 0, entries = pos.count;
        int32_t m = p >= 12 ? threat->missile_count[p - 12] : 0;
        // A missile hides the emitters at its position, except where the selected emitter sits.
        // The box goes to the missile with the smallest key; the first missile met takes it from
        // whatever emitter held it, and from then on emitters no longer compete.
        if (m > 0 && p != threat->selected_position) {
            const threat_missile& first = threat->missiles[p - 12][0];
            kind = first.kind;
            entries += m;
            if (!threat->selected && (!missiles || first.key < best_key)) {
                best_key = first.key;
                boxed = p;
            }
            missiles = true;
        } else if (pos.used) {
            kind = pos.used->kind;
            if (!threat->selected && !missiles && pos.used->strength > best_strength) {
                best_strength = pos.used->strength;
                boxed = p;
            }
        }
        if (p == threat->selected_position && threat->selected) kind = threat->selected_kind;
        if (!kind) continue;
        if (kind == 7) emitter_flags |= 0x10;
        if (kind == 8) emitter_flags |= 0x08;
        glyph(kind, pos.x, pos.y);
        // The extra line marks a position that holds more than one threat, missiles and emitters
        // counted together.
        if (entries > 1) view2d_draw_line(pos.x - GLYPH, pos.y + GLYPH, pos.x + GLYPH, pos.y + GLYPH, 0xDD);
    }
    if (threat->selected) boxed = threat->selected_position;
    threat->boxed = boxed;
    if (boxed >= 0) {
        const threat_position& pos = threat->positions[boxed];
        view2d_draw_line(pos.x - GLYPH, pos.y - GLYPH, pos.x - GLYPH, pos.y + GLYPH, 0xDD);
        view2d_draw_line(pos.x + GLYPH, pos.y - GLYPH, pos.x + GLYPH, pos.y + GLYPH, 0xDD);
    }
    // designate_ground reads this flag, so a selection made in threat_update holds off the radar's
    // own choice only once the scope has been drawn.
    threat->selection_held = threat->selected != nullptr;
}

// Only the counts are reset; the records stay behind and are overwritten as missiles are added
// again.
void threat_clear_incoming() {
    if (!threat) return;
    for (int32_t& n : threat->missile_count) n = 0;
}
