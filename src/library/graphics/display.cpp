// The display device: two 8-bit surfaces in memory and the device palette. The platform backend
// only shows the visible surface through the palette; everything else happens here, on the
// window thread, as the requests arrive.
#include "library/graphics/display.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/gfx.h"
#include "library/graphics/frame_clock.h"
#include "library/graphics/screen.h"
#include "library/system/window.h"
#include "platform/backend.h"

int display_width = 320;
int display_height = 240;
int32_t display_clip_x1 = 0, display_clip_y1 = 0, display_clip_x2 = 319, display_clip_y2 = 239;
int video_double_buffered = 0;
int video_mode_number = 0;
int video_direct_pointer = 1;
int video_vblank_palette = 0;
int32_t video_row_offsets[VIDEO_MAX_HEIGHT];

namespace {

struct mode_entry {
    int32_t width, height;
    int double_buffered;
};
constexpr mode_entry mode_table[VIDEO_MODE_COUNT] = {
    {320, 240, 1}, {640, 480, 0}, {800, 600, 0}, {320, 200, 1}};

uint8_t surfaces[2][VIDEO_MAX_WIDTH * VIDEO_MAX_HEIGHT];
int front = 0;  // index of the visible surface
uint8_t device_palette[768];
bool device = false;
bool mode_set = false;
bool levels_done = false;
int mode_available[VIDEO_MODE_COUNT];
int lost_copies = 0;

uint8_t* back_surface() {
    return surfaces[front ^ 1];
}

void show() {
    if (!device || !mode_set) return;
    platform::backend().display_present(surfaces[front], display_width, display_height,
                                        display_width, device_palette);
}

// Ranges come clamped from the palette module; a request outside the palette changes nothing.
bool inside_palette(int first, int count) {
    return first >= 0 && count > 0 && count <= 256 - first;
}

// A screen made to fill the display whatever its mode (the flight's 640 x 480 screen under the
// flight's own display mode): the whole picture, each display pixel taken from the screen pixel
// under it, rather than a corner or a quarter of it.
void copy_scaled(uint8_t* dst) {
    if (scr.width <= 0 || scr.height <= 0) return;
    static int32_t columns[VIDEO_MAX_WIDTH];
    for (int32_t x = 0; x < display_width; x++) columns[x] = x * scr.width / display_width;
    for (int32_t y = 0; y < display_height; y++) {
        const uint8_t* src = scr.rows[y * scr.height / display_height];
        uint8_t* out = dst + static_cast<intptr_t>(y) * display_width;
        if (!src) continue;
        for (int32_t x = 0; x < display_width; x++) out[x] = src[columns[x]];
    }
}

void copy_display_sized(uint8_t* dst) {
    // The live display size bounds the copy: the screen may date from another mode.
    int32_t rows = scr.height < display_height ? scr.height : display_height;
    int32_t cols = scr.width < display_width ? scr.width : display_width;
    // Rows back to back on both sides, as a full-screen frame's are: one copy, not one a row.
    if (rows > 0 && cols == display_width && scr.pitch == display_width) {
        std::memcpy(dst, scr.rows[0], static_cast<size_t>(rows) * static_cast<size_t>(cols));
        return;
    }
    for (int32_t y = 0; y < rows; y++)
        std::memcpy(dst + static_cast<intptr_t>(y) * display_width, scr.rows[y],
                    static_cast<size_t>(cols));
}

void copy_at_origin(uint8_t* dst) {
    int32_t top = scr.origin_y > display_clip_y1 ? scr.origin_y : display_clip_y1;
    int32_t bottom = scr.origin_y + scr.height - 1;
    if (bottom > display_clip_y2) bottom = display_clip_y2;
    if (bottom >= display_height) bottom = display_height - 1;
    if (top < 0) top = 0;
    // Only the columns the screen has: a narrow or shifted screen leaves the rest as it was.
    int32_t x0 = scr.origin_x > 0 ? scr.origin_x : 0;
    int32_t x1 = scr.origin_x + scr.width;
    if (x1 > display_width) x1 = display_width;
    if (x1 <= x0) return;
    for (int32_t r = top; r <= bottom; r++) {
        const uint8_t* src = scr.rows[r - scr.origin_y];
        if (!src) continue;
        std::memcpy(dst + static_cast<intptr_t>(r) * display_width + x0, src + (x0 - scr.origin_x),
                    static_cast<size_t>(x1 - x0));
    }
}

wm_args_word* word_of(const wm_request& r) {
    return static_cast<wm_args_word*>(r.block);
}

// The display's codes of the request channel.
void register_requests() {
    window_register_request(WM_DISPLAY_CREATE, [](const wm_request& r) {
        int ok = ddraw_create();
        if (r.block) word_of(r)->word = ok;
    });
    window_register_request(WM_DISPLAY_RELEASE, [](const wm_request&) { display_release(); });
    window_register_request(WM_DISPLAY_INIT_MODES, [](const wm_request& r) {
        int ok = display_init_modes();
        if (r.block) word_of(r)->word = ok;
    });
    window_register_request(WM_SET_MODE, [](const wm_request& r) { display_set_mode(static_cast<int>(r.value)); });
    for (int code : {WM_PALETTE_8BIT, WM_PALETTE_6BIT})
        window_register_request(code, [](const wm_request& r) {
            auto* b = static_cast<wm_args_palette*>(r.block);
            display_set_palette(b->rgb, b->first, b->count, r.code == WM_PALETTE_6BIT);
        });
    window_register_request(WM_PALETTE_RUNS, [](const wm_request& r) {
        auto* b = static_cast<wm_args_runs*>(r.block);
        b->end = display_set_palette_runs(b->list);
    });
    window_register_request(WM_PALETTE_GET, [](const wm_request& r) {
        auto* b = static_cast<wm_args_palette*>(r.block);
        display_get_palette(b->rgb, b->first, b->count);
    });
    window_register_request(WM_COPY_SCREEN, [](const wm_request& r) {
        int ok = video_copy_screen();
        if (r.block) word_of(r)->word = ok;
    });
    window_register_request(WM_PRESENT, [](const wm_request& r) { display_present(r.value != 0); });
    window_register_request(WM_WAIT_VBLANK, [](const wm_request&) { display_wait_vblank(); });
    for (int code : {WM_FRONT_LINE, WM_FRONT_LINE_DASHED})
        window_register_request(code, [](const wm_request& r) {
            auto* b = static_cast<wm_args_rect*>(r.block);
            display_front_line(b->x1, b->y1, b->x2, b->y2, r.code == WM_FRONT_LINE_DASHED);
        });
}

struct requests_registered {
    requests_registered() { register_requests(); }
} registered;

}  // namespace

