// The Map Screen: its children, the five surfaces, the three layer threads with their request
// words, the compositing on the display thread, the pointer, the mouse on the map and the tool
// box's commands.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "game/menus/brief.h"
#include "game/menus/debrief.h"
#include "game/menus/netscreens.h"
#include "game/menus/fonts.h"
#include "game/menus/frontend.h"
#include "game/menus/maps.h"
#include "game/menus/maps/planner.h"
#include "game/menus/objects.h"
#include "game/mission/dbrecord.h"
#include "game/mission/mission.h"
#include "game/netplay/modem.h"
#include "game/drone/drone.h"
#include "game/drone/waypoint.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/world3d.h"
#include "library/3dvisual/planmap.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/graphics/view2d.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Draws the map as three layers on three threads and joins them when the map window is asked to
// draw. A redraw function prepares a layer's surface and sets its request word to 2; the thread
// sets the word to 1 while it draws and to 0 when done, and raises the layer's finished mark. The
// compositor lays the overlay over the ground, the routes over that, and blits the result. Mouse
// drags and tool commands change the view or the tool mode, and a changed view comes back as new
// redraw requests. Words, marks and surfaces are shared between the threads, so the order in which
// they are set matters.
ui_object* map_screen = nullptr;
int32_t map_request[MAP_LAYERS] = {};
int32_t map_finished[MAP_LAYERS] = {};
// Non-zero while the final surface holds a finished route layer. A waypoint redraw then knows it
// must put the composite back once, and later requests in the same burst skip the copy.
int32_t map_final_valid = 0;
int32_t map_ground_yield_first = 0;
screen* map_surfaces[5] = {};
// Holds the command number of the active tool: 1 zoom, 4 rotate, 7 waypoints, 0 none. The mouse
// code and the pointer choice both compare against these numbers.
int32_t map_tool_mode = 0;
// Says what the held button is doing: 0 nothing, 1 a zoom box, 4 a rotation, 5 a recentring press,
// 7 a waypoint edit. It is set at the press, so a drag ends as it began even if the tool mode
// changes meanwhile.
int32_t map_drag_state = 0;
sprite map_marker_sprite = {};
int (*map_layer_yield)() = thread_yield_if_due;

ui_object* map_tool_box = nullptr;
ui_object* map_save_button = nullptr;
ui_object* map_exit_button = nullptr;
ui_object* map_debrief_exit_button = nullptr;
ui_object* met_box = nullptr;
ui_object* met_values[3] = {};
ui_object* point_data_box = nullptr;
ui_object* point_data_text = nullptr;

