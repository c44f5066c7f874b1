// Route editing on the planner map: picking and dragging waypoints, Ins and Del, the waypoint
// tool box with its letter buttons, and the information box with its digits and type.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "game/drone/drone.h"
#include "game/drone/waypoint.h"
#include "game/gameplay/gameplay.h"
#include "game/menus/fonts.h"
#include "game/menus/frontend.h"
#include "game/menus/maps/planner.h"
#include "game/mission/mission.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/ui/ui.h"

// Edits one selected waypoint through several views: the map, the letter buttons, and the
// information box with its digits. Mouse events, button clicks and digit changes alter the
// waypoint, and the views are then rebuilt from it, with waypoint_toolbox_refresh ending in
// waypoint_info_refresh. The digits work on the shared waypoint_info_ variables, which the refresh
// fills from the waypoint and the edit handlers convert back. Letters are reassigned before the
// buttons are redrawn, because the buttons copy them.
ui_object* waypoint_tool_box = nullptr;
ui_object* waypoint_info_box_object = nullptr;
ui_object* waypoint_info_toggle = nullptr;
ui_object* waypoint_buttons[40] = {};
ui_object* waypoint_insert_button = nullptr;
ui_object* waypoint_delete_button = nullptr;
ui_object* waypoint_title_text = nullptr;
ui_object* waypoint_type_text = nullptr;
ui_object* waypoint_time_text = nullptr;
ui_object* waypoint_leg_text = nullptr;
// Working copies in display units, not the waypoint's own: digits change these, and
// waypoint_info_refresh overwrites them.
int32_t waypoint_info_x = 0, waypoint_info_y = 0, waypoint_info_z = 0, waypoint_info_speed = 0;
// World position of the last press. Both are set to -1 once a drag has left the dead zone; a real
// press is clamped to 0 or more, so it can't be mistaken for that mark.
int32_t mapway_press_x = 0, mapway_press_y = 0;

const char* const planner_type_names[18] = {
    "Not Used",         "Departure",        "Turning",       "Cap Start",     "Target",
    "Unknown Waypoint", "Recon",            "Landing",       "Approach",      "Initial Point",
    "Human turn / easy", "Human defend",    "Human attack",  "Human ambush",  "Human boarding",
    "Deploy",           "Cap End",          "Mine Lay",
};

