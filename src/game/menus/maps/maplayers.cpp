// What the planner map's layers hold: the overlay (front shading, gameplay symbols, destroyed
// objects, grid, ILS wedges, compass rose), the waypoint layer's command list, Fit, the point
// data under the pointer and the met box.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/avionics/ils.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/waypoint.h"
#include "game/gameplay/gameplay.h"
#include "game/menus/maps/planner.h"
#include "game/mission/mission.h"
#include "game/netplay/netplay.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

mapway_op mapway_list[MAPWAY_LIST];
int32_t mapway_count = 0;
int32_t point_data_request = 0;
int32_t point_data_x = 0, point_data_y = 0;

namespace {

constexpr int32_t GRID_FINE = 839895;      // 1 km
constexpr int32_t GRID_COARSE = 8398950;   // 10 km
constexpr int32_t GRID_FINE_SCALE = 41994;
constexpr int32_t COLOUR_GRID = 203;
constexpr int32_t COLOUR_ALLIED = 205;
constexpr int32_t COLOUR_ENEMY = 206;
constexpr int32_t COLOUR_COMPASS = 251;
constexpr int32_t COLOUR_SELECTED = 251;
constexpr int32_t COLOUR_OTHERS = 248;

// The routes' list is built by appending; a full list takes nothing more.
void emit(int32_t op, int32_t a = 0, int32_t b = 0) {
    if (mapway_count >= MAPWAY_LIST - 1) return;
    mapway_list[mapway_count++] = {op, a, b};
    mapway_list[mapway_count] = {0, 0, 0};
}

bool target_type(int32_t type) {
    return type == WP_TARGET || type == WP_RECON || type == WP_MINE_LAY;
}

int32_t route_length(const drone* d) {
    int32_t n = 0;
    for (const waypoint* w = d->first_waypoint; w; w = w->next) n++;
    return n;
}

// The three sweeps of one route: lines, then fills, then outlines (with the letters).
void emit_route(const drone* d, bool letters) {
    for (const waypoint* w = d->first_waypoint; w; w = w->next)
        emit(w == d->first_waypoint ? 1 : 2, w->x, w->y);
    for (const waypoint* w = d->first_waypoint; w; w = w->next)
        emit(w == d->first_waypoint ? 8 : target_type(w->type) ? 6 : 7, w->x, w->y);
    for (const waypoint* w = d->first_waypoint; w; w = w->next) {
        emit(w == d->first_waypoint ? 5 : target_type(w->type) ? 3 : 4, w->x, w->y);
        if (letters) emit(9, w->letter);
    }
}

void to_screen(int32_t x, int32_t y, int32_t* sx, int32_t* sy) {
    view2d_point p = view2d_transform(x, y);
    view2d_window_to_screen(p.x, p.y, sx, sy);
}

void screen_line(int32_t colour, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (ui_clip_line(&x1, &y1, &x2, &y2)) gfx_line(colour, x1, y1, x2, y2);
}

// The triangle of a target mark, upright on the screen whatever the map's rotation.
void triangle_points(int32_t sx, int32_t sy, int32_t out[6]) {
    out[0] = sx;
    out[1] = sy - 40 / 3;
    out[2] = sx - 10;
    out[3] = sy + 20 / 3;
    out[4] = sx + 10;
    out[5] = sy + 20 / 3;
}

void draw_triangle(int32_t sx, int32_t sy, int32_t colour, bool filled) {
    int32_t p[6];
    triangle_points(sx, sy, p);
    if (!filled) {
        for (int i = 0; i < 3; i++)
            screen_line(colour, p[2 * i], p[2 * i + 1], p[(2 * i + 2) % 6], p[(2 * i + 3) % 6]);
        return;
    }
    poly_vertex v[3] = {};
    for (int i = 0; i < 3; i++) {
        view2d_screen_to_world(p[2 * i], p[2 * i + 1], &v[i].x, &v[i].y);
        v[i].next = i < 2 ? &v[i + 1] : nullptr;
    }
    view2d_draw_poly_flat(v, 0);
}

void draw_square(int32_t sx, int32_t sy, int32_t colour) {
    screen_line(colour, sx - 8, sy - 8, sx + 8, sy - 8);
    screen_line(colour, sx + 8, sy - 8, sx + 8, sy + 8);
    screen_line(colour, sx + 8, sy + 8, sx - 8, sy + 8);
    screen_line(colour, sx - 8, sy + 8, sx - 8, sy - 8);
}

void world_rect(int32_t x, int32_t y, int32_t hx, int32_t hy, int32_t colour, bool box,
                bool diagonals) {
    if (box) {
        view2d_draw_line(x - hx, y - hy, x + hx, y - hy, colour);
        view2d_draw_line(x + hx, y - hy, x + hx, y + hy, colour);
        view2d_draw_line(x + hx, y + hy, x - hx, y + hy, colour);
        view2d_draw_line(x - hx, y + hy, x - hx, y - hy, colour);
    }
    if (diagonals) {
        view2d_draw_line(x - hx, y - hy, x + hx, y + hy, colour);
        view2d_draw_line(x - hx, y + hy, x + hx, y - hy, colour);
    }
}

void shade(int32_t column, int32_t row, int32_t side, int32_t colour) {
    const int32_t x0 = column << 22, y0 = row << 22;
    if (gameplay_sector_side(x0, y0) != side) return;
    const int64_t r64 = (int64_t(gameplay_front_distance(x0, y0)) + 1) * 2048000;
    const int32_t r = static_cast<int32_t>(std::min<int64_t>(r64, INT32_MAX));
    // The pass has put the view's origin on the sector's centre.
    for (int32_t dx : {-0x100000, 0x100000})
        for (int32_t dy : {-0x100000, 0x100000})
            view2d_draw_disc_quarter(dx, dy, r, static_cast<uint8_t>(colour));
}

void set_origin_on_sector(int32_t column, int32_t row) {
    view2d_set_origin((column << 22) + 0x200000, (row << 22) + 0x200000);
}

const char* nearest_object_name(int32_t x, int32_t y) {
    gndobj_entry* e = gameplay_nearest_ground_object(x, y);
    if (!e) return nullptr;
    const object_3d* def = objects3d_get(e->object);
    return def ? def->name : nullptr;
}

}  // namespace

