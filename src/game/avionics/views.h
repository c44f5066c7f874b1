// The camera views: from where the world is seen each frame, which view may follow which, the
// timed cameras that close a flight, and the looped sound of whatever is watched.
#pragma once
#include <cstdint>

#include "game/core/state.h"
#include "game/weapons/targets.h"
#include "library/3dvisual/view3d.h"

struct drone;
struct object_instance;
struct pal_effect;
struct weapon_round;

enum : int32_t {
    VIEW_COCKPIT = 0,
    VIEW_CHASE = 1,
    VIEW_DRONE = 2,
    VIEW_AUTOLAND = 3,
    VIEW_RUNWAY = 4,
    VIEW_WEAPON = 5,
    VIEW_TARGET = 6,
    VIEW_FLYBY = 7,
    VIEW_EJECT = 8,
    VIEW_DROP = 9,
    VIEW_POINT = 10,
    VIEW_END_CAMERA = 11,
    VIEW_UNUSED = 12,
    VIEW_NONE = 13,
    VIEW_COUNT = 13
};

extern int32_t view_return_mode;
extern int32_t cockpit_visible;
extern int32_t view_camera_steerable;
// Set while the camera watches the partner after the local aircraft is lost: no view changes
// and no flight model.
extern int32_t flight_model_hold;
// The frame's camera: also the listener of every positioned sound.
extern viewpoint views_camera_viewpoint;
extern object_instance* drone_camera_object;
extern drone* viewed_drone;
extern int32_t view_close_zoom;
extern int32_t end_camera_timer;
extern int32_t chase_heading, chase_pitch, chase_zoom;

// What the views read of the controls, which sit above them; the flight fills it at set-up.
struct views_controls {
    void (*view_keys)(int32_t* f1, int32_t* f4, int32_t* f2, int32_t* f3);
    const int32_t* pitch;  // the external-camera axes, 1.31
    const int32_t* roll;
    const int32_t* zoom;
    const int32_t* hat_pan;  // set while the joystick hat pans the view
};
extern views_controls views_control_input;

struct eject_seat_state {
    viewpoint seat;
    int32_t knots, height;  // at the moment of ejection
    float forward, phase;
    int32_t time;  // global_time, 0x7fffffff once the sequence is over
    int32_t black, red, aircraft_crashed;
};
extern eject_seat_state eject_seat;

void views_init();
void views_shutdown();
void views_clear_viewed_drone();
void views_bind_keys();
// The view a flight starts in: the cockpit, or the chase view for the gunner.
int32_t views_initial_mode();
int32_t set_view_mode(int32_t mode);
int32_t view_allowed(int32_t mode);
int32_t view_get_mode();
void view_select_drone_camera();
void view_set_drone_object(object_instance* inst);
void view_set_tracked_object(weapon_round* r);
void view_forget_object(const void* object);
void view_select_end_camera();
void views_update_camera();
int32_t view_key_eject(int32_t code);
void view_draw_drone_info(drone* d);
void view_draw_drone_state(drone* d, int32_t row);
// The drone camera's word for a drone's flight mode.
const char* view_drone_state_name(int32_t air_mode);
void fade_init();
void fade_shutdown();
void fade_set_red(float phase);
void fade_set_black(float phase);
// The levels of the end camera's, the red and the black fade (tests).
struct view_fades {
    int32_t end, red, black;
};
view_fades views_fade_levels();

// The looped sound's settings of the last frame (tests).
struct view_sound {
    int32_t volume, pan, frequency, afterburner;
};
extern view_sound views_sound;
// The sound of the cockpit and own-aircraft views from the engine's rpm and afterburner.
view_sound views_own_sound(int32_t mode, int32_t volume, int32_t pan, int32_t rpm, int32_t ab);
