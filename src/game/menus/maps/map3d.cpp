// The planner's small 3D view of a chosen point: from high above ("Sat"), circling it ("Point")
// or flying toward it low ("Fly"), drawn by the "3D View" thread, with its marker on the map.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/menus/fonts.h"
#include "game/menus/maps/planner.h"
#include "game/menus/prefscrn.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/3dvisual/world3d_setup.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"

map3d_camera map3d = {3, MAP_CENTRE, MAP_CENTRE, MAP_CENTRE, MAP_CENTRE, 25600, 0, 0, 0, 0, 0, 25600};
ui_object* map3d_box = nullptr;
ui_object* map3d_graphic = nullptr;
ui_object* map3d_buttons[3] = {};
ui_object* map3d_marker = nullptr;

namespace {

constexpr binary_angle DEG90 = 0x40000000u;
constexpr int32_t NEAR = 0x10000;
constexpr int32_t SPEED_STEP = 0x7d000;
int32_t box_width = 0, box_height = 0;

binary_angle angle_of(double radians) {
    return static_cast<binary_angle>(static_cast<int64_t>(std::llround(radians * 2147483648.0 / M_PI)));
}

void on_mode(ui_object* o, event* ev) {
    if (ev->type == EV_SELECT) map_3d_set_mode(ui_get_user_value(o));
}

bool any_button_visible() {
    for (ui_object* b : map3d_buttons)
        if (b && ui_get_visible(b)) return true;
    return false;
}

void draw_frame(double dt) {
    view3d_params p = front_end_params();
    p.flags &= ~VIEW_CLOUDS;
    view3d_set_params(p);
    map_3d_camera_update(dt);
    if (!ui_get_screen(map3d_graphic)) ui_new_screen(map3d_graphic);
    screen* s = ui_get_screen(map3d_graphic);
    if (s) {
        screen* was = screen_current();
        screen_select(s);
        view3d_set_viewport(0, 0, s->width, s->height);
        viewpoint vp = {map3d.x, map3d.y, map3d.z, {}};
        matrix_from_angles(map3d.yaw, map3d.pitch, map3d.roll, vp.m);
        render_world_view(vp);
        if (was) screen_select(was);
        ui_refresh(map3d_graphic);
    }
    int32_t px, py;
    map_world_to_pixel(map3d.x, map3d.y, &px, &py);
    ui_object_move(map3d_marker, px - 7, py - 4);
    ui_set_visible(map3d_marker, 1);
}

}  // namespace

void map_3d_box(ui_object* map) {
    const int32_t w = map_width(), h = map_height();
    map3d_box = ui_object_create(UI_WINDOW, map, "Map 3D View",
                                 {{A_RECT, {100, 100, 100 + w / 2 - 1, 100 + h / 2 + 19}},
                                  {A_COLOURS, {252}},
                                  {A_DRAGGABLE, {1}},
                                  {A_CLOSE_BOX},
                                  {A_RESIZE_BOX},
                                  {A_VISIBLE, {0}},
                                  {A_MASK_ONLY, {EV_SIZE}},
                                  {A_HANDLER, {map_3d_box_layout}}});
    map3d_graphic = ui_object_create(UI_VIEW, map3d_box, "Map 3D Graphic",
                                     {{A_POS, {1, 1}}, {A_SIZE, {w / 2 - 2, h / 2 - 2}}, {A_PICKABLE, {0}}});
    const char* const labels[3] = {"Sat", "Point", "Fly"};
    const char* const names[3] = {"Map 3D Satalite", "Map 3D Rotation", "Map 3D Random"};
    const int32_t xs[3] = {2, 47, 92};
    for (int i = 0; i < 3; i++) {
        map3d_buttons[i] = map_ui_button(map3d_box, UI_RADIO, names[i], xs[i], h / 2 + 1, 41, 15,
                                         labels[i], on_mode, i + 1);
        if (i == 2) ui_set_on(map3d_buttons[i], 1);
    }
    map3d_marker = ui_object_create(UI_SPRITE, map, "Map Sprite",
                                    {{A_POS, {0, 0}},
                                     {A_SIZE, {18, 12}},
                                     {A_BITMAP, {static_cast<const sprite*>(&map_marker_sprite)}},
                                     {A_PICKABLE, {0}},
                                     {A_VISIBLE, {0}}});
}

void map_3d_set_mode(int32_t mode) {
    if (mode < 1 || mode > 3) return;
    map3d.mode = mode;
    static const int32_t heights[4] = {0, 2560000, 256000, 25600};
    static const binary_angle pitches[4] = {0, 0xc0000000u, 0xd5555555u, 0};
    map3d.height = heights[mode];
    map3d.pitch = pitches[mode];
}

