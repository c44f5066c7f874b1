// Lines, circles, blits and the clipped primitives of the UI, the maps and the cockpit.
#include "library/graphics/gfx.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

#include "library/graphics/display.h"
#include "library/graphics/poly.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"

// Carried from one dashed line to the next: gfx_line_dashed starts from this word and stores back
// how far it has turned.
uint32_t gfx_dash_pattern = GFX_DASH_DEFAULT;

namespace {

int32_t screen_rows() {
    return std::min(scr.height, static_cast<int32_t>(SCREEN_MAX_ROWS));
}

// The unsigned casts fold two tests into one: -1 becomes 4294967295 and fails the comparison with
// the width. Without a current surface no point is on the screen.
bool on_screen(int32_t x, int32_t y) {
    return scr.current && scr.pixels &&
           static_cast<uint32_t>(x) < static_cast<uint32_t>(scr.width) &&
           static_cast<uint32_t>(y) < static_cast<uint32_t>(screen_rows());
}

// The plain routines trust their callers; one that strays off the screen is dropped whole.
bool trusted(bool inside) {
    // Stops a build with assertions at the faulty call; with NDEBUG the returned false makes the
    // caller draw nothing.
    assert(inside && "drawing request outside the screen");
    return inside;
}

bool rect_on_screen(const gfx_rect& r) {
    // An empty rectangle is an ordinary request for nothing, so it returns before the assertion.
    if (r.width <= 0 || r.height <= 0) return false;
    // 64 bits, because x plus width can pass the 32-bit limit. With the top left corner on the
    // screen and both sizes positive, only the far edges remain to be checked.
    int64_t x2 = int64_t(r.x) + r.width - 1, y2 = int64_t(r.y) + r.height - 1;
    return trusted(on_screen(r.x, r.y) && x2 < scr.width && y2 < screen_rows());
}

// Rotates the dash word left one bit; true when the bit rotated out is 1.
inline bool dash_step(uint32_t& pattern) {
    // 0x80000001 returns true and becomes 0x00000003. After 32 steps the word is back where it
    // began.
    uint32_t bit = pattern >> 31;
    pattern = (pattern << 1) | bit;
    return bit != 0;
}

// Bresenham: max(|dx|, |dy|) + 1 pixels from (x1, y1), both ends included; the error starts at
// half the major delta rounded up and the minor step comes when it is no longer above 0.
template <class Plot>
void line_walk(int32_t x1, int32_t y1, int32_t x2, int32_t y2, Plot plot) {
    // The distance between two 32-bit coordinates may need 33 bits.
    int64_t dx = int64_t(x2) - x1, dy = int64_t(y2) - y1;
    int64_t adx = dx < 0 ? -dx : dx, ady = dy < 0 ? -dy : dy;
    int32_t sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int32_t x = x1, y = y1;
    // From (0,0) to (4,2) the error starts at 2 and the pixels are (0,0), (1,1), (2,1), (3,2),
    // (4,2). Walked from the other end they are (4,2), (3,1), (2,1), (1,0), (0,0), so swapping the
    // ends can change the line.
    if (adx > ady) {
        int64_t err = (adx + 1) >> 1;
        for (int64_t i = 0; i <= adx; i++) {
            plot(x, y);
            x += sx;
            err -= ady;
            if (err <= 0) {
                err += adx;
                y += sy;
            }
        }
    } else {
        // Also takes exact diagonals, which step both ways at each pixel, and the single point,
        // where the loop runs once. For a vertical line adx is 0, so the error stays above 0 and x
        // does not move.
        int64_t err = (ady + 1) >> 1;
        for (int64_t i = 0; i <= ady; i++) {
            plot(x, y);
            y += sy;
            err -= adx;
            if (err <= 0) {
                err += ady;
                x += sx;
            }
        }
    }
}

// Both corners are inclusive; x1 > x2 or y1 > y2 means empty.
struct bounds {
    int32_t x1, y1, x2, y2;
};

bounds clip_now() {
    int32_t b[4];
    gfx_clip_bounds(b);
    return {b[0], b[1], b[2], b[3]};
}

// Cuts [a1, a2] (a1 <= a2 assumed by callers) to [lo, hi]; false when nothing remains.
bool cut(int32_t& a1, int32_t& a2, int32_t lo, int32_t hi) {
    // [3, 20] cut to [5, 10] becomes [5, 10]. If lo > hi the result is false whatever the input,
    // so an empty clip needs no test of its own. The ends are changed even when false is returned.
    a1 = std::max(a1, lo);
    a2 = std::min(a2, hi);
    return a1 <= a2;
}

// Fills one row from the four pattern bytes starting at phase. A wide row cycles through all four,
// a narrow one repeats two: phase 1 gives bytes 1, 2, 3, 0 when wide and 1, 2, 1, 2 when narrow.
void copy_pattern_row(uint8_t* d, int32_t n, const uint8_t* bytes, int32_t phase, bool narrow) {
    if (narrow) {
        for (int32_t i = 0; i < n; i++) d[i] = bytes[(phase + (i & 1)) & 3];
        return;
    }
    // Eight bytes hold two full cycles, so each copy begins at the same phase and the tail can go
    // on from run[0].
    uint8_t run[8];
    for (int i = 0; i < 8; i++) run[i] = bytes[(phase + i) & 3];
    int32_t i = 0;
    for (; i + 8 <= n; i += 8) memcpy(d + i, run, 8);
    for (; i < n; i++) d[i] = run[i & 7];
}

// Puts the sprite's hot spot at (x, y) and draws what falls inside the clip. Source value 0 is
// transparent and does not reach pixel(), which turns the other values into screen colours.
template <class Pixel>
void sprite_blit(int32_t x, int32_t y, const sprite* s, Pixel pixel) {
    if (!s || !s->pixels || s->width <= 0 || s->height <= 0) return;
    bounds b = clip_now();
    int64_t left = int64_t(x) - s->hot_x, top = int64_t(y) - s->hot_y;
    // Worked out in 64 bits, so a sprite placed far outside gives an empty range and not a wrapped
    // one.
    int64_t x1 = std::max<int64_t>(left, b.x1), x2 = std::min<int64_t>(left + s->width - 1, b.x2);
    int64_t y1 = std::max<int64_t>(top, b.y1), y2 = std::min<int64_t>(top + s->height - 1, b.y2);
    if (x1 > x2 || y1 > y2) return;
    for (int64_t py = y1; py <= y2; py++) {
        // Skips the columns cut off on the left: with left = -3 and the clip starting at 0,
        // reading begins 3 bytes into the row.
        const uint8_t* src = s->pixels + (py - top) * s->width + (x1 - left);
        uint8_t* d = scr.rows[py] + x1;
        for (int64_t i = 0; i <= x2 - x1; i++) {
            if (src[i]) d[i] = pixel(src[i]);
        }
    }
}

}  // namespace

