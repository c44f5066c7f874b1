// The 2D map view of the current thread: a world rectangle (y up) shown in a screen window,
// turned by a heading about a pivot, with a movable drawing origin. Drawing coordinates are
// offsets from the origin; everything is clipped in world space against the world window.
#pragma once
#include <cstdint>

#include "library/graphics/poly.h"

// The view as the thread switch saves it, in this order.
enum {
    V2D_SCREEN_X1,
    V2D_SCREEN_Y1,
    V2D_SCREEN_X2,
    V2D_SCREEN_Y2,
    V2D_PIVOT_X,
    V2D_PIVOT_Y,
    V2D_WORLD_X1,
    V2D_WORLD_Y1,
    V2D_WORLD_X2,
    V2D_WORLD_Y2,
    V2D_ORIGIN_X,
    V2D_ORIGIN_Y,
    V2D_SHIFT_X,
    V2D_SHIFT_Y,  // origin - pivot
    V2D_HALF_X,
    V2D_HALF_Y,  // pivot - world x1, y1
    V2D_SCALE_X,
    V2D_SCALE_Y,  // screen pixels per world unit, 1.31; y negative
    V2D_HEADING,
    V2D_SINE,
    V2D_COSINE,
    VIEW2D_WORDS
};
extern int32_t view2d_state[VIEW2D_WORDS];

// Outcodes against the world window.
enum : int32_t { V2D_LEFT = 1, V2D_RIGHT = 2, V2D_BELOW = 4, V2D_ABOVE = 8 };

// One polygon's input and created vertices together; a polygon that needs more is not drawn.
enum { VIEW2D_POOL = 258 };
extern poly_vertex view2d_pool[VIEW2D_POOL];

void view2d_save(int32_t* buffer);
// Also sets the clip rectangle to the restored screen window.
void view2d_restore(const int32_t* buffer);

// The screen window (x, y)..(x + width - 1, y + height - 1) becomes the clip rectangle too.
void view2d_set_window(int32_t x, int32_t y, int32_t width, int32_t height, int32_t world_x1,
                       int32_t world_y1, int32_t world_x2, int32_t world_y2);
void view2d_set_screen_window(int32_t x, int32_t y, int32_t width, int32_t height);
void view2d_set_world_window(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void view2d_set_origin(int32_t x, int32_t y);
// Pivot (x, y) with zero shifts and halves: follow with view2d_set_origin.
void view2d_set_pivot(int32_t x, int32_t y);
void view2d_set_heading(uint32_t angle);

// A drawing point in world-window coordinates and its outcode.
struct view2d_point {
    int32_t x, y;
    int32_t outcode;
};
view2d_point view2d_transform(int32_t x, int32_t y);
// Screen pixel of a world-window point.
void view2d_window_to_screen(int32_t wx, int32_t wy, int32_t* sx, int32_t* sy);
// Screen pixel back to drawing coordinates.
void view2d_screen_to_world(int32_t sx, int32_t sy, int32_t* x, int32_t* y);
// The outcode of a world-window point.
int32_t view2d_outcode(int32_t wx, int32_t wy);
// 0: every point beyond one common side; 2: all inside; 1: otherwise.
int view2d_outcode_list(const int32_t* xs, const int32_t* ys, int32_t count);

void view2d_clear(uint32_t pattern);
void view2d_plot(int32_t x, int32_t y, int32_t colour);
// Puts the text cursor at the point.
void view2d_move_to(int32_t x, int32_t y);
void view2d_draw_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void view2d_draw_line_dashed(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t colour);
void view2d_draw_circle(int32_t x, int32_t y, int32_t radius, int32_t colour);
void view2d_draw_disc(int32_t x, int32_t y, int32_t radius, uint32_t pattern);
void view2d_draw_disc_quarter(int32_t x, int32_t y, int32_t radius, uint8_t colour);
void view2d_draw_poly_flat(const poly_vertex* list, uint32_t pattern);
void view2d_draw_poly_stipple(const poly_vertex* list, uint8_t colour);
void view2d_draw_poly_translucent(const poly_vertex* list, const uint8_t* table);
void view2d_draw_poly_gouraud(const poly_vertex* list, uint32_t pattern);

// For callers that transform their own points: a segment in world-window coordinates with its
// ends' outcodes is clipped and turned into screen coordinates; 0 when nothing is left.
int view2d_clip_line_screen(int32_t* x1, int32_t* y1, int32_t code1, int32_t* x2, int32_t* y2,
                            int32_t code2);
// The same for the closed list first..last (world-window coordinates and outcodes): clipped
// against the sides in or_code with new vertices from view2d_pool[free_index] on, converted to
// screen coordinates in place. Null when nothing is left.
poly_vertex* view2d_clip_poly_screen(int32_t or_code, poly_vertex* first, poly_vertex* last,
                                     int32_t free_index);
