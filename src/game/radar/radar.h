// The radar (power, modes, ranges, the air and ground scopes), the scan and the designation,
// the threat warning and the two multi-function displays: what the avionics frame, the
// weapons, the cockpit and the tests use of them.
#pragma once
#include <cstdint>

#include "game/weapons/targets.h"
#include "library/maths/maths.h"

struct gndobj_entry;
struct object_instance;
struct weapon_round;

// ---- Radar state ----
extern int32_t radar_power;
extern int32_t radar_air_mode;
extern int32_t radar_ground_mode;
extern int32_t radar_frozen;

enum : int32_t { AIR_TWS = 0, AIR_ACM = 1, AIR_RCR = 2 };
enum : int32_t { GND_GVT = 0, GND_FTT = 1, GND_FRZ = 2 };
constexpr int32_t RADAR_NM = 1555456;

// One row of the air range table.
struct radar_air_row {
    int32_t nm;
    int32_t range;   // 1/256 ft
    int32_t symbol;  // contact symbol half-size, range / 40
    binary_angle azimuth;
    int32_t azimuth_deg;
    binary_angle elevation;
    int32_t elevation_number;
    binary_angle azimuth_slew, elevation_slew;
};
extern const radar_air_row radar_air_rows[6];  // 15, 25, 35 (TWS); 6, 8, 10 (ACM)

struct radar_state {
    int32_t auto_ecm;
    int32_t filter;  // 1 every contact, 0 hostile only
    int32_t air_submode, previous_submode;
    int32_t row;  // of radar_air_rows
    int32_t range, range_nm, working_range;
    binary_angle azimuth, elevation;
    int32_t azimuth_deg, elevation_number;
    binary_angle azimuth_slew, elevation_slew;
    int32_t symbol;      // air contact half-size, also the grouping unit
    int32_t half_width;  // range x tan(azimuth)
    int32_t azimuth_offset, elevation_offset;  // antenna, binary angles as signed words
    int32_t rcr_box;                           // half-size
    int32_t ground_range, ground_nm;
    binary_angle ground_azimuth;
    int32_t zoom, zoom_window, ground_symbol;
    int32_t ground_submode, saved_ground_submode;
    int32_t frozen_origin[3];
    binary_angle frozen_heading;
    int32_t saved_forces;
};
extern radar_state radar;

// The own track over the frozen ground picture.
constexpr int RADAR_TRACK_ENTRIES = 300;
struct radar_track_point {
    int32_t x, y;
    radar_track_point* next;
};
extern radar_track_point radar_track[RADAR_TRACK_ENTRIES];
extern radar_track_point* radar_track_head;
extern radar_track_point* radar_track_oldest;
extern int32_t radar_track_last[2];

void radar_init();
void radar_bind_keys();
int32_t radar_key_power(int32_t code);
int32_t radar_key_auto_ecm(int32_t code);
void radar_ecm_reset();
int32_t radar_select_acm(int32_t code);
int32_t radar_key_mode(int32_t code);
int32_t radar_key_freeze(int32_t code);
int32_t radar_filter_or_scale_down(int32_t code);
int32_t radar_filter_or_scale_up(int32_t code);
void radar_cycle_range(int32_t direction);  // 1 '.', 0 ','
void radar_set_acm_range(int32_t nm);
void radar_set_row(int32_t row);
void radar_antenna_slew(double seconds);
// Scans made so far; the radar page redraws only after a new one.
extern int32_t radar_scan_count;
void airradar_update();
void gndradar_update();
void gndradar_track_update();
void airradar_draw_page();
void gndradar_draw_page();
void gndradar_draw_track();
void gndradar_page_origin(int32_t* x, int32_t* y);