namespace {

sprite overlay_sprite = {};
sprite waypoint_sprite = {};
// Filled from the first four entries of tool_buttons, so the index order is fixed by that table;
// map_tool_reset relies on index 3 being Disable.
ui_object* tool_radios[4] = {};  // Zoom, Rotate, Way, Disable

// Drag: the press pixel, the pending zoom scale, the rotation's start angle.
int32_t press_px = 0, press_py = 0;
int32_t pending_scale = 0;
binary_angle start_angle = 0;

// The sprite borrows the surface's pixels and copies nothing, so it shows whatever is drawn there
// later, and it must be cleared when the surface is destroyed.
void set_surface_sprite(sprite& s, const screen* from) {
    s = {from->width, from->height, 0, 0, from->pixels};
}

// Copies row by row because each surface has its own stride, width plus extra. Only the area
// common to both is copied, and a missing surface makes the call do nothing.
void copy_surface(screen* to, const screen* from) {
    if (!to || !from) return;
    for (int32_t y = 0; y < std::min(to->height, from->height); y++)
        std::memcpy(to->pixels + y * (to->width + to->extra),
                    from->pixels + y * (from->width + from->extra),
                    static_cast<size_t>(std::min(to->width, from->width)));
}

// Draws into a surface on the calling thread with the map's view, then gives the thread its
// screen back.
template <typename F>
void draw_on(screen* s, F f) {
    // When the thread had no screen before, there is nothing to give back and s stays selected.
    screen* was = screen_current();
    screen_select(s);
    map_view_set_bounds();
    f();
    if (was) screen_select(was);
}

void map_exit(ui_object*, event* ev) {
    if (ev->type != EV_SELECT) return;
    brief_speech_stop();
    ui_screen_back();
}

void debrief_exit(ui_object*, event* ev) {
    // Outside game mode 0 the exit leads to the two player screen, and the ordinary Exit button
    // takes over again from the debriefing's.
    if (ev->type != EV_SELECT) return;
    if (game_mode == 0) {
        debrief_layout_buttons();
        return;
    }
    // Over a cable or modem the partner leaves its debriefing too, unless this is its own press.
    if (networked && !modem_current().exit_from_partner) pair_send_menu_choice(20, nullptr);
    brief_speech_stop();
    ui_screen_show(two_player_screen);
    // Both buttons occupy the same rectangle in the corner of the map, so one is hidden whenever
    // the other is shown.
    ui_set_visible(map_exit_button, 1);
    ui_set_visible(map_debrief_exit_button, 0);
}

void met_box_build(ui_object* map) {
    met_box = map_ui_window(map, "Met Box", 10, 10, 210, 90, "Meteorological Information");
    const char* const labels[3] = {"Wind Strength      :", "Wind Direction      :",
                                   "Weather condition  :"};
    // The rows are 20 pixels apart, at y 22, 42 and 62. The values read "Unknown" until something
    // fills them in; the Met command calls map_met_refresh just before it shows the box.
    for (int i = 0; i < 3; i++) {
        map_ui_text(met_box, "Met Label", 6, 22 + 20 * i, 120, 16, labels[i]);
        met_values[i] = map_ui_text(met_box, "Met Value", 130, 22 + 20 * i, 76, 16, "Unknown");
    }
}

void point_data_box_build(ui_object* map) {
    point_data_box = map_ui_window(map, "Point Data Box", 10, 10, 180, 75, "Point Data");
    point_data_text = map_ui_text(point_data_box, "Point Data Text", 4, 18, 172, 54, "");
}

// One entry of the tool box. The command travels as the button's user value and is what
// map_tool_run switches on.
struct tool_button {
    const char* label;
    const char* name;
    int32_t type;
    int32_t command;
};
// The order is also the layout, two to a row, and the four radio buttons must stay first because
// tool_box_build files entries 0 to 3 as the radios and switches entry 3 on.
const tool_button tool_buttons[14] = {
    {"Zoom", "Map Zoom", UI_RADIO, 1},          {"Rotate", "Map Rotate", UI_RADIO, 4},
    {"Way", "Map Waypoint", UI_RADIO, 7},       {"Disable", "No Tool", UI_RADIO, 0},
    {"Back", "Map Zoom Out", UI_PUSH_BUTTON, 2}, {"Fit", "Map Fit", UI_PUSH_BUTTON, 3},
    {"Key", "Map Key Button", UI_PUSH_BUTTON, 6}, {"Met", "Map Met Button", UI_PUSH_BUTTON, 8},
    {"3D", "Map 3D", UI_PUSH_BUTTON, 17},        {"Pay", "Map Payload", UI_PUSH_BUTTON, 18},
    {"Point", "Map Point Data", UI_PUSH_BUTTON, 9}, {"Task", "Map Task Button", UI_PUSH_BUTTON, 21},
    {"Save", "Save", UI_PUSH_BUTTON, 19},        {"Restore", "Restore", UI_PUSH_BUTTON, 28},
};

void tool_box_build(ui_object* map) {
    int32_t w = map_width();
    map_tool_box = ui_object_create(UI_WINDOW, map, "Map Tool Box",
                                    {{A_RECT, {w - 82, 40, w - 1, 200}},
                                     {A_COLOURS, {252}},
                                     {A_VISIBLE, {mission_planner_option ? 1 : 0}}});
    map_ui_text(map_tool_box, "Map Tool Box Title", 2, 2, 78, 14, "Map Tool Box");
    for (int i = 0; i < 14; i++) {
        const tool_button& b = tool_buttons[i];
        // Even entries go in the left column and odd ones in the right. Entry 5, Fit, lands at x
        // 42 and y 17 + 20 * 2 = 57; the last row starts at y 137 and still ends inside the box.
        int32_t x = (i % 2) ? 42 : 2, y = 17 + 20 * (i / 2);
        ui_object* o = map_ui_button(map_tool_box, b.type, b.name, x, y, 39, 19, b.label,
                                     map_tool_command, b.command);
        if (i < 4) tool_radios[i] = o;
        if (i == 3) ui_set_on(o, 1);
        if (b.command == 19) map_save_button = o;
    }
}

// Called through mission_dirty_hook, so the Save button shows by its colour whether the mission
// has unsaved edits. The test covers calls made before the tool box exists.
void mission_dirty_colour(int32_t dirty) {
    if (map_save_button) ui_set_colours(map_save_button, dirty ? 0xf7f7f7f7u : 0xf9f9f9f9u);
}

// What a mission load asks of the planner once its routes are built.
void mission_loaded_into_planner() {
    map_build_waypoint_lines();
    thread_yield_if_due();
    waypoint_reletter();
    thread_yield();
    waypoint_recalc_all();
    thread_yield();
    waypoint_toolbox_refresh();
    thread_yield();
    waypoint_info_refresh();
    thread_yield();
    maptask_refresh(1);
}

// The layer threads share their start: wait for the map, the surface and the request word.
void layer_thread_start(int layer, screen* const* surface) {
    thread_wait_on(&ui_root_made);
    while (!map_screen) thread_sleep(10);
    while (!*surface) thread_sleep(10);
    thread_wait_for(&map_request[layer]);
    screen_select(*surface);
    thread_set_stride(1000);
}

void layer_thread_loop(int layer, void (*draw)()) {
    for (;;) {
        // While the map is hidden no pass is run, but requests made meanwhile stay in the request
        // words and are drawn once it is displayed again.
        if (!map_screen->displayed) {
            thread_wait_on(&map_screen->displayed);
            thread_yield();  // the standing wait: until the request word is non-zero
        } else {
            map_layer_pass(layer, draw);
        }
        thread_yield();
    }
}

void ground_thread() {
    layer_thread_start(LAYER_GROUND, &map_surfaces[SURF_GROUND]);
    ui_flush_layout();
    layer_thread_loop(LAYER_GROUND, map_ground_draw);
}
void overlay_thread() {
    layer_thread_start(LAYER_OVERLAY, &map_surfaces[SURF_OVERLAY]);
    layer_thread_loop(LAYER_OVERLAY, map_overlay_draw);
}
void waypoint_thread() {
    layer_thread_start(LAYER_WAYPOINTS, &map_surfaces[SURF_WAYPOINT]);
    layer_thread_loop(LAYER_WAYPOINTS, map_waypoint_draw);
}

// Runs as an exit handler. Emptying the slots makes later redraw requests skip their drawing, and
// the two sprites and the window's screen are reset because they point into the destroyed
// surfaces.
void map_screen_free() {
    for (screen*& s : map_surfaces) {
        if (s) screen_destroy(s);
        s = nullptr;
    }
    overlay_sprite = {};
    waypoint_sprite = {};
    if (map_screen) ui_set_screen(map_screen, nullptr);
}

// Half the side of the smallest zoom box, a thirty-second of the display: 20 pixels for a width of
// 640, so the box is a sixteenth of the display across.
int32_t to_pixel_half(int32_t v) {
    return v / 32;
}

// The rotation preview: the compass cross and the selected route, turned by delta.
void rotation_preview(binary_angle delta) {
    ui_overlay_clear();
    const binary_angle saved = map_view.rotation;
    // The rotation is changed only for the length of this function, because map_world_to_pixel
    // reads it from map_view. It must be restored before returning, or the next drag step would
    // add its delta to an already turned map.
    map_view.rotation = saved + delta;
    int slot = 0;
    // The compass cross in the compass window.
    int32_t w = map_width(), h = map_height();
    // The compass sits in a square a quarter of the width wide, in the bottom right corner. On a
    // 640 by 480 display that gives the centre (560, 400) and a radius of 80.
    int32_t cx = 3 * w / 4 + w / 8, cy = h - w / 4 + w / 8, r = w / 8;
    // The cast to a signed number maps the full binary circle onto -pi to pi, with 2147483648
    // units to pi. A positive angle turns the cross anticlockwise, since y is subtracted to suit a
    // display whose rows run downwards.
    double a = static_cast<double>(static_cast<int32_t>(map_view.rotation)) * M_PI / 2147483648.0;
    double s = std::sin(a), c = std::cos(a);
    auto turn = [&](double x, double y, int32_t* px, int32_t* py) {
        *px = cx + static_cast<int32_t>(std::lround(x * c - y * s));
        *py = cy - static_cast<int32_t>(std::lround(x * s + y * c));
    };
    int32_t x1, y1, x2, y2;
    turn(0, -r / 4.0, &x1, &y1);
    turn(0, r, &x2, &y2);
    ui_overlay_set(slot++, x1, y1, x2, y2);
    turn(-r / 4.0, 0, &x1, &y1);
    turn(r / 4.0, 0, &x2, &y2);
    ui_overlay_set(slot++, x1, y1, x2, y2);
    // The selected drone's route: ops 1 and 2 after op 10.
    bool selected = false;
    int32_t pen_x = 0, pen_y = 0;
    // Walks the route drawing list with a pen: op 1 only moves it, op 2 draws a line from the old
    // place to the new. Op 11 ends the selected part and op 0 ends the list. The walk also stops
    // when the overlay has no line slots left, which cuts a long route short.
    for (int32_t i = 0; i < mapway_count && slot < UI_OVERLAY_LINES; i++) {
        const mapway_op& op = mapway_list[i];
        if (op.op == 0) break;
        if (op.op == 10) selected = true;
        if (op.op == 11) selected = false;
        if (!selected || (op.op != 1 && op.op != 2)) continue;
        int32_t px, py;
        map_world_to_pixel(op.a, op.b, &px, &py);
        if (op.op == 2) ui_overlay_set(slot++, pen_x, pen_y, px, py);
        pen_x = px;
        pen_y = py;
    }
    map_view.rotation = saved;
}

// Sends the following mouse events to the map even when the pointer leaves it, so that the release
// which ends a drag is not lost. The release branch gives the capture up.
void capture() {
    ui_captured_object = map_screen;
}

}  // namespace

