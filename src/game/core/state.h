// The flight's shared state: the clock, the kind of game flown, the running game flow, the end
// of the flight and the switches that every simulation module reads. The bottom of the game
// layer: it includes no other game module, and every other one may include it.
#pragma once
#include <cstdint>

// Flight clock: every in-flight timer compares with global_time (5 ms ticks since the flight
// began).
extern int32_t global_time;
extern int32_t
    frame_ticks;  // ticks of the current frame, 1..200 (0 in the first frames or from the link)
extern double frame_step;   // seconds per simulation step
extern double frame_rate;   // 1 / frame_step
extern int32_t delta_time;  // the step as a fraction of a second, one second = 0x7FFFFFFF
extern double average_frame_rate;
extern int32_t frame_count;
extern int32_t acceleration;  // simulation steps per frame, 1..16
extern int32_t acceleration_request;
extern int32_t quit_request;
extern int32_t paused;
extern int32_t link_players;
extern int32_t link_frame_ticks;  // hand-over slot of linked play
extern int32_t link_local_ticks;  // this frame's own measured ticks, which the link record carries
extern int32_t visual_range_limit;
extern int32_t show_statistics;

// Whether a flight runs and why it ended.
extern int32_t game_running;
extern int32_t end_reason;
extern int32_t end_detail;
extern int32_t end_countdown;
extern int32_t end_countdown_running;

enum end_reason_code : int32_t {
    END_NONE = 0,
    END_QUIT = 1,
    END_COLLISION = 2,
    END_CRASH_LANDING = 3,
    END_SHOT_DOWN = 4,
    END_LINK_TIMEOUT = 5,
    END_LINK_FAILURE = 6,
    END_MODEM_LOST = 7,
    END_PARTNER_END = 8,
    END_PARTNER_DEAD = 9,
    END_PARTNER_DESTROYED = 10,
    END_OVERSPEED = 11,
    END_DITCHED = 12,
};

// Asks for the end of the flight: the first reason given stands; the loop sees it at the end
// of the frame.
void gameloop_end_flight(int32_t reason);
void gameloop_start_end_countdown();
void gameloop_clear_end_reason();
// The camera that watches a crash or a shot-down aircraft: the views set it when they start,
// so that asking for the end needs no view code here. Null draws no end camera.
extern void (*gameloop_end_camera)();

// The kind of game flown.
enum : int32_t { GAME_SINGLE = 0, GAME_PILOT_GUNNER = 3, GAME_MULTI_PLAYER = 4 };
extern int32_t game_mode;
extern int32_t networked;  // two-player link play only
extern int32_t crew_role;  // 0 pilot, 1 gunner, 2 single seat
extern int32_t player_invulnerable;
extern int32_t collisions_off;
extern int32_t unlimited_weapons;  // stores are not used up (training and network options)
extern int32_t unlimited_fuel;     // fuel is not used up

// The view on show: 0 is the cockpit.
extern int32_t view_mode;

// The war zone flown, 1..4 (0 before the first choice); the front end's war-zone switch sets it
// as it loads the theatre.
extern int war_zone;
int current_war_zone();
// The loaded mission's weather: the wind's direction (a binary angle) and speed, and the weather
// code. The quick start's: wind from 270 degrees, weather 0.
extern int32_t wind_direction;
extern int32_t wind_speed;
extern int32_t weather_condition;

// What the player is doing in the front end.
enum : int32_t {
    FLOW_NONE = 0,
    FLOW_QUICK_START = 1,
    FLOW_TRAINING = 2,
    FLOW_SINGLE = 3,
    FLOW_CAMPAIGN = 4,
    FLOW_DEATHMATCH = 5,
    FLOW_CAPTURE_FLAG = 6,
};
extern int32_t game_flow;
extern int32_t quickstart_mode;  // 1 normal, 3 invincible, 0 outside quick start
extern int32_t quickstart_kind;  // 1 air combat, 2 ground attack
// The quick-start kind whose set-up a flight starts with (radar, weapon, display pages): none
// in a single-player mission of training, single missions or the campaign, whatever the Quick
// Start screen chose last.
int32_t flight_quickstart_kind();
void gameflow_set(int32_t flow);
int32_t gameflow_get();
// The score of the quick-start flight flown last, for its top-ten table.
extern int32_t quickstart_score;

// What the flight model reads of the controls: the merged axes (full deflection at +-2^31),
// the stick's form (1 keyboard, 2..4 joystick) and whether a throttle device is in use.
extern int32_t model_throttle, model_heading, model_pitch, model_roll;
extern int32_t control_type;
extern int32_t control_throttle_device;
