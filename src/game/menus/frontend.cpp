// The front end's options.
#include "game/menus/frontend.h"

int32_t mission_planner_option = 0;
int32_t animations_option = 1;
ui_object* main_screen = nullptr;
