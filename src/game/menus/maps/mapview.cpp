// The planner map's view: scale, centre and rotation with their limits, the Back history, and
// the 2D map view every map drawing sets first.
#include <algorithm>
#include <cstdint>

#include "game/drone/waypoint.h"
#include "game/menus/maps/planner.h"
#include "library/graphics/display.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"

// Holds the map's scale, centre and rotation and turns them into the 2D view used for drawing and
// for converting between pixels and world. The scale is in world units per pixel. The setters
// bring new values within limits and then ask for all layers to be redrawn, while the conversions
// borrow the view for one calculation and put the caller's back. The history is a stack: a zoom
// pushes the view it leaves, and Back pops it.
map_view_t map_view = {MAP_SCALE_MIN, MAP_CENTRE, MAP_CENTRE, 0};
map_view_t map_history[MAP_HISTORY];
int32_t map_history_count = 0;

namespace {

int32_t clamp_scale(int32_t s) {
    return std::clamp(s, MAP_SCALE_MIN, MAP_SCALE_MAX);
}
int32_t clamp_world(int32_t v) {
    return std::clamp(v, 0, MAP_WORLD_MAX);
}

// Keeps one axis of a window of half-width half about the centre inside the band.
int32_t keep_in_band(int32_t centre, int64_t half) {
    int64_t c = centre;
    if (c - half < MAP_BAND_LOW) c += MAP_BAND_LOW - (c - half);
    if (c + half > MAP_BAND_HIGH) c -= (c + half) - MAP_BAND_HIGH;
    return static_cast<int32_t>(c);
}

void set_and_redraw(int32_t x, int32_t y, int32_t scale, binary_angle rotation) {
    map_view = {clamp_scale(scale), clamp_world(x), clamp_world(y), rotation};
    // Comes after the scale has been limited, because the room left for the centre depends on it.
    map_view_clamp();
    map_redraw_all();
}

}  // namespace

int32_t map_width() {
    return display_width > 0 ? display_width : 640;
}
int32_t map_height() {
    return display_height > 0 ? display_height : 480;
}

void map_view_clamp() {
    // The limits are reckoned for a 640 by 480 window, whatever the display's size; 320 and 240
    // below are its halves.
    if (640ll * map_view.scale > MAP_WIDTH_CAP) map_view.scale = MAP_SCALE_CAP;
    map_view.x = keep_in_band(map_view.x, 320ll * map_view.scale);
    map_view.y = keep_in_band(map_view.y, 240ll * map_view.scale);
}

void map_view_set_scale(int32_t scale) {
    set_and_redraw(map_view.x, map_view.y, scale, map_view.rotation);
}
void map_view_set(int32_t x, int32_t y, int32_t scale) {
    set_and_redraw(x, y, scale, map_view.rotation);
}
void map_view_set_full(int32_t x, int32_t y, int32_t scale, binary_angle rotation) {
    set_and_redraw(x, y, scale, rotation);
}
void map_view_set_centre(int32_t x, int32_t y) {
    set_and_redraw(x, y, map_view.scale, map_view.rotation);
}
void map_view_set_rotation(binary_angle angle) {
    set_and_redraw(map_view.x, map_view.y, map_view.scale, angle);
}

void map_view_push() {
    map_view_clamp();
    // When the stack is full the new view is not stored, and the older ones are kept.
    if (map_history_count < MAP_HISTORY) map_history[map_history_count++] = map_view;
}

void map_view_back() {
    if (map_history_count <= 0) {
        // With nothing to go back to, shows the map unturned about its centre at the largest
        // scale.
        map_view_set_full(MAP_CENTRE, MAP_CENTRE, MAP_SCALE_MAX, 0);
        return;
    }
    const map_view_t v = map_history[--map_history_count];
    map_view_set_full(v.x, v.y, v.scale, v.rotation);
}

void map_view_history_clear() {
    map_history_count = 0;
}

void map_view_set_bounds() {
    const int64_t w = map_width(), h = map_height();
    const int64_t s = map_view.scale;
    // The window is laid out unrotated and the heading is set separately. At scale 100 and width
    // 640, a centre x of 1000000 gives 968000 to 1032000.
    const int64_t x1 = map_view.x - s * w / 2, y1 = map_view.y - s * h / 2;
    view2d_set_window(0, 0, static_cast<int32_t>(w), static_cast<int32_t>(h),
                      static_cast<int32_t>(x1), static_cast<int32_t>(y1),
                      static_cast<int32_t>(x1 + s * w), static_cast<int32_t>(y1 + s * h));
    view2d_set_origin(0, 0);
    view2d_set_heading(map_view.rotation);
}

namespace {
// Runs f with the map's view set, leaving the caller's view and clip as they were.
template <typename F>
void in_map_view(F f) {
    int32_t saved[VIEW2D_WORDS];
    int32_t clip[4];
    view2d_save(saved);
    screen_get_clip(clip);
    map_view_set_bounds();
    f();
    view2d_restore(saved);
    screen_set_clip(clip[0], clip[1], clip[2], clip[3]);
}
}  // namespace

void map_pixel_to_world(int32_t px, int32_t py, int32_t* x, int32_t* y) {
    in_map_view([&] { view2d_screen_to_world(px, py, x, y); });
}

void map_world_to_pixel(int32_t x, int32_t y, int32_t* px, int32_t* py) {
    in_map_view([&] {
        // Two steps: the first applies the view to the world point, the second maps the result to
        // pixels.
        view2d_point p = view2d_transform(x, y);
        view2d_window_to_screen(p.x, p.y, px, py);
    });
}

waypoint* map_pick_at(int32_t px, int32_t py) {
    waypoint* w = nullptr;
    in_map_view([&] { w = waypoint_pick(px, py); });
    return w;
}
