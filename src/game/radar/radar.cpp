// The radar: power, air and ground modes, the range table, the antenna, the keys, the air and
// ground scans that turn the scan lists into contacts, and the two scopes' drawing.
#include "game/radar/radar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/avionics/avionics.h"
#include "game/core/forces.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/models/models.h"
#include "game/sound/sound.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/view2d.h"
#include "library/system/key.h"

// Turns the scan lists into radar contacts and draws them, with nearly all settings held in the
// shared radar state. Key handlers change mode, range row and power; airradar_update and
// gndradar_update then filter scan_mobiles and scan_statics against those settings and add the
// survivors to the air or ground contact list. The page-drawing functions read the lists back, so
// an update must run before a draw shows anything new. airradar_draw_page also sets air_current,
// which the freeze key relies on, so that key acts on the contact last drawn as designated. Angles
// are binary, a full turn being 2^32, so that wrap-around comes free from unsigned arithmetic.
int32_t radar_power = 0;
int32_t radar_air_mode = 1;
int32_t radar_ground_mode = 0;
int32_t radar_frozen = 0;
// A ring of past own positions, stored right and ahead of radar.frozen_origin rather than in world
// coordinates, so changing that origin makes the stored points meaningless and must go with
// track_reset.
radar_track_point radar_track[RADAR_TRACK_ENTRIES];
// The slot the next point goes into, not the newest point. Head equal to oldest means the track is
// empty.
radar_track_point* radar_track_head = radar_track;
radar_track_point* radar_track_oldest = radar_track;
// World x and y where the last track point was taken; the distance from here decides when the next
// one is due.
int32_t radar_track_last[2] = {};
int32_t radar_scan_count = 0;

namespace {

constexpr binary_angle DEG = 11930465u;  // a degree, rounded down
constexpr binary_angle DEG_10 = 0x071C71C7u, DEG_20 = 0x0E38E38Eu, DEG_30 = 0x15555555u;
constexpr binary_angle DEG_40 = 0x1C71C71Cu, DEG_45 = 0x20000000u, DEG_60 = 0x2AAAAAABu;
constexpr int32_t ROW_TWS_15 = 0, ROW_TWS_25 = 1, ROW_TWS_35 = 2;
constexpr int32_t ROW_ACM_6 = 3, ROW_ACM_8 = 4, ROW_ACM_10 = 5;
constexpr int32_t GROUND_RANGE = 0xED5800;  // 10 nm
// Width of the ground picture at each zoom step: with 1555456 units to the nautical mile these are
// 2.5, 0.5 and 0.1 nm. Step 0 has no window and shows the full ground range, so users test zoom
// before applying it.
constexpr int32_t zoom_windows[4] = {0, 3888640, 0xBDE00, 155545};
// Each symbol is a sixtieth of its window, for example 3888640 / 60 = 64810, so symbols keep about
// the same size on the scope at every zoom. Step 0 is worked out from ground_range instead.
constexpr int32_t zoom_symbols[4] = {0, 64810, 12962, 2592};
// Distance between track points per zoom step. A nautical mile of 1555456 units divided by 256 is
// 6076, its length in feet, so the steps are 1000, 100, 30 and 10 feet.
constexpr int32_t track_spacing[4] = {1000 * 256, 100 * 256, 30 * 256, 10 * 256};

// Colours of the scopes.
constexpr int32_t C_ALLIED = 0xD9, C_ENEMY = 0xCC, C_OTHER = 0xB3, C_DESIGNATED = 0xDE;
constexpr int32_t C_GROUND = 0xD7, C_TRACK = 0xDA;

void message(const char* text) {
    comms_add_message(text, 2, 400);
}

// Writes zeros and returns 0 when there is no viewpoint, so callers that ignore the result still
// read defined values.
int32_t own_position(int32_t out[3]) {
    const viewpoint* vp = flight_model.vp;
    if (!vp) {
        out[0] = out[1] = out[2] = 0;
        return 0;
    }
    out[0] = vp->x, out[1] = vp->y, out[2] = vp->z;
    return 1;
}

// Treats the angle as signed, from -180 to 180 degrees. The limit is capped at 0x7FFFFFFF first,
// because a larger one would turn negative in the cast and give clamp a reversed range.
int32_t clamp_angle(int32_t a, binary_angle limit) {
    int32_t l = static_cast<int32_t>(std::min<binary_angle>(limit, 0x7FFFFFFFu));
    return std::clamp(a, -l, l);
}

// Coordinates are widened before the subtraction, since both the difference and its square can
// exceed 32 bits.
int64_t dist3(const int32_t a[3], const int32_t b[3]) {
    int64_t dx = int64_t{a[0]} - b[0], dy = int64_t{a[1]} - b[1], dz = int64_t{a[2]} - b[2];
    return isqrt64(static_cast<uint64_t>(dx * dx + dy * dy + dz * dz));
}

int64_t dist2(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    int64_t dx = int64_t{ax} - bx, dy = int64_t{ay} - by;
    return isqrt64(static_cast<uint64_t>(dx * dx + dy * dy));
}

// A world offset in the frame of a heading: right, ahead.
void heading_frame(int64_t dx, int64_t dy, binary_angle h, int32_t* right, int32_t* ahead) {
    // Heading 0 points along +y and 90 degrees along +x. At 90 degrees the sine is 1 and the
    // cosine 0, so an offset of dx = 100, dy = 0 comes out as 0 right and 100 ahead.
    double s = std::sin(h * (2 * M_PI / 4294967296.0)), c = std::cos(h * (2 * M_PI / 4294967296.0));
    double r = dx * c - dy * s, a = dx * s + dy * c;
    *right = static_cast<int32_t>(std::clamp(r, -2147483647.0, 2147483647.0));
    *ahead = static_cast<int32_t>(std::clamp(a, -2147483647.0, 2147483647.0));
}

// The radar class of a handle's object, the fatal error for a kind without one.
int32_t handle_radar_class(const target_handle& h) {
    int32_t object;
    if (h.kind == TARGET_STATIC)
        object = static_cast<const gndobj_entry*>(h.object)->object;
    else if (h.kind == TARGET_MOBILE)
        object = static_cast<const object_instance*>(h.object)->object;
    else {
        fatal_error("unknown object type %d", __FILE__, __LINE__, h.kind);
        return 0;
    }
    const object_3d* def = objects3d_get(object);
    // An object without a definition gets class 0, which both the ground scan and the ground
    // drawing leave out.
    return def ? def->game[OBJ_GAME_RADAR_CATEGORY] : 0;
}

bool handle_alive(const target_handle& h) {
    if (h.kind == TARGET_STATIC) return !target_is_destroyed(&h);
    if (h.kind == TARGET_MOBILE) {
        // This test has to come before the flags are read, because the handle's object pointer is
        // followed just below.
        if (target_object_gone(&h)) return false;
        const auto* inst = static_cast<const object_instance*>(h.object);
        return !(inst->flags & INST_HIDDEN);
    }
    fatal_error("Unknown type : %d", __FILE__, __LINE__, h.kind);
    return false;
}

// Relinks the ring, empties it and takes the present position as the last one, so the first new
// point appears only after a full spacing has been flown.
void track_reset() {
    for (int i = 0; i < RADAR_TRACK_ENTRIES; i++)
        radar_track[i] = {0, 0, &radar_track[(i + 1) % RADAR_TRACK_ENTRIES]};
    radar_track_head = radar_track_oldest = radar_track;
    int32_t p[3];
    own_position(p);
    radar_track_last[0] = p[0];
    radar_track_last[1] = p[1];
}

int32_t selected_page() {
    return mfd_get_selected() == 2 ? mfd_get_right_page() : mfd_get_left_page();
}

int32_t next_key(int32_t code) {
    return radar_next_target(code);
}
int32_t previous_key(int32_t code) {
    return radar_previous_target(code);
}
int32_t auto_key(int32_t code) {
    return radar_toggle_auto_target(code);
}

}  // namespace

