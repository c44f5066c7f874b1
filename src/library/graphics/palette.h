// Palette, palette effects and colour tables.
#pragma once
#include <cstdint>

struct pal_effect;

int colour_init(int driver, int mode);
void pal_set_colours(const uint8_t* rgb, int first, int count, int apply);
pal_effect* pal_effect_create(int mode, int order, int first, int count, int32_t level, int red,
                              int green, int blue);
void pal_effect_destroy(pal_effect* node);
void pal_effect_set_level(pal_effect* node, int32_t level, int apply);
enum : int32_t { PAL_LEVEL_FULL = 0x7fffffff };

// Shade table [colour][level]: the colour to draw at brightness level 0..255.
extern uint8_t shade_table[256][256];