// --- the overlay ---

void map_overlay_shade_allied(int32_t column, int32_t row) {
    shade(column, row, 1, COLOUR_ALLIED);
}

void map_overlay_shade_enemy(int32_t column, int32_t row) {
    shade(column, row, 2, COLOUR_ENEMY);
}

void map_overlay_symbols(int32_t column, int32_t row) {
    if (column < 0 || column >= GAMEPLAY_SECTORS || row < 0 || row >= GAMEPLAY_SECTORS) return;
    gameplay_sector& s = gameplay_sector_grid[column][row];
    const int32_t side = s.side & 7;
    if (side != 1 && side != 2) return;
    const int32_t colour = side == 1 ? COLOUR_ALLIED : COLOUR_ENEMY;
    const bool allied = side == 1;
    for (int32_t kind = GP_AAA; kind <= GP_EXTRA; kind++) {
        int32_t count = 0;
        gameplay_object** slots = gameplay_kind_slots(s, kind, &count);
        if (!slots) continue;
        for (int32_t k = 0; k < count; k++) {
            const gameplay_object* o = slots[k];
            if (!o || o->kind != kind) continue;
            switch (kind) {
                case GP_AAA:
                    if (map_keys[allied ? 6 : 10]) view2d_draw_circle(o->x, o->y, 0x2f7800, colour);
                    break;
                case GP_SAM:
                    if (map_keys[allied ? 7 : 11]) view2d_draw_circle(o->x, o->y, 0x76ac00, colour);
                    break;
                case GP_TANKS:
                case GP_APC:
                    if (map_keys[allied ? 9 : 14])
                        world_rect(o->x, o->y, 0x3200, 0x1900, colour, true, false);
                    break;
                case GP_RECON:
                    world_rect(o->x, o->y, 0x3e800, 0x3e800, colour, true, true);
                    break;
                case GP_LASER:
                    world_rect(o->x, o->y, 0xc800, 0xc800, colour, true, true);
                    break;
                case GP_KEEP:
                    world_rect(o->x, o->y, 0xc800, 0xc800, colour, false, true);
                    break;
                default:
                    world_rect(o->x, o->y, 0xc800, 0xc800, colour, true, false);
                    break;
            }
        }
    }
}

