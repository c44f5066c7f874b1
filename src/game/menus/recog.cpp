// The vehicle recognition screen and its "Vehicle Visual" thread.
#include "game/menus/recog.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "game/menus/fonts.h"
#include "game/menus/gameflow.h"
#include "game/menus/objects.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Shows one model at a time from three fixed lists of object numbers, turning in a 3D view that a
// separate thread draws. The buttons change the list or the position in it, and both paths end in
// recog_show_object, which builds the instance and places the camera. The drawing loop picks up
// those shared variables on its next frame. The screen's display event starts the loop and ends it
// through recog_running, so recog_create has to run before anything else here.
ui_object* recog_screen = nullptr;
ui_object* aircraft_button = nullptr;
ui_object* recog_view = nullptr;
object_instance* recog_instance = nullptr;
// Holds the result of thread_create and is also the loop condition of recog_visual, so setting it
// to 0 ends the thread after its current pass.
int32_t recog_running = 0;
int recog_list = RECOG_AIRCRAFT;
int recog_index = 0;

namespace {

// Object numbers in browsing order. The -1 ends the list for count_of, and the first entry must be
// a real object because it is shown without a check.
const int32_t aircraft[] = {3,    34,   237,  228,  234, 225, 606, 453, 932, 1038,
                            1085, 1145, 1056, 1066, 64,  307, 507, 607, 686, -1};
const int32_t vehicles[] = {54,  71,  74,  77,  80,  84,  87,  90,  93,   96,   99,
                            201, 203, 204, 208, 211, 244, 256, 299, 450,  456,  460,
                            464, 469, 496, 526, 912, 916, 984, 924, 1045, 1050, -1};
const int32_t ships[] = {130, 253, 316, 320, 484, 489, 514, -1};

struct distance_entry {
    int32_t object, distance;
};
// Framing distances of the objects whose size values do not frame them well.
const distance_entry distances[] = {
    {3, 3000}, {606, 6000}, {130, 16000}, {253, 11000}, {316, 10000}};

// Outlives the call that fills it: inst3d_create gets its address, and its matrix is turned
// further after each drawn model.
viewpoint model_place;
viewpoint camera;
int32_t model_distance = 0;
// Kept apart from the instance so that the frame can look up the name; -1 until something has been
// shown.
int32_t drawn_object = -1;

int count_of(const int32_t* list) {
    int n = 0;
    while (list[n] >= 0) n++;
    return n;
}

void on_category(ui_object* o, event* ev) {
    if (ev->type == EV_SELECT) recog_choose_list(ui_get_user_value(o));
}

void on_step(ui_object* o, event* ev) {
    if (ev->type == EV_SELECT) recog_step(ui_get_user_value(o));
}

void on_display(ui_object*, event* ev) {
    if (ev->type != EV_DISPLAY) return;
    // A nonzero value means the screen is being shown, zero that it is being left. Each showing
    // starts again at the first aircraft.
    if (ev->a) {
        pal3d_load();
        recog_list = RECOG_AIRCRAFT;
        recog_index = 0;
        recog_show_object(recog_lists[recog_list][0]);
        ui_set_visible(ui_get_parent(recog_view), 1);
        if (!recog_running) recog_running = thread_create("Vehicle Visual", recog_visual);
        return;
    }
    recog_running = 0;
    if (recog_instance) inst3d_free(recog_instance);
    recog_instance = nullptr;
    world3d_reset_effects();
    ui_set_visible(ui_get_parent(recog_view), 0);
}

}  // namespace

// Indexed by the RECOG_ values, so the order here must match them.
const int32_t* const recog_lists[3] = {aircraft, vehicles, ships};

// Replaces the shown model and frames it by the larger of its radius and height, raised to the
// table's distance if that is more. Object 3 with sizes below 3000 gets d = 3000, which puts the
// camera at (0, -4500, 1500).
void recog_show_object(int32_t n) {
    if (recog_instance) inst3d_free(recog_instance);
    recog_instance = nullptr;
    const object_3d* def = objects3d_get(n);
    int32_t d = def ? std::max(def->radius, def->height) : 0;
    // The table's distances suit models of their own size; a larger one would put the camera
    // inside it.
    for (const auto& e : distances)
        if (e.object == n) d = std::max(d, e.distance);
    // An unknown object or one without sizes still needs a distance, or the view direction below
    // would have zero length.
    if (d <= 0) d = 1000;
    model_distance = d;
    model_place = {0, 0, 0, {}};
    matrix_identity(model_place.m);
    // Variable places (a carrier's deck spots) stay empty on this screen.
    std::vector<int32_t> empty(def ? static_cast<size_t>(def->sub_count) : 0u, 0);
    // An unknown number leaves the instance null, and the frame then shows neither model nor name.
    if (def)
        recog_instance = inst3d_create(n, nullptr, &model_place, empty.data(),
                                       static_cast<int>(empty.size()));
    drawn_object = n;
    // From in front and above, looking at the model's origin.
    camera = {0, static_cast<int32_t>(-1.5 * d), d / 2, {}};
    vector3 dir = {0, static_cast<int32_t>(1.5 * d), -d / 2};
    vector_normalise(dir);
    matrix_look_at(dir, camera.m);
}