// --- small builders the planner's boxes share ---

// The boxes are small: their labels are in the 5 x 9 font, set proportionally from each glyph's
// inked columns.
const font* map_small_font() {
    // Both the widths and the font are static because the font keeps a pointer to the widths and
    // callers keep a pointer to the font. The initialiser runs once, at the first call.
    static uint8_t widths[256];
    static font f = [] {
        for (int c = 0; c < 256; c++) {
            int last = -1;
            if (c < 128)
                for (int r = 0; r < 9; r++)
                    for (int k = 0; k < 8; k++)
                        if (font_5x9_glyphs[static_cast<size_t>(c) * 9 + r] & (0x80 >> k))
                            last = std::max(last, k);
            // The width reaches just past the rightmost inked column: ink as far as column 3 gives
            // 4. A glyph without ink, such as a space, gets 3, and so does each code from 128 up,
            // whose glyph is not read.
            widths[c] = static_cast<uint8_t>(last < 0 ? 3 : last + 1);
        }
        return font{font_5x9.glyph, font_5x9.advance_m1, font_5x9.height_m1, FONT_PROPORTIONAL,
                    widths};
    }();
    return &f;
}

// Takes a size, while the rectangle wants inclusive corners, hence the minus one: x 10 with w 210
// ends at 219. The window starts hidden, and map_ui_show brings it up.
ui_object* map_ui_window(ui_object* parent, const char* name, int32_t x, int32_t y, int32_t w,
                         int32_t h, const char* title) {
    ui_object* box = ui_object_create(UI_WINDOW, parent, name,
                                      {{A_RECT, {x, y, x + w - 1, y + h - 1}},
                                       {A_COLOURS, {252}},
                                       {A_DRAGGABLE, {1}},
                                       {A_CLOSE_BOX},
                                       {A_VISIBLE, {0}}});
    if (title) map_ui_text(box, "Title", 18, 2, w - 22, 14, title);
    return box;
}

