// The targeting pod: candidates on the ground ordered by signal strength, the designated point
// under its cross, slewing and tracking, and a second picture of the world rendered from the pod
// into a display's rectangle, with its overlay.
#include "game/avionics/lantirn.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/waypoint.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/radar/radar.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "library/system/key.h"

// Keeps one shared pod state and turns it into a picture each time a page is drawn. The main page
// first settles which ground target is designated, then applies the slewing keys to the heading
// and pitch offsets, and finally draws a tracked target, a fixed ground point or a free line of
// sight. Each of these builds a sight from the aircraft, marches it to the ground for its reach,
// moves the eye along it for magnification and lays the overlay on top. Candidates sit in a fixed
// array threaded as a list and are rebuilt from the scan lists, while designated_target is a copy
// that outlives each rebuild. lantirn_init must run before the first page.
lantirn_target lantirn_targets[LANTIRN_TARGETS];
int32_t lantirn_target_count = 0;
// The list runs from the strongest signal at the head to the weakest at the tail; its nodes are
// slots of lantirn_targets, so refilling the array invalidates the old links.
lantirn_target *lantirn_head = nullptr, *lantirn_tail = nullptr;
lantirn_state lantirn{};

namespace {

constexpr const char* SOURCE = "source\\avionics\\lantirn";
constexpr int32_t KEY_SPACE = 0x39, KEY_ALT = 0x38;
constexpr int32_t KEY_UP = 0x48, KEY_DOWN = 0x50, KEY_LEFT = 0x4B, KEY_RIGHT = 0x4D;
// A full turn is 2^32, so one degree is 2^32 / 360 = 11930464.7, rounded up to 11930465.
constexpr binary_angle ONE_DEGREE = 0xB60B61;
// Straight down is 0xC0000000; adding ONE_DEGREE stops the line one degree before it.
constexpr int32_t MIN_PITCH = static_cast<int32_t>(0xC0B60B61);  // -89 degrees
// World lengths are in 1/256 ft, so this step is 25600 / 256 = 100 ft, and the nautical mile below
// is 6076 ft.
constexpr int32_t SAMPLE_STEP = 0x6400;
constexpr int32_t NAUTICAL_MILE = 0x17BC00;
// About nine tenths of the int32 range, so a stick counts as fully deflected a little before its
// end.
constexpr int32_t STICK_LIMIT = 0x7333332C;

// The flight model's viewpoint wins over the drone's own; the result is null when neither exists,
// and callers that draw test for that.
const viewpoint* aircraft() {
    return flight_model.vp ? flight_model.vp : user_drone ? &user_drone->vp : nullptr;
}

vector3 aircraft_position() {
    const viewpoint* a = aircraft();
    return a ? vector3{a->x, a->y, a->z} : vector3{};
}

// The larger of radius and height serves as the aircraft's extent, used to start sight lines clear
// of its own body. It is 0 when the model is not loaded.
int32_t own_size() {
    const object_3d* o = objects3d_get(USER_AIRCRAFT_OBJECT);
    return o ? std::max(o->radius, o->height) : 0;
}

int32_t selected_page() {
    return mfd_get_selected() == 2 ? mfd_get_right_page() : mfd_get_left_page();
}

bool either_page(int32_t page) {
    return mfd_get_left_page() == page || mfd_get_right_page() == page;
}

bool ground_mode() {
    return player_stores.air_mode == 0;
}

bool below_cloud_base() {
    return cockpit_data.altitude < game_view_params.cloud_base;
}

// Worked in doubles because the squares of world coordinate differences would overflow 32-bit
// integers.
double distance(const vector3& a, const vector3& b) {
    double dx = double(a.x) - b.x, dy = double(a.y) - b.y, dz = double(a.z) - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The axis is a fixed-point unit vector in which 2^31 stands for 1, hence the division. Far ends
// are held at the int32 limits instead of wrapping to the other side of the world.
vector3 along(const vector3& from, const int32_t* axis, double length) {
    return {saturate_int32(from.x + axis[0] / 2147483648.0 * length),
            saturate_int32(from.y + axis[1] / 2147483648.0 * length),
            saturate_int32(from.z + axis[2] / 2147483648.0 * length)};
}

bool above_ground(const vector3& p) {
    return terrain_height(p.x, p.y) <= p.z;
}

// The aircraft's nose, turned by its roll, then by the given heading and pitch offsets.
void pod_line(binary_angle heading, binary_angle pitch, matrix3& m) {
    const viewpoint* a = aircraft();
    // Elements 3 to 5 of a matrix are its forward axis. With no aircraft the line faces along +y.
    vector3 f = a ? vector3{a->m.m[3], a->m.m[4], a->m.m[5]} : vector3{0, FIX_ONE, 0};
    matrix_look_at(f, m);
    // matrix_look_at is given a direction alone, so the roll has to be put back before the
    // offsets; they then turn about the rolled aircraft's axes.
    matrix_rotate_angles(m, 0, 0, cockpit_data.roll);
    matrix_rotate_heading(m, heading);
    matrix_rotate_pitch(m, pitch);
}

bool ground_target() {
    return designated_target.kind != TARGET_NONE &&
           target_get_domain(&designated_target) == DOMAIN_SURFACE;
}

// A mobile handle is tested with target_object_gone before its object is read, since the instance
// may no longer exist. A handle with no object counts as not destroyed.
bool target_destroyed() {
    const target_handle& t = designated_target;
    if (t.kind == TARGET_STATIC && t.object)
        return static_cast<const gndobj_entry*>(t.object)->flags & GNDOBJ_DESTROYED;
    if (t.kind == TARGET_MOBILE) {
        if (target_object_gone(&t)) return true;
        auto* inst = static_cast<const object_instance*>(t.object);
        return inst && (inst->flags & INST_HIDDEN);
    }
    return false;
}

// A mobile target's stored coordinates go stale as it moves, so its position is asked for again; a
// static one uses the coordinates in its handle.
vector3 target_point() {
    int32_t p[3] = {designated_target.x, designated_target.y, designated_target.z};
    if (designated_target.kind == TARGET_MOBILE) radar_handle_position(&designated_target, p);
    return {p[0], p[1], p[2]};
}

}  // namespace

// ---- Set-up and keys ----------------------------------------------------------------------

void lantirn_init() {
    lantirn = {};
    // Starts at the largest distance so that a real one found later is smaller.
    lantirn.best_distance = 0x7FFFFFFF;
    lantirn_target_count = 0;
    lantirn_head = lantirn_tail = nullptr;
}

void lantirn_bind_keys() {
    key_add_handler(KEY_SPACE | 0x1000, lantirn_key_designate);
}

int32_t lantirn_key_designate(int32_t) {
    // Set before the mode tests, so the press is remembered even when it is refused; end_keys
    // clears it once both Space and Alt are up.
    lantirn.latch = 1;
    if (selected_page() != MFD_POD || (failure_flags[3] & FAIL3_TARGET_FLIR) || !ground_mode())
        return 1;
    // The key toggles: a second press drops the point and stops the slewing counters.
    if (lantirn.designated) {
        lantirn.designated = lantirn.second = 0;
        for (int32_t& c : lantirn.counters) c = 0;
        return 1;
    }
    // A point cannot be set by hand while automatic tracking is on or from above the cloud base.
    if (lantirn.track || !below_cloud_base()) return 1;
    designated_target.kind = TARGET_NONE;
    lantirn.active = 1;
    viewpoint start{};
    pod_line(static_cast<binary_angle>(lantirn.heading_offset),
             static_cast<binary_angle>(lantirn.pitch_offset), start.m);
    vector3 s = along(aircraft_position(), &start.m.m[3], own_size());
    start.x = s.x, start.y = s.y, start.z = s.z;
    // The line starts one own size ahead of the aircraft and is followed to the ground. Only x and
    // y are kept from the hit, because readers take the height from the terrain again.
    int32_t reach = lantirn_reach(LANTIRN_RANGE, start, own_size());
    vector3 p = along(s, &start.m.m[3], reach);
    lantirn.point_x = p.x;
    lantirn.point_y = p.y;
    // second allows later slewing to move this point; without it, pending offsets are gathered but
    // not applied to the point.
    lantirn.designated = lantirn.second = 1;
    for (int32_t& c : lantirn.counters) c = 0;
    return 1;
}

void lantirn_request_next_target() {
    // A one-shot request: 1 steps toward weaker signals and 2 toward stronger ones.
    // lantirn_update_targets clears it after choosing.
    lantirn.step = 1;
}
void lantirn_request_previous_target() {
    lantirn.step = 2;
}
int32_t lantirn_get_track() {
    return lantirn.track;
}
void lantirn_set_track(int32_t on) {
    // Tracking leaves its last target position in point_x and point_y, so switching it off with a
    // target held turns that position into a point the slewing keys can move.
    if (lantirn.track && designated_target.kind != TARGET_NONE && !on) lantirn.second = 1;
    lantirn.track = on ? 1 : 0;
}
int32_t lantirn_get_active() {
    return lantirn.active;
}
void lantirn_get_aim_point(int32_t* point) {
    for (int i = 0; i < 3; i++) point[i] = lantirn.aim[i];
}

// Returns 0 with the point written, or -1 with the outputs untouched. While either display shows
// the pod page the pod's own point is the sole answer; otherwise a designated ground target
// serves, provided the pod is fitted.
int32_t lantirn_get_designated_point(int32_t* x, int32_t* y, int32_t* z) {
    if (either_page(MFD_POD)) {
        if (!lantirn.designated) return -1;
        *x = lantirn.point_x;
        *y = lantirn.point_y;
        *z = terrain_height(*x, *y);
        return 0;
    }
    if (ground_target() && wpn_targeting_pod_fitted()) {
        vector3 p = target_point();
        *x = p.x;
        *y = p.y;
        *z = terrain_height(p.x, p.y);
        return 0;
    }
    return -1;
}

// ---- Geometry -----------------------------------------------------------------------------

void view_world_to_angles(const viewpoint& vp, const vector3& point, binary_angle* azimuth,
                          binary_angle* elevation) {
    // Callers should expect this side effect: the global view matrix is left set to the given
    // viewpoint's.
    view3d_matrix = vp.m;
    // Subtracted in doubles and then saturated, since the difference of two int32 coordinates may
    // not fit in an int32.
    vector3 rel{saturate_int32(double(point.x) - vp.x), saturate_int32(double(point.y) - vp.y),
                saturate_int32(double(point.z) - vp.z)};
    double r = 0, f = 0, u = 0;
    for (int i = 0; i < 3; i++) {
        double c = i == 0 ? rel.x : i == 1 ? rel.y : rel.z;
        // Projects the offset onto the viewpoint's right, forward and up axes, which are the rows
        // of its matrix.
        r += vp.m.m[i] / 2147483648.0 * c;
        f += vp.m.m[3 + i] / 2147483648.0 * c;
        u += vp.m.m[6 + i] / 2147483648.0 * c;
    }
    double h = std::sqrt(r * r + f * f);
    // Maps pi to 2^31. Going through a 64-bit integer lets negative angles wrap properly: -90
    // degrees becomes -2^30, stored as 0xC0000000.
    auto angle = [](double radians) {
        return static_cast<binary_angle>(static_cast<int64_t>(std::llround(radians / M_PI * 2147483648.0)));
    };
    if (h == 0) {
        *azimuth = 0;
    } else {
        // acos yields 0 to pi, so the side comes from the sign of r, with right positive. Clamping
        // keeps rounding from pushing the ratio outside acos's domain. A half turn is written out
        // directly because 2^31 has no positive int32 form.
        double a = std::acos(std::clamp(f / h, -1.0, 1.0));
        *azimuth = a >= M_PI ? 0x80000000u : angle(r < 0 ? -a : a);
    }
    *elevation = (h == 0 && u == 0) ? 0 : angle(std::atan2(u, h));
}

// Returns how far along the start's forward axis the line can run before it meets the ground or
// lies more than maximum from the aircraft. The result is measured from start, whereas the limit
// is measured from the aircraft.
int32_t lantirn_reach(int32_t maximum, const viewpoint& start, int32_t size) {
    const int32_t* f = &start.m.m[3];
    vector3 s{start.x, start.y, start.z};
    vector3 a = aircraft_position();
    // From above the cloud tops the line ends at the cloud layer, not the ground; a level or
    // rising line never meets it and gets the maximum.
    if (cockpit_data.altitude >= game_view_params.cloud_top) {
        if (f[2] >= 0) return maximum;
        int64_t length = vector_length(f[0], f[1], f[2]);
        // A whole-number ratio of line length to drop. If the downward part is 0.4 of the length,
        // 2.5 is cut to 2, and 10000 units above the cloud top give a reach of 20000. The max with
        // 1 prevents a division by zero.
        int64_t q = length / std::max<int64_t>(std::llabs(int64_t{f[2]}), 1);
        int64_t r = (int64_t{cockpit_data.altitude} - game_view_params.cloud_top) * q;
        return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(r, 0), maximum));
    }
    auto fails = [&](const vector3& p) { return !above_ground(p) || distance(p, a) > maximum; };
    vector3 p = s, previous = s;
    // A coarse march in 100 ft steps: p ends on the first failing point and previous on the last
    // good one.
    for (int64_t k = 0;; k++) {
        p = along(s, f, double(k) * SAMPLE_STEP);
        if (fails(p)) break;
        previous = p;
        // The world's own square bounds the march even when nothing else does.
        if (k > int64_t{maximum} / SAMPLE_STEP + 2) break;
    }
    // Back up to the last good point, so the fine search begins above the ground. A failure within
    // size of the aircraft is kept as it is.
    if (distance(p, a) > size) p = previous;
    // Down to steps of 100 units, so the point lies within 100 of the ground along the line.
    int32_t step = SAMPLE_STEP;
    // Advances while the next point is good and halves the step when it is not. With ground at
    // 70050 units along and a small size, the march leaves p at 51200; steps of 12800, 3200, 1600,
    // 800 and 400 then succeed once each, giving 70000, and 200 and 100 fail.
    while (step >= 100) {
        vector3 next = along(p, f, step);
        if (above_ground(next) && distance(next, a) < maximum)
            p = next;
        else
            step = step <= 1 ? 0 : step / 2;
    }
    return saturate_int32(distance(s, p));
}