// Indexed by the ROW_ constants: three TWS rows, then three ACM rows. The symbol size is a
// fortieth of the range, for example 23331840 / 40 = 583296 at 15 nm. In the TWS rows half-azimuth
// plus azimuth slew comes to 60 degrees: 15 + 45, 30 + 30 and 60 + 0, so a wider beam can be
// steered less.
const radar_air_row radar_air_rows[6] = {
    {15, 0x1640400, 583296, 0xAAAAAABu, 15, 0x6666666u, 6, DEG_45, 0x7777777u},
    {25, 38886400, 972160, DEG_30, 30, 0x4444444u, 4, DEG_30, 0x8888888u},
    {35, 0x33EB400, 1361024, DEG_60, 60, 0x2222222u, 2, 0, 0x9999999u},
    {6, 0x8E6800, 233318, DEG_60, 60, DEG_20, 20, 0, DEG_20},
    {8, 0xBDE000, 311091, DEG_30, 30, DEG_20, 20, DEG_45, DEG_10},
    {10, 15554560, 388864, DEG_10, 10, DEG_40, 40, 0x271C71C8u, 0},
};

namespace {

// Loads all values that depend on the row together, so range, symbol size and scan limits cannot
// disagree. This also overwrites any symbol or azimuth slew set elsewhere, such as by the freeze
// key.
void set_row(radar_state& st, int32_t row) {
    const radar_air_row& r = radar_air_rows[row];
    st.row = row;
    st.range = st.working_range = r.range;
    st.range_nm = r.nm;
    st.symbol = r.symbol;
    st.azimuth = r.azimuth;
    st.azimuth_deg = r.azimuth_deg;
    st.elevation = r.elevation;
    st.elevation_number = r.elevation_number;
    st.azimuth_slew = r.azimuth_slew;
    st.elevation_slew = r.elevation_slew;
    // Half the width of the scan at full range: range times the tangent of the half-azimuth. At 30
    // degrees and 25 nm that is about 14.4 nm.
    st.half_width = static_cast<int32_t>(r.range * std::tan(r.azimuth_deg * M_PI / 180.0));
    // The new row may allow less steering than the old one, so offsets already set are pulled back
    // inside its limits.
    st.azimuth_offset = clamp_angle(st.azimuth_offset, r.azimuth_slew);
    st.elevation_offset = clamp_angle(st.elevation_offset, r.elevation_slew);
}

// The state a flight starts with.
radar_state radar_defaults() {
    radar_state r{};
    r.ground_range = GROUND_RANGE;
    r.ground_nm = 10;
    r.ground_azimuth = DEG_45;
    r.ground_symbol = 259242;
    r.ground_submode = r.saved_ground_submode = GND_GVT;
    r.filter = 1;
    r.air_submode = r.previous_submode = AIR_TWS;
    r.rcr_box = RADAR_NM;
    set_row(r, ROW_TWS_15);
    return r;
}

}  // namespace

