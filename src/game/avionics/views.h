// What the flight uses of the views: the view mode, the camera and the end-of-flight camera.
#pragma once
#include <cstdint>

#include "game/core/state.h"

#include "library/3dvisual/view3d.h"

enum : int32_t { VIEW_COCKPIT = 0, VIEW_END_CAMERA = 11, VIEW_NONE = 13 };

extern int32_t flight_model_hold;
extern viewpoint views_camera_viewpoint;
// Height of the pilot's eye above the aircraft's origin, world units.
constexpr int32_t PILOT_EYE_HEIGHT = 5 * 256;

void views_init();
void views_shutdown();
void views_clear_viewed_drone();
void views_bind_keys();
int32_t views_initial_mode();
int32_t set_view_mode(int32_t mode);
int32_t view_get_mode();
void view_pan_update();
void views_update_camera();
void view_select_end_camera();
// The weapon camera follows the round the player launched last.
void view_set_tracked_object(struct weapon_round* r);
