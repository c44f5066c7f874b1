// A small front-end screen of every object type on the headless display, driven by scripted mouse
// and key input under the virtual clock, with its threads running as in the program; every frame
// is written as a picture.
#include "library/ui/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/gfx.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/system/window.h"
#include "platform/backend.h"
#include "platform/headless/headless_backend.h"
#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

// The last value each named object reported, by event type.
std::map<std::string, int32_t> selected, scrolled;
// Unlike the two maps above, this one counts events instead of keeping a value, so a window that
// went off twice would show as 2.
std::map<std::string, int> displays_off;
// Set by build_screen, and used both by the handlers and by the final checks; the screen must be
// built before events reach on_window or on_list_bar.
ui_object *field, *list, *list_bar, *desk;
// The three digit wheels share this one variable. Holding the tens wheel's arrow gives four steps
// of 10, so 250 ends at 290.
int32_t fuel = 250;

// Keys everything by the object's name, so objects that use this handler need distinct names. A
// selection keeps the event's a, a scroll its b, and a display event counts only when a is zero,
// which is the object going off.
void record(ui_object* o, event* ev) {
    if (ev->type == EV_SELECT) selected[o->name] = ev->a;
    if (ev->type == EV_SCROLL) scrolled[o->name] = ev->b;
    if (ev->type == EV_DISPLAY && !ev->a) displays_off[o->name]++;
}

// Closing the window takes the typing away with it.
void on_window(ui_object* o, event* ev) {
    record(o, ev);
    // Only the field's own focus is dropped; focus held by another object is left alone. Without
    // this, focus and caret would stay with a field that is no longer on show.
    if (ev->type == EV_DISPLAY && !ev->a && ui_key_focus == field) {
        ui_key_focus = nullptr;
        ui_set_caret_after(nullptr);
    }
}

// Links the bar to the list: the bar's value becomes the list's first line, on a scroll as well as
// on a selection. Recording comes first, so the event is kept like those of other objects.
void on_list_bar(ui_object* o, event* ev) {
    record(o, ev);
    if (ev->type == EV_SELECT || ev->type == EV_SCROLL)
        ui_set_attr(list, {{A_FIRST_LINE, {o->value}}});
}

// A left click gives the field the keys and the caret. The field receives no typing until then,
// which is why the script clicks it before its first key.
void on_field(ui_object* o, event* ev) {
    if (ev->type == EV_MOUSE_CLICK && ev->a == 1) {
        ui_key_focus = o;
        ui_set_caret_after(o);
    } else if (ev->type == EV_KEY && !(ev->a & 0x80) && ev->b) {
        // Reached only for key events with bit 0x80 of a clear and a nonzero character in b, so
        // releases and keys without a character add nothing to the text.
        ui_text_type_char(o, ev->b, 16);
        ui_set_caret_after(o);
    }
}

// The pop-up is created without a name of its own, so its choice is stored under a fixed key that
// the test looks up.
void on_menu(ui_object* o, event* ev) {
    if (ev->type == EV_SELECT) selected["Orders menu"] = ev->a;
    (void)o;
}

void on_orders(ui_object* o, event* ev) {
    // Button 2 is the right one here, as button 1 is the left in on_field. The numbers given to
    // the items are what on_menu receives: Bravo reports 2, and the separating line has no number.
    if (ev->type == EV_MOUSE_CLICK && ev->a == 2)
        ui_menu_popup(o, ev->b, ev->c,
                      {{A_MENU_ITEM, {1, "Alpha"}},
                       {A_MENU_ITEM, {2, "Bravo"}},
                       {A_MENU_LINE},
                       {A_MENU_ITEM, {3, "Charlie"}},
                       {A_HANDLER, {on_menu}}});
}

// A small aircraft seen from above, in the UI's white.
const char* const plane_rows[9] = {"     ##     ", "     ##     ", "     ##     ",
                                   "############", " ########## ", "     ##     ",
                                   "     ##     ", "   ######   ", "     ##     "};
