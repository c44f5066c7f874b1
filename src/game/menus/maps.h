// What the front end uses of the planner map screen; the planner's whole interface is in
// maps/planner.h.
#pragma once
#include <cstdint>

#include "game/menus/frontend.h"
#include "game/menus/maps/planner.h"