ui_object* map_ui_text(ui_object* parent, const char* name, int32_t x, int32_t y, int32_t w,
                       int32_t h, const char* text) {
    return ui_object_create(UI_TEXT, parent, name,
                            {{A_POS, {x, y}},
                             {A_SIZE, {w, h}},
                             {A_FONT, {map_small_font()}},
                             {A_TEXT, {text}},
                             {A_TRANSPARENT, {1}},
                             {A_PICKABLE, {0}}});
}

// The value is stored with the button, so one handler can serve many buttons and tell them apart
// with ui_get_user_value, as map_tool_command does.
ui_object* map_ui_button(ui_object* parent, int32_t type, const char* name, int32_t x, int32_t y,
                         int32_t w, int32_t h, const char* label, void (*handler)(ui_object*, event*),
                         int32_t value) {
    return ui_object_create(type, parent, name,
                            {{A_POS, {x, y}},
                             {A_SIZE, {w, h}},
                             {A_TEXT, {label}},
                             {A_FONT, {map_small_font()}},
                             {A_USER_VALUE, {value}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_HANDLER, {handler}}});
}

void map_ui_show(ui_object* box) {
    if (!box) return;
    ui_set_visible(box, 1);
    ui_raise(box);
}

// --- the screen ---

void mapscrn_create() {
    int32_t w = map_width(), h = map_height();
    // The object must be in map_screen before map_screen_build runs, because map_screen_init
    // attaches the final surface through that variable and not through its parameter.
    map_screen = ui_object_create(UI_VIEW, root_object, "Map Screen",
                                  {{A_RECT, {0, 0, w - 1, h - 1}},
                                   {A_OWNER_DRAWN, {1}},
                                   {A_VISIBLE, {0}},
                                   {A_HANDLER, {map_ground_event}}});
    map_screen_build(map_screen);
    map_exit_button = map_ui_button(map_screen, UI_PUSH_BUTTON, "Map exit button", w - 55, h - 15,
                                    55, 15, "Exit", map_exit, 0);
    map_debrief_exit_button = map_ui_button(map_screen, UI_PUSH_BUTTON, "Debrief exit button",
                                            w - 55, h - 15, 55, 15, "Exit", debrief_exit, 0);
    ui_set_visible(map_debrief_exit_button, 0);
    // The hooks are set last, once the boxes and buttons their functions touch have been built.
    weapons_loadout = payload_apply_loadout;
    mission_dirty_hook = mission_dirty_colour;
    mission_planner_hook = mission_loaded_into_planner;
}

