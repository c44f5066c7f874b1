// Mouse-pointer drawing straight onto the display surfaces, kept in the 8-bit frames so that
// every presented frame (headless dumps included) shows the pointer.
#include "library/graphics/pointer.h"

#include <algorithm>
#include <cassert>

#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "library/system/window.h"

namespace {

struct save_area {
    uint8_t pixels[POINTER_SAVE_BYTES];
    // The rectangle saved, so that a restore puts back exactly what was taken.
    int32_t left, top, width, height;
    // The clip window of the save: pixels outside it were never taken.
    int32_t x1, y1, x2, y2;
    bool saved;
};
save_area areas[2];

struct target {
    uint8_t* pixels;
    int32_t pitch;
    int32_t x1, y1, x2, y2;  // the display clip window, inside the surface
    bool visible;            // the surface on screen now
};

bool area_target(int area, target* t) {
    if ((area != 0 && area != 1) || video_direct_pointer) return false;
    t->visible = area == 1 || !video_double_buffered;
    t->pixels = t->visible ? display_front_surface() : display_draw_surface();
    t->pitch = display_surface_pitch();
    t->x1 = std::max(display_clip_x1, 0);
    t->y1 = std::max(display_clip_y1, 0);
    t->x2 = std::min(display_clip_x2, display_width - 1);
    t->y2 = std::min(display_clip_y2, display_height - 1);
    return t->pixels && t->x1 <= t->x2 && t->y1 <= t->y2;
}

// The current image's rectangle at the drawn position; false when it is unusable or lies wholly
// outside the clip window.
bool pointer_rect(const target& t, const pointer_image* img, int32_t* left, int32_t* top) {
    if (!img || !img->pixels || img->width <= 0 || img->height <= 0) return false;
    if (int64_t(img->width) * img->height > POINTER_SAVE_BYTES) {
        assert(!"pointer image larger than its save area");
        return false;
    }
    *left = mouse_drawn_x - img->hot_x;
    *top = mouse_drawn_y - img->hot_y;
    return *left <= t.x2 && *top <= t.y2 && *left + img->width > t.x1 && *top + img->height > t.y1;
}

// Calls fn(surface byte, i) for every pixel of the rectangle inside the clip window, i being the
// pixel's index in the rectangle's rows.
template <class Fn>
void each_pixel(const target& t, int32_t left, int32_t top, int32_t width, int32_t height, Fn fn) {
    int32_t x1 = std::max(left, t.x1), x2 = std::min(left + width - 1, t.x2);
    int32_t y1 = std::max(top, t.y1), y2 = std::min(top + height - 1, t.y2);
    for (int32_t y = y1; y <= y2; y++) {
        uint8_t* row = t.pixels + int64_t(y) * t.pitch;
        for (int32_t x = x1; x <= x2; x++) fn(row[x], (y - top) * width + (x - left));
    }
}

void show_front(void*) {
    display_show_front();
}

}  // namespace

void gfx_pointer_save_under(int area) {
    target t;
    int32_t left, top;
    const pointer_image* img = mouse_pointer;
    if (area != 0 && area != 1) return;
    save_area& a = areas[area];
    // A save that takes nothing leaves nothing to restore: the earlier pixels are stale.
    a.saved = false;
    if (!area_target(area, &t) || !pointer_rect(t, img, &left, &top)) return;
    a.left = left;
    a.top = top;
    a.width = img->width;
    a.height = img->height;
    a.x1 = t.x1;
    a.y1 = t.y1;
    a.x2 = t.x2;
    a.y2 = t.y2;
    a.saved = true;
    each_pixel(t, left, top, img->width, img->height,
               [&a](uint8_t& p, int32_t i) { a.pixels[i] = p; });
}

void gfx_pointer_restore_under(int area) {
    target t;
    if (!area_target(area, &t) || !areas[area].saved) return;
    const save_area& a = areas[area];
    t.x1 = std::max(t.x1, a.x1);
    t.y1 = std::max(t.y1, a.y1);
    t.x2 = std::min(t.x2, a.x2);
    t.y2 = std::min(t.y2, a.y2);
    each_pixel(t, a.left, a.top, a.width, a.height,
               [&a](uint8_t& p, int32_t i) { p = a.pixels[i]; });
    // An erase on the visible surface that no draw follows (the pointer is being hidden) must
    // show at once; one that a draw follows leaves the showing to the draw, without a flicker.
    if (t.visible && mouse_on_count <= 0) window_call(show_front, nullptr);
}

void gfx_pointer_draw(int area) {
    target t;
    int32_t left, top;
    const pointer_image* img = mouse_pointer;
    if (!area_target(area, &t) || !pointer_rect(t, img, &left, &top)) return;
    each_pixel(t, left, top, img->width, img->height, [img](uint8_t& p, int32_t i) {
        if (img->pixels[i]) p = img->pixels[i];
    });
    // Drawn on the visible surface: show it without waiting for the next frame.
    if (t.visible) window_call(show_front, nullptr);
}