void map_overlay_draw() {
    screen* s = map_surfaces[SURF_OVERLAY];
    if (!s) return;
    screen* was = screen_current();
    screen_select(s);
    map_view_set_bounds();
    bool stale = false;
    for (int pass = 1; pass <= 2 && !stale; pass++)
        for (int32_t row = 0; row < GAMEPLAY_SECTORS && !stale; row++)
            for (int32_t column = 0; column < GAMEPLAY_SECTORS; column++) {
                map_layer_yield();
                // A newer request makes this drawing stale: it is given up at once.
                if (map_request[LAYER_OVERLAY] != 1) {
                    stale = true;
                    break;
                }
                if (map_keys[15]) {
                    set_origin_on_sector(column, row);
                    if (pass == 1)
                        map_overlay_shade_allied(column, row);
                    else
                        map_overlay_shade_enemy(column, row);
                    view2d_set_origin(0, 0);
                }
                if (pass == 2) map_overlay_symbols(column, row);
            }
    if (!stale) {
        int32_t x, y;
        for (int32_t n = 0; destroy_list_get(n, &x, &y); n++) view2d_draw_circle(x, y, 10000, 1);
    }
    if (was) screen_select(was);
}

void map_overlay_grid() {
    const int32_t step_fine = map_view.scale < GRID_FINE_SCALE ? GRID_FINE : 0;
    for (int32_t step : {step_fine, map_view.scale < MAP_SCALE_MAX ? GRID_COARSE : 0}) {
        if (!step) continue;
        for (int64_t v = 0; v <= MAP_WORLD_MAX; v += step) {
            const int32_t p = static_cast<int32_t>(v);
            view2d_draw_line(p, 0, p, MAP_WORLD_MAX, COLOUR_GRID);
            view2d_draw_line(0, p, MAP_WORLD_MAX, p, COLOUR_GRID);
        }
    }
}

int32_t map_ils_base(int32_t heading) {
    if (heading <= 45 || heading > 315) return 354;
    if (heading <= 135) return 84;
    if (heading <= 225) return 174;
    return 264;
}

void map_overlay_ils() {
    const int32_t count = std::min<int32_t>(ils_get_airfield_count(), ILS_AIRFIELDS);
    for (int32_t i = 0; i < count; i++) {
        const ils_airfield& a = ils_airfields[i];
        if (!a.in_use) continue;
        const runway_beacon* best = nullptr;
        uint32_t best_diff = 0;
        for (const runway_beacon& b : a.beacons) {
            if (b.object != ILS_BEACON_OBJECT) continue;
            const uint32_t d = static_cast<uint32_t>(b.heading - static_cast<binary_angle>(wind_direction));
            const uint32_t diff = std::min(d, 0u - d);
            if (!best || diff < best_diff) {
                best = &b;
                best_diff = diff;
            }
        }
        if (!best) continue;
        const int32_t heading = static_cast<int32_t>((uint64_t(best->heading) * 360) >> 32);
        const int32_t base = map_ils_base(heading);
        poly_vertex v[12] = {};
        for (int k = 0; k < 11; k++) {
            const double a_rad = (base + 1 + k) * M_PI / 180.0;
            v[k].x = best->x - static_cast<int32_t>(std::lround(0x11cd000 * std::sin(a_rad)));
            v[k].y = best->y - static_cast<int32_t>(std::lround(0x11cd000 * std::cos(a_rad)));
            v[k].next = &v[k + 1];
        }
        v[11].x = best->x;
        v[11].y = best->y;
        view2d_draw_poly_stipple(v, 1);
    }
}

