// The 2D map view: transform, world-space clipping and the drawing that goes through it.
#include "library/graphics/view2d.h"

#include <algorithm>

#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"

// Maps drawing coordinates to screen pixels in three steps: view2d_transform shifts and rotates a
// point about the pivot into world-window coordinates, lines and polygons are clipped there, and
// the survivors are scaled into the screen window and passed to the rasterizers. The whole view
// lives in one array of integers, so saving it is a plain copy. Scales, shifts and half sizes are
// derived words that the setters refresh, so writing a window or origin word directly leaves them
// stale.
int32_t view2d_state[VIEW2D_WORDS];
// Scratch vertices shared by the polygon calls. transform_poly fills it from the start and
// clipping adds new vertices after those, so a returned list holds only until the next polygon is
// transformed.
poly_vertex view2d_pool[VIEW2D_POOL];

namespace {

int32_t& st(int i) {
    return view2d_state[i];
}

int32_t saturate(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// The 1.31 product of a 64-bit value, rounded by bit 30, held inside int32.
int32_t mul31(int64_t a, int32_t f) {
    // Within 32 bits of size the product and its rounding fit in 64 bits.
    if (a > -(int64_t(1) << 32) && a < (int64_t(1) << 32))
        return saturate((a * f + (int64_t(1) << 30)) >> 31);
    // From 2^32 up the product may not fit in 64 bits. Both paths round halves upward: with a
    // factor of 2^30, one half, 3 gives 2 and -3 gives -1.
    __int128 p = static_cast<__int128>(a) * f;
    return saturate(static_cast<int64_t>((p + (static_cast<__int128>(1) << 30)) >> 31));
}

// Pixels per world unit in 1.31. A world window no wider than zero draws everything on the
// window's first column; one narrower than the screen window is held at the largest scale.
int32_t scale_of(int64_t screen_span, int32_t world_span) {
    if (world_span == 0) return 0;
    // A screen span of 100 over a world span of 200 gives 2^30, half a pixel per unit. A span of
    // 200 over 100 would need 2^32 and is held at 2^31 - 1, just under one pixel per unit.
    return saturate(screen_span * (int64_t(1) << 31) / world_span);
}

void update_scales() {
    st(V2D_SCALE_X) = scale_of(int64_t(st(V2D_SCREEN_X2)) - st(V2D_SCREEN_X1),
                               saturate(int64_t(st(V2D_WORLD_X2)) - st(V2D_WORLD_X1)));
    // The Y scale is negative because world Y grows upward and screen Y downward; screen_y
    // therefore counts from the bottom row. The negation is done in 64 bits since INT32_MIN has no
    // positive counterpart in 32.
    st(V2D_SCALE_Y) =
        saturate(-int64_t(scale_of(int64_t(st(V2D_SCREEN_Y2)) - st(V2D_SCREEN_Y1),
                                   saturate(int64_t(st(V2D_WORLD_Y2)) - st(V2D_WORLD_Y1)))));
}

// The shift makes a drawing coordinate relative to the pivot, ready for rotation. The half sizes
// are the distances from the window's low corner to the pivot, which view2d_screen_to_world needs
// to go back. Call it after any change of origin, pivot or world window.
void update_shifts() {
    st(V2D_SHIFT_X) = saturate(int64_t(st(V2D_ORIGIN_X)) - st(V2D_PIVOT_X));
    st(V2D_SHIFT_Y) = saturate(int64_t(st(V2D_ORIGIN_Y)) - st(V2D_PIVOT_Y));
    st(V2D_HALF_X) = saturate(int64_t(st(V2D_PIVOT_X)) - st(V2D_WORLD_X1));
    st(V2D_HALF_Y) = saturate(int64_t(st(V2D_PIVOT_Y)) - st(V2D_WORLD_Y1));
}

// Takes 64-bit values so that a point can be judged before it is saturated. The window's edges
// count as inside.
int32_t outcode(int64_t x, int64_t y) {
    int32_t c = 0;
    if (y > st(V2D_WORLD_Y2)) c |= V2D_ABOVE;
    if (y < st(V2D_WORLD_Y1)) c |= V2D_BELOW;
    if (x > st(V2D_WORLD_X2)) c |= V2D_RIGHT;
    if (x < st(V2D_WORLD_X1)) c |= V2D_LEFT;
    return c;
}

int32_t screen_x(int64_t wx) {
    return saturate(int64_t(st(V2D_SCREEN_X1)) + mul31(wx - st(V2D_WORLD_X1), st(V2D_SCALE_X)));
}
int32_t screen_y(int64_t wy) {
    return saturate(int64_t(st(V2D_SCREEN_Y2)) + mul31(wy - st(V2D_WORLD_Y1), st(V2D_SCALE_Y)));
}

bool in_screen_window(int32_t sx, int32_t sy) {
    return sx >= st(V2D_SCREEN_X1) && sx <= st(V2D_SCREEN_X2) && sy >= st(V2D_SCREEN_Y1) &&
           sy <= st(V2D_SCREEN_Y2);
}

// a + (b - a) * num / den, exactly, truncated.
int32_t lerp(int32_t a, int32_t b, int64_t num, int64_t den) {
    // The product of two 33-bit differences can pass 64 bits. Division truncates toward zero: from
    // 10 to 0 at 1/3 the step is -3, giving 7. The denominator must not be zero.
    __int128 d = static_cast<__int128>(int64_t(b) - a) * num / den;
    return saturate(a + static_cast<int64_t>(d));
}

// Cohen-Sutherland in world-window coordinates; false when the segment is abandoned.
bool clip_segment(int32_t& x1, int32_t& y1, int32_t c1, int32_t& x2, int32_t& y2, int32_t c2) {
    // Each pass moves one end onto one side. In a window from 0 to 100, the segment (-100, 20) to
    // (100, 60) is cut at x = 0 with ratio 100/200, so its first end becomes (0, 40). The limit
    // guarantees an end to the loop.
    for (int pass = 0; pass < 8; pass++) {
        if (!(c1 | c2)) return true;
        // Both ends lie beyond the same side, so no part can be visible.
        if (c1 & c2) return false;
        bool first = c1 != 0;
        int32_t c = first ? c1 : c2;
        int32_t x, y;
        if (c & (V2D_ABOVE | V2D_BELOW)) {
            // Guards the division in lerp. Codes are taken before saturation, so two ends can have
            // equal coordinates and still differ in code.
            if (y2 == y1) return false;
            y = (c & V2D_ABOVE) ? st(V2D_WORLD_Y2) : st(V2D_WORLD_Y1);
            x = lerp(x1, x2, int64_t(y) - y1, int64_t(y2) - y1);
        } else {
            if (x2 == x1) return false;
            x = (c & V2D_RIGHT) ? st(V2D_WORLD_X2) : st(V2D_WORLD_X1);
            y = lerp(y1, y2, int64_t(x) - x1, int64_t(x2) - x1);
        }
        if (first) {
            // The code is worked out again because the moved end may still lie beyond another
            // side.
            x1 = x, y1 = y, c1 = outcode(x, y);
        } else {
            x2 = x, y2 = y, c2 = outcode(x, y);
        }
    }
    return false;
}

// The vertex where edge a-b meets the side; attributes follow the same ratio.
void cut_vertex(const poly_vertex* a, const poly_vertex* b, int32_t side, poly_vertex* out) {
    int64_t num, den;
    if (side & (V2D_ABOVE | V2D_BELOW)) {
        int32_t y = (side & V2D_ABOVE) ? st(V2D_WORLD_Y2) : st(V2D_WORLD_Y1);
        num = int64_t(y) - a->y;
        den = int64_t(b->y) - a->y;
        out->x = lerp(a->x, b->x, num, den);
        // The cut coordinate is set to the side itself rather than interpolated, so rounding
        // cannot leave the new vertex just outside.
        out->y = y;
    } else {
        int32_t x = (side & V2D_RIGHT) ? st(V2D_WORLD_X2) : st(V2D_WORLD_X1);
        num = int64_t(x) - a->x;
        den = int64_t(b->x) - a->x;
        out->x = x;
        out->y = lerp(a->y, b->y, num, den);
    }
    out->z = lerp(a->z, b->z, num, den);
    out->u = lerp(a->u, b->u, num, den);
    out->v = lerp(a->v, b->v, num, den);
    out->shade = lerp(a->shade, b->shade, num, den);
    out->outcode = outcode(out->x, out->y);
}

// Sutherland-Hodgman over the sides the outcodes name, top, bottom, right, left. The lists are
// arrays of pointers into the pool; null when the polygon is abandoned.
poly_vertex* clip_and_project(poly_vertex** list, int count, int32_t or_code, int free_index) {
    // The passes alternate between the two buffers, so one list is read while the other is
    // written. The size covers a full input list plus as many new vertices as the pool could
    // supply.
    poly_vertex* bufs[2][2 * VIEW2D_POOL];
    poly_vertex** cur = list;
    int n = count;
    int which = 0;
    const int32_t sides[4] = {V2D_ABOVE, V2D_BELOW, V2D_RIGHT, V2D_LEFT};
    for (int32_t side : sides) {
        // A side that no vertex lies beyond is skipped; the combined code is refreshed after each
        // pass because cutting changes which sides remain.
        if (!(or_code & side)) continue;
        poly_vertex** out = bufs[which];
        which ^= 1;
        int m = 0;
        for (int i = 0; i < n; i++) {
            poly_vertex* a = cur[i];
            poly_vertex* b = cur[(i + 1) % n];
            bool a_in = !(a->outcode & side), b_in = !(b->outcode & side);
            // An inside vertex is kept, and each edge that crosses the side adds its crossing
            // point. A triangle with one vertex outside thus becomes four vertices: the two kept
            // and two cuts.
            if (a_in) out[m++] = a;
            if (a_in != b_in) {
                if (free_index >= VIEW2D_POOL) return nullptr;
                poly_vertex* v = &view2d_pool[free_index++];
                cut_vertex(a, b, side, v);
                out[m++] = v;
            }
        }
        int32_t any = 0, all = ~0;
        for (int i = 0; i < m; i++) {
            any |= out[i]->outcode;
            all &= out[i]->outcode;
            if (out[i]->outcode & side) return nullptr;
        }
        // Either nothing was left, or all the remaining vertices share another side they are
        // beyond.
        if (m == 0 || all) return nullptr;
        cur = out;
        n = m;
        or_code = any;
    }
    for (int i = 0; i < n; i++) {
        cur[i]->sx = screen_x(cur[i]->x);
        cur[i]->sy = screen_y(cur[i]->y);
        // The links are rebuilt from the final order, ending in null, so whatever next held before
        // is overwritten.
        cur[i]->next = i + 1 < n ? cur[i + 1] : nullptr;
    }
    return cur[0];
}

// Copies the drawing-coordinate list into the pool in world-window coordinates, clips it and
// returns the screen-space list, or null.
poly_vertex* transform_poly(const poly_vertex* list) {
    poly_vertex* ptrs[VIEW2D_POOL];
    int n = 0;
    int32_t any = 0, all = ~0;
    for (const poly_vertex* p = list; p; p = p->next) {
        if (n >= VIEW2D_POOL) return nullptr;
        poly_vertex* v = &view2d_pool[n];
        *v = *p;
        // Only the pool copies are altered; the caller's list keeps its coordinates and links.
        v->next = nullptr;
        view2d_point w = view2d_transform(p->x, p->y);
        v->x = w.x;
        v->y = w.y;
        v->outcode = w.outcode;
        any |= w.outcode;
        all &= w.outcode;
        ptrs[n++] = v;
    }
    if (n == 0 || all) return nullptr;
    // The copies fill the first n pool entries, so n is also the first free one for cut vertices.
    return clip_and_project(ptrs, n, any, n);
}

void draw_segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour, bool dashed) {
    view2d_point a = view2d_transform(x1, y1), b = view2d_transform(x2, y2);
    if (!view2d_clip_line_screen(&a.x, &a.y, a.outcode, &b.x, &b.y, b.outcode)) return;
    if (dashed)
        gfx_line_dashed(colour, a.x, a.y, b.x, b.y);
    else
        gfx_line(colour, a.x, a.y, b.x, b.y);
}

// Centre and radius of a circle in screen pixels.
bool screen_circle(int32_t x, int32_t y, int32_t radius, int32_t* sx, int32_t* sy, int32_t* sr) {
    view2d_point c = view2d_transform(x, y);
    view2d_window_to_screen(c.x, c.y, sx, sy);
    *sr = mul31(radius, st(V2D_SCALE_X));
    // The radius follows the X scale alone, so the shape stays round even if the two scales
    // differ. At a quarter pixel per unit a radius of 1 rounds to 0 and nothing is drawn.
    return *sr > 0;
}

}  // namespace

