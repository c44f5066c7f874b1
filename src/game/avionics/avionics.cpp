// The avionics frame: the flight model's values into the cockpit data each step, the ground
// probe ahead, the periodic threat and radar scans, waypoint passage and the master caution.
#include "game/avionics/avionics.h"
#include "game/avionics/instruments.h"

#include <cmath>
#include <cstring>

#include "game/avionics/route.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/mission/dbrecord.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/sound.h"
#include "game/sound/speech.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/system/key.h"

uint8_t failure_flags[5] = {};
int32_t electric_fail_time[2] = {};
uint32_t warning_flags = 0;
uint32_t avionics_status = 0;
uint8_t emitter_flags = 0;
cockpit_record cockpit_data = {};
waypoint_steering avionics_steering = {};
int32_t mission_extent[4] = {};
// One of the doubling steps from 0x80000 to 0x1000000 that the zoom keys use. 0x400000 is 16384
// ft, and a value off those steps sends the next zoom press to an end of the scale.
int32_t situation_map_range = 0x400000;
int32_t air_radar_ran = 0, ground_radar_ran = 0;
int32_t view_permission = 0;

// Each entry gives an index into failure_flags, a mask within that byte and its text.
// FAIL_EJECT_REFUSED and FAIL2_FUEL_LEAK have no entry here.
const failure_label failure_labels[24] = {
    {2, FAIL2_RADAR, "RADAR"},       {2, FAIL2_FUEL_LOW, "FUEL"},     {3, FAIL3_HUD_FLIR, "HUD F"},
    {3, FAIL3_TARGET_FLIR, "TGT F"}, {3, FAIL3_GUN, "GUN"},           {3, FAIL3_TF, "TF"},
    {3, FAIL3_HUD, "HUD"},           {3, FAIL3_AUTOPILOT, "AUTO"},    {0, FAIL_AIR_BRAKE, "BRAKE"},
    {0, FAIL_ELECTRIC, "ELEC"},      {0, FAIL_THREAT_WARN, "TWAS"},   {0, FAIL_FLAPS, "FLAPS"},
    {0, FAIL_ENGINE, "ENG"},         {0, FAIL_ENGINE_FIRE, "FIRE"},   {1, FAIL1_PYLON, "PYLON"},
    {1, FAIL1_ECM, "ECM"},           {1, FAIL1_OXYGEN, "OXY"},        {1, FAIL1_AFTERBURNER, "BURN"},
    {1, FAIL1_PRESSURE, "PRES"},     {1, FAIL1_LASER, "LASER"},       {1, FAIL1_SURFACE, "HYD"},
    {1, FAIL1_RADIO, "RADIO"},       {4, FAIL4_RECON, "RECON"},       {4, FAIL4_GEAR, "GEAR"},
};