radar_state radar = radar_defaults();

void radar_set_row(int32_t row) {
    set_row(radar, row);
}

// Puts radar, power, track, contacts and designation back to their starting state. The flight
// starts with the radar off, in air mode, with automatic designation on and no target.
void radar_init() {
    radar_bind_keys();
    radar = radar_defaults();
    radar_air_mode = 1;
    radar_ground_mode = 0;
    radar_frozen = 0;
    radar_power = 0;
    track_reset();
    radar_clear_contacts();
    ground_contact_count = 0;
    designation = {};
    designation.auto_active = 1;
    designation.auto_mode = 1;
    designated_target.kind = TARGET_NONE;
}

void radar_bind_keys() {
    // '=' stays the throttle's: binding it here would step the designation at every press.
    key_add_handler(0x0E, next_key);
    // Codes that differ only in the 0x4000 bit are bound separately: 0x0E steps the target forward
    // and 0x400E back.
    key_add_handler(0x400E, previous_key);
    key_add_handler(0x14, auto_key);
    key_add_handler(0x13, radar_key_power);
    key_add_handler(0x12, radar_key_auto_ecm);
    key_add_handler(0x15, radar_filter_or_scale_down);
    key_add_handler(0x4015, radar_filter_or_scale_up);
    key_add_handler(0x25, radar_select_acm);
    key_add_handler(0x23, radar_key_freeze);
    key_add_handler(0x20, radar_key_mode);
}

int32_t radar_key_power(int32_t) {
    radar_power = !radar_power;
    message(radar_power ? "RADAR ON" : "RADAR OFF");
    // emitter_flags mirrors radar_power, so the bit is cleared and then set from the new value
    // while the other emitters' bits are left alone.
    emitter_flags = static_cast<uint8_t>((emitter_flags & ~EMIT_RADAR_ON) | (radar_power ? EMIT_RADAR_ON : 0));
    if (radar_power) mfd_show_radar();
    mfd_resolve_selection();
    sound_play_click();
    return 1;
}

// Switching on saves forces_type and lowers it by one, and switching off puts the saved value
// back: 2 becomes 1, then 2 again. With the ECM failure bit set the mode stays as it is, and
// without a pod it is forced off.
int32_t radar_key_auto_ecm(int32_t) {
    if (!(failure_flags[1] & FAIL1_ECM)) {
        if (!wpn_ecm_pod_fitted()) {
            radar_ecm_reset();
        } else if (!radar.auto_ecm) {
            radar.auto_ecm = 1;
            radar.saved_forces = forces_type;
            // At type 0 there is nothing lower, so only the mode flag and the saved value change.
            if (forces_type > 0) forces_set_type(forces_type - 1);
            message("AUTO ECM ON");
        } else {
            radar.auto_ecm = 0;
            forces_set_type(radar.saved_forces);
            message("AUTO ECM OFF");
        }
    }
    emitter_flags = static_cast<uint8_t>((emitter_flags & ~EMIT_AUTO_ECM) | (radar.auto_ecm ? EMIT_AUTO_ECM : 0));
    sound_play_click();
    return 1;
}

// Restores the forces type only if the mode was on, so calling it again does nothing and cannot
// bring back a stale saved type.
void radar_ecm_reset() {
    if (radar.auto_ecm) forces_set_type(radar.saved_forces);
    radar.auto_ecm = 0;
    emitter_flags = static_cast<uint8_t>(emitter_flags & ~EMIT_AUTO_ECM);
}

int32_t radar_select_acm(int32_t) {
    sound_play_click();
    if (radar_ground_mode) wpn_toggle_master_mode(0);
    // Saved only when entering from another submode; otherwise a second press would overwrite the
    // one to return to with ACM itself.
    if (radar.air_submode != AIR_ACM) radar.previous_submode = radar.air_submode;
    radar.air_submode = AIR_ACM;
    // An ACM row already in use is kept, while a TWS row is replaced by the 10 nm one.
    if (radar.row < ROW_ACM_6) radar_set_row(ROW_ACM_10);
    weapons_select_next_station(-1);
    mfd_show_radar();
    radar_power = 1;
    emitter_flags |= EMIT_RADAR_ON;
    return 1;
}

int32_t radar_key_mode(int32_t) {
    sound_play_click();
    int32_t page = selected_page();
    if (page == MFD_POD) {
        lantirn_set_track(!lantirn_get_track());
    } else if (page == MFD_RADAR) {
        if (radar_air_mode) {
            radar.previous_submode = radar.air_submode;
            radar.air_submode = radar.air_submode == AIR_TWS ? AIR_ACM : AIR_TWS;
            // The row normally still belongs to the mode just left, so this call lands on the new
            // mode's first row: 15 nm for TWS, 10 nm for ACM. When RCR is left with a TWS row
            // loaded, it steps that row on instead, 25 to 35 nm.
            radar_cycle_range(1);
        } else if (radar.ground_submode != GND_FRZ) {
            radar.ground_submode = radar.ground_submode == GND_GVT ? GND_FTT : GND_GVT;
        }
    }
    return 1;
}