void map_screen_build(ui_object* map) {
    ui_set_attr(map, {{A_COLOURS, {0}}});
    map_view = {MAP_SCALE_MIN, MAP_CENTRE, MAP_CENTRE, 0};
    map_view_history_clear();
    map_view_clamp();
    // At this point there are no surfaces yet, so the call clears nothing and only leaves the
    // three request words at 2. The layer threads started by map_screen_init find their first
    // drawing already asked for.
    map_redraw_all();
    map_screen_init();
    tool_box_build(map);
    mapkey_box(map);
    waypoint_tool_box_build(map);
    waypoint_info_box(map);
    map_3d_box(map);
    payload_screen(map);
    met_box_build(map);
    maptask_box(map);
    point_data_box_build(map);
    brief_build_controls(map);
    debrief_build_question_box(map);
}

void map_screen_init() {
    int32_t w = map_width(), h = map_height();
    for (screen*& s : map_surfaces) {
        s = screen_create(w, h);
        // Clears the whole stride, padding included, so that a composite made before the first
        // drawing shows no stray pixels.
        std::memset(s->pixels, 0, static_cast<size_t>((s->width + s->extra) * s->height));
    }
    set_surface_sprite(overlay_sprite, map_surfaces[SURF_OVERLAY]);
    set_surface_sprite(waypoint_sprite, map_surfaces[SURF_WAYPOINT]);
    pointer_image* p3d = mouse_images[8];
    // The marker uses the top left 18 by 12 pixels of a pointer image. If that image is absent or
    // smaller, the pixels stay null so that nothing is read past its end.
    map_marker_sprite = {18, 12, 0, 0, p3d && p3d->width >= 18 && p3d->height >= 12 ? p3d->pixels
                                                                                   : nullptr};
    if (p3d && p3d->width != 18) map_marker_sprite.width = std::min(18, p3d->width);
    ui_set_screen(map_screen, map_surfaces[SURF_FINAL]);
    exit_add_handler(map_screen_free);
    // Empties the route drawing list before the waypoint thread can start to read it.
    mapway_clear();
    // The screens are built before the scheduler runs only in tests, which run the passes alone.
    if (thread_current() < 0) return;
    thread_create("Map Ground Draw", ground_thread);
    thread_create("Map Overlay Draw", overlay_thread);
    thread_create("Map Waypoint Draw", waypoint_thread);
    thread_create("Point Data", map_point_data_thread);
    thread_create("3D View", map_3d_thread);
}

// --- redraw requests ---

void map_redraw_ground() {
    // The old ground is wiped at once on the calling thread; the new one follows when the ground
    // thread reaches the request.
    if (screen* s = map_surfaces[SURF_GROUND]) draw_on(s, [] { view2d_clear(0x12345678u); });
    map_ground_yield_first = 1;
    // Writing 2 over a 1 is how a running pass learns that its drawing is out of date. Clearing
    // the finished mark also stops the compositor from taking the wiped surface for a completed
    // one.
    map_request[LAYER_GROUND] = 2;
    map_finished[LAYER_GROUND] = 0;
    map_update_pointer();
}

void map_redraw_overlay() {
    if (screen* s = map_surfaces[SURF_OVERLAY])
        draw_on(s, [] {
            // These three parts are drawn here at once, so a composite set off by the ground alone
            // already contains them. The overlay thread later draws the full layer through
            // map_overlay_draw.
            screen_clear(0);
            if (map_keys[13]) map_overlay_ils();
            if (map_keys[1]) map_overlay_grid();
            if (map_keys[5]) map_overlay_compass();
        });
    map_request[LAYER_OVERLAY] = 2;
    map_finished[LAYER_OVERLAY] = 0;
    map_update_pointer();
}

void map_redraw_waypoints() {
    if (map_surfaces[SURF_FINAL]) {
        // Takes the old routes off the final surface by laying the composite back over it. Until
        // the new layer is ready, map_composite draws the routes straight onto the display.
        if (map_final_valid) copy_surface(map_surfaces[SURF_FINAL], map_surfaces[SURF_COMPOSITE]);
        map_final_valid = 0;
    }
    if (screen* s = map_surfaces[SURF_WAYPOINT])
        std::memset(s->pixels, 0, static_cast<size_t>((s->width + s->extra) * s->height));
    map_request[LAYER_WAYPOINTS] = 2;
    map_update_pointer();
    if (map_screen) ui_refresh(map_screen);
}

void map_redraw_all() {
    map_redraw_ground();
    map_redraw_overlay();
    map_redraw_waypoints();
    if (map_screen) ui_refresh(map_screen);
}