namespace {

constexpr double STEP_SECONDS_THREAT = 0.5, STEP_SECONDS_RADAR = 0.25;
constexpr int32_t PASSAGE_RADIUS = 0x14A000;  // 5280 ft
constexpr int32_t NO_DISTANCE = 0x7FFFFFFF;
constexpr int32_t SPEECH_PULL_UP = 200, SPEECH_COLLISION = 196, SPEECH_LAST_WAYPOINT = 50;
constexpr int32_t KEY_ALT_SCAN = 0x38;

double threat_timer = 0, radar_timer = 0;
bool radar_scan_due = false;
bool any_failure_was = false;
// Smallest distance so far to the current waypoint inside the passage radius. NO_DISTANCE lets the
// first sample inside count as an approach.
int32_t passage_closest = NO_DISTANCE;
bool final_announced = false;
// Ticks since each warning was last spoken. They keep running while nothing is wrong, so a warning
// after a long quiet spell speaks at once.
int32_t pull_up_timer = 0, alert_timer = 0;

// NaN gives 0 and values outside the int32 range are clamped first, because converting them
// directly has no defined result.
int32_t rounded(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 0x7FFFFFFF;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(std::lround(v));
}

// The differences are taken in 64 bits because two int32 coordinates can lie further apart than an
// int32 can hold. A root above 0x7FFFFFFF is clamped to it.
int32_t horizontal_distance(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    int64_t dx = int64_t{bx} - ax, dy = int64_t{by} - ay;
    uint32_t d = isqrt64(static_cast<uint64_t>(dx * dx) + static_cast<uint64_t>(dy * dy));
    return d > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int32_t>(d);
}

// Selects the wanted weapon by stepping the stations, at most once round.
void quickstart_select(int32_t wanted) {
    // If no station offers the wanted weapon, the loop still ends after ten steps and leaves
    // whatever is selected by then.
    for (int32_t step = 0; step < 10 && selected_weapon != wanted; step++)
        weapons_select_next_station(-1);
}

// Must follow every change of waypoint by key. Otherwise the closest distance to the old waypoint
// would be compared with the distance to the new one, which could count as passed at once.
void passage_reset() {
    passage_closest = NO_DISTANCE;
    final_announced = false;
}

// A delta_time of 2^32 would be 400 ticks, so 0x10000000, a sixteenth of that, gives 25. The
// fraction is rounded away each step and not carried over.
int32_t ticks_of_step() {
    return static_cast<int32_t>(std::lround(static_cast<double>(delta_time) * 400.0 / 4294967296.0));
}

int32_t ils_key(int32_t) {
    ils_select_next();
    return 1;
}
int32_t autoland_key(int32_t) {
    autoland_toggle();
    return 1;
}
int32_t hud_colour_key(int32_t) {
    hud_cycle_colour();
    return 1;
}

// The route of the user drone, for the waypoint keys.
waypoint* route_last(waypoint* w) {
    while (w && w->next) w = w->next;
    // An empty route gives null. The walk ends only at a null next, so the list must not be
    // circular.
    return w;
}

}  // namespace

void avionics_clear_status_low() {
    avionics_status &= 0xFF000000u;
}

// The mask also covers WARN_NO_CONTROLS, so clearing the failures gives the controls back too.
void avionics_clear_failures() {
    std::memset(failure_flags, 0, sizeof failure_flags);
    electric_fail_time[0] = electric_fail_time[1] = 0;
    warning_flags &= ~0x7FFu;
}

void avionics_init() {
    instruments_init();
    threat_init();
    situation_map_range = 0x400000;
    mfd_init();
    passage_reset();
    autoland_reset();
    air_radar_ran = ground_radar_ran = 0;
    threat_timer = radar_timer = 0;
    radar_scan_due = false;
    any_failure_was = false;
    pull_up_timer = alert_timer = 0;
    cockpit_data = {};
    int32_t quick = flight_quickstart_kind();
    // The quickstart comes after the resets. The radar mode is tested first because the master
    // mode call is a toggle: kind 1 calls it only from ground mode, kind 2 only from air mode.
    if (quick == 1) {
        radar_power = 1;
        if (radar_ground_mode) wpn_toggle_master_mode(0);
        quickstart_select(24);
    } else if (quick == 2) {
        radar_power = 1;
        if (radar_air_mode) wpn_toggle_master_mode(0);
        quickstart_select(28);
    }
}

void avionics_bind_keys() {
    key_add_handler(0x31, avionics_next_waypoint);
    key_add_handler(0x4031, avionics_previous_waypoint);
    key_add_handler(0x10033, avionics_zoom_out);
    key_add_handler(0x10034, avionics_zoom_in);
    key_add_handler(0x17, hud_colour_key);
    key_add_handler(0x2F, pnvs_toggle);
    key_add_handler(0x08, ils_key);
    key_add_handler(0x32, avionics_master_caution_reset);
    key_add_handler(0x201E, autoland_key);  // Ctrl+A
}