// ---- Scan lists, contacts and designation ----
constexpr int SCAN_STATIC_MAX = 512, SCAN_MOBILE_MAX = 512, SCAN_ROUNDS_MAX = 256;
enum : int32_t { SCAN_GROUND = 1, SCAN_AIR = 2 };
struct scan_static {
    int32_t tile_x, tile_y, x, y;
    gndobj_entry* object;
};
struct scan_mobile {
    int32_t tile_x, tile_y, x, y, z;
    int32_t kind;  // SCAN_GROUND or SCAN_AIR
    object_instance* inst;
};
extern scan_static scan_statics[SCAN_STATIC_MAX];
extern scan_mobile scan_mobiles[SCAN_MOBILE_MAX];
extern scan_mobile scan_rounds[SCAN_ROUNDS_MAX];
extern int32_t scan_static_count, scan_mobile_count, scan_round_count;

constexpr int AIR_CONTACTS_MAX = 256, GROUND_CONTACTS_MAX = 512;
struct air_contact {
    air_contact *next, *prev;
    target_handle handle;
    int32_t strength;
    int32_t rel[3];           // from the aircraft
    int32_t radar_frame[3];   // right, ahead, up in the antenna's frame
    int32_t rel_velocity[3];  // the aircraft's velocity minus the contact's
    int32_t display_x, display_y;
    int32_t group_member, group_number, group_leader;
};
struct ground_contact {
    ground_contact *next, *prev;
    target_handle handle;
    int32_t strength;
    int32_t terrain;  // height at the object
};
extern air_contact air_contacts[AIR_CONTACTS_MAX];
extern ground_contact ground_contacts[GROUND_CONTACTS_MAX];
extern int32_t air_contact_count, ground_contact_count;
extern air_contact *air_head, *air_tail;
extern ground_contact *ground_head, *ground_tail;
// The shown air contacts (group members hidden), strongest first.
extern air_contact* air_shown[AIR_CONTACTS_MAX];
extern int32_t air_shown_count;
extern int32_t air_current;  // index into air_shown of the designated contact, -1 none

struct designation_state {
    int32_t auto_mode;    // T
    int32_t auto_active;  // cleared by manual steps
    int32_t step;         // 0 none, 1 next, 2 previous
    char target_name[32];
    int32_t cursor_timer;
};
extern designation_state designation;

// The player's designated target, owned by the radar, the targeting pod and the link.
extern target_handle designated_target;
void tarscan_update(object_instance* own);
int32_t radar_signal_strength(target_handle* h, int32_t own_x, int32_t own_y);
air_contact* radar_new_air_contact();
ground_contact* radar_new_ground_contact();
void radar_add_air_contact(air_contact* c);
void radar_add_ground_contact(ground_contact* c);
void radar_clear_contacts();
void radar_group_air_contacts();
void radar_designate_target();
int32_t radar_next_target(int32_t code = 0);
int32_t radar_previous_target(int32_t code = 0);
int32_t radar_toggle_auto_target(int32_t code = 0);
void radar_cursor_step_target();
void targeting_reset();
void targeting_clear_lock();
int32_t targeting_is_active();
int32_t targeting_target_in_cone();
const int32_t* targeting_get_list();
bool targeting_look_angles(int32_t* azimuth, int32_t* elevation);
void radar_noop();
// The object a handle names (entry or instance), null for points and none.
const void* radar_handle_object(const target_handle* h);
// The position of the object a handle names: a mobile object's live one.
void radar_handle_position(const target_handle* h, int32_t out[3]);

// ---- Threat warning ----
constexpr int THREAT_POSITIONS = 20, THREAT_SLOTS = 21, THREAT_MAX_ENTRIES = 19;
constexpr int THREAT_MISSILES = 20, THREAT_ARM_MAX = 49;
struct threat_entry {
    int32_t strength;
    int32_t kind;  // symbol 1..8
    target_handle* handle;
    threat_entry* next;
};
struct threat_position {
    int32_t x, y;  // 16.16 on the scope
    threat_entry* shown;
    threat_entry* slots[THREAT_SLOTS];
    threat_entry* used;
    threat_entry *free_head, *free_tail;
    int32_t count;
};
struct threat_missile {
    int32_t key;
    int32_t kind;
    int32_t rel[3];
};
struct threat_arm_entry {
    target_handle* handle;
    int32_t position;
    int32_t strength;
    int32_t kind;
};
struct threat_state {
    threat_position positions[THREAT_POSITIONS];
    threat_entry entries[THREAT_POSITIONS][THREAT_SLOTS];
    int32_t direction;
    threat_missile missiles[8][THREAT_MISSILES];
    int32_t missile_count[8];
    threat_arm_entry arm[THREAT_ARM_MAX];
    int32_t arm_count;
    target_handle* selected;
    int32_t selected_position, selected_kind;
    int32_t step_request;
    int32_t selection_held;
    int32_t last_weapon;
    int32_t callout_timer;
    int32_t boxed;  // the position drawn boxed last, -1 none
};
extern threat_state* threat;  // null outside a flight
extern const int32_t threat_position_table[THREAT_POSITIONS][2];