// ---- Candidates ---------------------------------------------------------------------------

bool lantirn_vehicle_class(const lantirn_target& c) {
    int32_t object = 0;
    if (c.handle.kind == TARGET_STATIC)
        object = static_cast<const gndobj_entry*>(c.handle.object)->object;
    else if (c.handle.kind == TARGET_MOBILE)
        object = static_cast<const object_instance*>(c.handle.object)->object;
    else {
        fatal_error("unknown object type %d", SOURCE, __LINE__, c.handle.kind);
        return false;
    }
    const object_3d* def = objects3d_get(object);
    int32_t cls = def ? def->game[OBJ_GAME_RADAR_CATEGORY] : 0;
    return cls >= 1 && cls <= 3;
}

bool lantirn_in_field(const lantirn_target& c) {
    // pod holds right, forward and up components, so this is the bearing off the nose, positive to
    // the right.
    auto a = static_cast<int32_t>(fix_atan2(c.pod[0], c.pod[1]));
    if (either_page(MFD_MAVERICK)) {
        // 0x15555555 is a twelfth of a turn, 30 degrees to each side; without the Maverick page
        // the test below widens to 0x20000000, 45 degrees, and ignores elevation.
        if (!(a > -0x15555555 && a < 0x15555555)) return false;
        int32_t horizontal = saturate_int32(std::hypot(double(c.pod[0]), double(c.pod[1])));
        auto e = static_cast<int32_t>(fix_atan2(c.pod[2], horizontal));
        // Candidate vectors are turned by heading alone, so the aircraft's pitch must be taken off
        // the elevation. A target at -20 degrees is kept with the pitch at -15, being 5 below the
        // nose, but dropped with the pitch at +15, being 35 below.
        int64_t off = int64_t{e} - static_cast<int32_t>(cockpit_data.pitch);
        return off > -0x15555555 && off < 0x15555555;
    }
    return a > -0x20000000 && a < 0x20000000;
}