void map_view_wide() {
    map_3d_set_mode(2);
}
void map_view_close() {
    map_3d_set_mode(3);
}
void map_view_focus(int32_t x, int32_t y) {
    if (map3d.mode < 1 || map3d.mode > 3) return;
    map3d.focus_x = std::clamp(x, 0, MAP_WORLD_MAX);
    map3d.focus_y = std::clamp(y, 0, MAP_WORLD_MAX);
}
void map_view_mark(int32_t x, int32_t y) {
    map3d.x = std::clamp(x, 0, MAP_WORLD_MAX);
    map3d.y = std::clamp(y, 0, MAP_WORLD_MAX);
}

void map_3d_camera_update(double dt) {
    map3d_camera& c = map3d;
    if (c.mode == 2) {
        c.heading += static_cast<binary_angle>(static_cast<int64_t>(dt * 268435456.0));
        const double a = static_cast<int32_t>(c.heading) * M_PI / 2147483648.0;
        c.x = c.focus_x + static_cast<int32_t>(std::lround(76800 * std::cos(a)));
        c.y = c.focus_y + static_cast<int32_t>(std::lround(76800 * std::sin(a)));
        c.z = c.height;
        c.yaw = 0u - DEG90 - c.heading;
        return;
    }
    const int64_t dx = int64_t(c.focus_x) - c.x, dy = int64_t(c.focus_y) - c.y;
    if (std::llabs(dx) < NEAR && std::llabs(dy) < NEAR) return;
    const double h_rad = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
    const binary_angle h = angle_of(h_rad);
    if (c.mode == 1) {
        c.x = c.focus_x;
        c.y = c.focus_y;
        c.z = c.height;
        c.yaw = 0;
        return;
    }
    c.yaw = DEG90 - h;
    const double d = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    const int64_t turn = std::llabs(static_cast<int64_t>(static_cast<int32_t>(h - c.heading)));
    int64_t wanted = std::clamp<int64_t>(0x400000 - turn / 16, 0, SPEED_STEP);
    wanted = std::min<int64_t>(wanted, static_cast<int64_t>(d));
    c.speed = static_cast<int32_t>(std::clamp<int64_t>(wanted, int64_t(c.speed) - SPEED_STEP,
                                                      int64_t(c.speed) + SPEED_STEP));
    c.heading = h;
    const double step = c.speed * dt;
    c.x = std::clamp(c.x + static_cast<int32_t>(std::lround(step * std::cos(h_rad))), 0, MAP_WORLD_MAX);
    c.y = std::clamp(c.y + static_cast<int32_t>(std::lround(step * std::sin(h_rad))), 0, MAP_WORLD_MAX);
    c.z = terrain_height(c.x, c.y) + 25600;
}

void map_3d_box_layout(ui_object* o, event* ev) {
    if (ev->type != EV_SIZE) return;
    const int32_t bottom = ui_height(o) - 17;
    const int32_t xs[3] = {2, 45, 90};
    for (int i = 0; i < 3; i++)
        if (map3d_buttons[i] && ui_get_visible(map3d_buttons[i]))
            ui_object_move(map3d_buttons[i], xs[i], bottom);
}

void map_3d_graphic_resize() {
    if (!map3d_box || !map3d_graphic) return;
    box_width = ui_width(map3d_box);
    box_height = ui_height(map3d_box);
    const int32_t w = box_width - 2, h = box_height - 2 - (any_button_visible() ? 18 : 0);
    ui_object_resize(map3d_graphic, std::max(w, 1), std::max(h, 1));
    ui_free_screen(map3d_graphic);
    ui_new_screen(map3d_graphic);
}

void map_3d_thread() {
    while (!map3d_box || !map3d_graphic) thread_sleep(20);
    thread_set_stride(10000);
    for (;;) {
        if (!ui_is_displayed(map3d_graphic)) {
            ui_set_visible(map3d_marker, 0);
            thread_set_stride(10000);
            thread_sleep(100);
            continue;
        }
        thread_set_stride(1000);
        if (world3d_setup_ptr) world3d_init(world3d_setup_ptr);
        frame_time_delta();
        while (ui_is_displayed(map3d_graphic)) {
            const double dt = std::min(frame_time_delta() * 0.005, 0.5);
            draw_frame(dt);
            thread_yield();
            if (ui_width(map3d_box) != box_width || ui_height(map3d_box) != box_height)
                map_3d_graphic_resize();
        }
    }
}