// The sector of a bearing relative to the heading: 0..11 outer, 12..19 inner.
int32_t threat_outer_sector(binary_angle relative);
int32_t threat_inner_sector(binary_angle relative);
int32_t threat_symbol_kind(int32_t object);
// Inner and outer distances (1/256 ft) of an emitter type; false when it is none.
bool threat_emitter_range(int32_t object, int32_t* inner, int32_t* outer);
// The position a handle belongs at now, -1 when not shown.
int32_t threat_classify(target_handle* h);
void threat_init();
void threat_update();
void threat_update_one(target_handle* h);
void threat_release();
void threat_scan_radars();
void threat_scan_sam_sites();
void threat_clear_arm_list();
void threat_add_incoming_missile(weapon_round* round, int32_t key);
void threat_set_display(int32_t direction);
// A handle leaving the world: no threat entry may outlive its emitter.
void threat_forget_handle(const target_handle* h);
// The threat scope into the current 2D view window; the incoming lists emptied after a frame.
void threat_draw();
void threat_clear_incoming();
// The position that lists the handle, -1 none.
int32_t threat_find(const target_handle* h);

// ---- Displays ----
enum : int32_t {
    MFD_OFF = 0,
    MFD_NOISE = 1,
    MFD_MAP = 2,
    MFD_RADAR = 3,
    MFD_TACTICAL = 4,
    MFD_POD = 5,
    MFD_MAVERICK = 6,
    MFD_FLIGHT_PLAN = 7,
    MFD_STORES = 8,
    MFD_ENGINES = 9,
    MFD_CAUTION = 10,
    MFD_CREDITS_A = 11,
    MFD_CREDITS_B = 12,
    MFD_FLIGHT_DATA = 13,
    MFD_PAGE_COUNT = 14
};
struct mfd_screen {
    int32_t x, y, width, height;
};
extern mfd_screen mfd_left_screen, mfd_right_screen;
struct mfd_state {
    int32_t left, right;
    int32_t selected;   // 1 left, 2 right
    int32_t direction;  // 1 forward, -1 backward
    int32_t credits_available, credits_b_available, credits_shown;
    int32_t pod_zoom;
    int32_t saved[2];
    int32_t flicker_until[2];
    int32_t flicker_page[2];
    uint32_t seed;
    int32_t best_frame_rate;
    int32_t credits_counter, credits_ticks;
};
extern mfd_state mfd;
void mfd_init();
void mfd_bind_keys();
int32_t mfd_get_selected();  // 1 left, 2 right
int32_t mfd_get_left_page();
int32_t mfd_get_right_page();
int32_t mfd_step_page(int32_t page, int32_t direction);
void mfd_next_left_page();
void mfd_next_right_page();
int32_t mfd_key_left(int32_t code);
int32_t mfd_key_right(int32_t code);
int32_t mfd_toggle_left(int32_t code);
int32_t mfd_toggle_right(int32_t code);
void mfd_resolve_selection();
int32_t mfd_swap_selected(int32_t code);
void mfd_show_radar();
// Both displays' pages onto the cockpit panorama, once a cockpit frame.
void mfd_draw();
void mfd_draw_page(int32_t page, const mfd_screen& s);
// The store picture of a weapon type: size class 1..3 and cell, false when it has none.
bool mfd_store_picture(int32_t weapon_type, int32_t* size, int32_t* cell);
