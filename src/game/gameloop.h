// One flight's loop, its flight clock and the end of the flight.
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

void game_loop();
void gameloop_frame_time();
void gameloop_zero_time();
void gameloop_advance_clock();
void gameloop_bind_keys();
void gameloop_bind_detail_keys();
void pause_bind_key();
void gameloop_drain_keys();
void gameloop_draw_statistics();
void gameloop_register_watches();

void gameloop_end_flight(int32_t reason);
void gameloop_start_end_countdown();
void gameloop_clear_end_reason();
void gameloop_quit_prompt();
bool game_abort_keys_down();

// The flight model's share of one step: n sub-steps of step seconds (delta in 1.31 seconds).
struct gameloop_substeps {
    int32_t n;
    double step;
    int32_t delta;
};
gameloop_substeps gameloop_split_step(double step, int32_t delta);
// frame_step, frame_rate, delta_time, average_frame_rate and frame_count from frame_ticks.
void gameloop_derive_clock();
void gameloop_adapt_visual_range();
void gameloop_mode_updates();
// Whether the electric failure restricts the keys to the always-available set now.
bool gameloop_keys_restricted();
// Before the first frame, one frame, after the last frame: game_loop is these three.
void gameloop_begin();
void gameloop_frame();
// The frame's simulation: acceleration, visual range, sub-steps, then the steps themselves.
void gameloop_simulate();
void gameloop_finish();

int32_t gameloop_quit_key(int32_t code);
int32_t gameloop_accel_key(int32_t code);
int32_t gameloop_detail_key(int32_t code);
int32_t pause_key(int32_t code);

// Frame ticks measured here in linked play, kept for the link records.
extern int32_t link_local_ticks;
extern int32_t link_ticks_delay[2];
// Hidden developer mode's level (the statistics keys need 5 or more).
extern int32_t special_mode_level;
void gameloop_bind_chat_key();