int32_t recog_framing_distance() {
    return model_distance;
}

// A list number outside 0 to 2 is ignored and the current model stays.
void recog_choose_list(int list) {
    if (list < 0 || list > 2) return;
    recog_list = list;
    recog_index = 0;
    recog_show_object(recog_lists[list][0]);
}

// Only the sign of the step counts, and zero goes back. Both ends wrap: with the 19 aircraft, next
// from 18 gives 0 and previous from 0 gives 18.
void recog_step(int by) {
    int n = count_of(recog_lists[recog_list]);
    recog_index = by > 0 ? (recog_index + 1 >= n ? 0 : recog_index + 1)
                         : (recog_index <= 0 ? n - 1 : recog_index - 1);
    recog_show_object(recog_lists[recog_list][recog_index]);
}

void recog_draw_frame() {
    ui_object* v = recog_view;
    // The view's screen is made on the first frame of each run, since recog_visual frees it when
    // its loop ends.
    if (!ui_get_screen(v)) ui_new_screen(v);
    screen* s = ui_get_screen(v);
    if (!s) return;
    int32_t w = ui_width(v) + 1, h = ui_height(v) + 1;
    screen* was = screen_current();
    screen_select(s);
    screen_clear(0);
    view3d_set_viewport(0, 0, w, h);
    // Works on a copy, so the changes below leave the shared defaults as they were.
    view3d_params p = view3d_default_params;
    p.light_level = 0;
    p.cloud_layer = 0;
    p.palette_mode = 0;
    p.flags &= ~VIEW_CLOUDS;
    p.sun_pitch = static_cast<int32_t>(0xe0000000u);
    view3d_set_params(p);
    view3d_set_camera(camera);
    pal3d_select_remap();
    if (recog_instance) {
        inst3d_update_tree(recog_instance);
        recog_instance->distance = model_distance;
        object_draw(recog_instance);
        // Turned once per drawn frame, so the speed of rotation follows the frame rate.
        matrix_rotate_heading(model_place.m, 0xb60b61);
    }
    const object_3d* def = objects3d_get(drawn_object);
    if (def) {
        char name[64];
        snprintf(name, sizeof name, "%s", def->long_name[0] ? def->long_name : def->name);
        // Drops a bracketed part: "Tank (old)" becomes "Tank ", and the space left at the end
        // still counts in the centring.
        if (char* cut = strchr(name, '(')) *cut = 0;
        font_select(&front_menu_font);
        int32_t x = (w - font_string_width(name)) / 2;
        // The first pass lies one pixel right and down as a shadow, and the second covers it. With
        // w = 398 and a name 100 wide, x is 149 and the shadow starts at 150.
        text_cursor = {x + 1, h - 29, 0};
        font_draw_string(name);
        text_cursor = {x, h - 30, 251};
        font_draw_string(name);
    }
    screen_select(was);
    ui_refresh(v);
}

void recog_visual() {
    thread_set_stride(10000);
    thread_sleep(100);
    while (recog_running) {
        recog_draw_frame();
        thread_sleep(4);
        thread_yield();
    }
    // Freed by the drawing thread itself after its last pass, so never in the middle of one of its
    // own frames.
    ui_free_screen(recog_view);
}

void recog_create() {
    recog_screen = menus_screen("Vehicle Recognition Screen", "menuscrn\\rec_off.lbm", on_display);
    menus_keep_palette(recog_screen);
    aircraft_button = menus_button(recog_screen, "Aircraft Button", 400, 36, 639, 107,
                                   "menuscrn\\vr_aircr.bbm", on_category, RECOG_AIRCRAFT);
    menus_button(recog_screen, "Vehicles Button", 400, 132, 639, 203, "menuscrn\\vr_vehic.bbm",
                 on_category, RECOG_VEHICLES);
    menus_button(recog_screen, "Ships Button", 400, 229, 639, 300, "menuscrn\\vr_ships.bbm",
                 on_category, RECOG_SHIPS);
    menus_button(recog_screen, "Previous object button", 420, 320, 536, 390,
                 "menuscrn\\vr_prev.bbm", on_step, -1);
    menus_button(recog_screen, "Next object button", 537, 320, 639, 391, "menuscrn\\vr_next.bbm",
                 on_step, 1);
    const int kinds[6] = {BAR_HELP, BAR_PREFS, BAR_LOG, BAR_MAIN, BAR_BACK, BAR_QUIT};
    menus_bottom_bar(recog_screen, "vr_", kinds);
    // Starts hidden; on_display shows and hides it as the parent of recog_view, so the view must
    // stay its direct child.
    ui_object* box = ui_object_create(
        UI_AREA, recog_screen, "Visual Box",
        {{A_RECT, {0, 40, 398, 439}}, {A_VISIBLE, {0}}, {A_TRANSPARENT, {1}}, {A_PICKABLE, {0}}});
    recog_view = ui_object_create(UI_VIEW, box, "Vehicle Visual",
                                  {{A_FILL_PARENT_INSET}, {A_PICKABLE, {0}}});
}
