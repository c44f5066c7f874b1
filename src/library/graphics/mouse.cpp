/*
 * Draws a software pointer on the visible surface and turns raw mouse reports into queued events.
 * The reporting side stores a position under pointer_lock and posts an event; mouse_pointer_update
 * later takes that position over and redraws. Drawing first saves the pixels under the pointer and
 * erasing puts them back, with the drawn flag tying the two together. While scr.pointer_hold is
 * above 0 the surface is left alone, so show and hide just change the count. A separate thread
 * animates the wait image. mouse_init has to run before the images are used, since it creates them
 * and starts that thread.
 */
#include "library/graphics/mouse.h"

#include <cstring>
#include <mutex>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/gfx.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/graphics/pointer.h"
#include "library/graphics/poly.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"
#include "library/os/file.h"
#include "library/system/event.h"
#include "library/system/memory.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "platform/backend.h"

pointer_image* mouse_images[MOUSE_IMAGES] = {};
pointer_image* mouse_pointer = nullptr;
int32_t mouse_drawn_x = 160, mouse_drawn_y = 120;
int32_t mouse_on_count = 0;
int mouse_palette_hold = 0;

namespace {

const mouse_draw_ops display_ops = {gfx_pointer_save_under, gfx_pointer_restore_under,
                                    gfx_pointer_draw};
const mouse_draw_ops* ops = &display_ops;
// The pointer lives on the visible surface.
constexpr int AREA = 1;

// 1 while the pointer is on the surface and the pixels saved under it are current. Erasing depends
// on it, so an old background is not restored twice.
int drawn = 0;

// Shared with the window thread; one lock hands them over as a unit.
std::mutex pointer_lock;
// Set by a movement report and cleared by mouse_pointer_update: several reports between two
// updates cost one redraw, at the latest position.
int moved = 0;
int32_t new_x = 160, new_y = 120;
int32_t last_x = 160, last_y = 120;
int32_t origin_x = 0, origin_y = 0;
int32_t limits[4] = {0, 0, 319, 239};
// Non-zero when the limits differ from the display clip window. Event positions then count from
// the origin instead of being display positions.
int relative = 0;

screen* wait_screen = nullptr;
uint32_t wait_angle = 0;

struct image_shape {
    int32_t width, height, hot_x, hot_y;
};
const image_shape shapes[MOUSE_IMAGES] = {
    {32, 32, 0, 0},   {32, 32, 15, 15}, {32, 32, 15, 15}, {32, 32, 15, 15}, {32, 32, 15, 15},
    {32, 32, 15, 15}, {32, 32, 15, 15}, {32, 32, 15, 15}, {18, 12, 7, 4},   {32, 32, 15, 15},
};
const uint8_t wait_colours[6] = {86, 86, 86, 224, 224, 224};

constexpr int CELL = 32;

void display_window(int32_t out[4]) {
    out[0] = display_clip_x1;
    out[1] = display_clip_y1;
    out[2] = display_clip_x2;
    out[3] = display_clip_y2;
}

int drawing_held() {
    return scr.pointer_hold > 0;
}

void erase() {
    if (!drawn) return;
    ops->restore_under(AREA);
    drawn = 0;
}

void draw() {
    if (!mouse_pointer) return;
    ops->save_under(AREA);
    ops->draw(AREA);
    drawn = 1;
}

// The erase comes first: saving with the old pointer still on the surface would record its pixels
// as background. At a count of 0 or below this just removes the pointer.
void redraw() {
    erase();
    if (mouse_on_count > 0) draw();
}

void load_colours() {
    if (mouse_palette_hold || !mouse_pointer || !mouse_pointer->palette) return;
    pal_set_colours(mouse_pointer->palette, 0xFD, 2, 1);
}

pointer_image* image_create(const image_shape& s) {
    auto* im = static_cast<pointer_image*>(MEM_ALLOC(sizeof(pointer_image)));
    im->width = s.width;
    im->height = s.height;
    im->hot_x = s.hot_x;
    im->hot_y = s.hot_y;
    im->palette = nullptr;
    // Cleared, so that cells missing from the picture stay transparent.
    size_t n = static_cast<size_t>(s.width) * s.height;
    im->pixels = static_cast<uint8_t*>(MEM_ALLOC(n));
    memset(im->pixels, 0, n);
    return im;
}

void image_destroy(pointer_image*& im) {
    if (!im) return;
    if (im->palette) MEM_FREE(im->palette);
    MEM_FREE(im->pixels);
    MEM_FREE(im);
    im = nullptr;
}

// Cell n starts at x = 32 * n, so cell 3 begins at column 96. Without the file the images keep
// their cleared, fully transparent pixels. The wait image is not among the cells; it is drawn by
// its own thread.
void load_pictures() {
    if (!file_exists("uidata\\mouse.lbm")) return;
    uint8_t* pixels = nullptr;
    int32_t w = 0, h = 0;
    uint8_t palette[768] = {};
    // Cut within the picture as read, whatever size the file claims.
    if (load_picture_file("uidata\\mouse.lbm", &pixels, 0, 0, 0, palette, &w, &h) && pixels)
        for (int cell = 0; cell <= MOUSE_CELL_LAST; cell++)
            mouse_cut_image(mouse_images[cell], pixels, w, h, palette, cell * CELL, 0);
    if (pixels) MEM_FREE(pixels);
}

void exit_handler() {
    if (mouse_pointer == mouse_images[MOUSE_ARROW] || mouse_pointer == mouse_images[MOUSE_WAIT])
        mouse_pointer = nullptr;
    // The screen was created on the wait image's pixels, so it goes before they are freed. The
    // null also makes the wait thread skip its turns.
    if (wait_screen) {
        screen_destroy(wait_screen);
        wait_screen = nullptr;
    }
    image_destroy(mouse_images[MOUSE_ARROW]);
    image_destroy(mouse_images[MOUSE_WAIT]);
}

// Event positions in relative mode count from the origin, which is dragged along so that the
// position stays inside the limits.
void confine_axis(int32_t& v, int32_t& origin, int32_t lo, int32_t hi) {
    v -= origin;
    if (v < lo) {
        origin -= lo - v;
        v = lo;
    }
    if (v > hi) {
        origin += v - hi;
        v = hi;
    }
}

// Called under pointer_lock.
void confine(int32_t& x, int32_t& y) {
    if (!relative) return;
    confine_axis(x, origin_x, limits[0], limits[2]);
    confine_axis(y, origin_y, limits[1], limits[3]);
}

void post(int32_t type, uint32_t wparam, int32_t x, int32_t y) {
    event ev{type, static_cast<int32_t>(wparam & 3u), x, y, timer_ticks.load()};
    event_post_internal(&ev);
}

void wait_pointer_thread() {
    screen_select(wait_screen);
    thread_set_stride(100);
    for (;;) {
        thread_sleep(12);
        // The picture is redrawn just while the wait image is selected; the angle stands still
        // otherwise and carries on from there.
        if (mouse_pointer != mouse_images[MOUSE_WAIT] || !wait_screen) continue;
        mouse_draw_wait_image(wait_angle);
        // Unsigned overflow closes the circle: after 32 steps the angle is back where it began.
        wait_angle += 0x08000000u;  // 1/32 of a turn
        if (!drawing_held()) redraw();
    }
}

// Packs as the message handlers unpack, 16 bits each: (160, 120) becomes 0x007800A0.
uint32_t pack(int32_t x, int32_t y) {
    return static_cast<uint32_t>((x & 0xFFFF) | ((y & 0xFFFF) << 16));
}

// The backends' mouse reports, as the window procedure would pass them on.
struct backend_registered {
    // Runs during static initialisation, so the hooks can fire before mouse_init. mouse_pointer is
    // still null then and draw returns without touching the surface.
    backend_registered() {
        platform::library_side& s = platform::library_side_entries();
        s.mouse_move = [](uint32_t buttons, int32_t x, int32_t y) { mouse_move_message(buttons, pack(x, y)); };
        s.mouse_button = [](int right, int down, uint32_t buttons, int32_t x, int32_t y) {
            mouse_button_message(right, down, buttons, pack(x, y));
        };
        file_set_piece_hook(mouse_pointer_update);
    }
} backend_registered_entries;

}  // namespace