// --- the layer threads' passes ---

void map_layer_pass(int layer, void (*draw)()) {
    int32_t& word = map_request[layer];
    if (!word) return;
    word = 1;
    if (layer == LAYER_WAYPOINTS) {
        // Gathers a burst of requests into one drawing, and keeps out of the others' way.
        thread_sleep(20);
        // Returning here leaves the word non-zero, so the request is not lost: the thread's loop
        // comes back, sleeps again and retries once the ground and overlay are no longer being
        // drawn.
        if (word != 1 || map_request[LAYER_GROUND] == 1 || map_request[LAYER_OVERLAY] == 1) return;
    }
    draw();
    if (word != 1) return;
    map_finished[layer] = 1;
    word = 0;
    // A ground or overlay pass leaves the refresh to whichever layer is still drawing, which
    // avoids compositing a half-drawn surface. The waypoint layer refreshes regardless, since it
    // does not start while either of the others is at 1.
    bool others_idle = true;
    for (int l = 0; l < MAP_LAYERS; l++)
        if (l != layer && map_request[l] == 1) others_idle = false;
    if (layer == LAYER_WAYPOINTS || others_idle) {
        if (map_screen) ui_refresh(map_screen);
        map_update_pointer();
    }
}

void map_ground_draw() {
    screen* s = map_surfaces[SURF_GROUND];
    if (!s) return;
    screen* was = screen_current();
    screen_select(s);
    map_set_params({250, MAP_FLAGS_PLANNER});
    map_view_set_bounds();
    // Gives the other threads a turn between a request and the long drawing. The flag limits this
    // to the first pass after a request.
    if (map_ground_yield_first) map_layer_yield();
    map_ground_yield_first = 0;
    map_draw();
    if (was) screen_select(was);
}

void map_waypoint_draw() {
    screen* s = map_surfaces[SURF_WAYPOINT];
    if (!s) return;
    draw_on(s, [] {
        // Colour 0 stands for an empty pixel in this layer, through which the map below stays
        // visible when the sprite is drawn over it.
        screen_clear(0);
        if (map_keys[2] || map_keys[3]) mapway_draw(1);
        dbrecord_draw_track();
    });
    thread_yield();
}

// --- compositing, on the display thread ---

void map_composite() {
    static const uint8_t red[3] = {255, 0, 0};
    pal_set_colours(red, 245, 1, 0);
    screen* const* S = map_surfaces;
    if (!S[SURF_FINAL]) return;
    if (map_finished[LAYER_GROUND] || map_finished[LAYER_OVERLAY]) {
        map_finished[LAYER_GROUND] = map_finished[LAYER_OVERLAY] = 0;
        // Ground and overlay are rebuilt together even if only one has changed, because the
        // composite holds them already merged.
        copy_surface(S[SURF_COMPOSITE], S[SURF_GROUND]);
        screen* was = screen_current();
        screen_select(S[SURF_COMPOSITE]);
        gfx_draw_sprite(0, 0, &overlay_sprite);
        screen_select(was);
        // A new composite makes the final surface stale, so the route layer is laid on again below
        // even though it has not itself been redrawn.
        map_finished[LAYER_WAYPOINTS] = 1;
    }
    if (map_finished[LAYER_WAYPOINTS]) {
        copy_surface(S[SURF_FINAL], S[SURF_COMPOSITE]);
        screen* was = screen_current();
        screen_select(S[SURF_FINAL]);
        gfx_draw_sprite(0, 0, &waypoint_sprite);
        screen_select(was);
        map_final_valid = 1;
        map_finished[LAYER_WAYPOINTS] = 0;
    }
    const screen* f = S[SURF_FINAL];
    int32_t x1 = map_screen ? map_screen->x1 : 0, y1 = map_screen ? map_screen->y1 : 0;
    gfx_clip_blit(x1, y1, x1 + f->width - 1, y1 + f->height - 1, f->pixels, f->extra);
    // While a route redraw is waiting or running, the current routes are drawn directly over the
    // blitted map, so an edit is visible immediately. View and clip are saved around it because
    // the display thread goes on to use its own.
    if (map_request[LAYER_WAYPOINTS] && (map_keys[2] || map_keys[3])) {
        int32_t clip[4];
        screen_get_clip(clip);
        int32_t saved[VIEW2D_WORDS];
        view2d_save(saved);
        map_view_set_bounds();
        screen_set_clip(std::max(clip[0], 0), std::max(clip[1], 0), clip[2], clip[3]);
        mapway_draw(0);
        view2d_restore(saved);
        screen_set_clip(clip[0], clip[1], clip[2], clip[3]);
    }
}

// --- pointer and mouse ---