int ddraw_create() {
    device = platform::backend().display_create();
    return device ? 1 : 0;
}

void display_release() {
    if (!device) return;
    platform::backend().display_release();
    device = false;
    mode_set = false;
    levels_done = false;
}

int display_init_modes() {
    if (!device) return 0;
    if (levels_done) return 1;
    levels_done = true;
    for (int m = 0; m < VIDEO_MODE_COUNT; m++)
        mode_available[m] =
            platform::backend().display_has_mode(mode_table[m].width, mode_table[m].height) ? 1 : 0;
    return 1;
}

void display_set_mode(int mode) {
    if (!device || mode < 0 || mode >= VIDEO_MODE_COUNT) return;
    const mode_entry& m = mode_table[mode];
    display_width = m.width;
    display_height = m.height;
    display_clip_x1 = 0;
    display_clip_y1 = 0;
    display_clip_x2 = m.width - 1;
    display_clip_y2 = m.height - 1;
    video_double_buffered = m.double_buffered;
    std::memset(surfaces, 0, sizeof surfaces);
    front = 0;
    for (int32_t y = 0; y < VIDEO_MAX_HEIGHT; y++)
        video_row_offsets[y] = y < m.height ? y * m.width : 0;
    mode_set = platform::backend().display_set_mode(m.width, m.height);
}