void gfx_clip_bounds(int32_t out[4]) {
    if (!scr.current || !scr.pixels) {
        // An inverted rectangle, so the clipped routines find nothing to draw and do not touch
        // scr.rows.
        out[0] = out[1] = 0;
        out[2] = out[3] = -1;
        return;
    }
    // The clip is limited to the screen as well, so a point inside the result can be used to index
    // scr.rows directly.
    out[0] = std::max(scr.clip_x1, 0);
    out[1] = std::max(scr.clip_y1, 0);
    out[2] = std::min(scr.clip_x2, scr.width - 1);
    out[3] = std::min(scr.clip_y2, screen_rows() - 1);
}

void gfx_line(int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // A line stays within the box spanned by its ends, so checking those two covers all its
    // pixels.
    if (!trusted(on_screen(x1, y1) && on_screen(x2, y2))) return;
    uint8_t c = static_cast<uint8_t>(colour);
    line_walk(x1, y1, x2, y2, [c](int32_t x, int32_t y) { scr.rows[y][x] = c; });
}

void gfx_line_dashed(int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!trusted(on_screen(x1, y1) && on_screen(x2, y2))) return;
    uint8_t c = static_cast<uint8_t>(colour);
    // The word turns once per pixel, gaps included. It is stored back after the walk so that
    // joined lines continue their dashes; a refused line leaves it alone.
    uint32_t pattern = gfx_dash_pattern;
    line_walk(x1, y1, x2, y2, [c, &pattern](int32_t x, int32_t y) {
        if (dash_step(pattern)) scr.rows[y][x] = c;
    });
    gfx_dash_pattern = pattern;
}