void lantirn_add_candidate(lantirn_target* c) {
    vector3 a = aircraft_position();
    c->strength = radar_signal_strength(&c->handle, a.x, a.y);
    // A strength of -1 means the candidate is not linked; lantirn_build_targets reads the same
    // value to decide whether its slot is free again.
    if (c->strength == -1) return;
    // Finds the first entry that is not stronger. Among equal strengths the newcomer therefore
    // goes in front.
    lantirn_target* at = lantirn_head;
    while (at && at->strength > c->strength) at = at->next;
    c->next = at;
    // Running off the end, or an empty list, leaves at null, so the new entry follows the old
    // tail; the branches below then mend whichever of head and tail changed.
    c->prev = at ? at->prev : lantirn_tail;
    if (c->prev)
        c->prev->next = c;
    else
        lantirn_head = c;
    if (at)
        at->prev = c;
    else
        lantirn_tail = c;
    lantirn_target_count++;
}

void lantirn_build_targets(const viewpoint& vp) {
    lantirn_target_count = 0;
    lantirn_head = lantirn_tail = nullptr;
    // With the nose exactly vertical there is no bearing to measure, so the list stays empty.
    if (vp.m.m[3] == 0 && vp.m.m[4] == 0) return;
    // Heading only: pitch and roll are left out so that bearings stay level with the horizon.
    matrix_from_angles(cockpit_data.heading, 0, 0, lantirn.frame);
    vector3 own{vp.x, vp.y, vp.z};
    int32_t slot = 0;
    auto fill = [&](lantirn_target& c, const vector3& rel) {
        matrix_mul_vector(lantirn.frame, rel, *reinterpret_cast<vector3*>(c.pod));
        c.rel[0] = rel.x, c.rel[1] = rel.y, c.rel[2] = rel.z;
        c.handle.domain = DOMAIN_SURFACE;
        if (!lantirn_vehicle_class(c) || !lantirn_in_field(c)) return;
        lantirn_add_candidate(&c);
        // The slot advances only for a linked candidate. A rejected one is overwritten by the
        // next, while a linked one must keep its place because the list points to it.
        if (c.strength != -1) slot++;
    };
    // Mobiles are taken first, so when the array fills up it is the static objects that are left
    // out.
    for (int32_t i = 0; i < scan_mobile_count && slot < LANTIRN_TARGETS; i++) {
        const scan_mobile& m = scan_mobiles[i];
        if (m.kind != SCAN_GROUND || !m.inst) continue;
        vector3 p{m.x, m.y, m.z};
        if (distance(p, own) >= double(LANTIRN_RANGE)) continue;
        lantirn_target& c = lantirn_targets[slot];
        c = {};
        target_set_mobile(&c.handle, m.inst);
        c.handle.x = m.x, c.handle.y = m.y;
        c.ground = terrain_height(m.x, m.y);
        // The handle is put on the terrain, while the relative vector below uses the scan's own
        // height.
        c.handle.z = c.ground;
        c.word = static_cast<int32_t>(m.inst->state);
        fill(c, {saturate_int32(double(m.x) - own.x), saturate_int32(double(m.y) - own.y),
                 saturate_int32(double(m.z) - own.z)});
    }
    for (int32_t i = 0; i < scan_static_count && slot < LANTIRN_TARGETS; i++) {
        const scan_static& s = scan_statics[i];
        if (!s.object || ((s.object->flags >> 1) & 3) != 2) continue;
        int32_t ground = terrain_height(s.x, s.y);
        if (distance({s.x, s.y, ground}, own) >= double(LANTIRN_RANGE)) continue;
        lantirn_target& c = lantirn_targets[slot];
        c = {};
        c.handle.kind = TARGET_STATIC;
        c.handle.object = s.object;
        c.handle.x = s.x, c.handle.y = s.y, c.handle.z = 0;
        c.ground = ground;
        fill(c, {saturate_int32(double(s.x) - own.x), saturate_int32(double(s.y) - own.y),
                 saturate_int32(-double(own.z))});
    }
}

