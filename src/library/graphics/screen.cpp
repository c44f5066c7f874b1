// Screens: a fixed pool of records and the current drawing state.
#include "library/graphics/screen.h"

#include <cstring>
#include <new>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/gfx.h"
#include "library/graphics/view2d.h"
#include "library/system/memory.h"
#include "library/system/thread.h"

// Hands out screen records from a fixed array and keeps one global drawing state, scr, copied from
// whichever record is selected. Selecting a record copies its size, pitch, origin and pixel
// pointer and builds the row table, so a later change to the record reaches scr only when it is
// selected again, apart from the origin, which is written to both. Hooks registered at start-up
// save and restore the current screen, the 2D view and the clip when cooperative threads switch.
#define SCREEN_FATAL(msg) fatal_error(msg, "library\\graphics\\screen", __LINE__)

namespace {

// The two arrays run in parallel: pool[i] belongs to a caller while in_use[i] is nonzero. Records
// never move, so a screen pointer stays valid until it is destroyed.
screen pool[SCREEN_POOL_SIZE];
int32_t in_use[SCREEN_POOL_SIZE];

constexpr screen_state initial_state() {
    screen_state s{};
    s.width = 320;
    s.height = 240;
    s.pitch = 320;
    s.clip_x2 = 319;
    s.clip_y2 = 239;
    s.half_width = 160;
    s.half_height = 120;
    return s;
}

screen* take_record() {
    for (int i = 0; i < SCREEN_POOL_SIZE; i++) {
        if (!in_use[i]) {
            in_use[i] = 1;
            // A reused slot is zeroed here, so the creators set only the fields that differ from
            // zero.
            pool[i] = screen{};
            return &pool[i];
        }
    }
    SCREEN_FATAL("Not Enough Screens");
    return nullptr;
}

// Matches by address among the taken slots; null, a foreign pointer or a record already given back
// yields -1.
int record_index(const screen* s) {
    for (int i = 0; i < SCREEN_POOL_SIZE; i++)
        if (&pool[i] == s && in_use[i]) return i;
    return -1;
}

// The drawing context each cooperative thread keeps across a switch: screen, 2D view and clip.
struct draw_context {
    screen* scr;
    int32_t view[VIEW2D_WORDS];
    int32_t clip[4];
};
// context_init builds the context in place inside the thread's byte buffer, so it must fit there
// in both size and alignment.
static_assert(sizeof(draw_context) <= THREAD_CONTEXT_SIZE);
static_assert(alignof(draw_context) <= alignof(thread_context));

// The screen that was current at the latest save. context_restore compares against it to skip a
// select, which would rewrite the whole row table, when both threads draw on the same screen.
screen* last_saved_screen = nullptr;

draw_context* context_of(thread_context* c) {
    return reinterpret_cast<draw_context*>(c->bytes);
}

void context_init(thread_context* c, bool current) {
    draw_context* d = new (c->bytes) draw_context{};
    if (current) d->scr = screen_current();
    view2d_save(d->view);
}

void context_save(thread_context* c) {
    draw_context* d = context_of(c);
    last_saved_screen = screen_current();
    d->scr = last_saved_screen;
    view2d_save(d->view);
    screen_get_clip(d->clip);
}

void context_restore(const thread_context* c) {
    const draw_context* d = reinterpret_cast<const draw_context*>(c->bytes);
    if (d->scr != last_saved_screen) screen_select(d->scr);
    view2d_restore(d->view);
    // The clip goes last: screen_select resets it to the full screen and view2d_restore sets it to
    // the view's window.
    screen_set_clip(d->clip[0], d->clip[1], d->clip[2], d->clip[3]);
}

struct context_registered {
    context_registered() {
        thread_context_hooks h;
        h.init = context_init;
        h.save = context_save;
        h.restore = context_restore;
        // With no remembered screen, the next restore of a context that has one selects it in
        // full.
        h.forget = [] { last_saved_screen = nullptr; };
        thread_set_context_hooks(h);
    }
} registered;

}  // namespace

screen_state scr = initial_state();