void map_update_pointer() {
    if (!map_screen) return;
    pointer_image* p = mouse_images[MOUSE_ARROW];
    // A pending request outranks the tool, so the wait pointer stays until the last of the three
    // words is 0. This is why each change of a word or of the tool mode is followed by a call
    // here.
    if (map_request[0] || map_request[1] || map_request[2])
        p = mouse_images[MOUSE_WAIT];
    else if (map_tool_mode == 1)
        p = mouse_images[4];
    else if (map_tool_mode == 4)
        p = mouse_images[6];
    else if (map_tool_mode == 7)
        p = mouse_images[5];
    if (!p) p = mouse_images[MOUSE_ARROW];
    ui_set_pointer(map_screen, p);
    // The pointer set on the map object serves for later; the visible one is changed now only if
    // the mouse is over the map, so that another window keeps its own.
    if (ui_pointer_object == map_screen && p) mouse_set_pointer(p);
}

// Angle of a world point about the map's centre, measured from the +y direction and growing
// anticlockwise. A point straight out along +x gives atan2 = pi / 2, about 1073741823 units,
// returned negated as minus a quarter turn. The centre itself has no direction and gives 0.
binary_angle map_point_angle(int32_t x, int32_t y) {
    int64_t dx = int64_t(x) - map_view.x, dy = int64_t(y) - map_view.y;
    if (!dx && !dy) return 0;
    double a = std::atan2(static_cast<double>(dx), static_cast<double>(dy));
    // Scaling by 2147483647 and not 2147483648 keeps the largest angle, pi, within a signed 32-bit
    // number.
    int32_t b = static_cast<int32_t>(a * 2147483647.0 / M_PI);
    return static_cast<binary_angle>(-static_cast<int64_t>(b));
}

void map_ground_event(ui_object* o, event* ev) {
    switch (ev->type) {
        case EV_DRAW:
            map_composite();
            return;
        case EV_DISPLAY:
            if (ev->a == 1) world3d_stages.pal3d_load();
            return;
        default:
            break;
    }
    // From here px and py are relative to the map, as the view functions expect, while the overlay
    // boxes are placed in display coordinates and need the map's corner added back.
    const int32_t px = ev->b - o->x1, py = ev->c - o->y1;
    int32_t x = 0, y = 0;
    if (ev->type == EV_MOUSE_CLICK || ev->type == EV_MOUSE_MOVE || ev->type == EV_MOUSE_DBL_CLICK)
        map_pixel_to_world(px, py, &x, &y);
    const int32_t w = map_width(), h = map_height();
    // Recentres at the press itself. State 5 has no branch for moves or release, so the release
    // merely drops the capture.
    if (ev->type == EV_MOUSE_CLICK && ev->a == 2) {
        map_view_set_centre(x, y);
        capture();
        map_drag_state = 5;
    } else if (ev->type == EV_MOUSE_CLICK && ev->a == 1) {
        map_view_focus(x, y);
        if (map_tool_mode == 1) {
            press_px = px;
            press_py = py;
            // The scale that belongs to the smallest box. A click without a drag therefore zooms
            // in sixteen times, as far as the lower scale limit allows.
            pending_scale = map_view.scale / 16;
            capture();
            ui_overlay_box(ev->b - to_pixel_half(w), ev->c - to_pixel_half(h),
                           ev->b + to_pixel_half(w), ev->c + to_pixel_half(h));
            map_drag_state = 1;
        } else if (map_tool_mode == 4) {
            start_angle = map_point_angle(x, y);
            capture();
            map_drag_state = 4;
        } else if (map_tool_mode == 7) {
            capture();
            mapway_notify(ev, x, y);
            map_drag_state = 7;
        }
    } else if (ev->type == EV_MOUSE_MOVE) {
        // Follows the mouse whether or not a button is held, so it has to stand before the return
        // for plain moves. The position is only noted here, in map pixels, for the point data
        // thread to use.
        if (point_data_text && ui_is_displayed(point_data_text)) {
            point_data_request = 1;
            point_data_x = px;
            point_data_y = py;
        }
        if (!(ev->a & 1)) return;
        map_view_focus(x, y);
        if (map_drag_state == 1) {
            int32_t hw = std::max(std::abs(px - press_px), w / 32);
            int32_t hh = std::max(std::abs(py - press_py), h / 32);
            // The box keeps the display's shape.
            if (int64_t(hw) * h > int64_t(hh) * w)
                hh = static_cast<int32_t>(int64_t(hw) * h / w);
            else
                hw = static_cast<int32_t>(int64_t(hh) * w / h);
            pending_scale = static_cast<int32_t>(int64_t(map_view.scale) * hw / (w / 2));
            ui_overlay_box(o->x1 + press_px - hw, o->y1 + press_py - hh, o->x1 + press_px + hw,
                           o->y1 + press_py + hh);
        } else if (map_drag_state == 4) {
            // The view's real rotation stays as it was during the drag, so the start angle and the
            // present one are measured in the same frame and their difference is the turn.
            rotation_preview(map_point_angle(x, y) - start_angle);
        } else if (map_drag_state == 7) {
            mapway_notify(ev, x, y);
        }
    } else if (ev->type == EV_MOUSE_CLICK && ev->a == 0) {
        const int32_t state = map_drag_state;
        if (ui_captured_object == map_screen) ui_captured_object = nullptr;
        map_drag_state = 0;
        if (state == 1) {
            int32_t zx, zy;
            // The press pixel can still be converted at the release because the view has not moved
            // during the drag. It becomes the new centre, and the old view is pushed first so that
            // Back can return to it.
            map_pixel_to_world(press_px, press_py, &zx, &zy);
            map_view_push();
            map_view_set(zx, zy, pending_scale);
            ui_overlay_hide();
        } else if (state == 4) {
            map_view_set_rotation(map_view.rotation + (map_point_angle(x, y) - start_angle));
            ui_overlay_clear();
        } else if (state == 7) {
            mapway_notify(ev, x, y);
        }
    } else if (ev->type == EV_MOUSE_DBL_CLICK && map_tool_mode == 7) {
        mapway_notify(ev, x, y);
    }
    map_update_pointer();
}