void avionics_update_flight_data() {
    cockpit_record& c = cockpit_data;
    const flight_model_state& f = flight_model;
    const flight_instruments& i = flight_instrument;
    c.heading = f.heading;
    c.pitch = f.pitch;
    c.roll = f.roll;
    c.altitude = rounded(i.altitude);
    // Without a view point the ground counts as height 0, so the height above ground becomes the
    // altitude itself.
    int32_t ground = f.vp ? terrain_height(f.vp->x, f.vp->y) : 0;
    int64_t above = int64_t{c.altitude} - ground;
    c.height_above_ground = above > 0 ? static_cast<int32_t>(std::min<int64_t>(above, 0x7FFFFFFF)) : 0;
    c.climb_rate = f.climb_rate;
    // Going through a signed integer lets a negative angle wrap into the upper half of the circle:
    // -0x10000000 becomes 0xF0000000.
    c.angle_of_attack = static_cast<binary_angle>(rounded(i.alpha));
    c.airspeed = f.knots;
    c.mach_x1000 = rounded(i.mach * 1000.0);
    c.indicated_speed = rounded(i.airspeed);
    c.g_force_x100 = rounded(i.g_force * 100.0);
    c.speed_ratio = i.mach;
    c.pitch_rate = rounded(i.pitch_acceleration);
    c.yaw_rate = rounded(i.yaw_acceleration);
    c.reheat = rounded(i.reheat);
    // Only gear state 3 lights the lamps, and all three change together. The same state turns off
    // the ground collision probe.
    int32_t down = userdr_get_gear_state() == 3 ? 1 : 0;
    c.gear_down[0] = c.gear_down[1] = c.gear_down[2] = down;
    c.fuel_needle_a = f.internal_fuel;
    c.fuel_needle_b = f.external_fuel;
    c.fuel_word = f.fuel_tenths;
    c.fuel_total_by_10 = f.fuel_total / 10;
    c.fuel_flow = f.fuel_flow;
    // Must run before the copies below, or the cockpit would show the previous step's ILS values.
    ils_update();
    c.ils_glideslope = ils_glideslope_deviation;
    c.ils_localiser = ils_localiser_deviation;
    c.ils_side = ils_localiser_side;
    c.ils_time_to_go = ils_time_to_go;
    c.ils_range = ils_range;
    c.turbine_temperature = rounded(i.engine_temperature);
    c.engine_rpm = rounded(flight_physics.engine.lag);
    c.nozzle_position = rounded(i.reheat);
    c.afterburner = rounded(flight_physics.ctl.reheat > 0 ? flight_physics.ctl.reheat * 100 : 0);

    const waypoint* w = user_drone ? user_drone->current_waypoint : nullptr;
    if (w && f.vp) {
        c.waypoint_distance = horizontal_distance(f.vp->x, f.vp->y, w->x, w->y);
        // The differences are formed in unsigned arithmetic, where wrapping is defined; a signed
        // subtraction could overflow for points far apart.
        c.waypoint_bearing =
            fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(w->x) - static_cast<uint32_t>(f.vp->x)),
                      static_cast<int32_t>(static_cast<uint32_t>(w->y) - static_cast<uint32_t>(f.vp->y)));
        avionics_steering.bearing = c.waypoint_bearing;
        avionics_steering.letter = route_letter(w);
        avionics_steering.distance = c.waypoint_distance / 840;
        // Knots times 1.7 is roughly feet per second. At 305 knots s is 518, so a waypoint 51800
        // ft away gives 100 seconds, stored as 20000. The division comes before the
        // multiplication, so the result moves in steps of 200. The test on s also keeps a zero
        // speed from dividing.
        int32_t s = static_cast<int32_t>(c.airspeed * 1.7);
        avionics_steering.time_to_go = s > 0 ? c.waypoint_distance / 256 / s * 200 : -1;
    } else {
        avionics_steering = {static_cast<binary_angle>(0xA0000000u), 3, 0x802865, 150400};
    }
}