// Later shapes cover earlier ones: clear to transparent, disc, rim, hand. The centre (15, 15) is
// also the image's hot spot, and the hand's length of 6 keeps it inside the rim of radius 8.
void mouse_draw_wait_image(uint32_t angle) {
    screen_clear(0);
    disc_fill_flat(0xFEFEFEFEu, 8, 15, 15);
    gfx_circle(0xFD, 8, 15, 15);
    gfx_line(0xFD, 15, 15, 15 + fix_mul(6, fix_cos(angle)), 15 + fix_mul(6, fix_sin(angle)));
}

void mouse_set_draw_ops(const mouse_draw_ops* o) {
    ops = o ? o : &display_ops;
}

// Colours are numbered in the order they are met, row by row. Pixels 0, 7, 9, 7, 12 become 0,
// 0xFD, 0xFE, 0xFD, 0, with the RGB of 7 and 9 stored in the image's palette. Places outside the
// picture count as colour 0, and a palette slot that finds no colour stays black.
void mouse_cut_image(pointer_image* image, const uint8_t* picture, int stride, int rows,
                     const uint8_t* picture_palette, int x0, int y0) {
    if (!image->palette) image->palette = static_cast<uint8_t*>(MEM_ALLOC(6));
    memset(image->palette, 0, 6);
    int colours[2];
    int known = 0;
    for (int y = 0; y < image->height; y++)
        for (int x = 0; x < image->width; x++) {
            int px = x0 + x, py = y0 + y;
            int c = (px >= 0 && px < stride && py >= 0 && py < rows)
                        ? picture[static_cast<size_t>(py) * stride + px]
                        : 0;
            uint8_t out = 0;
            if (c > 1) {
                int k = 0;
                while (k < known && colours[k] != c) k++;
                if (k == known && known < 2) {
                    colours[known++] = c;
                    memcpy(image->palette + 3 * k, picture_palette + 3 * c, 3);
                }
                if (k < known) out = static_cast<uint8_t>(0xFD + k);
            }
            image->pixels[static_cast<size_t>(y) * image->width + x] = out;
        }
}

