// The log screen.
#pragma once
#include <cstdint>

#include "game/mission/logbook.h"

struct ui_object;

extern ui_object* log_screen;
extern ui_object* log_error_box;

void logscrn_create();
