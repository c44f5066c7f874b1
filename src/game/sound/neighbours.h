// What the sound code reads of the flight, the views, the pilot's records and the game random
// generator.
#pragma once
#include <cstdint>

#include "game/avionics/views.h"
#include "game/core/random.h"
#include "game/core/state.h"
#include "game/mission/logbook.h"