// Filled at the start of build_screen, before the sprite that points here can be drawn. Row y,
// column x is at y * 12 + x, so the left wing tip in row 3 is byte 36.
uint8_t plane_pixels[12 * 9];
const sprite plane = {12, 9, 0, 0, plane_pixels};

// Builds the tree from the root down, since each object needs its parent. Rectangles inside the
// window are relative to it: with the window at (40, 80), Radar's 20..90 by 120..140 lies at
// 60..130 by 200..220 on the screen, and the script's coordinates depend on that.
void build_screen() {
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 12; x++) plane_pixels[y * 12 + x] = plane_rows[y][x] == '#' ? 251 : 0;
    ui_object* root =
        ui_object_create(UI_AREA, nullptr, "Root", {{A_RECT, {0, 0, 639, 479}}, {A_COLOURS, {0}}});
    // Created invisible; the test shows it with ui_screen_show once the whole tree exists.
    desk = ui_object_create(
        UI_PICTURE, root, "Desk",
        {{A_RECT, {0, 0, 639, 479}}, {A_VISIBLE, {0}}, {A_PICTURE, {"menuscrn\\deskscrn.lbm"}}});
    ui_object_create(UI_PUSH_BUTTON, desk, "Launch",
                     {{A_RECT, {500, 410, 619, 449}},
                      {A_TRANSPARENT, {1}},
                      {A_PICTURE, {"menuscrn\\deskgo.bbm"}},
                      {A_HANDLER, {record}}});
    ui_object* win = ui_object_create(UI_WINDOW, desk, "Log",
                                      {{A_RECT, {40, 80, 360, 360}},
                                       {A_POPUP, {1}},
                                       {A_CLOSE_BOX},
                                       {A_RESIZE_BOX},
                                       {A_HANDLER, {on_window}}});
    ui_object_create(UI_TEXT, win, "Label", {{A_RECT, {20, 24, 95, 34}}, {A_TEXT, {"Callsign:"}}});
    ui_object_create(UI_FRAME, win, "Box", {{A_RECT, {100, 20, 250, 36}}});
    field = ui_object_create(
        UI_TEXT, win, "Field",
        {{A_RECT, {103, 23, 247, 33}}, {A_OPTION17, {1}}, {A_HANDLER, {on_field}}});
    // Twelve lines, more than the list shows at once, so that there is something to scroll.
    // Numbers divisible by 3 are strikes: 3, 6, 9 and 12.
    std::string flights;
    for (int i = 1; i <= 12; i++)
        flights += "Flight " + std::to_string(i) + (i % 3 ? " patrol\n" : " strike\n");
    list = ui_object_create(UI_TEXT, win, "List",
                            {{A_RECT, {20, 50, 180, 110}},
                             {A_TEXT, {flights.c_str()}},
                             {A_OPTION4, {1}},
                             {A_SELECTED_LINE, {1}},
                             {A_TEXT_OPTION, {1}}});
    list_bar = ui_object_create(UI_VSLIDER, win, "ListBar",
                                {{A_RECT, {182, 50, 194, 110}}, {A_HANDLER, {on_list_bar}}});
    // Set afterwards because the two refer to each other: the bar's handler needs the list, and
    // the list needs the bar, which is created second.
    ui_set_attr(list, {{A_SCROLL_BAR, {list_bar}}});
    ui_object_create(UI_TOGGLE, win, "Radar",
                     {{A_RECT, {20, 120, 90, 140}},
                      {A_TEXT, {"Radar"}},
                      {A_COLOURS, {0xf8f8f8f8u}},
                      {A_HANDLER, {record}}});
    // Each string is both name and label, so the third button reports under "High". Low starts on,
    // and the script has to change the choice.
    const char* modes[3] = {"Low", "Med", "High"};
    for (int i = 0; i < 3; i++)
        ui_object_create(UI_RADIO, win, modes[i],
                         {{A_RECT, {100 + 45 * i, 120, 140 + 45 * i, 140}},
                          {A_TEXT, {modes[i]}},
                          {A_ON, {i == 0}},
                          {A_COLOURS, {0xf8f7f8f7u}},
                          {A_HANDLER, {record}}});
    ui_object_create(UI_PUSH_BUTTON, win, "Options",
                     {{A_RECT, {240, 120, 300, 140}},
                      {A_TEXT, {"Options"}},
                      {A_POPUP, {1}},
                      {A_OPTION16, {1}},
                      {A_HANDLER, {record}}});
    // One step of a wheel adds its own place value to the shared number, within 0 to 999. The
    // event carries the whole number, so Fuel10 reports 290 and not a digit.
    const int32_t steps[3] = {100, 10, 1};
    const char* wheel_names[3] = {"Fuel100", "Fuel10", "Fuel1"};
    for (int i = 0; i < 3; i++)
        ui_object_create(UI_DIGIT, win, wheel_names[i],
                         {{A_RECT, {20 + 16 * i, 160, 32 + 16 * i, 176}},
                          {A_STEP, {steps[i]}},
                          {A_VARIABLE, {&fuel}},
                          {A_WHEEL_MAX, {999}},
                          {A_WHEEL_MIN, {0}},
                          {A_COLOURS, {0xf8f8f8f8u}},
                          {A_HANDLER, {record}}});
    ui_object_create(UI_HSLIDER, win, "Volume",
                     {{A_RECT, {80, 160, 230, 172}},
                      {A_RANGE, {0, 100}},
                      {A_VALUE, {20, 10}},
                      {A_HANDLER, {record}}});
    // Both corners of a rectangle are inside it: 24..35 by 200..208 is exactly the sprite's 12 by
    // 9. The map's view below matches its 80 by 60 bitmap in the same way.
    ui_object_create(UI_SPRITE, win, "Plane",
                     {{A_RECT, {24, 200, 35, 208}}, {A_BITMAP, {&plane}}, {A_HANDLER, {record}}});
    ui_object* orders = ui_object_create(
        UI_AREA, win, "Orders",
        {{A_RECT, {60, 190, 180, 240}}, {A_COLOURS, {0xf6f8f6f8u}}, {A_HANDLER, {on_orders}}});
    ui_object_create(UI_TEXT, orders, "OrdersLabel",
                     {{A_RECT, {4, 4, 100, 14}}, {A_TEXT, {"Orders"}}, {A_PICKABLE, {0}}});
    // A view shows a bitmap that its owner draws: here a small map of the field.
    screen* map = screen_create(80, 60);
    // Drawing goes to the selected screen, so the current one is remembered here and selected
    // again after the map is drawn; otherwise later drawing would land in the map.
    screen* was = screen_current();
    screen_select(map);
    screen_clear(0x6e6e6e6eu);
    gfx_fill_rect_clipped(0, 28, 79, 31, 0xa5a5a5a5u);
    gfx_fill_rect_clipped(38, 5, 41, 55, 0xa5a5a5a5u);
    screen_select(was);
    ui_object_create(UI_VIEW, win, "Map", {{A_RECT, {200, 185, 279, 244}}, {A_BITMAP, {map}}});
}

