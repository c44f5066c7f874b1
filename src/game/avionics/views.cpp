// Stand-in until the views are built: the cockpit camera at the pilot's eye, and an end camera
// whose sequence is over at once.
#include "game/avionics/views.h"

#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/core/state.h"
#include "game/netplay/netplay.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/screen.h"

int32_t flight_model_hold = 0;
viewpoint views_camera_viewpoint{};

namespace {
int32_t initial_mode = VIEW_COCKPIT;
}

void views_init() {
    view_mode = VIEW_NONE;
    flight_model_hold = 0;
    initial_mode = crew_role == 1 ? 1 : VIEW_COCKPIT;
    gameloop_end_camera = view_select_end_camera;
}
void views_shutdown() {}
void views_clear_viewed_drone() {}
void views_bind_keys() {}
int32_t views_initial_mode() {
    return initial_mode;
}

int32_t set_view_mode(int32_t mode) {
    if (flight_model_hold) return 0;
    view_mode = mode;
    return 1;
}
int32_t view_get_mode() {
    return view_mode;
}
void view_pan_update() {}

void views_update_camera() {
    if (!user_drone) return;
    views_camera_viewpoint = user_drone->vp;
    views_camera_viewpoint.z += PILOT_EYE_HEIGHT;
    view3d_set_viewport(0, 0, scr.width, scr.height);
    // From the pilot's seat the aircraft's own body is not drawn.
    game_view_params.own_object = &user_drone->inst;
    view3d_set_params(game_view_params);
    render_world_view(views_camera_viewpoint);
}

void view_select_end_camera() {
    set_view_mode(VIEW_END_CAMERA);
    gameloop_start_end_countdown();
}
// There is no weapon camera yet.
void view_set_tracked_object(weapon_round*) {}
