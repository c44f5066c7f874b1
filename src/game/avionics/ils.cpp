// The ILS: the airfield table of the theatre, its runway beacons and the per-step cockpit values.
#include "game/avionics/ils.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/core/state.h"
#include "game/drone/airwater.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/netplay/msgarea.h"
#include "game/netplay/players.h"
#include "game/models/models.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/world3d_setup.h"
#include "library/debug/debug.h"
#include "library/os/cursor.h"
#include "library/os/file.h"
#include "library/system/memory.h"

// Holds a table of airfields with up to four runway beacons each, picks one beacon of the selected
// airfield by the wind, and turns the aircraft's place relative to it into bar deviations, flags,
// range and time. Loading fills the airfields first, since a beacon is entered only under an
// airfield already in the table. In each step the angles come before the flags, and the flags
// before the time to go, because the later stages read the earlier results. Autoland splices two
// waypoints of its own into the user drone's route and takes them out when it disengages.
ils_airfield ils_airfields[ILS_AIRFIELDS];
int32_t ils_airfield_count = 0;
int32_t ils_selected = 0;
binary_angle ils_localiser_angle = 0, ils_glideslope_angle = 0;
int32_t ils_localiser_deviation = -ILS_FULL_DEFLECTION;
int32_t ils_glideslope_deviation = ILS_FULL_DEFLECTION;
int32_t ils_localiser_side = 1;
int32_t ils_range = 0;
int32_t ils_time_to_go = -1;
int32_t ils_localiser_flag = 1, ils_glideslope_flag = 1, ils_intercept_flag = 0;
int32_t autoland_engaged = 0;
waypoint autoland_approach_point{}, autoland_landing_point{};
waypoint* autoland_cut = nullptr;

namespace {

// Kept just under 3 degrees so that deviation_of fits 32 bits: 0x220501A x 2^31 / 0x2222222 is
// 2140325407, exactly ILS_FULL_DEFLECTION, while a full 3 degrees would give 2^31.
constexpr int32_t LIMIT = 0x220501A;         // 2.99 degrees
constexpr int32_t THREE_DEGREES = 0x2222222;
constexpr int32_t FIVE_DEGREES = 0x38E38E4;
constexpr int32_t TWENTY_DEGREES = 0xE38E38E;
constexpr int32_t NAUTICAL_MILE = 0x17BC00;  // 6076 ft
constexpr int32_t CAPTURE_RANGE_NM = 12;
constexpr int32_t AIRFIELD_RADIUS = 0x232800;  // 9000 ft
constexpr int32_t BEACONS_WALKED = 512;
constexpr int32_t DEGREE = 11930465;
constexpr int32_t ON_WHEELS = 3 * 256;            // 3 ft
constexpr int64_t LINE_UP_LIMIT = 30LL * DEGREE;  // farther off, it is not landing on this runway

int32_t whole_degrees(binary_angle a) {
    return static_cast<int32_t>(a) / DEGREE;
}

// Plan distance in the coordinates' own 1/256 ft. The differences are taken in 64 bits so that
// they cannot wrap, and a root beyond INT32_MAX is held there.
int32_t horizontal_distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    int64_t dx = int64_t{bx} - ax, dy = int64_t{by} - ay;
    uint64_t d2 = static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy);
    uint32_t d = isqrt64(d2);
    return d > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(d);
}

int32_t clamp_angle(binary_angle a) {
    int32_t c = static_cast<int32_t>(a);
    return c < -LIMIT ? -LIMIT : c > LIMIT ? LIMIT : c;
}

// Scales to a fraction of 3 degrees: 1.5 degrees, 17895697, gives 2^30. The argument must have
// passed clamp_angle first.
int32_t deviation_of(int32_t c) {
    return static_cast<int32_t>(int64_t{c} * 2147483648LL / THREE_DEGREES);
}

// A half turn is INT32_MIN, whose absolute value does not fit, so it counts as INT32_MAX.
int32_t magnitude(binary_angle a) {
    int32_t s = static_cast<int32_t>(a);
    return s == INT32_MIN ? INT32_MAX : std::abs(s);
}