namespace {

// One walk over either list: the radar's ground contacts or the pod's own candidates.
struct source_list {
    // Chooses the list walked by the methods below, so that lantirn_update_targets can run the
    // same selection over both kinds of contact.
    bool radar;
    const target_handle* first() const {
        return radar ? (ground_head ? &ground_head->handle : nullptr)
                     : (lantirn_head ? &lantirn_head->handle : nullptr);
    }
    const target_handle* last() const {
        return radar ? (ground_tail ? &ground_tail->handle : nullptr)
                     : (lantirn_tail ? &lantirn_tail->handle : nullptr);
    }
    // Stops at the first handle for which pred is true. A predicate that returns false throughout
    // turns this into a plain visit of the whole list.
    template <class F>
    const target_handle* find(F pred) const {
        if (radar) {
            for (const ground_contact* c = ground_head; c; c = c->next)
                if (pred(c->handle)) return &c->handle;
        } else {
            for (const lantirn_target* c = lantirn_head; c; c = c->next)
                if (pred(c->handle)) return &c->handle;
        }
        return nullptr;
    }
    // Finds h by address, so it must be a pointer obtained from this list and not a copy such as
    // designated_target. Stepping past either end wraps to the other, and an unknown handle comes
    // back unchanged.
    const target_handle* next(const target_handle* h, bool weaker) const {
        if (radar) {
            for (const ground_contact* c = ground_head; c; c = c->next)
                if (&c->handle == h) {
                    const ground_contact* n = weaker ? c->next : c->prev;
                    return n ? &n->handle : weaker ? first() : last();
                }
        } else {
            for (const lantirn_target* c = lantirn_head; c; c = c->next)
                if (&c->handle == h) {
                    const lantirn_target* n = weaker ? c->next : c->prev;
                    return n ? &n->handle : weaker ? first() : last();
                }
        }
        return h;
    }
};

}  // namespace

void lantirn_update_targets() {
    source_list list{radar_ground_mode && radar_power};
    if (!list.radar) {
        object_instance* own = user_drone ? &user_drone->inst : nullptr;
        // The scan runs before the candidates are rebuilt from the scan lists; with the radar's
        // ground contacts in use neither is needed.
        tarscan_update(own);
        if (const viewpoint* a = aircraft()) lantirn_build_targets(*a);
    }
    // No contacts: the target, any designated point and the radar's step request are dropped
    // together. Past this point first() is non-null, which the final copy relies on.
    if (!list.first()) {
        designated_target.kind = TARGET_NONE;
        designation.step = 0;
        lantirn.designated = 0;
        return;
    }
    // A selected threat takes precedence, so designated_target is left alone and a pending step
    // stays waiting.
    if (threat && threat->selected) return;
    const target_handle* chosen = nullptr;
    if (designation.auto_active) {
        waypoint* w = user_drone ? waypoint_find_nearest_of_type(user_drone->first_waypoint, 4,
                                                                 LANTIRN_RANGE, nullptr)
                                 : nullptr;
        if (w) {
            // Picks the contact nearest to the waypoint in the horizontal plane, among those
            // within LANTIRN_RANGE of it.
            int64_t best = 0x7FFFFFFF;
            list.find([&](const target_handle& h) {
                int32_t p[3];
                radar_handle_position(&h, p);
                int64_t dx = int64_t{p[0]} - w->x, dy = int64_t{p[1]} - w->y;
                auto d = static_cast<int64_t>(std::sqrt(double(dx * dx + dy * dy)));
                if (d < LANTIRN_RANGE && d < best) best = d, chosen = &h;
                // False keeps the walk going, since the nearest contact may be anywhere in the
                // list.
                return false;
            });
            lantirn.best_distance = static_cast<int32_t>(best);
        }
        // Without a waypoint, or with no contact near it, the head of the list is taken.
        if (!chosen) chosen = list.first();
    } else {
        // Matched by object pointer because designated_target is a copy and the list's handles may
        // have been rebuilt since it was made.
        const target_handle* same = nullptr;
        if (designated_target.kind != TARGET_NONE)
            same = list.find(
                [](const target_handle& h) { return h.object == designated_target.object; });
        if (!same) {
            chosen = list.first();
            // When the held target has gone from the radar's list, the next update chooses
            // automatically again.
            if (list.radar) designation.auto_active = 1;
        } else if (lantirn.step == 1) {
            chosen = list.next(same, true);
        } else if (lantirn.step == 2) {
            chosen = list.next(same, false);
        } else {
            chosen = same;
        }
    }
    designated_target = *chosen;
    lantirn.step = 0;
}

// ---- The page -----------------------------------------------------------------------------

void (*lantirn_stick_input)(int32_t* pitch, int32_t* roll) = nullptr;