void mouse_init() {
    // Held during setup, so selecting the arrow below leaves the palette entries alone.
    mouse_palette_hold = 1;
    for (const char* n : {"Mouse Pointer", "Mouse On Count", "Mouse X", "Mouse Y"})
        monitor_add(n, 0, nullptr);
    for (int i = 0; i < MOUSE_IMAGES; i++) mouse_images[i] = image_create(shapes[i]);
    mouse_pointer = mouse_images[MOUSE_ARROW];
    pointer_image* wait = mouse_images[MOUSE_WAIT];
    // The wait image is current while the pictures load, which lets the thread animate it. Its
    // screen must exist before the thread starts, because the thread selects it first thing.
    mouse_pointer = wait;
    wait->palette = static_cast<uint8_t*>(MEM_ALLOC(6));
    memcpy(wait->palette, wait_colours, 6);
    wait_screen = screen_create_on(wait->width, wait->height, 0, wait->pixels);
    thread_create("Wait Pointer", wait_pointer_thread);
    load_pictures();
    mouse_set_pointer(mouse_images[MOUSE_ARROW]);
    // Limits equal to the display window switch relative mode off, so the position set next goes
    // to the system cursor rather than into the origin.
    mouse_set_limits();
    mouse_set_position(160, 120);
    exit_add_handler(exit_handler);
    mouse_palette_hold = 0;
    wm_user_request(WM_HIDE_CURSOR, intptr_t{0});
}

