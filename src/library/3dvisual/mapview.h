// Plan-view map drawing: what the front end and the cockpit set of it.
#pragma once
#include <cstdint>

// Background colour of the styled map: 99 in the front end, 212 on the cockpit's map page.
extern int32_t map_base_colour;