void view2d_save(int32_t* buffer) {
    for (int i = 0; i < VIEW2D_WORDS; i++) buffer[i] = view2d_state[i];
}

// The derived words travel in the buffer, so nothing is recomputed. The clip becomes the view's
// screen window, and a caller that had a different one must set it again afterwards.
void view2d_restore(const int32_t* buffer) {
    for (int i = 0; i < VIEW2D_WORDS; i++) view2d_state[i] = buffer[i];
    screen_set_clip(st(V2D_SCREEN_X1), st(V2D_SCREEN_Y1), st(V2D_SCREEN_X2), st(V2D_SCREEN_Y2));
}

void view2d_set_screen_window(int32_t x, int32_t y, int32_t width, int32_t height) {
    st(V2D_SCREEN_X1) = x;
    st(V2D_SCREEN_Y1) = y;
    // The far edges are inclusive: x = 10 with a width of 100 ends at 109.
    st(V2D_SCREEN_X2) = saturate(int64_t(x) + width - 1);
    st(V2D_SCREEN_Y2) = saturate(int64_t(y) + height - 1);
    screen_set_clip(st(V2D_SCREEN_X1), st(V2D_SCREEN_Y1), st(V2D_SCREEN_X2), st(V2D_SCREEN_Y2));
    update_scales();
}