// Probes 16 points, from the aircraft itself (i = 0) out to 15 times the vector from
// models_body_to_world, and warns at the first one at or below the terrain. With the gear down or
// no view point nothing is probed, and any standing warning is withdrawn.
void avionics_ground_collision_warning() {
    bool warned = false;
    if (flight_model.vp && userdr_get_gear_state() != 3) {
        int32_t v[3];
        models_body_to_world(v);
        for (int32_t i = 0; i < 16 && !warned; i++) {
            int64_t x = flight_model.vp->x + int64_t{i} * v[0];
            int64_t y = flight_model.vp->y + int64_t{i} * v[1];
            int64_t z = flight_model.vp->z + int64_t{i} * v[2];
            // The sums are 64 bits wide so that a point beyond the int32 range is noticed here,
            // before the casts below would wrap it to a wrong place on the map.
            if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) break;
            int32_t h = terrain_height(static_cast<int32_t>(x), static_cast<int32_t>(y));
            if (z > h) continue;
            warned = true;
            warning_flags |= WARN_GROUND_COLLISION;
            // A hit within the first six steps while descending is urgent; a farther one, or one
            // without descent, is only an alert. Each branch removes the other's text so that the
            // two messages never stand together.
            if (i <= 6 && flight_model.climb_rate < 0) {
                comms_remove_persistent("COLLISION ALERT");
                comms_add_persistent("PULL UP PULL UP", 4);
                // The text is set every step, but the speech repeats only after more than 1000
                // ticks, or 2000 for the alert below.
                if (pull_up_timer > 1000) {
                    sound_play_speech(SPEECH_PULL_UP);
                    pull_up_timer = 0;
                }
            } else {
                comms_remove_persistent("PULL UP PULL UP");
                comms_add_persistent("COLLISION ALERT", 4);
                if (alert_timer > 2000) {
                    sound_play_speech(SPEECH_COLLISION);
                    alert_timer = 0;
                }
            }
        }
    }
    if (!warned) {
        comms_remove_persistent("PULL UP PULL UP");
        comms_remove_persistent("COLLISION ALERT");
        warning_flags &= ~WARN_GROUND_COLLISION;
    }
    int32_t ticks = ticks_of_step();
    // Counting stops once 12000 is reached, well above both speech limits, so a long flight cannot
    // overflow the timers.
    if (pull_up_timer < 12000) pull_up_timer += ticks;
    if (alert_timer < 12000) alert_timer += ticks;
}

// A waypoint counts as passed when the aircraft, inside the radius, starts to move away from it.
// With distances 1300000, 900000 and 950000 on successive steps, the first two lower
// passage_closest and the third passes the waypoint.
void avionics_waypoint_passage() {
    waypoint* w = user_drone ? user_drone->current_waypoint : nullptr;
    if (!w || !flight_model.vp) return;
    int32_t d = horizontal_distance(flight_model.vp->x, flight_model.vp->y, w->x, w->y);
    if (d >= PASSAGE_RADIUS) return;
    if (d > passage_closest) {
        // The next waypoint must begin with no closest distance, or the one just passed would be
        // used to judge it.
        passage_closest = NO_DISTANCE;
        if (w->next) {
            dbrecord_add_waypoint(w);
            user_drone->current_waypoint = w->next;
        } else if (!final_announced) {
            // The last waypoint stays current, so this flag keeps the speech from repeating on
            // later passes. It is set even where feature type 3 suppresses the speech.
            final_announced = true;
            if (feature_at_point(flight_model.vp->x, flight_model.vp->y) != 3)
                sound_play_speech(SPEECH_LAST_WAYPOINT);
        }
    } else {
        passage_closest = d;
    }
}