namespace {

constexpr int32_t METRES_MAX = 319606;  // the world's width in metres
// Rows have 6, 6, 5 and 4 digits; the slots left over stay null, which is why info_value tests
// each one.
ui_object* digit_rows[4][6] = {};       // X, Y, altitude, speed

// True for the first and last waypoint of a route, and for one standing alone. Null gives false,
// so callers check for null themselves.
bool is_end(waypoint* w) {
    return w && (!w->prev || !w->next);
}

// Gives the digits their range, clamps the value into it, and only then redraws, so the digits
// show the clamped number.
void info_value(int32_t* v, ui_object* const* row, int32_t count, int32_t lo, int32_t hi) {
    for (int32_t i = 0; i < count; i++)
        if (row[i]) ui_set_attr(row[i], {{A_WHEEL_MIN, {lo}}, {A_WHEEL_MAX, {hi}}});
    *v = std::clamp(*v, lo, hi);
    for (int32_t i = 0; i < count; i++)
        if (row[i]) ui_refresh(row[i]);
}

void rebuild_and_refresh() {
    // Must come before the tool box refresh, which copies the letters onto the buttons.
    waypoint_reletter();
    map_build_waypoint_lines();
    waypoint_toolbox_refresh();
}

// The waypoint's altitude, raised to the ground under it.
void keep_above_ground(waypoint* w) {
    int32_t ground = terrain_height(w->x, w->y);
    if (w->height < ground) waypoint_set_altitude(w, ground);
}

void drag_to(int32_t x, int32_t y) {
    waypoint* w = waypoint_selected();
    if (!w || is_end(w)) return;
    // Small movements are ignored until the pointer has gone more than four times the map scale
    // along either axis, so a plain click doesn't shift the waypoint. At a scale of 1000 that
    // means over 4000 world units.
    if (mapway_press_x != -1 || mapway_press_y != -1) {
        const int64_t dead = 4ll * map_view.scale;
        if (std::llabs(int64_t(x) - mapway_press_x) <= dead &&
            std::llabs(int64_t(y) - mapway_press_y) <= dead) {
            waypoint_toolbox_refresh();
            return;
        }
        // Switches the dead zone off for the rest of this drag, so the waypoint can be brought
        // back close to where it was pressed.
        mapway_press_x = mapway_press_y = -1;
    }
    waypoint_set_x(w, x);
    waypoint_set_y(w, y);
    if (ui_continuous_move) {
        map_build_waypoint_lines();
    } else {
        // Without continuous movement the route lines stay as they are, and two overlay lines join
        // the neighbours to the pointer. The full rebuild waits for the button's release.
        int32_t px, py, ax, ay;
        map_world_to_pixel(x, y, &px, &py);
        ui_overlay_clear();
        if (w->prev) {
            map_world_to_pixel(w->prev->x, w->prev->y, &ax, &ay);
            ui_overlay_set(0, ax, ay, px, py);
        }
        if (w->next) {
            map_world_to_pixel(w->next->x, w->next->y, &ax, &ay);
            ui_overlay_set(1, px, py, ax, ay);
        }
    }
    waypoint_toolbox_refresh();
}

void on_insert(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) waypoint_insert_click();
}
void on_delete(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) waypoint_delete_click();
}
void on_info_toggle(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    if (ui_get_on(o)) {
        map_ui_show(waypoint_info_box_object);
        waypoint_info_refresh();
    } else {
        ui_set_visible(waypoint_info_box_object, 0);
    }
}
void on_info_box_display(ui_object* o, event* ev) {
    // Keeps the Info toggle in step when the box is shown or hidden by other means than the
    // toggle.
    if (ev->type == EV_DISPLAY && o == waypoint_info_box_object && waypoint_info_toggle)
        if (ui_get_on(waypoint_info_toggle) != (ev->a ? 1 : 0)) waypoint_info_toggle->on = ev->a ? 1 : 0;
}
void on_waypoint_button(ui_object* o, event* ev) {
    if (ev->type == EV_SELECT) waypoint_button_click(ui_get_user_value(o));
}
void on_type(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) waypoint_type_click();
}
// EV_SELECT moves the waypoint as a digit changes; the route lines are rebuilt on EV_STOP.
void on_position_digit(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) {
        waypoint_position_edit();
    } else if (ev->type == EV_STOP) {
        map_build_waypoint_lines();
    }
}
void on_speed_digit(ui_object*, event* ev) {
    if (ev->type != EV_SELECT) return;
    // The stored speed is 432 per knot, the same factor waypoint_info_refresh divides by: 300
    // knots are stored as 129600.
    if (waypoint* w = waypoint_selected()) waypoint_set_speed(w, waypoint_info_speed * 432);
}

// The digits of a row share one variable and differ in the step they add to it. For six digits the
// steps run from 100000 at the left down to 1. The wheel range starts as 0 to 0 and is opened by
// info_value.
void digit_row(ui_object* box, int row, int32_t x, int32_t y, int32_t count, int32_t* variable,
               void (*handler)(ui_object*, event*)) {
    int32_t weight = 1;
    for (int32_t i = 1; i < count; i++) weight *= 10;
    for (int32_t i = 0; i < count; i++, weight /= 10)
        digit_rows[row][i] = ui_object_create(UI_DIGIT, box, "Digit",
                                              {{A_POS, {x + 12 * i, y}},
                                               {A_SIZE, {11, 13}},
                                               {A_STEP, {weight}},
                                               {A_VARIABLE, {variable}},
                                               {A_WHEEL_MIN, {0}},
                                               {A_WHEEL_MAX, {0}},
                                               {A_FONT, {map_small_font()}},
                                               {A_HANDLER, {handler}}});
}

}  // namespace

// --- map events ---

void mapway_notify(const event* ev, int32_t x, int32_t y) {
    // Keeps a drag that runs off the map within the world, so later steps get coordinates from 0
    // to MAP_WORLD_MAX.
    x = std::clamp(x, 0, MAP_WORLD_MAX);
    y = std::clamp(y, 0, MAP_WORLD_MAX);
    if (ev->type == EV_MOUSE_CLICK && ev->a == 1) {
        int32_t px, py;
        // Picking is done in pixels, so the world position is converted back first.
        map_world_to_pixel(x, y, &px, &py);
        waypoint* w = map_pick_at(px, py);
        if (!w) return;
        // Recorded only when a waypoint was hit; drag_to measures its dead zone from here.
        mapway_press_x = x;
        mapway_press_y = y;
        waypoint_select(w);
        waypoint_reletter();
        waypoint_info_refresh();
        waypoint_toolbox_refresh();
    } else if (ev->type == EV_MOUSE_MOVE) {
        mission_changed();
        drag_to(x, y);
    } else if (ev->type == EV_MOUSE_CLICK && ev->a == 0) {
        // drag_to sets x and y alone, so the altitude is checked against the ground here, at the
        // final position and before the views are redrawn.
        if (waypoint* w = waypoint_selected()) keep_above_ground(w);
        ui_overlay_clear();
        map_build_waypoint_lines();
        waypoint_info_refresh();
        waypoint_toolbox_refresh();
    } else if (ev->type == EV_MOUSE_DBL_CLICK) {
        waypoint_info_refresh();
        waypoint_toolbox_refresh();
    } else {
        fatal_error("Invalid EVENT for Notify Map Waypoint", "menus\\maps\\umapway", __LINE__);
    }
}