namespace {

enum : int32_t { UP = 0, DOWN = 1, LEFT = 2, RIGHT = 3 };

int32_t zoom() {
    // Bounded to 1 at least, because the page divides by this value.
    return std::clamp(mfd.pod_zoom, 1, 64);
}

// Counts up by one per call to at most 30, so a held key speeds the slew up; the opposite
// direction stops at once.
void count(int32_t which, int32_t opposite) {
    lantirn.counters[which] = std::min(lantirn.counters[which] + 1, 30);
    lantirn.counters[opposite] = 0;
}

void slew() {
    bool alt = key_is_down(KEY_ALT);
    // Slewing needs Alt held with the pod page selected; otherwise the counters are cleared, and
    // no motion carries over.
    if (!alt || selected_page() != MFD_POD) {
        for (int32_t& c : lantirn.counters) c = 0;
        return;
    }
    // On the first call with Alt down, leftovers from an earlier slew are discarded. alt_before
    // was stored by end_keys at the last draw.
    if (!lantirn.alt_before) lantirn.pending_heading = lantirn.pending_pitch = 0;
    int32_t pitch = 0, roll = 0;
    if (lantirn_stick_input) lantirn_stick_input(&pitch, &roll);
    pitch = std::clamp(pitch, -STICK_LIMIT, STICK_LIMIT);
    roll = std::clamp(roll, -STICK_LIMIT, STICK_LIMIT);
    bool up = key_is_down(KEY_UP), down = key_is_down(KEY_DOWN);
    bool left = key_is_down(KEY_LEFT), right = key_is_down(KEY_RIGHT);
    // With this control type the stick acts like keys: only its direction matters and the speed
    // builds up by counting.
    if (control_type == 1) {
        if (pitch < 0) count(UP, DOWN);
        if (pitch > 0) count(DOWN, UP);
        if (roll > 0) count(RIGHT, LEFT);
        if (roll < 0) count(LEFT, RIGHT);
    } else if (up || down || left || right) {
        if (up) count(UP, DOWN);
        if (down) count(DOWN, UP);
        if (right) count(RIGHT, LEFT);
        if (left) count(LEFT, RIGHT);
        lantirn.keys_used = 1;
    } else {
        // Here the deflection sets the speed directly, 0 to 30 in proportion: half of STICK_LIMIT
        // gives 15.
        auto share = [](int32_t v) { return static_cast<int32_t>(std::llabs(int64_t{v}) * 30 / STICK_LIMIT); };
        lantirn.counters[UP] = pitch < 0 ? share(pitch) : 0;
        lantirn.counters[DOWN] = pitch > 0 ? share(pitch) : 0;
        lantirn.counters[RIGHT] = roll > 0 ? share(roll) : 0;
        lantirn.counters[LEFT] = roll < 0 ? share(roll) : 0;
    }
    for (int32_t& c : lantirn.counters) c = std::clamp(c, 0, 30);
    int32_t d = zoom() / 5 + 1;
    auto amount = [&](int32_t c) { return static_cast<int32_t>(int64_t{c} * ONE_DEGREE / d); };
    int32_t dp = amount(lantirn.counters[UP]) - amount(lantirn.counters[DOWN]);
    int32_t dh = amount(lantirn.counters[RIGHT]) - amount(lantirn.counters[LEFT]);
    int64_t p = int64_t{lantirn.pitch_offset} + dp;
    // Only downward motion is limited here: from -85 degrees a move of -10 ends at -89. An offset
    // already below the limit is held, not pulled up. The upper side is limited later, in
    // aim_sight.
    if (dp < 0 && p < MIN_PITCH) p = std::min<int64_t>(lantirn.pitch_offset, MIN_PITCH);
    lantirn.pitch_offset = static_cast<int32_t>(p);
    // Unsigned addition lets the heading wrap past a half turn without signed overflow.
    lantirn.heading_offset = static_cast<int32_t>(static_cast<uint32_t>(lantirn.heading_offset) +
                                                  static_cast<uint32_t>(dh));
    // A designated point is moved later by the page, which adds these sums to the point's current
    // bearing, not to the old offsets.
    if (lantirn.designated) {
        lantirn.pending_pitch += dp;
        lantirn.pending_heading += dh;
    }
}

void end_keys() {
    bool alt = key_is_down(KEY_ALT);
    lantirn.alt_before = alt;
    if (!alt && !key_is_down(KEY_SPACE)) lantirn.latch = 0;
    // A proportional stick rewrites its counters on each slew, so there is nothing to wind down
    // unless keys have been used.
    if (control_type != 1 && !lantirn.keys_used) return;
    // A direction keeps its count only while its own key is down and the opposite one is up; after
    // a release the speed builds up from 0 again.
    const int32_t keys[4] = {KEY_UP, KEY_DOWN, KEY_LEFT, KEY_RIGHT};
    const int32_t opposite[4] = {DOWN, UP, RIGHT, LEFT};
    for (int i = 0; i < 4; i++) {
        if (key_is_down(keys[opposite[i]]) || !key_is_down(keys[i])) lantirn.counters[i] = 0;
    }
}

// The sight toward a point or along a line: its start 3 own sizes ahead of the aircraft, kept
// below the pod's upper limit, and the reach along it.
struct sight {
    viewpoint vp;
    // Measured from vp, not from the aircraft.
    int32_t reach;
    // The highest elevation allowed at this bearing, in the aircraft's frame; the overlay uses it
    // as the top of the pitch scale.
    binary_angle upper;
};

sight aim_sight(const vector3& direction, bool keep_roll, int32_t size, int32_t maximum) {
    sight s{};
    const viewpoint* a = aircraft();
    vector3 d = direction;
    vector_normalise(d);
    matrix_look_at(d, s.vp.m);
    vector3 own = aircraft_position();
    // Called again after the line is turned, since the start point has to lie on the line actually
    // used.
    auto place = [&] {
        vector3 p = along(own, &s.vp.m.m[3], 3.0 * own_size());
        s.vp.x = p.x, s.vp.y = p.y, s.vp.z = p.z;
    };
    place();
    if (a) {
        binary_angle az = 0, el = 0;
        view_world_to_angles(*a, {s.vp.x, s.vp.y, s.vp.z}, &az, &el);
        // The upper limit falls off with bearing: 30 degrees straight ahead, 15 at 60 degrees to
        // the side, 0 abeam and -30 directly behind.
        double limit = 30.0 * std::cos(static_cast<int32_t>(az) * M_PI / 2147483648.0);
        s.upper = static_cast<binary_angle>(static_cast<int32_t>(limit * ONE_DEGREE));
        auto over = int64_t{static_cast<int32_t>(el)} - static_cast<int32_t>(s.upper);
        if (over > 0) {
            // Turns the line down by exactly the excess, so a start at 40 degrees with a limit of
            // 30 is pitched by -10.
            matrix_rotate_pitch(s.vp.m, static_cast<binary_angle>(-over));
            place();
        }
    }
    // Roll comes last: the correction above has to pitch an unrolled matrix, and rolling about the
    // line does not move its direction or start.
    if (keep_roll) matrix_rotate_angles(s.vp.m, 0, 0, cockpit_data.roll);
    s.reach = lantirn_reach(maximum, s.vp, size);
    return s;
}

// A negative distance leaves the eye at the sight's start; at zoom 1 the page relies on this,
// because its share of the reach is 0 before the margin is taken off.
viewpoint eye_along(const sight& s, double forward) {
    viewpoint eye = s.vp;
    vector3 p = along({s.vp.x, s.vp.y, s.vp.z}, &s.vp.m.m[3], std::max(forward, 0.0));
    eye.x = p.x, eye.y = p.y, eye.z = p.z;
    return eye;
}

void set_aim(const vector3& p) {
    lantirn.aim[0] = p.x;
    lantirn.aim[1] = p.y;
    // The given height is replaced by the terrain's, so the aim point lies on the ground.
    lantirn.aim[2] = terrain_height(p.x, p.y);
}

// Where the pod's line meets the ground, for the HUD.
void aim_along_pod_line() {
    viewpoint start{};
    pod_line(static_cast<binary_angle>(lantirn.heading_offset),
             static_cast<binary_angle>(lantirn.pitch_offset), start.m);
    // Starts the line just as lantirn_key_designate does, so the aim point shown agrees with the
    // point a key press would set.
    vector3 s = along(aircraft_position(), &start.m.m[3], own_size());
    start.x = s.x, start.y = s.y, start.z = s.z;
    set_aim(along(s, &start.m.m[3], lantirn_reach(LANTIRN_RANGE, start, own_size())));
}

// The extent of the designated target's model, or the aircraft's own when no model is found;
// lantirn_reach uses it to judge hits close to the aircraft.
int32_t target_size() {
    const target_handle& t = designated_target;
    int32_t object = 0;
    if (t.kind == TARGET_STATIC && t.object) object = static_cast<const gndobj_entry*>(t.object)->object;
    if (t.kind == TARGET_MOBILE && !target_object_gone(&t))
        object = static_cast<const object_instance*>(t.object)->object;
    const object_3d* o = objects3d_get(object);
    return o ? std::max(o->radius, o->height) : own_size();
}

// ---- Overlay ----

constexpr int32_t W = 0x100000;  // 16 in the page's window

int32_t u(double v) {
    return saturate_int32(v * 65536.0);
}

// align is 0 for left, 1 for centred and 2 for right. The cursor has to be placed first, because
// the text's width is then subtracted from it.
void text_at(double x, double y, const char* text, int align) {
    view2d_move_to(u(x), u(y));
    if (align == 1) text_cursor.x -= font_string_width(text) / 2;
    if (align == 2) text_cursor.x -= font_string_width(text);
    text_cursor.colour = LANTIRN_COLOUR;
    font_draw_string(text);
}

void overlay_window(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The window spans -16 to 16 on both axes whatever the display's size, so the overlay's
    // coordinates hold for any rectangle.
    view2d_set_window(x, y, width, height, -W, -W, W, W);
    view2d_set_heading(0);
    view2d_set_origin(0, 0);
    font_select(&font_5x9);
}

void status_text() {
    const char* text = selected_page() == MFD_POD ? (lantirn.track ? "LTG AUTO CUR" : "LTG MAN CUR")
                                                  : (lantirn.track ? "LTG AUTO" : "LTG MAN");
    text_at(-14, 14, text, 0);
}

void range_text(double units) {
    // Whole miles and one tenth, cut off and not rounded: 2500000 units is 1 mile with 944544 left
    // over, shown as 1.6.
    auto d = static_cast<int64_t>(units);
    char text[24];
    std::snprintf(text, sizeof text, "%d.%d", static_cast<int32_t>(d / NAUTICAL_MILE),
                  static_cast<int32_t>(d % NAUTICAL_MILE * 10 / NAUTICAL_MILE));
    text_at(14, 14, text, 2);
}

void draw_overlay(binary_angle upper, const char* zoom_text) {
    poly_vertex v[4] = {};
    const int32_t xs[4] = {-W, W, W, -W}, ys[4] = {W, W, -W, -W};
    for (int i = 0; i < 4; i++) {
        v[i].x = xs[i], v[i].y = ys[i];
        v[i].next = i < 3 ? &v[i + 1] : nullptr;
    }
    // The tint covers the whole window and must be drawn before the lines, or it would recolour
    // them.
    view2d_draw_poly_translucent(v, pal3d_remap_sensor);
    const uint8_t c = LANTIRN_COLOUR;
    view2d_draw_line(u(-3.2), u(-1.6), u(3.2), u(-1.6), c);
    view2d_draw_line(u(3.2), u(-1.6), u(3.2), u(1.6), c);
    view2d_draw_line(u(3.2), u(1.6), u(-3.2), u(1.6), c);
    view2d_draw_line(u(-3.2), u(1.6), u(-3.2), u(-1.6), c);
    view2d_draw_line(0, u(0.48), 0, u(3.2), c);
    view2d_draw_line(0, -u(0.48), 0, -u(3.2), c);
    view2d_draw_line(u(0.48), 0, u(4.8), 0, c);
    view2d_draw_line(-u(0.48), 0, -u(4.8), 0, c);
    // Pitch and heading scales with their marks.
    view2d_draw_line(u(15), u(-14), u(15), u(14), c);
    double e = static_cast<int32_t>(upper), p = lantirn.pitch_offset;
    double low = MIN_PITCH;
    // Maps the pitch from -89 degrees up to the sight's limit onto -14 to 14: with a limit of 30,
    // a pitch of -29.5 lands at 0. The two outer tests also guarantee that the division is reached
    // only when e exceeds low.
    double y = p >= e ? 14 : p <= low ? -14 : -14 + (p - low) / (e - low) * 28;
    view2d_draw_line(u(14.5), u(y), u(15), u(y), c);
    view2d_draw_line(u(-14), u(-15), u(14), u(-15), c);
    // Held just inside a half turn to keep the mark on the scale; 90 degrees to the right gives x
    // = 7.
    double h = std::clamp(lantirn.heading_offset / double(ONE_DEGREE), -179.0, 179.0);
    view2d_draw_line(u(14 * h / 180), u(-14.5), u(14 * h / 180), u(-15), c);
    status_text();
    text_at(-14, -12, zoom_text, 0);
}

// The caller's buffer must hold at least 16 characters.
void zoom_label(char* text, int32_t z) {
    std::snprintf(text, 16, "%i:1", z);
}

void render(const viewpoint& eye, int32_t x, int32_t y, int32_t width, int32_t height) {
    // The viewport stays on the display's rectangle afterwards, so both page functions set the
    // full view again before returning.
    view3d_set_viewport(x, y, width, height);
    render_sensor_view(eye, game_view_params);
}

}  // namespace