void clear_airfields() {
    std::memset(ils_airfields, 0, sizeof ils_airfields);
    ils_airfield_count = 0;
}

// Used entries have no gaps and beacons fill their slots from 0, so beacons[0] alone tells whether
// an airfield has one. With no beacon anywhere the selection stays 0.
void select_first_with_beacon() {
    ils_selected = 0;
    for (int32_t i = 0; i < ILS_AIRFIELDS && ils_airfields[i].in_use; i++)
        if (ils_airfields[i].beacons[0].object) {
            ils_selected = i;
            return;
        }
}

}  // namespace

int32_t ils_runway_number(binary_angle heading) {
    // round(heading x 36 / 2^32), a half up, read as signed so that west comes out negative.
    int64_t h = static_cast<int32_t>(heading);
    // Adding half before the shift rounds: 90 degrees gives 9, and 270, read as -90, gives -9 and
    // then 27. Headings within 5 degrees of north give 0, which becomes 36.
    int64_t n = (h * 36 + (int64_t{1} << 31)) >> 32;
    int32_t r = static_cast<int32_t>(n);
    if (r == 0) r = 36;
    if (r < 0) r += 36;
    return r;
}

void ils_read_airfield_image(const uint8_t* data, int32_t size) {
    clear_airfields();
    if (!data || size < 4) return;
    byte_cursor c(data, size);
    int32_t n = c.le32s();
    // The count is outside input: no more than the table holds or the image carries.
    int32_t present = (size - 4) / ILS_RECORD_SIZE;
    // A count of 600 in an image of 1284 bytes becomes 40, since (1284 - 4) / 32 records are
    // there.
    if (n < 0) n = 0;
    if (n > ILS_AIRFIELDS) n = ILS_AIRFIELDS;
    if (n > present) n = present;
    for (int32_t k = 0; k < n; k++) {
        const uint8_t* r = c.take(ILS_RECORD_SIZE);
        if (!r) break;
        ils_airfield& a = ils_airfields[k];
        // A record is 17 bytes of name, 7 of channel, then x and y. Both texts get a final zero
        // because the file need not end them.
        std::memcpy(a.name, r, 17);
        a.name[16] = 0;
        std::memcpy(a.channel, r + 17, 7);
        a.channel[6] = 0;
        a.x = static_cast<int32_t>(get_le32(r + 24));
        a.y = static_cast<int32_t>(get_le32(r + 28));
        a.in_use = ILS_BEACON_OBJECT;
    }
    ils_airfield_count = n;
}

// Appends each beacon to an airfield's free slot, so the table must be freshly cleared: a second
// run would enter them again. Beacons near no airfield still count toward the 512 walked.
void ils_collect_beacons() {
    if (!gndobjs_grid) return;
    int32_t met = 0;
    for (int32_t tx = 0; tx < 64 && met < BEACONS_WALKED; tx++)
        for (int32_t ty = 0; ty < 64 && met < BEACONS_WALKED; ty++) {
            const gndobj_list& l = gndobjs_grid[tx * 64 + ty];
            for (int32_t i = 0; i < l.count && met < BEACONS_WALKED; i++) {
                const gndobj_entry& e = l.entries[i];
                if (e.object != ILS_BEACON_OBJECT) continue;
                // A tile is 2^22 units, 16384 ft, and the entry's place in it is in feet: tile 2
                // with e.x 100 gives 8388608 + 25600.
                int32_t x = static_cast<int32_t>((static_cast<uint32_t>(tx) << 22) + 256u * e.x);
                int32_t y = static_cast<int32_t>((static_cast<uint32_t>(ty) << 22) + 256u * e.y);
                met++;
                for (int32_t k = 0; k < ILS_AIRFIELDS && ils_airfields[k].in_use; k++) {
                    ils_airfield& a = ils_airfields[k];
                    // The first airfield in table order within 9000 ft takes the beacon, not the
                    // nearest, and the break below ends the search.
                    if (horizontal_distance(a.x, a.y, x, y) > AIRFIELD_RADIUS) continue;
                    int32_t slot = 0;
                    while (slot < 4 && a.beacons[slot].object) slot++;
                    if (slot == 4)
                        fatal_error("Run out of room in ILS beacon list for this group!", "ils",
                                    __LINE__);
                    runway_beacon& b = a.beacons[slot];
                    b.x = x;
                    b.y = y;
                    b.heading = static_cast<binary_angle>(uint32_t{e.heading} << 16);
                    b.runway_number = ils_runway_number(b.heading);
                    b.object = ILS_BEACON_OBJECT;
                    break;
                }
            }
        }
}

