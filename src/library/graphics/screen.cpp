// Stand-in screens until the graphics core is built.
#include "library/graphics/screen.h"

#include "library/system/memory.h"

namespace {
screen* current = nullptr;
int32_t clip[4];
}

screen* screen_create(int width, int height) {
    auto* s = static_cast<screen*>(MEM_ALLOC(sizeof(screen)));
    s->width = width;
    s->height = height;
    s->extra = 0;
    s->pixels = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(width) * height));
    s->flags = 1;
    return s;
}

void screen_destroy(screen* s) {
    if (!s) return;
    if (s == current) current = nullptr;
    MEM_FREE(s->pixels);
    MEM_FREE(s);
}

void screen_select(screen* s) { current = s; }
screen* screen_current() { return current; }
void screen_set_clip(int x1, int y1, int x2, int y2) {
    clip[0] = x1;
    clip[1] = y1;
    clip[2] = x2;
    clip[3] = y2;
}
void screen_get_clip(int32_t* out) {
    for (int i = 0; i < 4; i++) out[i] = clip[i];
}
void screen_clear(uint32_t) {}
void screen_show() {}