void lantirn_draw_page(int32_t x, int32_t y, int32_t width, int32_t height) {
    char zoom_text[16];
    // A failed pod shows its message and leaves early, without slewing, choosing targets or
    // updating the aim point.
    if (failure_flags[3] & FAIL3_TARGET_FLIR) {
        overlay_window(x, y, width, height);
        view2d_clear(0);
        text_at(0, 0, "LANTIRN FAILED", 1);
        status_text();
        screen_reset_clip();
        return;
    }
    bool destroyed = target_destroyed();
    bool on_page = selected_page() == MFD_POD;
    // Outside ground mode the point is dropped, and the target too if this page is the selected
    // one.
    if (!ground_mode()) {
        lantirn.designated = 0;
        designation.step = 0;
        if (on_page) designated_target.kind = TARGET_NONE;
    }
    // A live ground target is held; the list is consulted again only when the target is missing,
    // destroyed or not on the surface, or when a step was asked for.
    if (on_page && lantirn.track && ground_mode() &&
        !(ground_target() && !destroyed && lantirn.step == 0))
        lantirn_update_targets();
    // Comes after the selection, so a target just chosen is dropped as well when the aircraft is
    // not below the cloud base.
    if (!below_cloud_base()) {
        lantirn.designated = 0;
        designated_target.kind = TARGET_NONE;
    }
    slew();
    const viewpoint* a = aircraft();
    vector3 own = aircraft_position();
    // Read after slew, which may have just added to these sums.
    bool pending = lantirn.pending_heading || lantirn.pending_pitch;
    int32_t z = zoom();
    // Zoom moves the eye forward, it does not narrow the view: 1:1 stays at the start, 4:1 goes
    // 0.75 of the reach.
    double magnify = 1.0 - 1.0 / z;
    bool tracking = ground_mode() && ground_target() && (lantirn.track || !on_page);
    // The ground point is shown only when no target is being tracked. With another page selected
    // and the radar on, a designated target also suppresses it.
    bool point = !tracking && lantirn.designated &&
                 (!radar_power || designated_target.kind == TARGET_NONE || on_page);
    if (tracking && a) {
        // The target's position is stored as the point on each draw, so that a point remains when
        // tracking ends.
        lantirn.designated = 1;
        lantirn.active = 0;
        vector3 t = target_point();
        lantirn.point_x = t.x;
        lantirn.point_y = t.y;
        vector3 dir{saturate_int32(double(t.x) - own.x), saturate_int32(double(t.y) - own.y),
                    saturate_int32(double(t.z) - own.z)};
        double to_target = distance(t, own);
        sight s = aim_sight(dir, false, target_size(), saturate_int32(to_target));
        // Kept at least one SAMPLE_STEP short of the target, so high magnification does not carry
        // the eye through it.
        double forward = std::min(s.reach * magnify, distance(t, {s.vp.x, s.vp.y, s.vp.z}) - SAMPLE_STEP);
        viewpoint eye = eye_along(s, forward);
        // Almost on top of the target, the line's start would lie beyond it, so the eye is put at
        // the target itself.
        if (to_target < 2.0 * own_size()) eye.x = t.x, eye.y = t.y, eye.z = t.z;
        binary_angle az = 0, el = 0;
        view_world_to_angles(*a, {eye.x, eye.y, eye.z}, &az, &el);
        // The offsets follow the picture, so manual slewing carries on from where tracking was
        // looking and the scale marks stay right.
        lantirn.heading_offset = static_cast<int32_t>(az);
        lantirn.pitch_offset = std::max(static_cast<int32_t>(el), MIN_PITCH);
        render(eye, x, y, width, height);
        overlay_window(x, y, width, height);
        zoom_label(zoom_text, z);
        draw_overlay(s.upper, zoom_text);
        text_at(14, -12, "LOCKED", 2);
        range_text(to_target);
        const drone* me = user_drone;
        if (me && !target_line_of_sight(&me->own_handle, &designated_target)) {
            // Takes effect at the next draw, since z was read before the picture was rendered.
            mfd.pod_zoom = 1;
            text_at(0, -8, "Target Obscured", 1);
        }
        // A newly acquired target starts at 1:1; the pointer is compared only to notice the
        // change.
        if (designated_target.object != lantirn.last_object) {
            lantirn.last_object = designated_target.object;
            mfd.pod_zoom = 1;
        }
        if (!pending) set_aim(t);
    } else if (point && a) {
        lantirn.active = 1;
        vector3 p{lantirn.point_x, lantirn.point_y, terrain_height(lantirn.point_x, lantirn.point_y)};
        vector3 dir{saturate_int32(double(p.x) - own.x), saturate_int32(double(p.y) - own.y),
                    saturate_int32(double(p.z) - own.z)};
        // Slewing moves a held point by angle: its present bearing and elevation plus the pending
        // sums give a new line, which is followed to the ground again.
        if (lantirn.second && pending) {
            binary_angle az = 0, el = 0;
            view_world_to_angles(*a, p, &az, &el);
            lantirn.heading_offset = static_cast<int32_t>(az + static_cast<uint32_t>(lantirn.pending_heading));
            // The same lower limit as in slew, applied here because the pending pitch is added to
            // a fresh elevation.
            lantirn.pitch_offset = std::max(static_cast<int32_t>(el) + lantirn.pending_pitch, MIN_PITCH);
            matrix3 turned;
            pod_line(static_cast<binary_angle>(lantirn.heading_offset),
                     static_cast<binary_angle>(lantirn.pitch_offset), turned);
            dir = {turned.m[3], turned.m[4], turned.m[5]};
            // The point follows the turned line down to the ground.
            viewpoint start{};
            start.m = turned;
            vector3 s0 = along(own, &turned.m[3], own_size());
            start.x = s0.x, start.y = s0.y, start.z = s0.z;
            vector3 q = along(s0, &turned.m[3], lantirn_reach(LANTIRN_RANGE, start, own_size()));
            lantirn.point_x = q.x, lantirn.point_y = q.y;
            p = {q.x, q.y, terrain_height(q.x, q.y)};
            // Cleared once used, or the same movement would be applied again at the next draw.
            // Clearing pending also lets the aim point below follow the moved point.
            lantirn.pending_heading = lantirn.pending_pitch = 0;
            pending = false;
        }
        sight s = aim_sight(dir, false, own_size(), saturate_int32(distance(p, own)));
        viewpoint eye = eye_along(s, s.reach * magnify - SAMPLE_STEP);
        int32_t ground = terrain_height(eye.x, eye.y);
        // Over rising terrain the eye could end up below the surface, so it is lifted to it.
        if (eye.z < ground) eye.z = ground;
        render(eye, x, y, width, height);
        overlay_window(x, y, width, height);
        zoom_label(zoom_text, z);
        draw_overlay(s.upper, zoom_text);
        text_at(14, -12, "LOCKED", 2);
        range_text(distance(p, own));
        if (!pending) set_aim(p);
    } else if (!(lantirn.designated && ground_mode()) && a) {
        // With tracking on but no target, or outside ground mode, the pod looks straight ahead; in
        // manual mode it keeps the offsets set by the keys.
        if (lantirn.track || !ground_mode()) lantirn.heading_offset = lantirn.pitch_offset = 0;
        matrix3 line;
        pod_line(static_cast<binary_angle>(lantirn.heading_offset),
                 static_cast<binary_angle>(lantirn.pitch_offset), line);
        sight s = aim_sight({line.m[3], line.m[4], line.m[5]}, true, own_size(), LANTIRN_RANGE);
        viewpoint eye = eye_along(s, s.reach * magnify - SAMPLE_STEP);
        render(eye, x, y, width, height);
        overlay_window(x, y, width, height);
        zoom_label(zoom_text, z);
        draw_overlay(s.upper, zoom_text);
        if (!ground_mode())
            text_at(0, -8, "Invalid Weapon", 1);
        else if (lantirn.track)
            text_at(0, -8, "No Target", 1);
    }
    // With nothing tracked or designated, the aim point follows the free line. It also does so
    // while a slew is waiting to be applied, when the branches above leave the aim point alone.
    if ((!tracking && !point && !lantirn.designated && designated_target.kind == TARGET_NONE) ||
        (lantirn.second && pending))
        aim_along_pod_line();
    // Must follow slew, because it records Alt for the next draw and clears counters that slew has
    // just used.
    end_keys();
    screen_reset_clip();
    view3d_set_viewport(0, 0, 640, 342);
}

