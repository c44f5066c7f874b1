// Stand-in until the mouse module is built.
#include "library/system/mouse.h"

// Gives each mouse function an empty body, so callers link and run without effect;
// mouse_palette_hold is the only state.
int mouse_palette_hold = 0;

void mouse_init() {}
void mouse_show() {}
void mouse_hide() {}
void mouse_set_position(int, int) {}
void mouse_set_limits_rect(int, int, int, int) {}
void mouse_set_limits() {}
void mouse_pointer_update() {}
void mouse_move_message(uint32_t, uint32_t) {}
void mouse_button_message(int, int, uint32_t, uint32_t) {}
