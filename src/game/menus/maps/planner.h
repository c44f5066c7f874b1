// The mission planner on the Map Screen: the view, the three layer threads and their surfaces,
// the tools and keys, the layers' contents, route editing, the task box, the payload window and
// the small 3D view.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

struct ui_object;
struct event;
struct screen;
struct sprite;
struct waypoint;
struct drone;

// The map object itself ("Map Screen"), a view under the root.
extern ui_object* map_screen;

// --- the view (mapview.cpp) ---
constexpr int32_t MAP_SCALE_MIN = 256;
constexpr int32_t MAP_SCALE_MAX = 2560000;
constexpr int32_t MAP_SCALE_CAP = 0x33333;
constexpr int32_t MAP_WIDTH_CAP = 0x8000000;
constexpr int32_t MAP_WORLD_MAX = 0x0fffffff;
constexpr int32_t MAP_CENTRE = 0x7ffffff;
constexpr int32_t MAP_BAND_LOW = 0x2000000;
constexpr int32_t MAP_BAND_HIGH = 0xe000000;
constexpr int MAP_HISTORY = 32;
struct map_view_t {
    int32_t scale;  // world units a pixel
    int32_t x, y;   // world point at the middle
    binary_angle rotation;
};
extern map_view_t map_view;
extern map_view_t map_history[MAP_HISTORY];
extern int32_t map_history_count;

void map_view_clamp();
void map_view_set_scale(int32_t scale);
void map_view_set(int32_t x, int32_t y, int32_t scale);
void map_view_set_full(int32_t x, int32_t y, int32_t scale, binary_angle rotation);
void map_view_set_centre(int32_t x, int32_t y);
void map_view_set_rotation(binary_angle angle);
void map_view_push();
void map_view_back();
void map_view_history_clear();
// The map object's 2D map view on the current thread (every drawing sets it first).
void map_view_set_bounds();
// Display pixels of the map to world points and back, through the view.
void map_pixel_to_world(int32_t px, int32_t py, int32_t* x, int32_t* y);
void map_world_to_pixel(int32_t x, int32_t y, int32_t* px, int32_t* py);
// The waypoint under a map pixel, measured through the map's view.
waypoint* map_pick_at(int32_t px, int32_t py);
// The map's size in pixels (the display's).
int32_t map_width();
int32_t map_height();

// --- screen, threads, tools (mapscreen.cpp) ---
enum map_layer : int { LAYER_GROUND = 0, LAYER_OVERLAY = 1, LAYER_WAYPOINTS = 2, MAP_LAYERS = 3 };
// Request words: 0 idle, 2 requested, 1 drawing.
extern int32_t map_request[MAP_LAYERS];
extern int32_t map_finished[MAP_LAYERS];
extern int32_t map_final_valid;
extern int32_t map_ground_yield_first;
// ground, overlay, waypoint, composite, final.
enum map_surface : int { SURF_GROUND, SURF_OVERLAY, SURF_WAYPOINT, SURF_COMPOSITE, SURF_FINAL };
extern screen* map_surfaces[5];
extern int32_t map_tool_mode;   // 0 none, 1 zoom, 4 rotate, 7 waypoint
extern int32_t map_drag_state;  // 0 none, 1 zoom box, 4 rotating, 5 centring, 7 waypoint drag
extern sprite map_marker_sprite;

extern ui_object* map_tool_box;
extern ui_object* map_save_button;
extern ui_object* map_exit_button;
extern ui_object* map_debrief_exit_button;
extern ui_object* map_key_box;
extern ui_object* met_box;
extern ui_object* met_values[3];
extern ui_object* point_data_box;
extern ui_object* point_data_text;

void mapscrn_create();
void map_screen_build(ui_object* map);
void map_screen_init();
void map_redraw_ground();
void map_redraw_overlay();
void map_redraw_waypoints();
void map_redraw_all();
void map_update_pointer();
void map_ground_event(ui_object* o, event* ev);
void map_tool_command(ui_object* o, event* ev);
void map_tool_run(int32_t command);
// No tool chosen: the waypoint tool box hidden, "Disable" on.
void map_tool_reset();
// Hides the planner's boxes: waypoint tools, task and waypoint buttons, met and point data.
void map_tool_boxes_hide();
// Shows or hides the "Map Tool Box".
void map_tool_box_show(int32_t on);
int32_t log_user_count();
// The turned-map angle of a world point about the view centre (0 at the centre).
binary_angle map_point_angle(int32_t x, int32_t y);
// One pass of a layer thread's loop (steps 1 to 3); draw is the layer's drawing.
void map_layer_pass(int layer, void (*draw)());
// The layers' drawings as the threads run them.
void map_ground_draw();
void map_overlay_draw();
void map_waypoint_draw();
// The compositor: the map object's draw event.
void map_composite();
// How the layer drawings yield (thread_yield_if_due; tests count with their own).
extern int (*map_layer_yield)();

struct font;
const font* map_small_font();
// The planner's boxes: a hidden, draggable window in colour 252 with a close box and a title.
ui_object* map_ui_window(ui_object* parent, const char* name, int32_t x, int32_t y, int32_t w,
                         int32_t h, const char* title);
ui_object* map_ui_text(ui_object* parent, const char* name, int32_t x, int32_t y, int32_t w,
                       int32_t h, const char* text);
// A button of a type (push, toggle or radio) with a label, a handler on select and a value.
ui_object* map_ui_button(ui_object* parent, int32_t type, const char* name, int32_t x, int32_t y,
                         int32_t w, int32_t h, const char* label, void (*handler)(ui_object*, event*),
                         int32_t value);
