// One flight's loop, its flight clock and the end of the flight.
#pragma once
#include <cstdint>

// Flight clock: every in-flight timer compares with global_time (5 ms ticks since the flight began).
extern int32_t global_time;
extern int32_t frame_ticks;  // ticks of the current frame, 1..200 (0 in the first frames or from the link)
extern double frame_step;    // seconds per simulation step
extern double frame_rate;    // 1 / frame_step
extern int32_t delta_time;   // the step as a fraction of a second, one second = 0x7FFFFFFF
extern double average_frame_rate;
extern int32_t frame_count;
extern int32_t acceleration;  // simulation steps per frame, 1..16
extern int32_t acceleration_request;
extern int32_t quit_request;
extern int32_t paused;
extern int32_t link_players;
extern int32_t link_frame_ticks;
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