void ils_load_beacons() {
    ils_selected = 0;
    ils_localiser_angle = ils_glideslope_angle = 0;
    // Cleared here as well as in the reader, so that a zone without the file does not keep the
    // previous theatre's airfields.
    clear_airfields();
    char path[160];
    std::snprintf(path, sizeof path, "%sAIRFIELD.BIN", world3d_setup.zone_dir);
    if (file_exists(path)) {
        int32_t size = 0;
        void* data = load_variable_file(path, &size, __FILE__, __LINE__);
        ils_read_airfield_image(static_cast<const uint8_t*>(data), size);
        if (data) MEM_FREE(data);
    }
    ils_collect_beacons();
    select_first_with_beacon();
}

int32_t ils_get_airfield_count() {
    return ils_airfield_count;
}

// Moves on to an airfield with a beacon. From the last used entry it goes straight to 0 without
// looking for a beacon there.
void ils_select_next() {
    int32_t next = ils_selected + 1;
    if (next >= ILS_AIRFIELDS || !ils_airfields[next].in_use) {
        ils_selected = 0;
        return;
    }
    // Passes over entries without a beacon, wrapping to 0. The step count ends the search when no
    // airfield has one.
    for (int32_t step = 0, i = next; step < ILS_AIRFIELDS; step++) {
        if (i >= ILS_AIRFIELDS || !ils_airfields[i].in_use) {
            if (!ils_airfields[0].in_use) break;
            i = 0;
        }
        if (ils_airfields[i].beacons[0].object) {
            ils_selected = i;
            return;
        }
        i++;
    }
    ils_selected = 0;
}

const runway_beacon* ils_get_runway_beacon() {
    if (ils_selected < 0 || ils_selected >= ILS_AIRFIELDS) return nullptr;
    const ils_airfield& a = ils_airfields[ils_selected];
    if (!a.beacons[0].object) return nullptr;
    // Heading and wind are compared in whole degrees, and on a tie the earlier slot wins. A change
    // of wind can switch runways between calls.
    int32_t w = whole_degrees(wind_direction);
    const runway_beacon* best = nullptr;
    int32_t best_d = 0;
    for (const runway_beacon& b : a.beacons) {
        if (!b.object) break;
        int32_t d = std::abs(whole_degrees(b.heading) - w);
        // Takes the short way round: 170 against -170 is 340 apart and counts as 20.
        if (d > 180) d = 360 - d;
        if (!best || d < best_d) {
            best = &b;
            best_d = d;
        }
    }
    return best;
}

// The angle is the bearing to the beacon less the beacon's heading, and it wraps: 1 degree against
// 359 gives 2. Without a beacon it keeps its old value, so its readers must test for the beacon
// too.
void ils_update_localiser(const ils_aircraft& a) {
    const runway_beacon* b = ils_get_runway_beacon();
    if (!b) {
        ils_localiser_side = 1;
        ils_localiser_deviation = -ILS_FULL_DEFLECTION;
        return;
    }
    ils_localiser_angle = fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(b->x) - static_cast<uint32_t>(a.x)),
                                    static_cast<int32_t>(static_cast<uint32_t>(b->y) - static_cast<uint32_t>(a.y))) -
                          b->heading;
    int32_t c = clamp_angle(ils_localiser_angle);
    ils_localiser_deviation = deviation_of(c);
    // Pointing more than 90 degrees away from the runway heading swaps left and right, so the
    // deviation changes sign. The side below is taken from the unswapped angle.
    if (magnitude(b->heading - a.heading) > 0x40000000) ils_localiser_deviation = -ils_localiser_deviation;
    ils_localiser_side = c > 0 ? 1 : -1;
}

