// Plan-view map drawing: the settings the front end and the cockpit give it.
#pragma once
#include <cstdint>

// 0 until the front end builds its screens; with a style the background is the base colour.
extern int32_t map_style;
extern int32_t map_base_colour;
