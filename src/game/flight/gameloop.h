// One flight's loop, its flight clock and the end of the flight.
#pragma once
#include <cstdint>

#include "game/core/state.h"
#include "game/mission/logbook.h"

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
// The rounds' step and then the war's, their segment tests sharing one index of the mobile lists.
void gameloop_weapons_and_war();
// The frame's simulation: acceleration, visual range, sub-steps, then the steps themselves.
void gameloop_simulate();
void gameloop_finish();

int32_t gameloop_quit_key(int32_t code);
int32_t gameloop_accel_key(int32_t code);
int32_t gameloop_detail_key(int32_t code);
int32_t pause_key(int32_t code);

// Frame ticks measured here in linked play, kept for the link records.
extern int32_t link_ticks_delay[2];
void gameloop_bind_chat_key();