void gfx_hline(int32_t colour, int32_t x1, int32_t x2, int32_t y) {
    if (!trusted(on_screen(x1, y) && on_screen(x2, y))) return;
    // memset needs a positive length, so the ends are put in order first. Equal ends give one
    // pixel.
    if (x1 > x2) std::swap(x1, x2);
    memset(scr.rows[y] + x1, static_cast<uint8_t>(colour), static_cast<size_t>(x2 - x1 + 1));
}

void gfx_vline(int32_t colour, int32_t x, int32_t y1, int32_t y2) {
    if (!trusted(on_screen(x, y1) && on_screen(x, y2))) return;
    if (y1 > y2) std::swap(y1, y2);
    for (int32_t y = y1; y <= y2; y++) scr.rows[y][x] = static_cast<uint8_t>(colour);
}

// Clipped, unlike the plain lines: the centre may lie off the screen. A radius of 0 or less draws
// nothing.
void gfx_circle(int32_t colour, int32_t radius, int32_t cx, int32_t cy) {
    bounds b = clip_now();
    if (radius <= 0 || b.x1 > b.x2 || b.y1 > b.y2) return;
    int64_t r = radius;
    // Leaves early when the box around the circle misses the clip. The sums are 64-bit because r
    // is.
    if (cx + r < b.x1 || cx - r > b.x2 || cy + r < b.y1 || cy - r > b.y2) return;
    uint8_t c = static_cast<uint8_t>(colour);
    auto plot = [&](int64_t px, int64_t py) {
        if (px >= b.x1 && px <= b.x2 && py >= b.y1 && py <= b.y2) scr.rows[py][px] = c;
    };
    // The stepped loop below takes time in proportion to the radius; this way it depends on the
    // size of the clip.
    if (r > DISC_STEPPED_MAX) {
        // Only a few hundred rows and columns can show: the outline where each crosses them.
        for (int64_t py = b.y1; py <= b.y2; py++) {
            int64_t dy = py - cy;
            if (dy < -r || dy > r) continue;
            // The skip above keeps the difference from going negative, which the unsigned cast
            // relies on. With r = 50000 and dy = 30000 the half width is 40000.
            int64_t half = isqrt64(static_cast<uint64_t>(r * r - dy * dy));
            plot(cx - half, py);
            plot(cx + half, py);
        }
        // The pass over rows leaves gaps where the outline is nearly flat, and the pass over
        // columns fills them.
        for (int64_t px = b.x1; px <= b.x2; px++) {
            int64_t dx = px - cx;
            if (dx < -r || dx > r) continue;
            int64_t half = isqrt64(static_cast<uint64_t>(r * r - dx * dx));
            plot(px, cy - half);
            plot(px, cy + half);
        }
        return;
    }
    // Walks one eighth of the circle, from (0, r) to the diagonal, and mirrors each point eight
    // ways. For r = 3, d runs -3, 3, 5 and the points are (0,3), (1,3), (2,2).
    int64_t x = 0, y = r, d = 3 - 2 * r;
    while (x <= y) {
        plot(cx + x, cy + y);
        plot(cx - x, cy + y);
        plot(cx + x, cy - y);
        plot(cx - x, cy - y);
        plot(cx + y, cy + x);
        plot(cx - y, cy + x);
        plot(cx + y, cy - x);
        plot(cx - y, cy - x);
        if (d < 0) {
            d += 4 * x + 6;
        } else {
            // Uses y before it is lowered; swapping the two statements would change the circle's
            // shape.
            d += 4 * (x - y) + 10;
            y -= 1;
        }
        x += 1;
    }
}