// --- the boxes ---

void waypoint_tool_box_build(ui_object* map) {
    waypoint_tool_box = map_ui_window(map, "Waypoint Tool Box", 34, 0, 202, 106, nullptr);
    waypoint_insert_button = map_ui_button(waypoint_tool_box, UI_PUSH_BUTTON,
                                           "Waypoint Tool Insert", 22, 2, 38, 18, "Ins", on_insert, 0);
    waypoint_delete_button = map_ui_button(waypoint_tool_box, UI_PUSH_BUTTON,
                                           "Waypoint Tool Delete", 62, 2, 38, 18, "Del", on_delete, 0);
    waypoint_info_toggle = map_ui_button(waypoint_tool_box, UI_TOGGLE, "Waypoint Tool Information",
                                         102, 2, 38, 18, "Info", on_info_toggle, 0);
    // Ten buttons to a row, four rows: button 23 lands in column 3 of row 2, at 62, 62. The user
    // value i is the waypoint's place in the route, which waypoint_button_click receives.
    for (int32_t i = 0; i < 40; i++)
        waypoint_buttons[i] = map_ui_button(waypoint_tool_box, UI_RADIO, "Waypoint Button",
                                            2 + 20 * (i % 10), 22 + 20 * (i / 10), 18, 18, "",
                                            on_waypoint_button, i);
}

void waypoint_info_box(ui_object* map) {
    ui_object* box = waypoint_info_box_object =
        map_ui_window(map, "Waypoint Information Box", 100, 100, 236, 168, nullptr);
    // Limits the box to EV_DISPLAY, the one event its handler acts on.
    ui_set_attr(box, {{A_MASK_ONLY, {EV_DISPLAY}}, {A_HANDLER, {on_info_box_display}}});
    waypoint_title_text = map_ui_text(box, "Title Text", 18, 2, 214, 14, "Waypoint");
    map_ui_text(box, "Position Text", 6, 20, 80, 14, "Position");
    const char* const axes[3] = {"X", "Y", "Z"};
    int32_t* const values[3] = {&waypoint_info_x, &waypoint_info_y, &waypoint_info_z};
    for (int r = 0; r < 3; r++) {
        map_ui_text(box, axes[r], 6, 38 + 18 * r, 14, 14, axes[r]);
        digit_row(box, r, 24, 38 + 18 * r, r == 2 ? 5 : 6, values[r], on_position_digit);
    }
    map_ui_text(box, "Type Label", 110, 38, 40, 14, "Type");
    waypoint_type_text = map_ui_button(box, UI_PUSH_BUTTON, "Type Text", 110, 54, 120, 16,
                                       "Target (Optional)", on_type, 0);
    map_ui_text(box, "Speed Label", 110, 76, 80, 14, "Speed (Kt)");
    digit_row(box, 3, 110, 92, 4, &waypoint_info_speed, on_speed_digit);
    waypoint_time_text = map_ui_text(box, "Travel Time", 6, 118, 226, 14, "Time to this Waypoint: 0s");
    waypoint_leg_text = map_ui_text(box, "Distance", 6, 136, 226, 14, "Length this leg: 0ft");
}

void waypoint_toolbox_refresh() {
    waypoint* sel = waypoint_selected();
    // The selected waypoint decides whose route is shown: if it belongs to another drone, that
    // drone becomes the planner's before the buttons are filled.
    if (sel && sel->owner && sel->owner != planner_drone_get()) drone_select(sel->owner);
    drone* d = planner_drone_get();
    if (!d) {
        ui_set_visible(waypoint_tool_box, 0);
        // The information box is separate from the tool box, so it still has to be brought up to
        // date.
        waypoint_info_refresh();
        return;
    }
    waypoint* w = d->first_waypoint;
    // Walks the buttons and the route together. Buttons left over are hidden and switched off;
    // waypoints beyond the fortieth get no button.
    for (int32_t i = 0; i < 40; i++) {
        ui_object* b = waypoint_buttons[i];
        if (!b) continue;
        if (w) {
            char label[2] = {static_cast<char>(w->letter), 0};
            ui_set_text(b, label);
            ui_set_visible(b, 1);
            ui_set_on(b, w == sel ? 1 : 0);
            w = w->next;
        } else {
            ui_set_visible(b, 0);
            ui_set_on(b, 0);
        }
    }
    // Insert and delete are offered for inner waypoints of this drone only; the route's ends stay
    // fixed.
    const bool movable = sel && sel->owner == d && !is_end(sel);
    ui_set_visible(waypoint_insert_button, movable ? 1 : 0);
    ui_set_visible(waypoint_delete_button, movable ? 1 : 0);
    waypoint_info_refresh();
}