void display_set_palette(const uint8_t* rgb, int first, int count, int six_bit) {
    if (!device || !rgb || !inside_palette(first, count)) return;
    if (video_vblank_palette) platform::backend().display_wait_vblank();
    for (int i = 0; i < count * 3; i++)
        device_palette[first * 3 + i] = six_bit ? static_cast<uint8_t>(rgb[i] << 2) : rgb[i];
    // An 8-bit display recolours at once: show the visible image through the new colours.
    show();
}

const uint8_t* display_set_palette_runs(const uint8_t* list) {
    if (!list) return list;
    int runs = *list++;
    if (device && runs && video_vblank_palette) platform::backend().display_wait_vblank();
    for (int r = 0; r < runs; r++) {
        int first = *list++;
        int count = *list++;
        for (int i = 0; i < count; i++, list += 3) {
            if (!device || first + i > 255) continue;  // entries past the palette are dropped
            for (int c = 0; c < 3; c++)
                device_palette[(first + i) * 3 + c] = static_cast<uint8_t>(list[c] << 2);
        }
    }
    if (runs) show();
    return list;
}

void display_get_palette(uint8_t* rgb, int first, int count) {
    if (!rgb || !inside_palette(first, count)) return;
    std::memcpy(rgb, device_palette + first * 3, static_cast<size_t>(count) * 3);
}

int video_copy_screen() {
    if (!device || !mode_set) return 0;
    if (lost_copies > 0) {
        lost_copies--;
        return 0;
    }
    if (!scr.current || !scr.pixels) return 1;
    uint8_t* dst = video_double_buffered ? back_surface() : surfaces[front];
    bool fills = (scr.current->flags & SCREEN_FILLS_DISPLAY) != 0;
    if (fills && (scr.width != display_width || scr.height != display_height))
        copy_scaled(dst);
    else if (scr.display_sized)
        copy_display_sized(dst);
    else
        copy_at_origin(dst);
    if (!video_double_buffered) show();  // the copy went to the visible surface
    return 1;
}

void display_present(bool palette_follows) {
    if (!device || !mode_set || !video_double_buffered) return;
    front ^= 1;
    // Palette changes still to come travel with the flip: the palette write shows the frame.
    if (!palette_follows) show();
}

void display_wait_vblank() {
    if (device) platform::backend().display_wait_vblank();
}

// Stepped like every line of the system (the rasterizer's XOR line), inside the display clip
// window, with the one shared dash word.
void display_front_line(int x1, int y1, int x2, int y2, int dashed) {
    if (!device || !mode_set) return;
    int32_t clip[4] = {std::max(display_clip_x1, 0), std::max(display_clip_y1, 0),
                       std::min(display_clip_x2, display_width - 1),
                       std::min(display_clip_y2, display_height - 1)};
    gfx_xor_line(surfaces[front], display_width, clip, x1, y1, x2, y2,
                 dashed ? &gfx_dash_pattern : nullptr);
    show();
}

uint8_t* display_front_surface() {
    return surfaces[front];
}
uint8_t* display_draw_surface() {
    return video_double_buffered ? back_surface() : surfaces[front];
}
int32_t display_surface_pitch() {
    return display_width;
}
void display_show_front() {
    show();
}

int display_exists() {
    return device ? 1 : 0;
}

int display_mode_double_buffered(int mode) {
    return (mode >= 0 && mode < VIDEO_MODE_COUNT) ? mode_table[mode].double_buffered : 0;
}

int video_mode_available(int mode) {
    return (mode >= 0 && mode < VIDEO_MODE_COUNT) ? mode_available[mode] : 0;
}

void display_inject_lost(int n) {
    lost_copies = n;
}

void display_reset_for_tests() {
    video_set_retry_sleep(nullptr);
    std::memset(surfaces, 0, sizeof surfaces);
    std::memset(device_palette, 0, sizeof device_palette);
    std::memset(mode_available, 0, sizeof mode_available);
    front = 0;
    device = mode_set = levels_done = false;
    lost_copies = 0;
    display_width = 320;
    display_height = 240;
    display_clip_x1 = display_clip_y1 = 0;
    display_clip_x2 = 319;
    display_clip_y2 = 239;
    video_double_buffered = 0;
    video_mode_number = 0;
    video_direct_pointer = 1;
    video_vblank_palette = 0;
    frame_clock_counter = 0;
}
