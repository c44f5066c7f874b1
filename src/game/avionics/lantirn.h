// The targeting pod: its page and the Maverick page on the displays, the candidates it finds on
// the ground, slewing, tracking and the designated ground point the laser-guided bombs home on.
#pragma once
#include <cstdint>

#include "game/weapons/targets.h"
#include "library/3dvisual/view3d.h"

enum : int32_t {
    LANTIRN_TARGETS = 512,
    LANTIRN_RANGE = 0xED5800,  // how far the pod sees and reaches
    LANTIRN_COLOUR = 1,
};

// A candidate: its target handle (copied whole into the designation) and what the pod keeps of
// it, in a list by signal strength, strongest first.
struct lantirn_target {
    target_handle handle;  // x, y: absolute; z: the ground height there
    lantirn_target *next, *prev;
    int32_t rel[3];  // from the aircraft
    int32_t ground;
    int32_t word;    // a mobile candidate's instance state
    int32_t pod[3];  // right, forward, up in the level frame of the aircraft's heading
    int32_t strength;
};
extern lantirn_target lantirn_targets[LANTIRN_TARGETS];
extern int32_t lantirn_target_count;
extern lantirn_target *lantirn_head, *lantirn_tail;

struct lantirn_state {
    int32_t heading_offset, pitch_offset;  // binary angles of the pod line from the nose
    int32_t track;
    int32_t designated, second;  // the designated point and its second flag
    int32_t point_x, point_y;
    int32_t pending_heading, pending_pitch;
    int32_t counters[4];  // up, down, left, right: 0..30
    int32_t keys_used, alt_before, latch;
    int32_t active;
    int32_t step;  // 0 none, 1 next, 2 previous
    int32_t best_distance;
    const void* last_object;
    matrix3 frame;
    int32_t aim[3];
};
extern lantirn_state lantirn;

void lantirn_init();
void lantirn_bind_keys();
int32_t lantirn_key_designate(int32_t code);
// The displays' pages 5 and 6 into a display's rectangle of the current screen.
void lantirn_draw_page(int32_t x, int32_t y, int32_t width, int32_t height);
void lantirn_draw_mav_page(int32_t x, int32_t y, int32_t width, int32_t height);
void lantirn_request_next_target();
void lantirn_request_previous_target();
int32_t lantirn_get_track();
void lantirn_set_track(int32_t on);
int32_t lantirn_get_active();
// 0 and the pod's or the target's ground point, or -1 when there is none.
int32_t lantirn_get_designated_point(int32_t* x, int32_t* y, int32_t* z);
// Where the pod looks on the ground this frame (x, y, height), for the HUD's seeker cue.
void lantirn_get_aim_point(int32_t* point);

// Distance along the start's forward axis to the ground, the cloud top or the maximum.
int32_t lantirn_reach(int32_t maximum, const viewpoint& start, int32_t size);
void lantirn_build_targets(const viewpoint& vp);
bool lantirn_vehicle_class(const lantirn_target& c);
bool lantirn_in_field(const lantirn_target& c);
void lantirn_add_candidate(lantirn_target* c);
void lantirn_update_targets();
// A point's bearing from straight ahead (clockwise) and its elevation, seen from a viewpoint.
void view_world_to_angles(const viewpoint& vp, const vector3& point, binary_angle* azimuth,
                          binary_angle* elevation);
// The stick, registered by the flight's controls: pitch and roll, 1.31.
extern void (*lantirn_stick_input)(int32_t* pitch, int32_t* roll);