void view2d_set_world_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    st(V2D_WORLD_X1) = x1;
    st(V2D_WORLD_Y1) = y1;
    st(V2D_WORLD_X2) = x2;
    st(V2D_WORLD_Y2) = y2;
    // The pivot moves to the centre of the window, replacing any set earlier. It must be in place
    // before update_shifts, which subtracts it.
    st(V2D_PIVOT_X) = static_cast<int32_t>((int64_t(x1) + x2) / 2);
    st(V2D_PIVOT_Y) = static_cast<int32_t>((int64_t(y1) + y2) / 2);
    update_shifts();
    update_scales();
}

void view2d_set_window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t world_x1,
                       int32_t world_y1, int32_t world_x2, int32_t world_y2) {
    view2d_set_screen_window(x, y, width, height);
    view2d_set_world_window(world_x1, world_y1, world_x2, world_y2);
}

void view2d_set_origin(int32_t x, int32_t y) {
    st(V2D_ORIGIN_X) = x;
    st(V2D_ORIGIN_Y) = y;
    update_shifts();
}

// With zero shifts, drawing coordinate (0, 0) lands on the pivot and the origin has no effect
// until view2d_set_origin or view2d_set_world_window derives the shifts again.
void view2d_set_pivot(int32_t x, int32_t y) {
    st(V2D_PIVOT_X) = x;
    st(V2D_PIVOT_Y) = y;
    st(V2D_SHIFT_X) = st(V2D_SHIFT_Y) = 0;
    st(V2D_HALF_X) = st(V2D_HALF_Y) = 0;
}