void ils_update_glideslope(const ils_aircraft& a) {
    const runway_beacon* b = ils_get_runway_beacon();
    if (!b) {
        ils_glideslope_deviation = ILS_FULL_DEFLECTION;
        return;
    }
    int32_t g = terrain_height(b->x, b->y);
    int32_t r = horizontal_distance(a.x, a.y, b->x, b->y);
    // Elevation of the aircraft seen from the ground at the beacon, less 3 degrees: 1000 ft up at
    // about 19081 ft out is on the slope. Above the slope the deviation comes out negative.
    ils_glideslope_angle = fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(a.z) - static_cast<uint32_t>(g)), r) -
                           static_cast<binary_angle>(THREE_DEGREES);
    int32_t c = clamp_angle(ils_glideslope_angle);
    ils_glideslope_deviation = -deviation_of(c);
    int32_t pitch = static_cast<int32_t>(a.pitch);
    if (pitch < THREE_DEGREES - 0x40000000 || pitch > THREE_DEGREES + 0x40000000)
        ils_glideslope_deviation = -ils_glideslope_deviation;
}

void ils_update_capture(const ils_aircraft& a) {
    const runway_beacon* b = ils_get_runway_beacon();
    int32_t lm = magnitude(ils_localiser_angle), gm = magnitude(ils_glideslope_angle);
    // The null test stands first because the distance reads the beacon. Miles are whole, so
    // capture holds to just under 13. Beyond the limits the intercept flag is off; inside 20
    // degrees it is on, and inside 5 all three clear.
    if (!b || lm > TWENTY_DEGREES || gm > TWENTY_DEGREES ||
        horizontal_distance(a.x, a.y, b->x, b->y) / NAUTICAL_MILE > CAPTURE_RANGE_NM) {
        ils_localiser_flag = ils_glideslope_flag = 1;
        ils_intercept_flag = 0;
    } else if (lm > FIVE_DEGREES || gm > FIVE_DEGREES) {
        ils_localiser_flag = ils_glideslope_flag = ils_intercept_flag = 1;
    } else {
        ils_localiser_flag = ils_glideslope_flag = ils_intercept_flag = 0;
    }
}

void ils_update_time_to_go(const ils_aircraft& a) {
    const runway_beacon* b = ils_get_runway_beacon();
    bool no_guidance = ils_localiser_flag && ils_glideslope_flag && !ils_intercept_flag;
    // Knots x 1.7 is about feet a second. 51000 ft at 100 knots is 51000 / 170 = 300 seconds,
    // times 200 ticks = 60000. A zero here would divide below, so it gives -1.
    int32_t s = static_cast<int32_t>(a.knots * 1.7);
    if (!b || no_guidance || s == 0) {
        ils_time_to_go = -1;
        return;
    }
    ils_time_to_go = horizontal_distance(a.x, a.y, b->x, b->y) / 256 / s * 200;
}

void ils_update_range(const ils_aircraft& a) {
    const runway_beacon* b = ils_get_runway_beacon();
    ils_range = b ? horizontal_distance(a.x, a.y, b->x, b->y) : 0;
}

void ils_update() {
    if (!flight_model.vp) return;
    ils_aircraft a{flight_model.vp->x,   flight_model.vp->y,     flight_model.vp->z,
                   flight_model.heading, flight_model.pitch, flight_model.knots};
    ils_update_localiser(a);
    ils_update_glideslope(a);
    ils_update_capture(a);
    ils_update_time_to_go(a);
    ils_update_range(a);
}

