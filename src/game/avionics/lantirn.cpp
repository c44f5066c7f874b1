// Stand-in until the targeting pod is built: it is never active, never tracks and marks no
// point; its two display pages only name themselves.
#include "game/avionics/avionics.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"

namespace {
void name_page(int32_t x, int32_t y, int32_t width, int32_t height, const char* name) {
    gfx_fill_rect_clipped(x, y, x + width - 1, y + height - 1, 0xD0D0D0D0u);
    font_select(&font_5x9);
    text_cursor.x = x + (width - font_string_width(name)) / 2;
    text_cursor.y = y + height / 2 - 4;
    text_cursor.colour = 0xDE;
    font_draw_string(name);
}
}  // namespace

void lantirn_bind_keys() {}
int32_t lantirn_get_designated_point(int32_t*, int32_t*, int32_t*) {
    return -1;
}
void lantirn_init() {}
void lantirn_draw_page(int32_t x, int32_t y, int32_t width, int32_t height) {
    name_page(x, y, width, height, "LANTIRN");
}
void lantirn_draw_mav_page(int32_t x, int32_t y, int32_t width, int32_t height) {
    name_page(x, y, width, height, "MAV");
}
int32_t lantirn_get_track() {
    return 0;
}
void lantirn_set_track(int32_t) {}
int32_t lantirn_get_active() {
    return 0;
}
void lantirn_request_next_target() {}
void lantirn_request_previous_target() {}
void lantirn_get_aim_point(int32_t* point) {
    point[0] = point[1] = point[2] = 0;
}