// In ground mode this freezes or releases the picture. In air mode it needs a current contact, and
// if that contact leads a group it changes to RCR, sized to fit the group.
int32_t radar_key_freeze(int32_t) {
    if (!radar_power) return 1;
    if (radar_ground_mode) {
        if (!radar_frozen) {
            radar_frozen = 1;
            message("RADAR FROZEN");
            radar.saved_ground_submode = radar.ground_submode;
            radar.ground_submode = GND_FRZ;
        } else {
            radar_frozen = 0;
            radar.ground_submode = radar.saved_ground_submode;
            message("RADAR RESTORED");
        }
        // Done on both freeze and release: track points are stored relative to this origin and
        // heading, so the old ones must go when the frame changes.
        track_reset();
        own_position(radar.frozen_origin);
        radar.frozen_heading = flight_model.heading;
        return 1;
    }
    // air_current comes from the last airradar_draw_page, and the list may have shrunk since, so
    // both ends are checked before it is used as an index.
    if (air_current < 0 || air_current >= air_shown_count) return 1;
    air_contact* cur = air_shown[air_current];
    if (cur->group_leader) {
        if (radar.air_submode != AIR_RCR) radar.previous_submode = radar.air_submode;
        radar.air_submode = AIR_RCR;
        int32_t dp[3];
        radar_handle_position(&designated_target, dp);
        int64_t d = 0;
        // Finds the group member furthest from the designated target, which decides how large the
        // box must be.
        for (air_contact* c = air_head; c; c = c->next) {
            if (c->group_number != cur->group_number) continue;
            int32_t p[3];
            radar_handle_position(&c->handle, p);
            d = std::max(d, dist3(p, dp));
        }
        // The cap lets the extra quarter fit in 32 bits: 1717986918 + 429496729 = 2147483647.
        d = std::min<int64_t>(d, 0x66666666);
        // A quarter is added so the outermost member is not on the edge: a spread of 4000 gives a
        // box of 5000. The box reaches that far to each side, so the symbol is a fortieth of twice
        // it, here 250.
        radar.rcr_box = static_cast<int32_t>(d + d / 4);
        radar.symbol = radar.rcr_box * 2 / 40;
    }
    // The wider steering limit lasts until a row is loaded again.
    radar.azimuth_slew = ANGLE_90;
    return 1;
}

int32_t radar_filter_or_scale_down(int32_t) {
    // Filter 0 limits the air scan to side 2, and 1 lets all sides through. Both filter keys flip
    // the same bit, and neither does anything in ground mode.
    if (radar_air_mode) radar.filter ^= 1;
    return 1;
}

int32_t radar_filter_or_scale_up(int32_t) {
    if (radar_air_mode) radar.filter ^= 1;
    return 1;
}

void radar_cycle_range(int32_t direction) {
    if (radar_ground_mode) {
        // Adding 3 modulo 4 steps back by one without going negative: from 0 it gives 3.
        radar.zoom = direction ? (radar.zoom + 1) % 4 : (radar.zoom + 3) % 4;
        radar.zoom_window = zoom_windows[radar.zoom];
        radar.ground_symbol = radar.zoom == 0 ? radar.ground_range / 60 : zoom_symbols[radar.zoom];
        return;
    }
    switch (radar.air_submode) {
        case AIR_TWS: {
            static const int32_t up[3] = {ROW_TWS_25, ROW_TWS_35, ROW_TWS_15};
            static const int32_t down[3] = {ROW_TWS_35, ROW_TWS_15, ROW_TWS_25};
            // A row left over from ACM would index past these three-entry tables, so it is
            // replaced by the 15 nm row.
            if (radar.row > ROW_TWS_35)
                radar_set_row(ROW_TWS_15);
            else
                radar_set_row(direction ? up[radar.row] : down[radar.row]);
            break;
        }
        case AIR_ACM: {
            // Forward narrows the scope: 10, 8, 6 nm.
            static const int32_t up[3] = {ROW_ACM_10, ROW_ACM_6, ROW_ACM_8};
            static const int32_t down[3] = {ROW_ACM_8, ROW_ACM_10, ROW_ACM_6};
            if (radar.row < ROW_ACM_6)
                radar_set_row(ROW_ACM_10);
            else
                radar_set_row(direction ? up[radar.row - ROW_ACM_6] : down[radar.row - ROW_ACM_6]);
            break;
        }
        default:
            // RCR has no rows of its own to step through and just goes back to the loaded row's
            // full range.
            radar.working_range = radar.range;
            break;
    }
}

// The distance arrives in whole miles, rounded down, so a target at 5.9 nm counts as 5 and gets
// the 8 nm row. An unchanged row is not reloaded, as that would undo an azimuth slew opened by the
// freeze key.
void radar_set_acm_range(int32_t nm) {
    int32_t row = nm < 3 ? ROW_ACM_6 : nm <= 5 ? ROW_ACM_8 : ROW_ACM_10;
    if (row != radar.row) radar_set_row(row);
}