// Calls nest with mouse_hide: after two hides it takes two shows to get back. During a hold the
// count still changes, and a later redraw goes by it.
void mouse_show() {
    mouse_on_count++;
    if (drawing_held()) return;
    erase();
    if (mouse_on_count > 0) {
        load_colours();
        draw();
    }
}

void mouse_hide() {
    mouse_on_count--;
    if (drawing_held()) return;
    redraw();
}

void mouse_set_pointer(pointer_image* image) {
    if (image == mouse_pointer) return;
    if (!drawing_held()) erase();
    mouse_pointer = image;
    load_colours();
    if (!drawing_held() && mouse_on_count > 0) draw();
}

pointer_image* mouse_get_pointer() {
    return mouse_pointer;
}

void mouse_set_position(int x, int y) {
    {
        std::lock_guard<std::mutex> g(pointer_lock);
        if (relative) {
            // Lowering the origin raises later event positions by x and y; the system cursor stays
            // where it is.
            origin_x -= x;
            origin_y -= y;
            return;
        }
    }
    // Requested after the lock is released, because the message handlers take pointer_lock too and
    // the mutex is not recursive.
    wm_args_xy at{x, y};
    wm_user_request(WM_SET_CURSOR_POS, &at);
}

void mouse_set_limits_rect(int x1, int y1, int x2, int y2) {
    int32_t window[4];
    display_window(window);
    std::lock_guard<std::mutex> g(pointer_lock);
    limits[0] = x1;
    limits[1] = y1;
    limits[2] = x2;
    limits[3] = y2;
    relative = memcmp(limits, window, sizeof limits) != 0;
    if (relative) {
        // Counting restarts at the last reported place. With x limits 50 to 100 and a mouse that
        // has not moved, the next event computes 0, is raised to 50 and pulls the origin back by
        // 50.
        origin_x = last_x;
        origin_y = last_y;
    }
}

void mouse_set_limits() {
    int32_t window[4];
    display_window(window);
    mouse_set_limits_rect(window[0], window[1], window[2], window[3]);
}

void mouse_pointer_update() {
    if (drawing_held()) return;
    {
        std::lock_guard<std::mutex> g(pointer_lock);
        if (!moved) return;
        moved = 0;
        // The new place is stored before redraw erases the old pointer, so restore_under must work
        // from the place it saved, not from mouse_drawn_x and mouse_drawn_y.
        mouse_drawn_x = new_x;
        mouse_drawn_y = new_y;
    }
    redraw();
}

void mouse_move_message(uint32_t wparam, uint32_t lparam) {
    int32_t x = static_cast<int32_t>(lparam & 0xFFFFu);
    int32_t y = static_cast<int32_t>(lparam >> 16);
    {
        std::lock_guard<std::mutex> g(pointer_lock);
        // Taken before confine: the pointer is drawn at the reported place, while the event
        // carries the confined position.
        last_x = new_x = x;
        last_y = new_y = y;
        moved = 1;
        confine(x, y);
    }
    post(EV_MOUSE_MOVE, wparam, x, y);
}

void mouse_button_message(int, int, uint32_t wparam, uint32_t lparam) {
    int32_t x = static_cast<int32_t>(lparam & 0xFFFFu);
    int32_t y = static_cast<int32_t>(lparam >> 16);
    {
        std::lock_guard<std::mutex> g(pointer_lock);
        confine(x, y);
    }
    post(EV_MOUSE_CLICK, wparam, x, y);
}

void mouse_lift() {
    if (!drawing_held()) erase();
}

// mouse_lift has to come before the change to the image. Otherwise the erase here would put the
// old background back over the new pixels.
int mouse_put_back() {
    if (drawing_held() || mouse_on_count <= 0 || !mouse_pointer) return 0;
    erase();
    draw();
    return 1;
}
