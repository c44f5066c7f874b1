// Palette, palette effects and the colour tables that the rasterizers look colours up in.
#pragma once
#include <cstdint>

enum : int32_t { PAL_LEVEL_FULL = 0x7fffffff };

struct pal_effect {
    int32_t mode;   // 0 blend toward the colour; otherwise grey with channel enables
    int32_t order;  // lower orders are applied first
    int32_t first, count;
    int32_t saved_level;
    int32_t level;             // 0 .. PAL_LEVEL_FULL; skipped while <= 0
    int32_t red, green, blue;  // blend: component << 16; grey: enables
    pal_effect* next;
};

extern uint8_t pal_master[768];
extern uint8_t pal_working[768];
// Shade table [colour][level]: the colour to draw at brightness level 0..255.
extern uint8_t shade_table[256][256];
// The same shape, for the brightness factors 0.15, 0.35, 0.7 and 1.0.
extern uint8_t colour_bright_tables[4][256][256];
// Which brightness table colour_set_ramp_alt writes (0..3).
extern int32_t colour_alt_table;
// Entry i = i * 0x01010101.
extern uint32_t colour_replicate[256];
extern int32_t colour_driver;

int colour_init(int driver, int mode);
// Ramp values outside 0..255 keep their low byte.
void colour_set_ramp(int row, int32_t start, int32_t step);
void colour_set_ramp_alt(int row, int32_t start, int32_t step);
void pal_set_colours(const uint8_t* rgb, int first, int count, int apply);
void pal_load(const char* name, int first, int count, int apply);
void pal_master_from_hardware();
// Keeps an entry range inside the 256 entries; false when nothing is left.
bool pal_clamp_entries(int32_t& first, int32_t& count);
// The device palette, through the display's requests (ranges clamped here).
void pal_set_hardware(const uint8_t* rgb, int first, int count);
void pal_set_hardware_6bit(const uint8_t* rgb, int first, int count);
const uint8_t* pal_set_hardware_runs(const uint8_t* list);
void pal_get_colours(uint8_t* rgb, int first, int count);
void pal_apply();
bool pal_is_dirty();
pal_effect* pal_effect_create(int32_t mode, int32_t order, int32_t first, int32_t count,
                              int32_t level, int32_t red, int32_t green, int32_t blue);
void pal_effect_destroy(pal_effect* node);
void pal_effect_set_colour(pal_effect* node, int32_t red, int32_t green, int32_t blue, int apply);
void pal_effect_set_level(pal_effect* node, int32_t level, int apply);
void pal_effects_suspend();
void pal_effects_resume();

// The blend of one component toward a target at a level, as pal_apply computes it.
uint8_t pal_blend_component(uint8_t c, int32_t target_shifted, int32_t level);

// Tests only: no effects, clean tables, black palettes. Then every listener runs, so that
// the modules that keep effects across flights forget the freed ones.
void pal_reset_for_tests();
void pal_add_reset_listener(void (*listener)());