// Needed even for an unrotated view: the state starts as zeros, and with sine and cosine both zero
// the transform sends every point to the pivot.
void view2d_set_heading(uint32_t angle) {
    st(V2D_HEADING) = static_cast<int32_t>(angle);
    st(V2D_SINE) = fix_sin(angle);
    st(V2D_COSINE) = fix_cos(angle);
}

view2d_point view2d_transform(int32_t x, int32_t y) {
    int64_t X = int64_t(x) + st(V2D_SHIFT_X), Y = int64_t(y) + st(V2D_SHIFT_Y);
    int32_t s = st(V2D_SINE), c = st(V2D_COSINE);
    // A rotation about the pivot: with the sine near one and the cosine zero, an offset of (10, 0)
    // becomes (0, 10).
    int64_t u = int64_t(mul31(X, c)) - mul31(Y, s);
    int64_t v = int64_t(mul31(X, s)) + mul31(Y, c);
    int64_t wx = u + st(V2D_PIVOT_X), wy = v + st(V2D_PIVOT_Y);
    // The outcode uses the unsaturated sums, so a point past the int32 range is still marked as
    // outside.
    return {saturate(wx), saturate(wy), outcode(wx, wy)};
}

void view2d_window_to_screen(int32_t wx, int32_t wy, int32_t* sx, int32_t* sy) {
    *sx = screen_x(wx);
    *sy = screen_y(wy);
}