// WARN_ANY_FAILURE and WARN_MASTER_CAUTION are left out on purpose: they are derived from this
// answer, and testing them here would keep it true for good.
bool avionics_any_failure() {
    // The bytes in the damage code's layout: its 2, 3 and 1 whole, its 0 but the eject bit,
    // the low six bits of 4, and the two ground warnings.
    return failure_flags[2] || failure_flags[3] || failure_flags[1] ||
           (failure_flags[0] & ~FAIL_EJECT_REFUSED) || (failure_flags[4] & 0x3F) ||
           (warning_flags & (WARN_GROUND_COLLISION | WARN_LOW_ALTITUDE));
}

// The collision check runs before the failure test further down, so its warning bit counts in the
// same step. The threat and radar scans run on their own timers, which advance with accelerated
// time.
void avionics_update() {
    avionics_update_flight_data();
    avionics_ground_collision_warning();
    // While the threat warning has failed its timer stands still and the arm list is neither
    // cleared nor rebuilt.
    if (!(failure_flags[0] & FAIL_THREAT_WARN)) {
        if (threat_timer > STEP_SECONDS_THREAT) {
            threat_clear_arm_list();
            threat_update();
            threat_timer = 0;
        }
        threat_timer += acceleration * frame_step;
    }
    avionics_waypoint_passage();
    // The timer is tested before it advances. With steps of 0.1 s from zero, the test sees 0, 0.1,
    // 0.2 and then 0.3, so the fourth step scans. Contacts are cleared even if the radar is off or
    // failed, so old ones do not linger.
    if (radar_timer > STEP_SECONDS_RADAR) {
        radar_clear_contacts();
        radar_scan_due = true;
        radar_timer = 0;
    } else {
        radar_scan_due = false;
    }
    radar_timer += acceleration * frame_step;
    if (radar_scan_due && !(failure_flags[2] & FAIL2_RADAR) && radar_power) {
        tarscan_update(flight_model.object);
        // Ground mode wins if both modes are set. With neither set, the two ran flags keep their
        // last values.
        if (radar_ground_mode) {
            gndradar_update();
            ground_radar_ran = 1;
            air_radar_ran = 0;
        } else if (radar_air_mode) {
            airradar_update();
            air_radar_ran = 1;
            ground_radar_ran = 0;
        }
    }
    if (crew_role != 0) radar_designate_target();
    if (key_is_down(KEY_ALT_SCAN)) radar_cursor_step_target();
    bool any = avionics_any_failure();
    if (any)
        warning_flags |= WARN_ANY_FAILURE;
    else
        warning_flags &= ~WARN_ANY_FAILURE;
    // Master caution follows changes only. After the pilot resets it, it stays dark while any
    // failure stands, even if another joins; all must clear before a new one lights it again.
    if (any != any_failure_was) {
        if (any)
            warning_flags |= WARN_MASTER_CAUTION;
        else
            warning_flags &= ~WARN_MASTER_CAUTION;
        any_failure_was = any;
    }
    // Runs every step, not just on scan steps.
    if (radar_frozen) gndradar_track_update();
    if (failure_flags[0] & FAIL_ENGINE_FIRE) userdr_fire_smoke();
}

// With no objects the minima stay at INT32_MAX and the maxima at INT32_MIN, so a reader can tell
// an empty extent by min being above max.
void mission_object_extents() {
    mission_extent[0] = mission_extent[2] = INT32_MAX;
    mission_extent[1] = mission_extent[3] = INT32_MIN;
    for (int32_t i = 0; i < userdr_mission_object_count(); i++) {
        const mission_object& o = *userdr_mission_object(i);
        mission_extent[0] = std::min(mission_extent[0], o.x);
        mission_extent[1] = std::max(mission_extent[1], o.x);
        mission_extent[2] = std::min(mission_extent[2], o.y);
        mission_extent[3] = std::max(mission_extent[3], o.y);
    }
}