void gfx_fill_rect_dither(uint32_t pattern, const gfx_rect& r) {
    if (!rect_on_screen(r)) return;
    // Shifts take the lowest byte first whatever the machine's byte order.
    uint8_t bytes[4] = {static_cast<uint8_t>(pattern), static_cast<uint8_t>(pattern >> 8),
                        static_cast<uint8_t>(pattern >> 16), static_cast<uint8_t>(pattern >> 24)};
    // Ties the start to the parity of the screen position, and k + j moves it on by one for each
    // row. The pattern 0x01020102 gives 2, 1, 2, 1 and then 1, 2, 1, 2: a checkerboard that joins
    // up between neighbouring rectangles.
    int32_t k = (r.x & 1) + (r.y & 1);
    bool narrow = r.width < 8;
    for (int32_t j = 0; j < r.height; j++) {
        copy_pattern_row(scr.rows[r.y + j] + r.x, r.width, bytes, k + j, narrow);
    }
}

// Saves screen pixels to dest. dest_extra is the gap after each row there: width 10 and extra 6
// put rows 16 bytes apart. A rectangle partly off the screen copies nothing.
void gfx_get_block(const gfx_rect& r, uint8_t* dest, int32_t dest_extra) {
    if (!dest || !rect_on_screen(r)) return;
    for (int32_t j = 0; j < r.height; j++) {
        memcpy(dest + int64_t(j) * (r.width + dest_extra), scr.rows[r.y + j] + r.x,
               static_cast<size_t>(r.width));
    }
}

// The reverse of gfx_get_block: the same rectangle and gap restore what was saved. Zero bytes are
// copied like the others.
void gfx_put_block(const gfx_rect& r, const uint8_t* src, int32_t src_extra) {
    if (!src || !rect_on_screen(r)) return;
    for (int32_t j = 0; j < r.height; j++) {
        memcpy(scr.rows[r.y + j] + r.x, src + int64_t(j) * (r.width + src_extra),
               static_cast<size_t>(r.width));
    }
}

namespace {
// The bytes of w that are 0 as 0xff, the others as 0.
uint64_t zero_bytes(uint64_t w) {
    constexpr uint64_t LOW7 = 0x7f7f7f7f7f7f7f7full;
    // A byte of 0x00 sums to 0x7f and leaves 0x80 after the inversion; 0x01 sums to 0x80, and 0x80
    // has its own top bit, so both leave 0. No sum exceeds 0xfe, so nothing carries into the next
    // byte.
    const uint64_t high = ~(((w & LOW7) + LOW7) | w | LOW7);  // bit 7 of each byte that is 0
    // Turns each marker into a 1 at the bottom of its byte, then widens it to 0xff.
    return (high >> 7) * 0xff;
}
}  // namespace

void gfx_put_block_transparent(const gfx_rect& r, const uint8_t* src, int32_t src_extra) {
    if (!src || !rect_on_screen(r)) return;
    // Kept apart from the rectangle, which the stores below could otherwise change.
    const int32_t width = r.width, height = r.height, x = r.x, y = r.y;
    for (int32_t j = 0; j < height; j++) {
        const uint8_t* s = src + int64_t(j) * (width + src_extra);
        uint8_t* d = scr.rows[y + j] + x;
        int32_t i = 0;
        // Many pixels at a time, as a cockpit's large clear and solid parts come: a clear
        // block leaves the screen, the screen shows through only the clear bytes of the rest.
#ifdef __SSE2__
        const __m128i none = _mm_setzero_si128();
        // Fetches the row after next into the cache early. This is only a hint, and the test on j
        // + 2 keeps it within the source block.
        const uint8_t* ahead = s + 2 * int64_t(width + src_extra);
        for (; i + 32 <= width; i += 32) {
            if (j + 2 < height) _mm_prefetch(reinterpret_cast<const char*>(ahead + i), _MM_HINT_T0);
            const __m128i w0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            const __m128i w1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + 16));
            const __m128i c0 = _mm_cmpeq_epi8(w0, none), c1 = _mm_cmpeq_epi8(w1, none);
            // One bit per pixel, the second sixteen in the upper half, so -1 means that all 32 are
            // clear.
            const int clear_bits = _mm_movemask_epi8(c0) | (_mm_movemask_epi8(c1) << 16);
            if (clear_bits == -1) continue;
            __m128i* to = reinterpret_cast<__m128i*>(d + i);
            // With no clear pixel the block is stored without reading the screen.
            if (clear_bits == 0) {
                _mm_storeu_si128(to, w0);
                _mm_storeu_si128(to + 1, w1);
                continue;
            }
            // c0 is 0xff exactly where w0 is 0, so the OR takes the screen's byte there and the
            // source's elsewhere.
            _mm_storeu_si128(to, _mm_or_si128(w0, _mm_and_si128(_mm_loadu_si128(to), c0)));
            _mm_storeu_si128(to + 1,
                             _mm_or_si128(w1, _mm_and_si128(_mm_loadu_si128(to + 1), c1)));
        }