void radar_antenna_slew(double seconds) {
    if (key_is_down(SCAN_CTRL)) {
        double pitch = model_pitch / 2147483648.0, roll = model_roll / 2147483648.0;
        // A full deflection moves the antenna by twice the slew limit per second, from one stop to
        // the other. With a limit of 45 degrees, half deflection for 0.1 s moves it 4.5 degrees.
        double e = radar.elevation_offset + 2.0 * radar.elevation_slew * seconds * pitch;
        double a = radar.azimuth_offset + 2.0 * radar.azimuth_slew * seconds * roll;
        radar.elevation_offset =
            clamp_angle(static_cast<int32_t>(std::clamp(e, -2147483647.0, 2147483647.0)), radar.elevation_slew);
        radar.azimuth_offset =
            clamp_angle(static_cast<int32_t>(std::clamp(a, -2147483647.0, 2147483647.0)), radar.azimuth_slew);
    }
    int32_t own[3];
    if (designated_target.kind != TARGET_NONE && own_position(own)) {
        int32_t t[3];
        radar_handle_position(&designated_target, t);
        // The differences are taken unsigned because they may wrap, which is undefined for signed
        // integers.
        binary_angle bearing = fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(t[0]) - static_cast<uint32_t>(own[0])),
                                         static_cast<int32_t>(static_cast<uint32_t>(t[1]) - static_cast<uint32_t>(own[1])));
        // The unsigned difference read as signed is the shorter way round: bearing 10 against
        // heading 350 degrees gives +20, not -340.
        int32_t rel = static_cast<int32_t>(bearing - flight_model.heading);
        // RCR follows the target in azimuth only, while ACM also follows in elevation and picks
        // its range from the distance. TWS leaves the antenna where the pilot put it.
        if (radar.air_submode == AIR_RCR) {
            radar.azimuth_offset = clamp_angle(rel, radar.azimuth_slew);
        } else if (radar.air_submode == AIR_ACM) {
            radar.azimuth_offset = clamp_angle(rel, radar.azimuth_slew);
            int64_t horizontal = dist2(t[0], t[1], own[0], own[1]);
            int64_t dz = int64_t{t[2]} - own[2];
            double el = std::atan2(static_cast<double>(dz), static_cast<double>(horizontal));
            // Converts radians to binary angle, half a turn being 2^31; atan2 with a non-negative
            // horizontal distance stays within a quarter turn, so the cast cannot overflow.
            radar.elevation_offset =
                clamp_angle(static_cast<int32_t>(el * 2147483648.0 / M_PI), radar.elevation_slew);
            radar_set_acm_range(static_cast<int32_t>(dist3(t, own) / RADAR_NM));
        }
    } else if (radar.air_submode != AIR_TWS) {
        radar.azimuth_offset = radar.elevation_offset = 0;
    }
}