void map_overlay_compass() {
    const int32_t w = map_width(), h = map_height();
    int32_t saved[VIEW2D_WORDS];
    view2d_save(saved);
    view2d_set_window(3 * w / 4, h - w / 4, w / 4, w / 4, -0xc800, -0xc800, 0xc800, 0xc800);
    view2d_set_origin(0, 0);
    view2d_set_heading(map_view.rotation);
    view2d_draw_line(0, -0x3200, 0, 0xc800, COLOUR_COMPASS);
    view2d_draw_circle(0, 0, 0x2800, COLOUR_COMPASS);
    view2d_draw_line(-0x3200, 0, 0x3200, 0, COLOUR_COMPASS);
    view2d_restore(saved);
}

// --- the waypoint layer ---

drone* map_selected_drone() {
    if (game_mode == 2 || game_mode == 6) {
        task* first = task_first();
        drone* d = first ? task_first_drone(first) : nullptr;
        if (d && two_player_number == 2) d = d->next;
        return d;
    }
    return planner_drone_get();
}

void mapway_clear() {
    mapway_count = 0;
    mapway_list[0] = {0, 0, 0};
}

void map_build_waypoint_lines() {
    mapway_clear();
    drone* selected = map_selected_drone();
    emit(11);
    task* t = task_planner_current();
    if (t) {
        // The selected route is always drawn whole: the others take only what it leaves.
        int32_t room = MAPWAY_LIST - 2 - (selected ? 1 + 4 * route_length(selected) : 0);
        if (map_keys[3])
            for (drone* d = t->first; d; d = d->next) {
                if (d == selected || !d->first_waypoint) continue;
                const int32_t need = 3 * route_length(d);
                if (need > room) continue;
                room -= need;
                emit_route(d, false);
            }
        if (selected) {
            emit(10);
            emit_route(selected, true);
        }
    }
    map_redraw_waypoints();
}

void mapway_draw(int32_t mode) {
    const bool full = mode == 1;
    const int32_t radius = static_cast<int32_t>(std::min<int64_t>(8ll * map_view.scale, INT32_MAX));
    int32_t colour = COLOUR_OTHERS;
    bool on = map_keys[3] != 0;
    int32_t pen_x = 0, pen_y = 0;
    for (int32_t i = 0; i < MAPWAY_LIST; i++) {
        const mapway_op& e = mapway_list[i];
        if (e.op == 0) return;
        int32_t sx = 0, sy = 0;
        if (e.op >= 1 && e.op <= 8) to_screen(e.a, e.b, &sx, &sy);
        switch (e.op) {
            case 1:
                break;
            case 2:
                if (on) {
                    int32_t px, py;
                    to_screen(pen_x, pen_y, &px, &py);
                    if (full) {
                        view2d_draw_line(pen_x, pen_y, e.a, e.b, colour);
                    } else {
                        const double dx = sx - px, dy = sy - py, len = std::hypot(dx, dy);
                        if (len >= 8)
                            screen_line(colour, px, py, px + static_cast<int32_t>(dx * 8 / len),
                                        py + static_cast<int32_t>(dy * 8 / len));
                    }
                }
                break;
            case 3:
                if (on) draw_triangle(sx, sy, colour, false);
                break;
            case 4:
                if (on) view2d_draw_circle(e.a, e.b, radius, colour);
                break;
            case 5:
                if (on) draw_square(sx, sy, colour);
                break;
            case 6:
                if (on && full) draw_triangle(sx, sy, 0, true);
                break;
            case 7:
                if (on && full) view2d_draw_disc(e.a, e.b, radius, 0);
                break;
            case 8:
                if (on && full) gfx_fill_rect_clipped(sx - 8, sy - 8, sx + 8, sy + 8, 0);
                break;
            case 9:
                if (on) {
                    int32_t px, py;
                    to_screen(pen_x, pen_y, &px, &py);
                    gfx_draw_glyph_large(e.a & 0x7f, px - 2, py - 3, colour);
                }
                break;
            case 10:
                colour = COLOUR_SELECTED;
                on = map_keys[2] != 0;
                break;
            case 11:
                colour = COLOUR_OTHERS;
                on = map_keys[3] != 0;
                break;
            case 12:
            case 13:
                // Direction arrows: nothing builds them.
                break;
            default:
                fatal_error("Unknown Waypoint Redraw Command", "menus\\maps\\maplayers", __LINE__);
                return;
        }
        if (e.op >= 1 && e.op <= 8) {
            pen_x = e.a;
            pen_y = e.b;
        }
    }
}