#endif
        // Continues at i with what the wide loop left over, or does the row from its start without
        // SSE2.
        for (; i + 8 <= width; i += 8) {
            uint64_t w;
            // memcpy allows addresses that are not multiples of 8.
            memcpy(&w, s + i, 8);
            if (!w) continue;
            if (const uint64_t clear = zero_bytes(w)) {
                uint64_t under;
                memcpy(&under, d + i, 8);
                w |= under & clear;
            }
            memcpy(d + i, &w, 8);
        }
        // The last 0 to 7 pixels of the row.
        for (; i < width; i++) {
            if (s[i]) d[i] = s[i];
        }
    }
}

void gfx_draw_sprite(int32_t x, int32_t y, const sprite* s) {
    sprite_blit(x, y, s, [](uint8_t p) { return p; });
}

// The table is indexed by pixel values 1 to 255; entry 0 goes unread because clear pixels are
// skipped first. An entry may itself be 0 and is then written as colour 0.
void gfx_draw_sprite_remap(int32_t x, int32_t y, const sprite* s, const uint8_t* remap) {
    if (!remap) return;
    sprite_blit(x, y, s, [remap](uint8_t p) { return remap[p]; });
}

void gfx_blit_shade(uint8_t skip, gfx_point at, const sprite* shape) {
    if (!shape || !shape->pixels) return;
    // Places the top left corner at the point, without the hot spot that gfx_draw_sprite applies,
    // and the shape must lie wholly on the screen.
    gfx_rect r{at.x, at.y, shape->width, shape->height};
    if (!rect_on_screen(r)) return;
    for (int32_t j = 0; j < r.height; j++) {
        const uint8_t* s = shape->pixels + int64_t(j) * r.width;
        uint8_t* d = scr.rows[r.y + j] + r.x;
        int32_t i = 0;
#ifdef __SSE2__
        const __m128i none = _mm_setzero_si128(), kept = _mm_set1_epi8(static_cast<char>(skip));
        for (; i + 16 <= r.width; i += 16) {
            const __m128i add = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
            // Sixteen zeros add nothing, so the screen is left unread.
            if (_mm_movemask_epi8(_mm_cmpeq_epi8(add, none)) == 0xffff) continue;
            __m128i* to = reinterpret_cast<__m128i*>(d + i);
            const __m128i under = _mm_loadu_si128(to);
            // Nothing added where the screen shows the colour to skip.
            const __m128i added = _mm_andnot_si128(_mm_cmpeq_epi8(under, kept), add);
            // Bytes wrap on overflow just as the cast in the loop below does: 250 + 10 gives 4 in
            // both.
            _mm_storeu_si128(to, _mm_add_epi8(under, added));
        }
#endif
        for (; i < r.width; i++) {
            // Adding to a palette index moves along its colour ramp.
            if (s[i] && d[i] != skip) d[i] = static_cast<uint8_t>(d[i] + s[i]);
        }
    }
}

void gfx_put_pixel_clipped(int32_t x, int32_t y, uint8_t colour) {
    bounds b = clip_now();
    if (x >= b.x1 && x <= b.x2 && y >= b.y1 && y <= b.y2) {
        scr.rows[y][x] = colour;
    }
}

// Ends in the wrong order draw nothing here, whereas gfx_hline swaps them.
void gfx_hline_clipped(int32_t x1, int32_t x2, int32_t y, int32_t colour) {
    bounds b = clip_now();
    if (y < b.y1 || y > b.y2 || !cut(x1, x2, b.x1, b.x2)) return;
    memset(scr.rows[y] + x1, static_cast<uint8_t>(colour), static_cast<size_t>(x2 - x1 + 1));
}