// Each line is a time, then an input. Times are in timer units, 200 to the second: 150 units hold
// the wheel's arrow for 0.75 s. Positions are screen pixels and follow the layout in build_screen,
// so moving an object there means changing them here.
std::string script() {
    std::string s;
    auto at = [&s](int t, const std::string& line) { s += std::to_string(t) + " " + line + "\n"; };
    // Takes 20 units: the move at t, the press at t + 10, the release at t + 20. The next input
    // must come later than that.
    auto click = [&](int t, int x, int y) {
        at(t, "mouse " + std::to_string(x) + " " + std::to_string(y));
        at(t + 10, "button left down");
        at(t + 20, "button left up");
    };
    click(400, 95, 210);   // Radar on
    click(440, 250, 210);  // High
    click(480, 215, 108);  // the callsign field takes the keys
    int t = 520;
    // Scan codes, pressed 15 units apart and released after 5. The last goes down at 595 and up at
    // 600, clear of the slider's drag at 640.
    for (int code : {0x2f, 0x17, 0x19, 0x12, 0x13, 0x02}) {  // "viper1"
        at(t, "key " + std::to_string(code) + " down");
        at(t + 5, "key " + std::to_string(code) + " up");
        t += 15;
    }
    at(640, "mouse 157 246");  // the volume slider's thumb, dragged 50 to the right
    at(650, "button left down");
    at(660, "mouse 180 246");
    at(670, "mouse 207 246");
    at(680, "button left up");
    // The tens wheel lies at 76..88 by 240..256 on the screen, so this hits its middle. The arrow
    // pressed next, at y 234, is above that rectangle and can be reached only once the wheel is
    // open.
    click(700, 82, 248);      // opens the tens wheel
    at(740, "mouse 82 234");  // its upper arrow, held 0.75 s
    at(750, "button left down");
    at(900, "button left up");
    at(920, "mouse 160 295");  // the orders menu: Bravo
    at(930, "button right down");
    at(940, "mouse 160 293");
    at(950, "button right up");
    at(970, "mouse 310 210");  // the options button's own pop-up
    at(980, "button right down");
    at(1000, "button right up");
    // The bar covers y 130 to 190 on the screen, so 180 is near its lower end, below the thumb
    // while the list is at its top.
    click(1020, 228, 180);      // the list's scroll bar, a page down
    at(1060, "mouse 560 430");  // launch, held 0.5 s
    at(1070, "button left down");
    at(1170, "button left up");
    // Alt stays down around the whole press of S. The result is the picture file whose size the
    // test checks.
    at(1190, "key 0x38 down");  // Alt+S
    at(1195, "key 0x1f down");
    at(1200, "key 0x1f up");
    at(1205, "key 0x38 up");
    // A bare part of the window, right of the list's bar and above the Options button, so the
    // press reaches no child. The window's corner ends at (80, 100).
    at(1230, "mouse 290 140");  // the window dragged by (40, 20)
    at(1240, "button left down");
    at(1250, "mouse 310 150");
    at(1260, "mouse 330 160");
    at(1270, "button left up");
    // Seven pixels in from the moved window's corner, so this also fails if the drag did not work.
    // The last input comes at 1320, and the test runs on to 1400 so that its effects are drawn.
    click(1300, 87, 107);  // its close box
    return s;
}

}  // namespace