void map_waypoint_bounds() {
    int64_t x1 = INT64_MAX, y1 = INT64_MAX, x2 = INT64_MIN, y2 = INT64_MIN;
    for (int32_t i = 0; i < mapway_count && mapway_list[i].op; i++) {
        const mapway_op& e = mapway_list[i];
        if (e.op != 1 && e.op != 2) continue;
        x1 = std::min<int64_t>(x1, e.a);
        x2 = std::max<int64_t>(x2, e.a);
        y1 = std::min<int64_t>(y1, e.b);
        y2 = std::max<int64_t>(y2, e.b);
    }
    if (x1 > x2) {
        x1 = y1 = 0;
        x2 = y2 = MAP_WORLD_MAX;
    }
    const double sx = static_cast<double>(x2 - x1) / map_width();
    const double sy = static_cast<double>(y2 - y1) / map_height();
    const double scale = std::min(1.5 * std::max(sx, sy), static_cast<double>(MAP_SCALE_MAX));
    map_view_history_clear();
    map_view_set_full(static_cast<int32_t>((x1 + x2) / 2), static_cast<int32_t>((y1 + y2) / 2),
                      static_cast<int32_t>(scale), 0);
}

// --- units, met box, point data ---

int32_t metres_to_units(int32_t metres) {
    return static_cast<int32_t>(int64_t(metres) * 839895 / 1000);
}

int32_t units_to_metres(int32_t units) {
    return static_cast<int32_t>((int64_t(units) + 128) * 1000 / 839895);
}

void map_met_refresh() {
    static const char* const weather[4] = {"Clear", "Overcast", "Light Fog", "Thick Fog"};
    char text[32];
    std::snprintf(text, sizeof text, "%d Kts", wind_speed);
    ui_set_text(met_values[0], text);
    int32_t degrees = static_cast<int32_t>((uint64_t(static_cast<uint32_t>(wind_direction)) * 360) >> 32);
    std::snprintf(text, sizeof text, "%d Degs", degrees);
    ui_set_text(met_values[1], text);
    std::snprintf(text, sizeof text, "%s",
                  weather_condition >= 0 && weather_condition < 4 ? weather[weather_condition] : "");
    ui_set_text(met_values[2], text);
}

void map_point_data_text(int32_t x, int32_t y, char* out, int size) {
    x = std::clamp(x, 0, MAP_WORLD_MAX);
    y = std::clamp(y, 0, MAP_WORLD_MAX);
    int n = std::snprintf(out, static_cast<size_t>(size), "Ground Height: %6d feet\n",
                          terrain_height(x, y) / 256);
    thread_yield_if_due();
    const int32_t side = gameplay_sector_side(x, y);
    n += std::snprintf(out + n, static_cast<size_t>(std::max(0, size - n)), "Teritory: %s\n",
                       side == 1 ? "Allied" : side == 2 ? "Enemy" : "Neutral");
    thread_yield_if_due();
    const char* name = nearest_object_name(x, y);
    std::snprintf(out + std::min(n, size), static_cast<size_t>(std::max(0, size - n)),
                  "Object: %s", name ? name : "No Object");
}

void map_point_data_thread() {
    thread_set_stride(10);
    while (!point_data_text) thread_sleep(20);
    thread_wait_for(&point_data_request);
    for (;;) {
        point_data_request = 2;
        int32_t x, y;
        map_pixel_to_world(point_data_x, point_data_y, &x, &y);
        char text[160];
        map_point_data_text(x, y, text, sizeof text);
        ui_set_text(point_data_text, text);
        if (point_data_request == 2) point_data_request = 0;
        thread_yield();
    }
}