void gfx_vline_clipped(int32_t x, int32_t y1, int32_t y2, int32_t colour) {
    bounds b = clip_now();
    if (x < b.x1 || x > b.x2 || !cut(y1, y2, b.y1, b.y2)) return;
    for (int32_t y = y1; y <= y2; y++) scr.rows[y][x] = static_cast<uint8_t>(colour);
}

namespace {
void bevel(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint8_t top_left, uint8_t bottom_right,
           uint8_t corner_tl, uint8_t corner_br) {
    gfx_hline_clipped(x1, x2, y1, top_left);
    gfx_vline_clipped(x1, y1, y2, top_left);
    gfx_hline_clipped(x1, x2, y2, bottom_right);
    gfx_vline_clipped(x2, y1, y2, bottom_right);
    // Corners come last because the four lines overlap there and would otherwise paint over them.
    gfx_put_pixel_clipped(x1, y1, corner_tl);
    gfx_put_pixel_clipped(x2, y1, GFX_UI_CORNER);
    gfx_put_pixel_clipped(x1, y2, GFX_UI_CORNER);
    gfx_put_pixel_clipped(x2, y2, corner_br);
}
}  // namespace

void gfx_bevel_raised(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    bevel(x1, y1, x2, y2, GFX_UI_LIGHT, GFX_UI_DARK, GFX_UI_BACKGROUND, GFX_UI_DEEP);
}

// The raised bevel with light and dark, and the two corner colours, exchanged.
void gfx_bevel_sunken(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    bevel(x1, y1, x2, y2, GFX_UI_DARK, GFX_UI_LIGHT, GFX_UI_DEEP, GFX_UI_BACKGROUND);
}

void gfx_fill_rect_clipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t pattern) {
    bounds b = clip_now();
    // After both cuts the rectangle lies on the screen, so the plain fill accepts it. Pattern
    // phase and the narrow case then follow from the cut rectangle, not from the one asked for.
    if (!cut(x1, x2, b.x1, b.x2) || !cut(y1, y2, b.y1, b.y2)) return;
    gfx_fill_rect_dither(pattern, gfx_rect{x1, y1, x2 - x1 + 1, y2 - y1 + 1});
}

namespace {
// The part of the source block (x1, y1)..(x2, y2) inside the clip, rows handed to fn with the
// matching source row.
template <class Row>
void clipped_block(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* src,
                   int32_t src_extra, int32_t last_row, Row row) {
    if (!src || x2 < x1 || y2 < y1) return;
    bounds b = clip_now();
    // Taken from the uncut width, since the source keeps its full rows however little of them
    // shows.
    int64_t pitch = int64_t(x2) - x1 + 1 + src_extra;
    int32_t cx1 = x1, cx2 = x2, cy1 = y1, cy2 = std::min(y2, last_row);
    if (!cut(cx1, cx2, b.x1, b.x2) || !cut(cy1, cy2, b.y1, b.y2)) return;
    for (int32_t y = cy1; y <= cy2; y++) {
        // The source moves on by what was cut: a block at x1 = -4 against a clip at 0 starts 4
        // bytes into each row.
        row(scr.rows[y] + cx1, src + (int64_t(y) - y1) * pitch + (cx1 - x1), cx2 - cx1 + 1);
    }
}
}  // namespace

void gfx_clip_blit(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const uint8_t* src,
                   int32_t src_extra) {
    // Passing y2 as the last row adds no limit beyond the block itself.
    clipped_block(x1, y1, x2, y2, src, src_extra, y2,
                  [](uint8_t* d, const uint8_t* s, int32_t n) { memcpy(d, s, size_t(n)); });
}

void gfx_fill_holes_clipped(const gfx_shown_rows& shown, int32_t x1, int32_t y1, int32_t x2,
                            int32_t y2, const uint8_t* src, int32_t src_extra) {
    // The last screen row the picture reaches. With y1 = 20, a height of 100 and first_row 30,
    // rows 20 to 89 are handled.
    int64_t last = int64_t(y1) + shown.picture_height - shown.first_row - 1;
    // Clamped before narrowing so that an extreme sum cannot wrap round to a valid row.
    int32_t last_row = static_cast<int32_t>(std::clamp<int64_t>(last, INT32_MIN, INT32_MAX));
    clipped_block(x1, y1, x2, y2, src, src_extra, last_row,
                  [](uint8_t* d, const uint8_t* s, int32_t n) {
                      // The opposite of a transparent blit: zero source bytes are painted in the
                      // background colour, and the screen is kept under the others.
                      for (int32_t i = 0; i < n; i++) {
                          if (!s[i]) d[i] = GFX_UI_BACKGROUND;
                      }
                  });
}