void airradar_update() {
    radar_scan_count++;
    // The antenna moves first, because the scan frame below is built from its offsets and the
    // range from the row it may have changed.
    radar_antenna_slew(acceleration * frame_step);
    const viewpoint* vp = flight_model.vp;
    if (!vp || (vp->m.m[3] == 0 && vp->m.m[4] == 0)) return;
    int32_t own[3];
    own_position(own);
    int32_t velocity[3];
    models_body_to_world(velocity);
    matrix3 frame;
    // Built from heading and antenna offsets with no roll, so the scan stays level with the
    // horizon however the aircraft banks or pitches.
    matrix_from_angles(flight_model.heading + static_cast<binary_angle>(radar.azimuth_offset),
                       static_cast<binary_angle>(radar.elevation_offset), 0, frame);
    // RCR is centred on the designated target and cannot go on without one. Loading the row again,
    // even the same one, also restores the symbol size and azimuth slew that the freeze key
    // changed.
    if (radar.air_submode == AIR_RCR && designated_target.kind == TARGET_NONE) {
        radar.air_submode = AIR_TWS;
        radar_set_row(radar.row <= ROW_TWS_35 ? radar.row : ROW_TWS_15);
    }
    int32_t dp[3] = {};
    if (radar.air_submode == AIR_RCR) radar_handle_position(&designated_target, dp);
    // The limit is tested before each record is taken. Contacts are added after those already
    // counted; this function does not empty the list.
    for (int32_t i = 0; i < scan_mobile_count && air_contact_count < AIR_CONTACTS_MAX; i++) {
        const scan_mobile& e = scan_mobiles[i];
        if (e.kind != SCAN_AIR) continue;
        int32_t pos[3] = {e.x, e.y, e.z};
        if (dist3(pos, own) >= radar.working_range) continue;
        if (!radar.filter && ((e.inst->flags & INST_SIDE_MASK) >> 1) != 2) continue;
        const drone* d = static_cast<const drone*>(e.inst->owner);
        if (!d) {
            fatal_error("Drone is NULL", __FILE__, __LINE__);
            return;
        }
        air_contact* c = radar_new_air_contact();
        target_set_mobile(&c->handle, e.inst);
        c->handle.x = e.x, c->handle.y = e.y, c->handle.z = e.z;
        vector3 rel{static_cast<int32_t>(static_cast<uint32_t>(e.x) - static_cast<uint32_t>(own[0])),
                    static_cast<int32_t>(static_cast<uint32_t>(e.y) - static_cast<uint32_t>(own[1])),
                    static_cast<int32_t>(static_cast<uint32_t>(e.z) - static_cast<uint32_t>(own[2]))};
        c->rel[0] = rel.x, c->rel[1] = rel.y, c->rel[2] = rel.z;
        vector3 rf;
        matrix_mul_vector(frame, rel, rf);
        c->radar_frame[0] = rf.x, c->radar_frame[1] = rf.y, c->radar_frame[2] = rf.z;
        double ch = std::cos(d->pitch * (2 * M_PI / 4294967296.0));
        double dir[3] = {std::sin(d->heading * (2 * M_PI / 4294967296.0)) * ch,
                         std::cos(d->heading * (2 * M_PI / 4294967296.0)) * ch,
                         std::sin(d->pitch * (2 * M_PI / 4294967296.0))};
        // Own velocity minus the drone's. Chasing at 300 a drone flying away at 200 leaves 100
        // towards it, which closing() reads as a positive product with the relative position.
        for (int k = 0; k < 3; k++)
            c->rel_velocity[k] = static_cast<int32_t>(velocity[k] - dir[k] * d->speed);
        bool keep;
        if (radar.air_submode == AIR_RCR) {
            // Keeps what lies within the box distance of the target, ahead of the antenna and no
            // further to either side than the box.
            keep = dist3(pos, dp) <= radar.rcr_box && rf.y > 0 && std::abs(int64_t{rf.x}) <= radar.rcr_box;
        } else {
            binary_angle az = fix_atan2(rf.x, rf.y);
            int64_t horiz = isqrt64(static_cast<uint64_t>(int64_t{rf.x} * rf.x + int64_t{rf.y} * rf.y));
            double el = std::atan2(static_cast<double>(rf.z), static_cast<double>(horiz)) * 2147483648.0 / M_PI;
            // Widened before abs because a contact directly behind has the angle -2^31, whose
            // absolute value does not fit in 32 bits.
            keep = std::abs(int64_t{static_cast<int32_t>(az)}) <= int64_t{radar.azimuth} &&
                   std::abs(el) <= static_cast<double>(radar.elevation);
        }
        // Lowering the count gives back the newest record, so no other may be taken between
        // claiming c and this point.
        if (keep)
            radar_add_air_contact(c);
        else
            air_contact_count--;  // the record is handed back
    }
}

void gndradar_update() {
    radar_scan_count++;
    // A frozen picture takes in nothing new: the stored records are linked again in order, leaving
    // out those that have since died or been hidden.
    if (radar_frozen) {
        // Read once before the list is rebuilt, so adding contacts cannot change the loop's bound.
        int32_t stored = ground_contact_count;
        ground_head = ground_tail = nullptr;
        for (int32_t i = 0; i < stored; i++) {
            ground_contact& c = ground_contacts[i];
            if (c.handle.kind != TARGET_STATIC && c.handle.kind != TARGET_MOBILE) {
                fatal_error("Unknown type : %d", __FILE__, __LINE__, c.handle.kind);
                return;
            }
            if (handle_alive(c.handle)) radar_add_ground_contact(&c);
        }
        return;
    }
    ground_contact_count = 0;
    int32_t own[3];
    if (!own_position(own)) return;
    int32_t dp[3] = {};
    if (radar.zoom != 0) radar_handle_position(&designated_target, dp);
    auto consider = [&](const target_handle& h, int32_t x, int32_t y, int32_t terrain) {
        if (ground_contact_count >= GROUND_CONTACTS_MAX) return;
        if (dist2(x, y, own[0], own[1]) >= radar.ground_range) return;
        int32_t cls = handle_radar_class(h);
        // Classes 1 to 3 show in GVT and class 4 in FTT; other classes are dropped in both.
        bool wanted = (cls >= 1 && cls <= 3 && radar.ground_submode == GND_GVT) ||
                      (cls == 4 && radar.ground_submode == GND_FTT);
        if (!wanted) return;
        binary_angle b = fix_atan2(static_cast<int32_t>(static_cast<uint32_t>(x) - static_cast<uint32_t>(own[0])),
                                   static_cast<int32_t>(static_cast<uint32_t>(y) - static_cast<uint32_t>(own[1])));
        int32_t rel = static_cast<int32_t>(b - flight_model.heading);
        if (!(rel > -static_cast<int32_t>(DEG_45) && rel < static_cast<int32_t>(DEG_45))) return;
        // When zoomed, only objects within half a window of the designated target stay: at the
        // first step 3888640 / 2 = 1944320 units, or 1.25 nm.
        if (radar.zoom != 0 && dist2(x, y, dp[0], dp[1]) >= radar.zoom_window / 2) return;
        // Claimed only after all tests have passed, so unlike the air scan there is no record to
        // give back.
        ground_contact* c = radar_new_ground_contact();
        c->handle = h;
        c->terrain = terrain;
        radar_add_ground_contact(c);
    };
    // Mobiles go first, so when GROUND_CONTACTS_MAX is reached it is the statics that are left
    // out.
    for (int32_t i = 0; i < scan_mobile_count; i++) {
        const scan_mobile& e = scan_mobiles[i];
        if (e.kind != SCAN_GROUND) continue;
        target_handle h{};
        target_set_mobile(&h, e.inst);
        h.x = e.x, h.y = e.y, h.z = e.z;
        consider(h, e.x, e.y, terrain_height(e.x, e.y));
    }
    for (int32_t i = 0; i < scan_static_count; i++) {
        const scan_static& e = scan_statics[i];
        target_handle h{};
        h.kind = TARGET_STATIC;
        h.object = e.object;
        h.x = e.x, h.y = e.y;
        h.z = terrain_height(e.x, e.y);
        consider(h, e.x, e.y, h.z);
    }
}