// out needs 9 bytes; a selection outside the table shows entry 0.
void ils_format_name(char* out) {
    const ils_airfield& a = ils_airfields[ils_selected >= 0 && ils_selected < ILS_AIRFIELDS ? ils_selected : 0];
    if (a.in_use)
        std::snprintf(out, 9, "%-8.8s", a.name);
    else
        std::snprintf(out, 9, "NO ILS  ");
}

void ils_format_channel(char* out) {
    const ils_airfield& a = ils_airfields[ils_selected >= 0 && ils_selected < ILS_AIRFIELDS ? ils_selected : 0];
    std::snprintf(out, 8, "%s", a.in_use ? a.channel : "000.0");
}

void ils_format_runway(char* out) {
    const runway_beacon* b = ils_get_runway_beacon();
    std::snprintf(out, 3, "%02d", b ? b->runway_number : 0);
}

namespace {

constexpr int32_t APPROACH_DISTANCE = 0x3E8000;  // 16000 ft
constexpr int32_t APPROACH_HEIGHT = 0x1F400;     // 500 ft
constexpr int32_t OPTIC_RANGE = 0x1F400;
constexpr int32_t GEAR_SPEED = 64800;  // 150 knots
constexpr binary_angle TEN_DEGREES = 0x71C71C7;

waypoint* route_last(waypoint* w) {
    while (w && w->next) w = w->next;
    return w;
}

// Links the route's former last two waypoints back behind the one before the approach point.
void restore_route() {
    // Relinks only a route that still leads to the approach point. The cut waypoint kept its own
    // links, so this one pointer brings both former waypoints back.
    if (autoland_approach_point.prev && autoland_approach_point.prev->next == &autoland_approach_point &&
        autoland_cut && autoland_cut->prev) {
        autoland_approach_point.prev->next = autoland_cut;
    }
    // A drone on either autoland point goes to the first waypoint they replaced, since both points
    // lose their links just below.
    if (user_drone && (user_drone->current_waypoint == &autoland_approach_point ||
                       user_drone->current_waypoint == &autoland_landing_point))
        user_drone->current_waypoint = autoland_cut;
    autoland_approach_point.prev = autoland_approach_point.next = nullptr;
    autoland_landing_point.prev = nullptr;
}

// Down on the runway in use at the end of the landing: the aircraft is handed back on its
// wheels, wings level and pointing down the runway, so that it rolls out along it rather than
// off its side from the last few degrees the drone flight was still turning.
void line_up_on_runway(drone& d) {
    const runway_beacon* b = ils_get_runway_beacon();
    if (!b || d.vp.z - terrain_height(d.vp.x, d.vp.y) > ON_WHEELS) return;
    binary_angle runway = static_cast<binary_angle>(b->heading);
    if (std::abs(static_cast<int64_t>(static_cast<int32_t>(d.heading - runway))) > LINE_UP_LIMIT)
        return;
    d.heading = runway;
    d.pitch = d.roll = 0;
    matrix_from_angles(d.heading, 0, 0, d.vp.m);
}

void disengage() {
    // This and the landing test are read before they are wiped: the hold is cleared below, and
    // restore_route moves current_waypoint off the landing point.
    bool flown = flight_model.autopilot_hold != 0;
    // Only the landing leg ends in a landing: the key on the ground before it lands nothing.
    bool landed = user_drone && user_drone->current_waypoint == &autoland_landing_point;
    autoland_engaged = 0;
    flight_model.autopilot_hold = 0;
    restore_route();
    if (!flown || !user_drone) return;
    // Handed back, at the end of the landing roll or by the key in flight: the player flies on
    // from where the drone flight left the aircraft.
    user_drone->controlling_player = net_own_index >= 0 ? net_own_index : 0;
    user_drone->air_mode = AIR_NONE;
    if (landed) line_up_on_runway(*user_drone);
    models_resume_from_user_drone(landed);
}

// Replaces the route's last two waypoints with the approach and the landing point; false when
// the route is too short (autoland then disengages again).
bool build_approach(const runway_beacon& b) {
    // Three waypoints are needed: two to replace and one before them to link to the approach
    // point.
    waypoint* last = user_drone ? route_last(user_drone->first_waypoint) : nullptr;
    waypoint* p = last ? last->prev : nullptr;
    if (!p) {
        autoland_debug_message("things are a bit weird.");
        autoland_toggle();
        return false;
    }
    autoland_cut = p;
    if (!p->prev) {
        autoland_toggle();
        autoland_debug_message("cant autoland only two waypoints");
        return false;
    }
    waypoint* q = p->prev;
    autoland_approach_point = {};
    autoland_landing_point = {};
    // The one link of the old route that changes; p and last keep theirs, which restore_route
    // relies on.
    q->next = &autoland_approach_point;
    autoland_approach_point.prev = q;
    autoland_approach_point.next = &autoland_landing_point;
    autoland_landing_point.prev = &autoland_approach_point;
    autoland_approach_point.owner = p->owner;
    autoland_approach_point.type = 8;
    autoland_approach_point.letter = 'y';
    autoland_approach_point.speed = 300;
    autoland_landing_point.owner = last->owner;
    autoland_landing_point.type = 7;
    autoland_landing_point.letter = 'z';
    autoland_landing_point.speed = 100;
    autoland_landing_point.x = b.x;
    autoland_landing_point.y = b.y;
    // The approach line follows the rounded runway number, not the beacon's exact heading. For
    // runway 9 the point lies 16000 ft, about 4096000 units, back along x with y almost unchanged.
    binary_angle t = static_cast<binary_angle>(static_cast<uint32_t>(b.runway_number) * TEN_DEGREES);
    autoland_approach_point.x = b.x - fix_mul(APPROACH_DISTANCE, fix_sin(t));
    autoland_approach_point.y = b.y - fix_mul(APPROACH_DISTANCE, fix_cos(t));
    autoland_approach_point.height = APPROACH_HEIGHT;
    return true;
}

void autoland_view(int32_t mode) {
    view_permission = 1;
    set_view_mode(mode);
    view_permission = 0;
}

}  // namespace