// Gives the type to display, which differs from the stored one only for turning points, judged by
// their neighbours. Later tests override earlier ones: a turning point between a cap start and a
// target shows 9, not the cap end, and one without a successor shows the landing.
int32_t waypoint_shown_type(waypoint* w) {
    if (!w) return 0;
    int32_t shown = w->type;
    if (shown == WP_TURNING) {
        if (w->prev && w->prev->type == WP_CAP_START) shown = WP_CAP_END;
        if (w->next && (w->next->type == WP_TARGET || w->next->type == WP_MINE_LAY)) shown = 9;
        if (!w->next) shown = WP_LANDING;
    }
    return shown;
}

// Types 1 and 15 swap with each other. The rest form one ring: 2, 8, 4, 6, 17, 3, 10, 11, 12, 13,
// 14 and back to 2. Types outside both, such as the derived 9, go to 4 and so enter the ring.
int32_t waypoint_type_cycle(int32_t shown) {
    switch (shown) {
        case 1: return 15;
        case 15: return 1;
        case 2: return 8;
        case 8: return 4;
        case 4: return 6;
        case 6: return 17;
        case 17: return 3;
        case 3: return 10;
        case 10: return 11;
        case 11: return 12;
        case 12: return 13;
        case 13: return 14;
        case 14: return 2;
        default: return 4;
    }
}

void waypoint_info_refresh() {
    waypoint* w = waypoint_selected();
    char text[96];
    if (!w) {
        ui_set_text(waypoint_title_text, "No Waypoint");
        waypoint_info_x = waypoint_info_y = waypoint_info_z = waypoint_info_speed = 0;
        // The four values are all zero at this point, so one of them can stand for the others. The
        // range 0 to 0 keeps the digits from being turned while nothing is selected.
        for (int r = 0; r < 4; r++) info_value(&waypoint_info_x, digit_rows[r], 6, 0, 0);
        ui_set_text(waypoint_type_text, "");
        if (waypoint_info_box_object) ui_refresh(waypoint_info_box_object);
        return;
    }
    waypoint_recalc_selected();
    if (w->type == WP_TARGET || w->type == WP_MINE_LAY) {
        gndobj_entry* e = gameplay_nearest_ground_object(w->x, w->y);
        const object_3d* def = e ? objects3d_get(e->object) : nullptr;
        if (def)
            std::snprintf(text, sizeof text, "Waypoint %c (%s)", w->letter, def->name);
        else
            std::snprintf(text, sizeof text, "Waypoint %c", w->letter);
    } else {
        // Marks the route's ends as fixed, since neither dragging nor the position digits move
        // them. A target or mine lay waypoint takes the branch above and shows the nearest ground
        // object's name instead.
        std::snprintf(text, sizeof text, is_end(w) ? "Waypoint %c (Fixed)" : "Waypoint %c",
                      w->letter);
    }
    ui_set_text(waypoint_title_text, text);
    waypoint_info_x = units_to_metres(w->x);
    waypoint_info_y = units_to_metres(w->y);
    // 256 stored units make one displayed unit of altitude; waypoint_position_edit multiplies by
    // the same number.
    waypoint_info_z = w->height / 256;
    waypoint_info_speed = w->speed / 432;
    info_value(&waypoint_info_x, digit_rows[0], 6, 0, METRES_MAX);
    info_value(&waypoint_info_y, digit_rows[1], 6, 0, METRES_MAX);
    info_value(&waypoint_info_z, digit_rows[2], 5, 0, 99999);
    info_value(&waypoint_info_speed, digit_rows[3], 4, 0, 9999);
    if (w->arrival_time == -1) {
        std::snprintf(text, sizeof text, "Time to this waypoint: not reached");
    } else {
        int64_t t = w->arrival_time;
        // Adds the waits along the route from its first waypoint up to and including this one. A
        // wait unit is 200 ticks, the length of a second in the format below.
        for (waypoint* p = waypoint_first(w); p; p = p->next) {
            t += 200ll * p->wait;
            if (p == w) break;
        }
        // At 200 ticks a second, an hour is 720000 and a minute 12000: 734400 ticks print as
        // 1:01:12.
        std::snprintf(text, sizeof text, "Time to this waypoint: %d:%.2d:%.2d",
                      static_cast<int>(t / 720000), static_cast<int>((t % 720000) / 12000),
                      static_cast<int>((t % 12000) / 200));
    }
    ui_set_text(waypoint_time_text, text);
    // Distances hold 256 units to the foot, so a mile of 5280 feet is 1351680. Both figures drop
    // the fraction: 10000 feet show as 1 mile.
    std::snprintf(text, sizeof text, "Length this leg: %dft (%d miles)", w->leg_distance / 256,
                  w->leg_distance / 1351680);
    ui_set_text(waypoint_leg_text, text);
    const int32_t shown = waypoint_shown_type(w);
    // A type outside the table shows entry 5, "Unknown Waypoint", rather than reading past its
    // end.
    ui_set_text(waypoint_type_text,
                planner_type_names[shown >= 0 && shown < 18 ? shown : 5]);
    if (waypoint_info_box_object) ui_refresh(waypoint_info_box_object);
}