void threat_call_bearing(const target_handle& t) {
    int32_t p[3];
    if (!flight_model.vp || !target_get_position(&t, &p[0], &p[1], &p[2])) return;
    binary_angle b = fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(p[0]) - static_cast<uint32_t>(flight_model.vp->x)),
                               static_cast<int32_t>(static_cast<uint32_t>(p[1]) - static_cast<uint32_t>(flight_model.vp->y)));
    // Unsigned subtraction wraps at the full circle: bearing 0x10000000 with heading 0xF0000000
    // gives 0x20000000, 45 degrees to one side rather than a negative angle.
    binary_angle relative = b - flight_model.heading;
    // The clock position, 1..12, of the bearing.
    int32_t hour = static_cast<int32_t>(((relative + 0x0AAAAAAAu) / 0x15555555u) % 12);
    // The added 0x0AAAAAAA is 15 degrees, half an hour mark, so each hour is centred on its
    // bearing. A relative 0x40000000 gives 3, and one just under the full circle wraps round to 0,
    // spoken as 12.
    speech_say_phrase(hour == 0 ? 12 : hour, 0, 0);
}

// any_failure_was is left alone, so a failure that still stands does not light the caution again
// on the next step.
int32_t avionics_master_caution_reset(int32_t) {
    warning_flags &= ~WARN_MASTER_CAUTION;
    return 1;
}

// Crew role 1 cannot change the route. In role 0 a true answer from pair_note_key uses up the key
// press. Past the last waypoint the choice wraps to the first.
int32_t avionics_next_waypoint(int32_t code) {
    if (crew_role == 1) return 1;
    if (crew_role == 0 && pair_note_key(code)) return 1;
    if (!user_drone || !user_drone->current_waypoint) return 1;
    waypoint* w = user_drone->current_waypoint;
    user_drone->current_waypoint = w->next ? w->next : user_drone->first_waypoint;
    passage_reset();
    return 1;
}

int32_t avionics_previous_waypoint(int32_t code) {
    if (crew_role == 1) return 1;
    if (crew_role == 0 && pair_note_key(code)) return 1;
    if (!user_drone || !user_drone->current_waypoint) return 1;
    waypoint* w = user_drone->current_waypoint;
    waypoint* prev = nullptr;
    // The list links forwards only, so the predecessor is found by walking from the start. The
    // first waypoint has none, and the choice then wraps to the last.
    for (waypoint* p = user_drone->first_waypoint; p && p != w; p = p->next) prev = p;
    user_drone->current_waypoint = prev ? prev : route_last(user_drone->first_waypoint);
    passage_reset();
    return 1;
}

namespace {
// Any selection other than 2 counts as the left display.
int32_t selected_page() {
    return mfd_get_selected() == 2 ? mfd_get_right_page() : mfd_get_left_page();
}
}  // namespace

int32_t avionics_zoom_in(int32_t) {
    if (view_mode != 0) return 1;
    switch (selected_page()) {
        case MFD_MAP: {
            static const int32_t steps[] = {0x1000000, 0x800000, 0x400000, 0x200000, 0x100000};
            // The default serves the end of the scale: at 0x80000 no step matches and the range
            // stays there. The loop compares against the unchanged range and writes only next, so
            // one press halves it once.
            int32_t next = 0x80000;
            for (int32_t s : steps)
                if (situation_map_range == s) next = s / 2;
            situation_map_range = next;
            break;
        }
        case MFD_RADAR:
            radar_cycle_range(1);
            break;
        default:
            break;
    }
    return 1;
}

int32_t avionics_zoom_out(int32_t) {
    if (view_mode != 0) return 1;
    switch (selected_page()) {
        case MFD_MAP: {
            static const int32_t steps[] = {0x800000, 0x400000, 0x200000, 0x100000, 0x80000};
            // Mirrors the zoom in: 0x80000 becomes 0x100000, while 0x1000000 matches no step and
            // stays as it is.
            int32_t next = 0x1000000;
            for (int32_t s : steps)
                if (situation_map_range == s) next = s * 2;
            situation_map_range = next;
            break;
        }
        case MFD_RADAR:
            radar_cycle_range(0);
            break;
        default:
            break;
    }
    return 1;
}