void autoland_reset() {
    // A flight that ends engaged gives the route back before it is freed.
    if (autoland_engaged) restore_route();
    autoland_engaged = 0;
    flight_model.autopilot_hold = 0;
}

void autoland_toggle() {
    if (autoland_engaged) {
        disengage();
        autoland_debug_message("autoland off");
        return;
    }
    const runway_beacon* b = ils_get_runway_beacon();
    if (!b) {
        autoland_debug_message("No ILS beacon.");
        return;
    }
    // Set before build_approach, whose failure paths call this function again and must find it
    // engaged to switch it off.
    autoland_engaged = 1;
    autoland_debug_message("autoland on");
    if (!build_approach(*b)) return;
    user_drone->controlling_player = -1;
    flight_model.autopilot_hold = 1;
    user_drone->current_waypoint = &autoland_approach_point;
    user_drone->flags = (user_drone->flags & ~DF_ATTACKING) | DF_GOING_HOME;
    autoland_view(3);
}

void autoland_update() {
    if (!user_drone) return;
    // Asked only while the gear reads up, so that the toggle lowers it and is not repeated once
    // the state has changed.
    if (userdr_get_gear_state() == GEAR_UP && user_drone->speed < GEAR_SPEED) userdr_toggle_gear(0);
    const runway_beacon* b = ils_get_runway_beacon();
    if (b && user_drone->vp.z < OPTIC_RANGE &&
        horizontal_distance(user_drone->vp.x, user_drone->vp.y, b->x, b->y) < OPTIC_RANGE) {
        autoland_debug_message("in range swapping to optic mode");
        autoland_view(4);
    }
}

void autoland_debug_message(const char* text) {
    char line[100];
    std::snprintf(line, sizeof line, "AUTO LAND DEBUG: %s", text);
    msg_add_line(line);
}