// Starts the libraries in this process, lets the script play to its end, then checks three things:
// what the handlers recorded, the state of the objects, and the pixels of the written frames.
TEST(UiScreen, EveryObjectTypeDrivenByScriptedInput) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    // Setting VYR_FRAMES keeps the pictures in a chosen directory. It has to be an absolute path,
    // because the working directory changes below and the path is used again afterwards.
    const char* keep = std::getenv("VYR_FRAMES");
    std::filesystem::path frames = keep ? std::filesystem::path(keep) : f.dir.path / "frames";
    std::filesystem::create_directories(frames);
    std::filesystem::path script_file = f.write("ui.txt", script());
    // Relative names such as vyr.rop and the menuscrn pictures are looked up from here, and the
    // screen shot is expected here too.
    std::filesystem::current_path(f.data);
    // These settings are made before the backend is created, so that they are in place when it
    // starts.
    setenv("VYR_CLOCK", "virtual", 1);
    setenv("VYR_SCRIPT", script_file.c_str(), 1);
    setenv("VYR_DUMP", frames.c_str(), 1);
    setenv("VYR_VIDEO", "headless", 1);
    platform::backend_create();
    debug_init();
    file_system_init("vyr.rop");
    thread_system_init();
    mouse_init();
    // Starts at 0 so that the 1 checked below can only come from the request's answer.
    wm_args_word display{0};
    wm_user_request(WM_DISPLAY_CREATE, &display);
    ASSERT_EQ(display.word, 1);
    timer_start();
    ASSERT_EQ(colour_init(0, 1), 1);
    ui_init();
    build_screen();
    ui_screen_show(desk);
    mouse_show();
    while (timer_elapsed_units() < 1400) thread_sleep(10);

    // Looking up a missing name gives 0, so an event that never came fails these comparisons.
    // Where only the event's arrival matters, count is used instead.
    EXPECT_EQ(selected["Radar"], 1);
    EXPECT_EQ(selected["High"], 1);
    // Closing the window leaves its objects in existence, so the text can still be read here.
    EXPECT_STREQ(field->text, "viper1");
    EXPECT_EQ(scrolled["Volume"], 70);
    EXPECT_EQ(fuel, 290) << "one step on the press, then repeats at 0.5, 0.6 and 0.7 s";
    EXPECT_EQ(selected["Fuel10"], 290);
    EXPECT_EQ(selected["Orders menu"], 2);
    EXPECT_EQ(selected.count("Options"), 1u);
    // The bar's value and the list's first line are checked separately: the second is right only
    // if on_list_bar passed the first on.
    EXPECT_EQ(list_bar->value, 6);
    EXPECT_EQ(list->first_line, 6);
    EXPECT_EQ(selected.count("Launch"), 1u);
    EXPECT_EQ(displays_off["Log"], 1) << "closed by its close box";
    EXPECT_EQ(std::filesystem::file_size(f.data / "shot0000.lbm"), 308024u);

    // The last frame: the window is gone and the desk's own picture shows where it was.
    png_frame last;
    // The newest frame is the one with the greatest path, not the latest file time, so the names
    // must sort in the order the frames were written.
    std::filesystem::path newest;
    int count = 0, caret_frames = 0;
    for (const auto& e : std::filesystem::directory_iterator(frames))
        if (e.path().extension() == ".png") {
            count++;
            if (e.path() > newest) newest = e.path();
            png_frame f;
            // The caret's mark one pixel after "viper1", before the window moved.
            if (png_read_indexed(e.path(), f) && f.width == 640)
                caret_frames += f.pixels[110 * 640 + 184] == 251;
        }
    // Checked before the last frame is read, since without frames the path would be empty.
    ASSERT_GT(count, 10);
    EXPECT_GT(caret_frames, 0) << "the caret blinked";
    ASSERT_TRUE(png_read_indexed(newest, last));
    ASSERT_EQ(last.width, 640);
    // Column 100 over rows 90 to 249 lies within the window's first place, and from row 100 within
    // its second. All 160 pixels must be the desk's, so a strip left undrawn by the move or the
    // close fails.
    int desk_sky = 0;
    for (int y = 90; y < 250; y++)
        desk_sky += last.pixels[static_cast<size_t>(y) * 640 + 100] < 100;
    EXPECT_EQ(desk_sky, 160) << "the sky of the desk picture";
    // The caret blinked after the typed text while the field had the keys, and went with it.
    int32_t caret_x = 80 + 103 + 36 + 4 + 1, caret_y = 100 + 23 + 7;
    EXPECT_NE(last.pixels[static_cast<size_t>(caret_y) * 640 + caret_x], 251);
    EXPECT_FALSE(ui_caret.shown);
    // Every present copies the changed rows under the pointer and puts the pointer back on top.
    int pointer = 0;
    // A square of 32 by 32 pixels from (87, 107), the point of the last click.
    for (int y = 107; y < 139; y++)
        for (int x = 87; x < 119; x++) {
            uint8_t p = last.pixels[static_cast<size_t>(y) * 640 + x];
            pointer += p == 0xfd || p == 0xfe;
        }
    EXPECT_GT(pointer, 20) << "the arrow where the mouse last was";
}