void lantirn_draw_mav_page(int32_t x, int32_t y, int32_t width, int32_t height) {
    const viewpoint* a = aircraft();
    if (!a) return;
    vector3 own = aircraft_position();
    bool maverick = selected_weapon == 28;
    bool in_field = false;
    if (designated_target.kind != TARGET_NONE) {
        // Only the pod vector is filled in, which is the one part of a candidate that
        // lantirn_in_field reads.
        lantirn_target probe{};
        vector3 t = target_point();
        vector3 rel{saturate_int32(double(t.x) - own.x), saturate_int32(double(t.y) - own.y),
                    saturate_int32(double(t.z) - own.z)};
        matrix_mul_vector(view3d_matrix, rel, *reinterpret_cast<vector3*>(probe.pod));
        in_field = lantirn_in_field(probe);
    }
    // A new target is sought only when the present one is missing or outside the field, and not
    // while the radar's ground mode is supplying contacts.
    if (maverick && (designated_target.kind == TARGET_NONE || !in_field) &&
        !(radar_ground_mode && radar_power))
        lantirn_update_targets();
    if (!below_cloud_base()) designated_target.kind = TARGET_NONE;
    if (ground_mode() && ground_target() && maverick) {
        vector3 t = target_point();
        vector3 dir{saturate_int32(double(t.x) - own.x), saturate_int32(double(t.y) - own.y),
                    saturate_int32(double(t.z) - own.z)};
        double to_target = distance(t, own);
        sight s = aim_sight(dir, false, target_size(), saturate_int32(to_target));
        // This page has a fixed magnification: the eye goes 63/64 of the reach, but stays one
        // SAMPLE_STEP short of the target, and mfd.pod_zoom plays no part.
        double forward = std::min(s.reach - s.reach / 64.0,
                                  distance(t, {s.vp.x, s.vp.y, s.vp.z}) - SAMPLE_STEP);
        render(eye_along(s, forward), x, y, width, height);
        set_aim(t);
        overlay_window(x, y, width, height);
        draw_overlay(s.upper, "4:1");
        text_at(14, -12, "LOCKED", 2);
        text_at(0, 8, "MAV", 1);
        range_text(to_target);
    } else {
        // With no usable target the view runs along the aircraft's nose and keeps its roll; the
        // aim point is left as it was.
        sight s = aim_sight({a->m.m[3], a->m.m[4], a->m.m[5]}, true, own_size(), LANTIRN_RANGE);
        render(eye_along(s, s.reach - s.reach / 64.0 - SAMPLE_STEP), x, y, width, height);
        overlay_window(x, y, width, height);
        draw_overlay(s.upper, "4:1");
        text_at(0, 8, "MAV", 1);
        text_at(0, -8, maverick ? "No Target" : "Invalid Weapon", 1);
    }
    screen_reset_clip();
    view3d_set_viewport(0, 0, 640, 342);
}
