// Stand-in screens until the graphics core is built.
#include "library/graphics/screen.h"

#include "library/system/memory.h"

namespace {
screen* current = nullptr;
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
void screen_clear(uint32_t) {}
void screen_show() {}