void view2d_screen_to_world(int32_t sx, int32_t sy, int32_t* x, int32_t* y) {
    // Runs the transform backwards: pixels become an offset from the pivot, the opposite rotation
    // is applied and the shift is taken off. At half a pixel per unit, 50 pixels from the left
    // edge are 100 units. A zero scale cannot be undone, so that axis stays at the window's low
    // edge.
    int64_t U = -int64_t(st(V2D_HALF_X)), V = -int64_t(st(V2D_HALF_Y));
    if (st(V2D_SCALE_X)) U += ((int64_t(sx) - st(V2D_SCREEN_X1)) << 31) / st(V2D_SCALE_X);
    if (st(V2D_SCALE_Y)) V += ((int64_t(sy) - st(V2D_SCREEN_Y2)) << 31) / st(V2D_SCALE_Y);
    int32_t s = st(V2D_SINE), c = st(V2D_COSINE);
    *x = saturate(int64_t(mul31(U, c)) + mul31(V, s) - st(V2D_SHIFT_X));
    *y = saturate(-int64_t(mul31(U, s)) + mul31(V, c) - st(V2D_SHIFT_Y));
}

int32_t view2d_outcode(int32_t wx, int32_t wy) {
    return outcode(wx, wy);
}

int view2d_outcode_list(const int32_t* xs, const int32_t* ys, int32_t count) {
    int32_t any = 0, all = ~0;
    for (int32_t i = 0; i < count; i++) {
        int32_t c = outcode(xs[i], ys[i]);
        any |= c;
        all &= c;
    }
    // Returns 0 when all points are beyond one common side, 1 when some point is outside and 2
    // when none is. The count is tested because an empty list leaves all bits set; it gives 2.
    if (count > 0 && all) return 0;
    return any ? 1 : 2;
}

void view2d_clear(uint32_t pattern) {
    gfx_fill_rect_clipped(st(V2D_SCREEN_X1), st(V2D_SCREEN_Y1), st(V2D_SCREEN_X2),
                          st(V2D_SCREEN_Y2), pattern);
}