// Puts the new waypoint before the selected one, halfway from its predecessor and at the
// predecessor's altitude. A route's first waypoint has no predecessor, so nothing happens there.
void waypoint_insert_click() {
    waypoint* w = waypoint_selected();
    if (!w || !w->prev) return;
    waypoint* p = w->prev;
    waypoint* n = waypoint_insert_after(p);
    if (!n) return;
    // The sum is taken in 64 bits because two large coordinates could overflow 32 before being
    // halved.
    waypoint_set_position(n, static_cast<int32_t>((int64_t(p->x) + w->x) / 2),
                          static_cast<int32_t>((int64_t(p->y) + w->y) / 2), p->height);
    waypoint_select(n);
    mission_changed();
    rebuild_and_refresh();
}

void waypoint_delete_click() {
    waypoint* w = waypoint_selected();
    if (!w) return;
    // The neighbour is looked up before the deletion, while w's links can still be read. The next
    // waypoint is preferred, then the previous; a waypoint with neither is kept.
    waypoint* n = w->next ? w->next : w->prev;
    if (n) {
        waypoint_delete(w);
        waypoint_select(n);
        mission_changed();
    }
    rebuild_and_refresh();
}

void waypoint_button_click(int32_t i) {
    drone* d = planner_drone_get();
    int32_t n = 0;
    for (waypoint* w = d ? d->first_waypoint : nullptr; w; w = w->next) n++;
    // Refuses an index past the route's end, or past the 40 buttons.
    if (i < 0 || i >= std::min(n, 40)) return;
    waypoint_select_index(i);
    waypoint_toolbox_refresh();
}

void waypoint_type_click() {
    waypoint* w = waypoint_selected();
    if (!w || !mission_planner_option) return;
    // Steps from the type on display, not the stored one: a turning point shown as 9 becomes 4,
    // where its stored 2 would have led to 8.
    const int32_t next = waypoint_type_cycle(waypoint_shown_type(w));
    // Deploying needs a radius, so a zero one gets the default; a radius already set is kept.
    if (next == WP_DEPLOY && w->target_radius == 0)
        waypoint_set_target_radius(w, WAYPOINT_DEFAULT_RADIUS);
    waypoint_set_type(w, next);
    mission_changed();
    waypoint_reletter();
    waypoint_info_refresh();
    map_build_waypoint_lines();
}

void waypoint_position_edit() {
    waypoint* w = waypoint_selected();
    if (!w) return;
    if (is_end(w)) {
        // Puts the waypoint's real position back into the digits, discarding what was entered.
        waypoint_info_refresh();
        return;
    }
    const int32_t x = std::clamp(metres_to_units(waypoint_info_x), 0, MAP_WORLD_MAX);
    const int32_t y = std::clamp(metres_to_units(waypoint_info_y), 0, MAP_WORLD_MAX);
    // The product is formed in 64 bits and capped to fit. The digits' limit of 99999 gives
    // 25599744, well below the cap.
    int32_t z = static_cast<int32_t>(std::min<int64_t>(int64_t(waypoint_info_z) * 256, INT32_MAX));
    const int32_t ground = terrain_height(x, y);
    if (ground > z) {
        z = ground;
        // Shows the raised altitude in the digits too: ground at 12800 turns a lower entry into
        // 50.
        waypoint_info_z = z / 256;
    }
    waypoint_set_position(w, x, y, z);
    mission_changed();
}