namespace {
// Cuts the segment to the rectangle: axis-parallel segments by limiting, others along the
// segment with exact products. False when nothing is left.
bool clip_segment(const bounds& b, int32_t& x1, int32_t& y1, int32_t& x2, int32_t& y2) {
    if (b.x1 > b.x2 || b.y1 > b.y2) return false;
    // Covers single points too. The ends may come back swapped, which the caller must accept.
    if (x1 == x2 || y1 == y2) {
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        return cut(x1, x2, b.x1, b.x2) && cut(y1, y2, b.y1, b.y2);
    }
    auto code = [&](int64_t x, int64_t y) {
        return (x < b.x1 ? 1 : 0) | (x > b.x2 ? 2 : 0) | (y < b.y1 ? 4 : 0) | (y > b.y2 ? 8 : 0);
    };
    int64_t ax = x1, ay = y1, bx = x2, by = y2;
    for (int pass = 0; pass < 8; pass++) {
        int ca = code(ax, ay), cb = code(bx, by);
        if (!(ca | cb)) {
            x1 = int32_t(ax), y1 = int32_t(ay), x2 = int32_t(bx), y2 = int32_t(by);
            return true;
        }
        // Both ends lie beyond the same edge, so no part can be inside. Past this test the ends
        // differ along the axis about to be cut, so the division has no zero divisor.
        if (ca & cb) return false;
        bool first = ca != 0;
        int c = first ? ca : cb;
        // Deltas of 32-bit ends reach 2^32, so their products need more than 64 bits.
        auto along = [](int64_t a0, int64_t a1, int64_t num, int64_t den) {
            // The quotient is cut towards zero. From (0,0) to (100,50) with the right edge at 40,
            // y becomes 50 * 40 / 100 = 20.
            return a0 + static_cast<int64_t>(static_cast<__int128>(a1 - a0) * num / den);
        };
        int64_t x, y;
        // Side edges are handled before top and bottom; an end outside in both directions is taken
        // up again in a later pass.
        if (c & 3) {
            x = (c & 1) ? b.x1 : b.x2;
            y = along(ay, by, x - ax, bx - ax);
        } else {
            y = (c & 4) ? b.y1 : b.y2;
            x = along(ax, bx, y - ay, by - ay);
        }
        if (first) {
            ax = x, ay = y;
        } else {
            bx = x, by = y;
        }
    }
    return false;
}
}  // namespace

void gfx_front_line_clipped(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Uses the display's own clip rectangle rather than the one in scr that clip_now reads.
    bounds b{display_clip_x1, display_clip_y1, display_clip_x2, display_clip_y2};
    if (clip_segment(b, x1, y1, x2, y2)) video_front_line(x1, y1, x2, y2);
}

// XOR makes the line its own eraser: 0x12 becomes 0xab, and drawing again brings back 0x12. A
// dashed line needs the same starting dash word for that. The inclusive clip must lie within the
// buffer.
void gfx_xor_line(uint8_t* pixels, int32_t pitch, const int32_t clip[4], int32_t x1, int32_t y1,
                  int32_t x2, int32_t y2, uint32_t* dash) {
    if (!pixels) return;
    uint32_t pattern = dash ? *dash : 0;
    line_walk(x1, y1, x2, y2, [&](int32_t x, int32_t y) {
        // The dash turns before the clip test, so hidden pixels use up pattern bits and the dashes
        // stay put relative to the start of the line.
        if (dash && !dash_step(pattern)) return;
        if (x >= clip[0] && x <= clip[2] && y >= clip[1] && y <= clip[3]) {
            pixels[int64_t(y) * pitch + x] ^= 0xb9;
        }
    });
    // Lets the caller continue the dashes in the next segment; a null dash means a solid line.
    if (dash) *dash = pattern;
}