void gndradar_track_update() {
    // zoom indexes the four-entry track_spacing table below, so it is checked first.
    if (radar.zoom < 0 || radar.zoom > 3) {
        fatal_error("unknown ground scale %d", __FILE__, __LINE__, radar.zoom);
        return;
    }
    int32_t own[3];
    if (!own_position(own)) return;
    if (dist2(own[0], own[1], radar_track_last[0], radar_track_last[1]) <= track_spacing[radar.zoom]) return;
    radar_track_last[0] = own[0];
    radar_track_last[1] = own[1];
    heading_frame(int64_t{own[0]} - radar.frozen_origin[0], int64_t{own[1]} - radar.frozen_origin[1],
                  radar.frozen_heading, &radar_track_head->x, &radar_track_head->y);
    radar_track_head = radar_track_head->next;
    // When the ring is full the oldest point is given up, which keeps head equal to oldest for the
    // empty case alone. The track therefore holds at most RADAR_TRACK_ENTRIES - 1 points.
    if (radar_track_head == radar_track_oldest) radar_track_oldest = radar_track_oldest->next;
}

// ---- The scopes ----

namespace {

void line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    view2d_draw_line(x1, y1, x2, y2, colour);
}

void text_at(int32_t x, int32_t y, const char* text, int32_t colour) {
    view2d_move_to(x, y);
    text_cursor.colour = static_cast<uint8_t>(colour);
    font_draw_string(text);
}

int32_t side_colour(const object_instance* inst) {
    int32_t side = (inst->flags & INST_SIDE_MASK) >> 1;
    return side == 1 ? C_ALLIED : side == 2 ? C_ENEMY : C_OTHER;
}

// The product of relative velocity and relative position is positive when own motion against the
// contact points towards it. It is done in double since the products of 32-bit values can be very
// large.
bool closing(const air_contact& c) {
    double along = static_cast<double>(c.rel_velocity[0]) * c.rel[0] +
                   static_cast<double>(c.rel_velocity[1]) * c.rel[1] +
                   static_cast<double>(c.rel_velocity[2]) * c.rel[2];
    return along > 0;
}

void draw_air_contact(const air_contact& c, int32_t index, bool designated) {
    int32_t x = c.display_x, y = c.display_y, u = radar.symbol;
    const auto* inst = static_cast<const object_instance*>(c.handle.object);
    // From the eleventh contact on, a plain cross without side colour or label is drawn, unless it
    // is the designated one.
    if (index >= 10 && !designated) {
        line(x - u, y, x + u, y, C_OTHER);
        line(x, y - u, x, y + u, C_OTHER);
        return;
    }
    int32_t colour = side_colour(inst);
    bool close = closing(c);
    bool acm = radar.air_submode == AIR_ACM;
    if (!acm && c.group_leader) {
        poly_vertex v[3] = {};
        // Greater y is further away, so a closing leader's triangle has its tip at lower y,
        // towards own aircraft, and an opening one points away.
        int32_t s = close ? 1 : -1;
        v[0].x = x - u, v[0].y = y + s * u;
        v[1].x = x, v[1].y = y - s * u;
        v[2].x = x + u, v[2].y = y + s * u;
        v[0].next = &v[1], v[1].next = &v[2], v[2].next = nullptr;
        // Repeats the colour index in all four bytes, so 0xCC becomes 0xCCCCCCCC.
        view2d_draw_poly_flat(v, static_cast<uint32_t>(colour) * 0x01010101u);
    } else if (acm || close) {
        line(x - u, y + u, x + u, y + u, colour);
        line(x - u, y + u, x, y - u, colour);
        line(x + u, y + u, x, y - u, colour);
        line(x, y - u, x, y - u - u / 2, colour);
    } else {
        line(x - u, y - u, x + u, y - u, colour);
        line(x - u, y - u, x, y + u, colour);
        line(x + u, y - u, x, y + u, colour);
        line(x, y + u, x, y + u + u / 2, colour);
    }
    if (designated) {
        // For a closing contact the tick on the near side moves out by one symbol size, from 2-5
        // to 3-6, further from the stem that ends at 1.5.
        int32_t far = close ? 6 : 5, near = close ? 3 : 2;
        line(x - 5 * u, y, x - 2 * u, y, C_DESIGNATED);
        line(x, y + 5 * u, x, y + 2 * u, C_DESIGNATED);
        line(x + 2 * u, y, x + 5 * u, y, C_DESIGNATED);
        line(x, y - near * u, x, y - far * u, C_DESIGNATED);
    }
    int32_t own[3], p[3];
    own_position(own);
    radar_handle_position(&c.handle, p);
    // Outside RCR display_y serves as the range; in RCR the true distance is measured instead. The
    // label shows whole miles, rounded down.
    int64_t range = radar.air_submode == AIR_RCR ? dist3(p, own) : c.display_y;
    char label[16];
    std::snprintf(label, sizeof label, "%d", static_cast<int>(range / RADAR_NM));
    text_at(x, y - 2 * u, label, colour);
}

