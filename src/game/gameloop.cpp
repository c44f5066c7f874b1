// One flight's loop and its flight clock.
#include "game/gameloop.h"

int32_t global_time = 0;
int32_t frame_ticks = 0;
double frame_step = 0.0;
// The same neutral value that gameloop_zero_time sets while no frame has been measured.
double frame_rate = 5.0;
int32_t delta_time = 0;
double average_frame_rate = 0.0;
int32_t frame_count = 0;
int32_t acceleration = 1;
int32_t acceleration_request = 1;
int32_t quit_request = 0;
int32_t paused = 0;
int32_t link_players = 0;
int32_t link_frame_ticks = 0;
int32_t visual_range_limit = 0;
int32_t show_statistics = 0;

// game_loop runs while this is nonzero; game_init sets it to 1 beforehand.
int32_t game_running = 0;
int32_t end_reason = 0;
int32_t end_detail = 0;
int32_t end_countdown = 0;
int32_t end_countdown_running = 0;
