// Night vision (V): palette effects that tint and brighten the picture by the daylight, and the
// view pan of the cockpit view.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

extern int32_t night_vision_on;      // the V switch
extern int32_t night_vision_active;  // 1 while the effects are applied
enum : int32_t { PNVS_EFFECTS = 9 };

int32_t pnvs_toggle(int32_t code);
void pnvs_init_palettes();
void pnvs_init();
void pnvs_activate_palettes();
void pnvs_deactivate_palettes();
void pnvs_release_palettes();
void pnvs_release_lltv();
void pnvs_get_lltv_disabled(int32_t* disabled);
// The nine levels night vision sets at a daylight (0 night .. 0x7fffffff day) and weather code.
void pnvs_levels(int32_t daylight, int32_t weather, int32_t out[PNVS_EFFECTS]);
// The levels applied now (tests).
int32_t pnvs_effect_level(int32_t effect);
void view_pan_update();
void view_get_pan(binary_angle* yaw, binary_angle* pitch);