// A point of the ground picture's frame: right and ahead of the picture origin.
void ground_frame_point(const int32_t world[2], int32_t* fx, int32_t* fy) {
    int32_t o[3];
    binary_angle h;
    // A frozen picture keeps the origin and heading of the moment it was frozen, so it stands
    // still while the aircraft flies on.
    if (radar_frozen) {
        o[0] = radar.frozen_origin[0], o[1] = radar.frozen_origin[1];
        h = radar.frozen_heading;
    } else {
        own_position(o);
        h = flight_model.heading;
    }
    heading_frame(int64_t{world[0]} - o[0], int64_t{world[1]} - o[1], h, fx, fy);
}

}  // namespace

void airradar_draw_page() {
    const void* designated =
        designated_target.kind == TARGET_STATIC || designated_target.kind == TARGET_MOBILE
            ? designated_target.object
            : nullptr;
    air_current = -1;
    // Looks the designated object up afresh on each draw, since positions in the shown list can
    // change. If several contacts share the object the last one wins, and with none air_current
    // stays -1.
    for (int32_t i = 0; i < air_shown_count; i++)
        if (designated && air_shown[i]->handle.object == designated) air_current = i;
    // ACM shows the designated contact alone. In the other submodes it is drawn last, so it lies
    // on top.
    if (radar.air_submode != AIR_ACM)
        for (int32_t i = 0; i < air_shown_count; i++)
            if (i != air_current) draw_air_contact(*air_shown[i], i, false);
    if (air_current >= 0) draw_air_contact(*air_shown[air_current], air_current, true);
}

void gndradar_draw_page() {
    if (designated_target.kind < TARGET_NONE || designated_target.kind > TARGET_POINT) {
        fatal_error(" unknown target type %d", __FILE__, __LINE__, designated_target.kind);
        return;
    }
    int32_t g = radar.ground_symbol;
    const ground_contact* chosen = nullptr;
    auto draw = [&](const ground_contact& c, int32_t colour) {
        int32_t fx, fy, w[2] = {c.handle.x, c.handle.y};
        // A mobile may have moved since the contact was stored, above all in a frozen picture, so
        // its position is asked for again.
        if (c.handle.kind == TARGET_MOBILE) {
            int32_t p[3];
            radar_handle_position(&c.handle, p);
            w[0] = p[0], w[1] = p[1];
        }
        ground_frame_point(w, &fx, &fy);
        // A bare point has no object, and handle_radar_class would raise its fatal error for that
        // kind.
        int32_t cls = c.handle.kind == TARGET_POINT ? 0 : handle_radar_class(c.handle);
        if (cls >= 1 && cls <= 3) {
            line(fx - g, fy, fx + g, fy, colour);
            line(fx, fy - g, fx, fy + g, colour);
        } else if (cls == 4) {
            line(fx - g, fy, fx, fy + g, colour);
            line(fx, fy + g, fx + g, fy, colour);
            line(fx + g, fy, fx, fy - g, colour);
            line(fx, fy - g, fx - g, fy, colour);
        }
    };
    for (const ground_contact* c = ground_head; c; c = c->next) {
        bool is_designated = designated_target.kind != TARGET_NONE && target_equal(&c->handle, &designated_target);
        // Held back until the loop is done so that no other symbol covers it.
        if (is_designated) {
            chosen = c;
            continue;
        }
        if (radar_frozen && target_is_destroyed(&c->handle)) continue;
        draw(*c, C_GROUND);
    }
    if (chosen) draw(*chosen, C_DESIGNATED);
}

void gndradar_draw_track() {
    radar_track_point* p = radar_track_oldest;
    // The head slot holds no current point, so the line must end one before it. The first test
    // covers an empty track and the second a single point, which has nothing to join to.
    while (p != radar_track_head && p->next != radar_track_head) {
        line(p->x, p->y, p->next->x, p->next->y, C_TRACK);
        p = p->next;
    }
}

// Gives the lower middle of the ground picture: own position, or (0, 0), without a target,
// otherwise a point half a window short of the target so that it sits at mid-height. At zoom 1
// that is 1944320 units below it.
void gndradar_page_origin(int32_t* x, int32_t* y) {
    *x = *y = 0;
    if (designated_target.kind == TARGET_NONE) return;
    int32_t p[3];
    radar_handle_position(&designated_target, p);
    int32_t w[2] = {p[0], p[1]};
    ground_frame_point(w, x, y);
    *y -= radar.zoom_window / 2;
}
