// The targeting pod: its page and the Maverick page on the displays, the candidates it finds on
// the ground, slewing, tracking and the designated ground point the laser-guided bombs home on.
#pragma once
#include <cstdint>

void lantirn_bind_keys();
// 0 and the pod's or the target's ground point, or -1 when there is none.
int32_t lantirn_get_designated_point(int32_t* x, int32_t* y, int32_t* z);
// The pod's set-up (from the displays' set-up), its two display pages into a display's
// rectangle, its tracking flag, its active flag and the designation steps it is asked for.
void lantirn_init();
void lantirn_draw_page(int32_t x, int32_t y, int32_t width, int32_t height);
void lantirn_draw_mav_page(int32_t x, int32_t y, int32_t width, int32_t height);
int32_t lantirn_get_track();
void lantirn_set_track(int32_t on);
int32_t lantirn_get_active();
void lantirn_request_next_target();
void lantirn_request_previous_target();
// Where the pod looks on the ground this frame (x, y, height), for the HUD's seeker cue.
void lantirn_get_aim_point(int32_t* point);