// Shows a box and brings it to the front.
void map_ui_show(ui_object* box);

// --- map keys (mkey.cpp) ---
constexpr int MAP_KEYS = 17;
extern int32_t map_keys[MAP_KEYS + 1];  // 1-based
void mapkey_set(int32_t n, int32_t value);
void mapkey_event(ui_object* o, event* ev);
void mapkey_set_sides(int32_t value);
void mapkey_box(ui_object* map);
int32_t mapkey_layer(int32_t n);

// --- layer contents (maplayers.cpp) ---
constexpr int MAPWAY_LIST = 3072;
struct mapway_op {
    int32_t op, a, b;
};
extern mapway_op mapway_list[MAPWAY_LIST];
extern int32_t mapway_count;
extern int32_t point_data_request;  // 0 idle, 1 requested, 2 working
extern int32_t point_data_x, point_data_y;
void map_build_waypoint_lines();
void mapway_clear();
void mapway_draw(int32_t mode);
void map_waypoint_bounds();
void map_overlay_grid();
void map_overlay_ils();
void map_overlay_compass();
void map_overlay_shade_allied(int32_t column, int32_t row);
void map_overlay_shade_enemy(int32_t column, int32_t row);
void map_overlay_symbols(int32_t column, int32_t row);
// The ILS wedge's base direction in degrees for a runway heading in degrees.
int32_t map_ils_base(int32_t heading_degrees);
int32_t metres_to_units(int32_t metres);
int32_t units_to_metres(int32_t units);
void map_met_refresh();
// The point-data lines for a world point.
void map_point_data_text(int32_t x, int32_t y, char* out, int size);
void map_point_data_thread();
// The selected drone the line list draws (cooperative two-player games pick their own).
drone* map_selected_drone();

// --- route editing and the task box (umapway.cpp, umaptask.cpp) ---
extern ui_object* waypoint_tool_box;
extern ui_object* waypoint_info_box_object;
extern ui_object* waypoint_info_toggle;
extern ui_object* waypoint_buttons[40];
extern ui_object* waypoint_insert_button;
extern ui_object* waypoint_delete_button;
extern ui_object* waypoint_title_text;
extern ui_object* waypoint_type_text;
extern ui_object* waypoint_time_text;
extern ui_object* waypoint_leg_text;
extern int32_t waypoint_info_x, waypoint_info_y, waypoint_info_z, waypoint_info_speed;
extern int32_t mapway_press_x, mapway_press_y;
extern const char* const planner_type_names[18];
void mapway_notify(const event* ev, int32_t x, int32_t y);
void waypoint_tool_box_build(ui_object* map);
void waypoint_info_box(ui_object* map);
void waypoint_toolbox_refresh();
void waypoint_info_refresh();
// The type the box shows for a waypoint (Cap End, Initial Point and Landing by its neighbours).
int32_t waypoint_shown_type(waypoint* w);
// The type a click on the type text turns a shown type into.
int32_t waypoint_type_cycle(int32_t shown);
void waypoint_insert_click();
void waypoint_delete_click();
void waypoint_button_click(int32_t i);
void waypoint_type_click();
// A position typed into the digits (metres, metres, feet) set on the selected waypoint.
void waypoint_position_edit();

extern ui_object* task_box;
extern ui_object* task_text;
struct maptask_line {
    int32_t kind;  // 1 task, 2 drone, 0 nothing
    void* task;
    drone* d;
};
constexpr int MAPTASK_LINES = 1000;
extern maptask_line maptask_lines[MAPTASK_LINES];
void maptask_box(ui_object* map);
void maptask_refresh(int32_t select);
void maptask_list_click(ui_object* o, event* ev);
void maptask_click_line(int32_t line, int32_t right);

// --- the payload window (payload.cpp) ---
extern ui_object* payload_window;
extern int32_t payload_current;  // 0..10, or 11 = none
void payload_screen(ui_object* map);
void payload_refresh();
void payload_choose_hardpoint(int32_t h);
void payload_choose_weapon(int32_t id);
void payload_place(int32_t h, int32_t n);
void payload_load(int32_t weapon, int32_t n);
void payload_remove(int32_t h);
void payload_clear();
void payload_accept();
void payload_salvo_step(int32_t h, int32_t by);
const char* payload_weight_text();
const char* payload_info_text();
// The store pictures on a hardpoint now, and their centres.
int32_t payload_pictures(int32_t h);
void payload_picture_centre(int32_t h, int32_t k, int32_t* x, int32_t* y);
int32_t payload_salvo_open();

// --- the 3D view (map3d.cpp) ---
struct map3d_camera {
    int32_t mode;  // 1 Sat, 2 Point, 3 Fly
    int32_t focus_x, focus_y;
    int32_t x, y, z;
    binary_angle yaw, pitch, roll, heading;
    int32_t speed;
    int32_t height;
};
extern map3d_camera map3d;
extern ui_object* map3d_box;
extern ui_object* map3d_graphic;
extern ui_object* map3d_buttons[3];
extern ui_object* map3d_marker;
void map_3d_box(ui_object* map);
void map_3d_set_mode(int32_t mode);
void map_3d_camera_update(double dt);
void map_3d_box_layout(ui_object* o, event* ev);
void map_3d_graphic_resize();
void map_3d_thread();
void map_view_wide();
void map_view_close();
void map_view_focus(int32_t x, int32_t y);
void map_view_mark(int32_t x, int32_t y);