void view2d_plot(int32_t x, int32_t y, int32_t colour) {
    view2d_point p = view2d_transform(x, y);
    int32_t sx, sy;
    view2d_window_to_screen(p.x, p.y, &sx, &sy);
    // The test is made in pixels after rounding, not by outcode. At half a pixel per unit, a point
    // one unit left of the window rounds onto its first column and is drawn.
    if (in_screen_window(sx, sy)) gfx_put_pixel_clipped(sx, sy, static_cast<uint8_t>(colour));
}

// The text cursor is moved even when the point falls outside the window.
void view2d_move_to(int32_t x, int32_t y) {
    view2d_point p = view2d_transform(x, y);
    view2d_window_to_screen(p.x, p.y, &text_cursor.x, &text_cursor.y);
}

void view2d_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    draw_segment(x1, y1, x2, y2, colour, false);
}

void view2d_draw_line_dashed(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour) {
    draw_segment(x1, y1, x2, y2, colour, true);
}

void view2d_draw_circle(int32_t x, int32_t y, int32_t radius, int32_t colour) {
    int32_t sx, sy, sr;
    if (screen_circle(x, y, radius, &sx, &sy, &sr)) gfx_circle(colour, sr, sx, sy);
}

void view2d_draw_disc(int32_t x, int32_t y, int32_t radius, uint32_t pattern) {
    int32_t sx, sy, sr;
    if (screen_circle(x, y, radius, &sx, &sy, &sr)) disc_fill_flat(pattern, sr, sx, sy);
}

void view2d_draw_disc_quarter(int32_t x, int32_t y, int32_t radius, uint8_t colour) {
    int32_t sx, sy, sr;
    if (screen_circle(x, y, radius, &sx, &sy, &sr)) disc_fill_quarter(colour, sr, sx, sy);
}

void view2d_draw_poly_flat(const poly_vertex* list, uint32_t pattern) {
    // A null list means nothing is visible or the polygon was abandoned, so the filler is not
    // called; the other polygon calls work alike.
    if (poly_vertex* p = transform_poly(list)) poly_flat(p, pattern);
}

void view2d_draw_poly_stipple(const poly_vertex* list, uint8_t colour) {
    if (poly_vertex* p = transform_poly(list)) poly_stipple_50(p, colour);
}

void view2d_draw_poly_translucent(const poly_vertex* list, const uint8_t* table) {
    if (poly_vertex* p = transform_poly(list)) poly_translucent(p, table);
}

void view2d_draw_poly_gouraud(const poly_vertex* list, uint32_t pattern) {
    if (poly_vertex* p = transform_poly(list)) poly_gouraud(p, pattern);
}

// Takes world-window coordinates with their outcodes and replaces them with pixels. On a return of
// 0 the values are not pixels, and an end may already have been moved by the clipping.
int view2d_clip_line_screen(int32_t* x1, int32_t* y1, int32_t code1, int32_t* x2, int32_t* y2,
                            int32_t code2) {
    if (!clip_segment(*x1, *y1, code1, *x2, *y2, code2)) return 0;
    view2d_window_to_screen(*x1, *y1, x1, y1);
    view2d_window_to_screen(*x2, *y2, x2, y2);
    return 1;
}

// The vertices must already hold world-window coordinates and outcodes, with or_code combining the
// latter. They are changed in place, and free_index must lie past any pool entries the list uses.
poly_vertex* view2d_clip_poly_screen(int32_t or_code, poly_vertex* first, poly_vertex* last,
                                     int32_t free_index) {
    if (!first || free_index < 0) return nullptr;
    poly_vertex* ptrs[VIEW2D_POOL];
    int n = 0;
    // Stops after last or at null, whichever comes first, so a ring works if last is one of its
    // vertices.
    for (poly_vertex* p = first; p; p = p == last ? nullptr : p->next) {
        if (n >= VIEW2D_POOL) return nullptr;
        ptrs[n++] = p;
    }
    return clip_and_project(ptrs, n, or_code, free_index);
}