screen* screen_create(int32_t width, int32_t height) {
    // Checked before a record is taken, so a refused size uses up no slot.
    if (width <= 0 || height <= 0) {
        SCREEN_FATAL("Bad screen size");
        return nullptr;
    }
    screen* s = take_record();
    if (!s) return nullptr;
    s->width = width;
    s->height = height;
    s->pixels = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(width) * height));
    s->flags = SCREEN_OWNS_PIXELS;
    if (width == display_width && height == display_height) s->flags |= SCREEN_DISPLAY_SIZED;
    return s;
}

// The caller keeps ownership of the pixels: the flags stay zero, so screen_destroy does not free
// them. A 100-pixel-wide screen inside a 320-byte-wide buffer passes an extra of 220.
screen* screen_create_on(int32_t width, int32_t height, int32_t extra, uint8_t* pixels) {
    screen* s = take_record();
    if (!s) return nullptr;
    s->width = width;
    s->height = height;
    s->extra = extra;
    s->pixels = pixels;
    return s;
}

void screen_destroy(screen* s) {
    int i = record_index(s);
    if (i < 0) {
        SCREEN_FATAL("Too many Screens");
        return;
    }
    if (scr.current == s) {
        // The row table would still point into the freed pixels: drop the target with it.
        scr.current = nullptr;
        scr.pixels = nullptr;
        std::memset(scr.rows, 0, sizeof scr.rows);
    }
    if (s->flags & SCREEN_OWNS_PIXELS) MEM_FREE(s->pixels);
    *s = screen{};
    in_use[i] = 0;
}

// Null only clears the current pointer; the size, clip and row table of the previous screen stay
// in scr.
void screen_select(screen* s) {
    scr.current = s;
    if (!s) return;
    if (s->height > SCREEN_MAX_ROWS || s->height < 0 || s->width < 0) {
        scr.current = nullptr;
        SCREEN_FATAL("Screen too big");
        return;
    }
    scr.width = s->width;
    scr.height = s->height;
    scr.extra = s->extra;
    scr.pitch = s->width + s->extra;
    scr.origin_x = s->origin_x;
    scr.origin_y = s->origin_y;
    scr.pixels = s->pixels;
    scr.display_sized = (s->flags & SCREEN_DISPLAY_SIZED) ? 1 : 0;
    // Needs the new width and height already in scr, as the clip is derived from them.
    screen_reset_clip();
    scr.half_width = s->width / 2;
    scr.half_height = s->height / 2;
    // Entries past the height are set to null, so no row of a taller screen selected earlier
    // remains.
    for (int32_t y = 0; y < SCREEN_MAX_ROWS; y++)
        scr.rows[y] =
            y < s->height && s->pixels ? s->pixels + static_cast<intptr_t>(y) * scr.pitch : nullptr;
}

screen* screen_current() {
    return scr.current;
}

void screen_set_origin(int32_t x, int32_t y) {
    if (scr.current) {
        scr.current->origin_x = x;
        scr.current->origin_y = y;
    }
    scr.origin_x = x;
    scr.origin_y = y;
}

void screen_set_clip(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    scr.clip_x1 = x1;
    scr.clip_y1 = y1;
    scr.clip_x2 = x2;
    scr.clip_y2 = y2;
}

void screen_get_clip(int32_t out[4]) {
    out[0] = scr.clip_x1;
    out[1] = scr.clip_y1;
    out[2] = scr.clip_x2;
    out[3] = scr.clip_y2;
}

void screen_reset_clip() {
    screen_set_clip(0, 0, scr.width - 1, scr.height - 1);
}

void screen_clear(uint32_t pattern) {
    if (!scr.current || !scr.pixels) return;
    // The rectangle filler lays the pattern as every fill does, a dither included.
    gfx_fill_rect_dither(pattern, gfx_rect{0, 0, scr.width, scr.height});
}

void screen_show() {
    screen_to_video();
    video_present();
}

// The hold is a count, not a flag, so nested holds work, and it lasts through any retries of the
// copy.
void screen_to_video_no_pointer() {
    scr.pointer_hold++;
    screen_to_video();
    scr.pointer_hold--;
}

int32_t screen_pool_used() {
    int32_t n = 0;
    for (int32_t used : in_use) n += used != 0;
    return n;
}

void screen_reset_for_tests() {
    std::memset(in_use, 0, sizeof in_use);
    scr = initial_state();
}