// --- tools ---

void map_tool_run(int32_t command) {
    switch (command) {
        case 0:
        case 1:
        case 4:
            map_tool_mode = command;
            ui_set_visible(waypoint_tool_box, 0);
            break;
        case 2:
            map_view_back();
            break;
        case 3:
            map_waypoint_bounds();
            break;
        case 6:
            map_ui_show(map_key_box);
            break;
        case 7:
            // Waypoints can be edited only with a current task and a chosen drone; otherwise the
            // tool drops back to none and its box is hidden.
            if (task_planner_current() && planner_drone_get()) {
                map_tool_mode = 7;
                waypoint_toolbox_refresh();
                map_ui_show(waypoint_tool_box);
            } else {
                map_tool_mode = 0;
                ui_set_visible(waypoint_tool_box, 0);
            }
            break;
        case 8:
            map_met_refresh();
            map_ui_show(met_box);
            break;
        case 9:
            map_ui_show(point_data_box);
            point_data_request = 1;
            break;
        case 17: {
            drone* d = planner_drone_get();
            // The focus moves to the first waypoint only when the box is being opened, so pressing
            // 3D again keeps the place the user was looking at.
            if (d && d->first_waypoint && !ui_is_displayed(map3d_box)) {
                map_view_mark(d->first_waypoint->x, d->first_waypoint->y);
                map3d.focus_x = d->first_waypoint->x;
                map3d.focus_y = d->first_waypoint->y;
            }
            ui_set_visible(map3d_box, 1);
            for (ui_object* b : map3d_buttons) ui_set_visible(b, 1);
            ui_object_resize(map3d_box, 240, 200);
            map_3d_graphic_resize();
            world3d_stages.pal3d_load();
            mobobj_reset();
            ui_raise(map3d_box);
            break;
        }
        case 18:
            // The 3D box is put away before the payload window comes up, so this command replaces
            // one with the other.
            ui_set_visible(map3d_box, 0);
            ui_set_visible(payload_window, 1);
            payload_refresh();
            ui_raise(payload_window);
            break;
        case 19:
            mission_save_current();
            break;
        case 21:
            map_ui_show(task_box);
            maptask_refresh(1);
            break;
        case 28:
            // Throws the edits away: the stored form is read again and drawn.
            mission_delete_selected();
            break;
        default:
            break;
    }
    map_update_pointer();
}

void map_tool_command(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    map_tool_run(ui_get_user_value(o));
}

// Sets the radio buttons as well as the mode, since changing map_tool_mode alone would leave the
// old tool's button lit.
void map_tool_reset() {
    ui_set_visible(waypoint_tool_box, 0);
    for (int i = 0; i < 4; i++)
        if (tool_radios[i]) ui_set_on(tool_radios[i], i == 3);
    map_tool_mode = 0;
    map_update_pointer();
}

// Leaves the key, 3D and payload windows and the tool box itself as they are.
void map_tool_boxes_hide() {
    for (ui_object* box :
         {waypoint_tool_box, waypoint_info_box_object, task_box, met_box, point_data_box})
        if (box) ui_set_visible(box, 0);
}

void map_tool_box_show(int32_t on) {
    if (map_tool_box) ui_set_visible(map_tool_box, on ? 1 : 0);
}

int32_t log_user_count() {
    return 10;
}
