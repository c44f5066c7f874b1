// The debriefing screens; the recorder they show lies below the flight.
#pragma once
#include <cstdint>

#include "game/mission/dbrecord.h"

struct ui_object;
struct event;

void debrief_run();
// The promotion and medal screens' Exit button.
void debrief_promotion_exit(ui_object* o, event* ev);
