/*
 * Defines the flight's shared variables with their start-up values and carries out requests to end
 * the flight. The first accepted reason stands until it is cleared. Depending on the reason, the
 * flight stops at once, a countdown starts for linked play, or the end camera is called through
 * its hook.
 */
#include "game/core/state.h"

int32_t global_time = 0;
int32_t frame_ticks = 0;
double frame_step = 0.0;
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
int32_t link_local_ticks = 0;
int32_t visual_range_limit = 0;
int32_t show_statistics = 0;

int32_t game_running = 0;
int32_t end_reason = 0;
int32_t end_detail = 0;
int32_t end_countdown = 0;
int32_t end_countdown_running = 0;
void (*gameloop_end_camera)() = nullptr;

int32_t game_mode = GAME_SINGLE;
int32_t networked = 0;
int32_t crew_role = 2;
int32_t player_invulnerable = 0;
int32_t collisions_off = 0;
int32_t unlimited_weapons = 0;
int32_t unlimited_fuel = 0;

int32_t view_mode = 13;  // no view until the views start

int war_zone = 0;
// Multiplied unsigned because 270 degrees is past INT32_MAX: 3221225550 is stored as -1073741746,
// about -90 degrees.
int32_t wind_direction = static_cast<int32_t>(270u * 11930465u);
int32_t wind_speed = 0;
int32_t weather_condition = 0;

int32_t game_flow = FLOW_NONE;
int32_t quickstart_mode = 0;
int32_t quickstart_kind = 1;
int32_t quickstart_score = 0;

int32_t flight_quickstart_kind() {
    bool mission = game_flow == FLOW_TRAINING || game_flow == FLOW_SINGLE || game_flow == FLOW_CAMPAIGN;
    return mission && game_mode == 0 ? 0 : quickstart_kind;
}

int32_t model_throttle = 0, model_heading = 0, model_pitch = 0, model_roll = 0;
int32_t control_type = 1;
int32_t control_throttle_device = 0;

void gameflow_set(int32_t flow) {
    game_flow = flow;
}
int32_t gameflow_get() {
    return game_flow;
}
int current_war_zone() {
    return war_zone;
}

void gameloop_clear_end_reason() {
    end_reason = 0;
    end_detail = 0;
}

void gameloop_start_end_countdown() {
    // A repeated request must not restart a count that is pending or running.
    if (end_countdown != 0 || end_countdown_running) return;
    end_countdown = link_players + 2;
}

namespace {
void end_camera() {
    if (gameloop_end_camera) gameloop_end_camera();
}
}  // namespace

void gameloop_end_flight(int32_t reason) {
    // A later reason is dropped while one stands, and so is a number outside 1..12.
    if (end_reason != 0 || reason <= 0 || reason > 12) return;
    switch (reason) {
        case END_QUIT:
        case END_PARTNER_END:
        case END_PARTNER_DEAD:
            end_reason = reason;
            // Linked play keeps game_running set here and leaves the end to the countdown.
            if (networked)
                gameloop_start_end_countdown();
            else
                game_running = 0;
            break;
        case END_LINK_TIMEOUT:
        case END_LINK_FAILURE:
        case END_MODEM_LOST:
            // Without a working link the flight stops at once, linked or not.
            game_running = 0;
            end_reason = reason;
            if (networked) gameloop_start_end_countdown();
            break;
        case END_COLLISION:
        case END_CRASH_LANDING:
        case END_DITCHED:
            // Leaving before end_reason is written keeps the flight open to a later reason.
            if (player_invulnerable || collisions_off) return;
            end_reason = reason;
            end_camera();
            break;
        case END_SHOT_DOWN:
        case END_OVERSPEED:
            if (player_invulnerable) return;
            end_reason = reason;
            end_camera();
            break;
        case END_PARTNER_DESTROYED:
            end_reason = reason;
            end_camera();
            break;
    }
}
