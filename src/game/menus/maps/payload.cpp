// The payload window on the Map Screen: the aircraft from above with its eleven hardpoints, the
// pictures of the weapons a chosen hardpoint takes, the stores placed on it and its mirror, the
// weight text, Clear, Accept and the bomb salvo window.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/menus/fonts.h"
#include "game/menus/maps/planner.h"
#include "game/mission/stores.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/gfx.h"
#include "library/graphics/picture.h"
#include "library/os/file.h"
#include "library/ui/ui.h"

// Lets the player load an aircraft's hardpoints by writing pylon_table directly and keeping
// sprites and texts in step with it. A click on a highlight runs payload_choose_hardpoint, a click
// on a weapon picture leads through payload_choose_weapon to payload_load, and payload_place makes
// the pictures and the weight for one hardpoint. payload_current carries the choice between these
// steps and returns to 11 after a load. payload_screen must run before payload_refresh, which
// reads the picture files into the block made there. Closing the window destroys the store
// pictures but keeps pylon_table, from which the next refresh rebuilds them.
ui_object* payload_window = nullptr;
int32_t payload_current = 11;

namespace {

// One past the last hardpoint, so range checks reject it: mirror_of(NONE) is -1, and no highlight
// then matches the current choice.
constexpr int32_t NONE = 11;
constexpr const char* SELECT_WEAPON = "\n      SELECT A WEAPON";
constexpr const char* SELECT_HARDPOINT = "\n    SELECT A HARDPOINT";

// w and h are the pixel size, which also sets the picture's share of picture_block; x and y are
// its top left corner in the window.
struct weapon_picture {
    const char* file;
    int32_t w, h, x, y;
};
// The index is the weapon number used by payload_weapons and by a hardpoint's allowed table.
// Numbers 3 and 4 share one picture and one place, so a click there opens a menu to tell them
// apart.
const weapon_picture pictures[PAYLOAD_WEAPONS] = {
    {"menuscrn\\gepod.bbm", 51, 112, 439, 111},    {"menuscrn\\aim-9l.bbm", 34, 71, 321, 400},
    {"menuscrn\\amraam.bbm", 39, 95, 368, 376},    {"menuscrn\\lau-3a.bbm", 26, 42, 110, 430},
    {"menuscrn\\lau-3a.bbm", 26, 42, 110, 430},    {"menuscrn\\mav_tv.bbm", 33, 68, 489, 8},
    {"menuscrn\\mav_ir.bbm", 33, 67, 435, 8},      {"menuscrn\\durandal.bbm", 27, 63, 331, 10},
    {"menuscrn\\harm.bbm", 41, 107, 370, 9},       {"menuscrn\\mk_82.bbm", 22, 55, 21, 7},
    {"menuscrn\\mk_82ret.bbm", 22, 56, 94, 115},   {"menuscrn\\mk_82pv.bbm", 34, 81, 251, 7},
    {"menuscrn\\mk_83.bbm", 30, 74, 55, 7},        {"menuscrn\\mk_83ret.bbm", 32, 77, 54, 106},
    {"menuscrn\\mk_83pv.bbm", 43, 98, 199, 5},     {"menuscrn\\mk_84.bbm", 36, 92, 98, 6},
    {"menuscrn\\mk_84ret.bbm", 40, 96, 3, 98},     {"menuscrn\\mk_84pv.bbm", 53, 113, 139, 7},
    {"menuscrn\\cbu-87.bbm", 26, 56, 54, 415},     {"menuscrn\\cbu-89.bbm", 26, 56, 6, 413},
    {"menuscrn\\alq-131.bbm", 26, 61, 508, 160},   {"menuscrn\\lant_l.bbm", 29, 67, 193, 403},
    {"menuscrn\\lant_r.bbm", 24, 59, 245, 413},    {"menuscrn\\orpheus.bbm", 41, 90, 568, 135},
    {"menuscrn\\fuel_1.bbm", 50, 95, 588, 12},     {"menuscrn\\fuel_2.bbm", 64, 130, 517, 5},
};
// payload_screen takes 17 and 35 off these centres to place the 35 by 70 sprite: {47, 261} puts
// its corner at 30, 226.
const int32_t highlight_centres[PYLON_COUNT][2] = {
    {47, 261},  {84, 271},  {123, 265}, {173, 263}, {243, 215}, {424, 299},
    {394, 298}, {360, 287}, {315, 277}, {285, 222}, {245, 285},
};
// The aircraft's station for each payload hardpoint; -1 marks the pod-only ones.
const int32_t station_of[PYLON_COUNT] = {7, 5, 3, 1, -1, 8, 6, 4, 2, -1, 0};
// Pixel corrections for the nine cells of a store layout, indexed row by row like c in
// payload_place; entry 4 is the middle cell.
const int32_t nudges[9][2] = {{8, -6}, {6, 6},  {6, -3}, {0, 0}, {-1, 6},
                              {-1, 3}, {-8, 0}, {-6, 6}, {-6, 3}};

// One allocation holds the weapon pictures end to end, and the pixels of each weapon sprite point
// into it.
uint8_t* picture_block = nullptr;
sprite weapon_sprites[PAYLOAD_WEAPONS];
uint8_t select_pixels[35 * 70];
sprite select_sprite = {35, 70, 0, 0, select_pixels};
ui_object* backdrop = nullptr;
ui_object* highlights[PYLON_COUNT] = {};
ui_object* weapon_objects[PAYLOAD_WEAPONS] = {};
// The store pictures now on each hardpoint, null where there is none. payload_refresh takes a null
// first entry to mean that a loaded hardpoint still has to be drawn.
ui_object* stores[PYLON_COUNT][PAYLOAD_MAX_STORES] = {};
ui_object* info_text1 = nullptr;
ui_object* info_text2 = nullptr;
ui_object* blocker = nullptr;
ui_object* salvo_window = nullptr;
ui_object* salvo_text = nullptr;
ui_object* salvo_rows[2][5] = {};
// Set while payload_clear runs, so that payload_remove neither raises highlights nor chooses the
// hardpoint it has emptied.
int32_t clearing = 0;
// The texts last set, kept here so that they can be read back even when the text objects do not
// exist.
std::string text1, text2;

// The table's mirror numbers count from 1, so a mirror of 10 means index 9. The result is -1 when
// h is out of range, has no mirror in range or is its own mirror, and callers must expect that.
int32_t mirror_of(int32_t h) {
    if (h < 0 || h >= PYLON_COUNT) return -1;
    const int32_t m = pylon_table[h].mirror - 1;
    return m >= 0 && m < PYLON_COUNT && m != h ? m : -1;
}

bool pods_only(int32_t h) {
    return h >= 0 && h < PYLON_COUNT && station_of[h] < 0;
}

bool is_bomb(int32_t w) {
    return w >= 9 && w <= 18;
}

// Pixels between neighbouring columns of stores; with 0 only the nudges move a store sideways.
// y_spacing does the same for rows.
int32_t x_spacing(int32_t w) {
    switch (w) {
        case 2: case 7: return 7;
        case 4: case 5: case 6: case 10: case 12: case 14: case 18: case 19: return 10;
        case 9: return 9;
        case 11: return 8;
        case 13: return 12;
        default: return 0;
    }
}
int32_t y_spacing(int32_t w) {
    switch (w) {
        case 9: case 18: case 19: return 20;
        case 10: return 21;
        default: return 0;
    }
}

void set_text1(const std::string& t) {
    text1 = t;
    if (info_text1) ui_set_text(info_text1, t.c_str());
}

// Stacking order does the showing here. Visibility is left to mean something else: payload_place
// hides the highlight of a hardpoint it fills, and payload_remove shows it again.
void show_highlight(int32_t h, bool front) {
    if (h < 0 || h >= PYLON_COUNT || !highlights[h]) return;
    if (front)
        ui_raise(highlights[h]);
    else
        ui_lower(highlights[h]);
}

// A highlight and its mirror's in front of the backdrop, or back under it.
void highlight_pair(int32_t h, bool front) {
    show_highlight(h, front);
    // A hardpoint without a mirror gives -1, which show_highlight ignores.
    show_highlight(mirror_of(h), front);
}

void hide_weapons() {
    for (ui_object* o : weapon_objects)
        if (o) ui_set_visible(o, 0);
}

// h must already be in range. The pointers are cleared as well as the objects destroyed, because
// payload_refresh and payload_pictures test them.
void destroy_pictures(int32_t h) {
    for (ui_object*& o : stores[h]) {
        if (o) ui_object_destroy(o);
        o = nullptr;
    }
}

// Pixel value 0 counts as transparent, and so does a point outside the sprite. With x1 at 100 and
// a width of 35, an event at 134 falls on the last column, 34, and one at 135 is outside.
bool opaque_at(const ui_object* o, const event* ev) {
    const sprite* s = o->sprite_image;
    if (!s || !s->pixels) return false;
    const int32_t x = ev->b - o->x1, y = ev->c - o->y1;
    return x >= 0 && y >= 0 && x < s->width && y < s->height && s->pixels[y * s->width + x];
}

// A click on a sprite's transparent pixel goes to what lies beneath it.
bool passed_beneath(ui_object* o, event* ev) {
    // Events other than clicks stay with the object, so moves over transparent pixels still reach
    // its handler.
    if (ev->type != EV_MOUSE_CLICK || opaque_at(o, ev)) return false;
    // Out of the search while the event travels on, so that a stack of sprites is walked down.
    o->flags &= ~UIF_PICKABLE;
    // With o out of the search this finds the next object down; if that is a sprite with a hole
    // here too, its handler repeats the step.
    ui_object* beneath = ui_object_at(ev->b, ev->c);
    if (beneath) ui_send_event(beneath, ev);
    // The event can destroy o itself: a click that reaches another store of the same hardpoint
    // removes that hardpoint's pictures. The magic is checked before the flag goes back, and
    // callers return at once on true without using o again.
    if (o->magic == UI_MAGIC) o->flags |= UIF_PICKABLE;
    return true;
}

// w indexes payload_weapons unchecked, so callers must pass a valid weapon number. The two rocket
// names are padded to the same 20 characters.
std::string name_text(int32_t w) {
    if (w == 3 || w == 4)
        return std::string("\n\tName: ") + (w == 3 ? "M151 HIGH EXPLOSIVE " : "M247 ANTI TANK      ") +
               "\n\t\t\t\t\t\t\t\tROCKETS";
    const payload_weapon& p = payload_weapons[w];
    std::string t = std::string("\n\tName: ") + p.line1;
    if (p.line2[0]) t += std::string("\n\t\t\t\t\t\t\t\t") + p.line2;
    return t;
}

void refresh_weight() {
    char t[64];
    // One hardpoint above its own limit is enough to lower the G figure, whatever the total weight
    // is.
    bool over = false;
    for (const payload_hardpoint& p : pylon_table)
        if (p.actual_weight > p.weight_limit) over = true;
    std::snprintf(t, sizeof t, "\tTOT AUW: %d\t\tMAX G: %s",
                  std::clamp(payload_total_weight(), 0, 99999), over ? "5.5" : "9.0");
    // Kept as well as shown, since payload_weight_text returns this copy.
    text2 = t;
    if (info_text2) ui_set_text(info_text2, t);
}

void store_event(ui_object* o, event* ev) {
    // Read before passed_beneath, which may end with o destroyed.
    const int32_t h = ui_get_user_value(o);
    if (h < 0 || h >= PYLON_COUNT || passed_beneath(o, ev)) return;
    if (ev->type == EV_MOUSE_MOVE) {
        if (opaque_at(o, ev))
            set_text1(name_text(pylon_table[h].weapon % PAYLOAD_WEAPONS));
        else
            set_text1(payload_current == NONE ? SELECT_HARDPOINT : SELECT_WEAPON);
    } else if (ui_left_press(ev) && opaque_at(o, ev)) {
        // Empties the mirror too and then chooses h, so the weapons it can take are offered again
        // straight away.
        payload_remove(h);
    }
}

void highlight_event(ui_object* o, event* ev) {
    if (passed_beneath(o, ev)) return;
    const int32_t h = ui_get_user_value(o);
    // The chosen pair stays in front when the pointer leaves it; other pairs are in front only
    // while the pointer is on one of them.
    const bool current = h == payload_current || h == mirror_of(payload_current);
    if (ev->type == EV_ENTER && !current)
        highlight_pair(h, true);
    else if (ev->type == EV_LEAVE && !current)
        highlight_pair(h, false);
    else if (ui_left_press(ev) && opaque_at(o, ev))
        payload_choose_hardpoint(h);
}

// The menu's item number is the weapon number, so the choice does not depend on which of the two
// overlapping pictures was clicked.
void rocket_choice(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) payload_choose_weapon(ev->a == 4 ? 4 : 3);
}

void count_choice(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    // The weapon number belongs to the picture that opened the menu, so it is taken from the owner
    // when there is one; the event carries the count.
    const int32_t w = ui_get_user_value(o->owner ? o->owner : o);
    payload_load(w, ev->a);
}

void weapon_event(ui_object* o, event* ev) {
    if (passed_beneath(o, ev)) return;
    const int32_t id = ui_get_user_value(o);
    if (ev->type == EV_MOUSE_MOVE) {
        set_text1(opaque_at(o, ev) ? name_text(id) : SELECT_WEAPON);
    } else if (ui_left_press(ev) && opaque_at(o, ev)) {
        if (id == 3 || id == 4) {
            ui_object* menu = ui_menu_popup(o, ev->b, ev->c, {{A_HANDLER, {rocket_choice}}});
            ui_make_menu_item(menu, 3, "M151 High Explosive");
            ui_make_menu_item(menu, 4, "M247 Anti-Tank");
            ui_menu_open(menu, ev->b, ev->c);
            return;
        }
        payload_choose_weapon(id);
    }
}

void salvo_step_click(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT) return;
    // The value packs the hardpoint in the tens and the direction in the units: 31 raises
    // hardpoint 3, and 20 lowers hardpoint 2.
    const int32_t v = ui_get_user_value(o);
    payload_salvo_step(v / 10, v % 10 == 1 ? 1 : -1);
}

// Cleared pointers matter here: the next opening may fill one row only, and payload_salvo_step
// tests the first entry of both.
void remove_salvo_rows() {
    for (auto& row : salvo_rows)
        for (ui_object*& o : row) {
            if (o) ui_object_destroy(o);
            o = nullptr;
        }
}

void close_window() {
    remove_salvo_rows();
    if (salvo_window) ui_set_visible(salvo_window, 0);
    if (blocker) ui_set_visible(blocker, 0);
    // Only the pictures go. Weapons, quantities and weights stay in pylon_table as the accepted
    // load.
    for (int32_t h = 0; h < PYLON_COUNT; h++) destroy_pictures(h);
    if (payload_window) ui_set_visible(payload_window, 0);
    world3d_stages.pal3d_load();
}

void salvo_accept(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) close_window();
}
void accept_click(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) payload_accept();
}
void clear_click(ui_object*, event* ev) {
    if (ev->type == EV_SELECT) payload_clear();
}

// row is the line in the salvo window and h the hardpoint; they are separate because a lone bomb
// on hardpoint 3 is shown in row 0.
void salvo_number(int32_t row, int32_t h) {
    char t[8];
    std::snprintf(t, sizeof t, "%d", pylon_table[h].salvo_size);
    if (salvo_rows[row][3]) ui_set_text(salvo_rows[row][3], t);
}

void open_salvo() {
    ui_set_visible(blocker, 1);
    ui_raise(blocker);
    ui_set_visible(salvo_window, 1);
    // Raised after the blocker, which fills the payload window and would otherwise lie over the
    // salvo window.
    ui_raise(salvo_window);
    std::string t = " Bomb Selected           Hardpoints             Default Salvo Size";
    int32_t y = 62, row = 0;
    for (int32_t h : {2, 3}) {
        // Skipping leaves row and y alone, so the rows close up. With bombs on hardpoint 3 alone,
        // "Inner" stands on the first line.
        if (!is_bomb(pylon_table[h].weapon)) continue;
        t += std::string("\n ") + payload_weapons[pylon_table[h].weapon].short_desc;
        // The size runs from 1 to twice the quantity, so 3 bombs allow 1 to 6. The inner max keeps
        // the upper bound from falling below the lower one when the quantity is 0.
        pylon_table[h].salvo_size = std::clamp(pylon_table[h].salvo_size, 1,
                                               std::max(1, 2 * pylon_table[h].quantity));
        salvo_rows[row][0] = map_ui_text(salvo_window, "Pylon No", 170, y, 60, 16,
                                         h == 2 ? "Mid" : "Inner");
        salvo_rows[row][1] = map_ui_button(salvo_window, UI_PUSH_BUTTON, "Minus Button", 250, y, 20,
                                           18, "-", salvo_step_click, 10 * h);
        // Entry 3 is the number that salvo_number rewrites; minus is entry 1 and plus entry 2,
        // although plus is made last to lie on the right.
        salvo_rows[row][3] = map_ui_button(salvo_window, UI_PUSH_BUTTON, "Number Button", 274, y,
                                           30, 18, "", salvo_step_click, 10 * h + 5);
        salvo_rows[row][2] = map_ui_button(salvo_window, UI_PUSH_BUTTON, "Plus Button", 308, y, 20,
                                           18, "+", salvo_step_click, 10 * h + 1);
        // The button is made with an empty label, so its figure has to be set here.
        salvo_number(row, h);
        y += 22;
        row++;
    }
    ui_set_text(salvo_text, t.c_str());
}

// The block and the sprites are made with the window; the files are read when it first opens,
// so that building the screens reads no picture.
bool pictures_read = false;
void make_picture_block() {
    size_t total = 0;
    for (const weapon_picture& p : pictures) total += static_cast<size_t>(p.w * p.h);
    // Zeroed, so a picture that is not read is transparent throughout and opaque_at never accepts
    // a click on it.
    picture_block = new uint8_t[total]();
    size_t at = 0;
    for (int32_t i = 0; i < PAYLOAD_WEAPONS; i++) {
        const weapon_picture& p = pictures[i];
        // The sprites get their final addresses now, and read_pictures later fills the pixels in
        // place.
        weapon_sprites[i] = {p.w, p.h, 0, 0, picture_block + at};
        at += static_cast<size_t>(p.w * p.h);
    }
}

void read_pictures() {
    if (pictures_read) return;
    // Set before reading, so the files are tried once; a file missing then is not looked for
    // again.
    pictures_read = true;
    // A picture that is missing leaves its sprite empty rather than ending the program.
    for (int32_t i = 0; i < PAYLOAD_WEAPONS; i++)
        if (file_exists(pictures[i].file))
            load_picture_into(pictures[i].file, const_cast<uint8_t*>(weapon_sprites[i].pixels),
                              pictures[i].w, pictures[i].h, 0, nullptr);
    if (file_exists("menuscrn\\select.bbm"))
        load_picture_into("menuscrn\\select.bbm", select_pixels, 35, 70, 0, nullptr);
}

}  // namespace

// Builds the window hidden and needs the sprites set up first, as the objects are given pointers
// to them.
void payload_screen(ui_object* map) {
    if (!picture_block) make_picture_block();
    payload_window = ui_object_create(UI_AREA, map, "Payload Window",
                                      {{A_RECT, {0, 0, 639, 479}}, {A_COLOURS, {0}}, {A_VISIBLE, {0}}});
    // Children are made back to front: what is made later lies in front.
    for (int32_t h = 0; h < PYLON_COUNT; h++)
        highlights[h] = ui_object_create(
            UI_SPRITE, payload_window, "generic highlight",
            {{A_POS, {highlight_centres[h][0] - 17, highlight_centres[h][1] - 35}},
             {A_SIZE, {35, 70}},
             {A_BITMAP, {static_cast<const sprite*>(&select_sprite)}},
             {A_USER_VALUE, {h}},
             {A_PICKABLE, {1}},
             {A_HANDLER, {highlight_event}}});
    backdrop = ui_object_create(UI_PICTURE, payload_window, "Vyr Back Drop",
                                {{A_FILL_PARENT}, {A_PICTURE, {"menuscrn\\pay_off.lbm"}}, {A_PICKABLE, {0}}});
    // Behind the backdrop is where highlights rest; show_highlight raises one to make it seen.
    for (int32_t h = 0; h < PYLON_COUNT; h++) ui_lower(highlights[h]);
    for (int32_t i = 0; i < PAYLOAD_WEAPONS; i++) {
        char name[12];
        std::snprintf(name, sizeof name, "Wpn %d", i + 1);
        weapon_objects[i] = ui_object_create(UI_SPRITE, payload_window, name,
                                             {{A_POS, {pictures[i].x, pictures[i].y}},
                                              {A_SIZE, {pictures[i].w, pictures[i].h}},
                                              {A_BITMAP, {static_cast<const sprite*>(&weapon_sprites[i])}},
                                              {A_USER_VALUE, {i}},
                                              {A_PICKABLE, {1}},
                                              {A_VISIBLE, {0}},
                                              {A_HANDLER, {weapon_event}}});
    }
    ui_object* box1 = ui_object_create(UI_AREA, payload_window, "weapon info box",
                                       {{A_RECT, {462, 302, 627, 414}}, {A_TRANSPARENT, {1}}, {A_PICKABLE, {0}}});
    info_text1 = map_ui_text(box1, "weapon info text1", 2, 2, 162, 109, SELECT_HARDPOINT);
    ui_object* box2 = ui_object_create(UI_AREA, payload_window, "weapon info box",
                                       {{A_RECT, {462, 415, 627, 440}}, {A_TRANSPARENT, {1}}, {A_PICKABLE, {0}}});
    info_text2 = map_ui_text(box2, "weapon info text2", 2, 2, 162, 22, "");
    ui_object_create(UI_PUSH_BUTTON, payload_window, "Accept Button",
                     {{A_RECT, {534, 446, 636, 475}},
                      {A_TRANSPARENT, {1}},
                      {A_PICTURE, {"menuscrn\\accept.bbm"}},
                      {A_USER_VALUE2, {4}},
                      {A_MASK_ONLY, {EV_SELECT}},
                      {A_HANDLER, {accept_click}}});
    ui_object_create(UI_PUSH_BUTTON, payload_window, "Clear Button",
                     {{A_RECT, {427, 446, 530, 475}},
                      {A_TRANSPARENT, {1}},
                      {A_PICTURE, {"menuscrn\\clear.bbm"}},
                      {A_USER_VALUE2, {4}},
                      {A_MASK_ONLY, {EV_SELECT}},
                      {A_HANDLER, {clear_click}}});
    // Starts hidden; open_salvo shows and raises it to cover the rest of the window while the
    // salvo settings are open.
    blocker = ui_object_create(UI_AREA, payload_window, "Payload Blocker",
                               {{A_FILL_PARENT}, {A_TRANSPARENT, {1}}, {A_VISIBLE, {0}}});
    salvo_window = ui_object_create(UI_WINDOW, payload_window, "Salvo Window",
                                    {{A_RECT, {120, 140, 519, 339}}, {A_COLOURS, {252}}, {A_VISIBLE, {0}}});
    map_ui_text(salvo_window, "Salvo Window Title", 130, 4, 200, 14, "Bomb Salvo Settings");
    ui_object* salvo_box = ui_object_create(UI_AREA, salvo_window, "salvo text box",
                                            {{A_RECT, {6, 22, 393, 140}}, {A_TRANSPARENT, {1}}, {A_PICKABLE, {0}}});
    salvo_text = map_ui_text(salvo_box, "salvo text", 2, 2, 384, 114, "");
    map_ui_button(salvo_window, UI_PUSH_BUTTON, "Salvo Accept Button", 175, 150, 50, 30, "Accept",
                  salvo_accept, 0);
    // Gives the weight box its first text from whatever pylon_table holds; the text object must
    // exist by now.
    refresh_weight();
}

void payload_choose_hardpoint(int32_t h) {
    if (h < 0 || h >= PYLON_COUNT) return;
    // The old pair must go back before payload_current changes, as its index is needed to find it.
    if (payload_current != NONE) highlight_pair(payload_current, false);
    payload_current = h;
    highlight_pair(h, true);
    for (int32_t i = 0; i < PAYLOAD_WEAPONS; i++) {
        // allowed holds the greatest number of that weapon the hardpoint takes, so 0 means it is
        // not offered.
        bool offered = pylon_table[h].allowed[i] > 0;
        // A pod-only hardpoint offers pods only, so no loadout the flight refuses can be made.
        if (pods_only(h) && i < 20) offered = false;
        if (weapon_objects[i]) ui_set_visible(weapon_objects[i], offered ? 1 : 0);
    }
    set_text1(SELECT_WEAPON);
}

void payload_choose_weapon(int32_t id) {
    const int32_t h = payload_current;
    if (h == NONE || id < 0 || id >= PAYLOAD_WEAPONS) return;
    // Checked again although such weapons are not shown, because this can be called without a
    // click on a picture.
    if (pods_only(h) && id < 20) return;
    const int32_t n = std::min(pylon_table[h].allowed[id], PAYLOAD_MAX_STORES);
    if (n <= 0) return;
    // Where one store is the limit there is nothing to ask, so it is loaded without a menu.
    if (n == 1) {
        payload_load(id, 1);
        return;
    }
    // The weapon is set on the hardpoint before the number is known; payload_load sets it again,
    // with the quantity, once the menu is answered.
    pylon_set_weapon(h, id);
    ui_object* o = weapon_objects[id];
    int32_t mx = o ? (o->x1 + o->x2) / 2 : 320, my = o ? (o->y1 + o->y2) / 2 : 240;
    // For weapons 18 and 19 the menu opens at the picture's top edge instead of its middle, and
    // for hardpoints 3 and 8 half a picture higher still: with y1 at 415 and y2 at 470, my becomes
    // 415 - 28 = 387.
    if (o && (id == 18 || id == 19)) {
        my = o->y1;
        if (h == 3 || h == 8) my -= (o->y2 - o->y1 + 1) / 2;
    }
    if (o) {
        ui_object* menu = ui_menu_popup(o, mx, my, {{A_HANDLER, {count_choice}}});
        // The item number is the count that count_choice hands to payload_load.
        for (int32_t k = 1; k <= n; k++) {
            char label[8];
            std::snprintf(label, sizeof label, " %d ", k);
            ui_make_menu_item(menu, k, label);
        }
        ui_menu_open(menu, mx, my);
    }
    set_text1("\n\t\t\t\tMultiple bombs can be \n\t\t\t\tfitted to this hardpoint\n"
              "\t\t\t\tSelect the number of \n\t\t\t\tbombs from the menu");
}

// Handles one hardpoint and leaves the mirror to the caller. The weapon must already be in
// pylon_table; if it is out of range, nothing changes.
void payload_place(int32_t h, int32_t n) {
    if (h < 0 || h >= PYLON_COUNT) return;
    payload_hardpoint& p = pylon_table[h];
    const int32_t w = p.weapon;
    if (w < 0 || w >= PAYLOAD_WEAPONS) return;
    n = std::clamp(n, 0, PAYLOAD_MAX_STORES);
    p.quantity = n;
    // The old pictures go first, or their pointers would be overwritten below and the objects left
    // on the screen.
    destroy_pictures(h);
    // Limits the pictures, not the quantity, which keeps its full value for the weight. With n at
    // 0 the loop does not run, so row n - 1 of the positions is not read.
    const int32_t shown = std::min(n, std::max(p.max_stores, 0));
    for (int32_t k = 0; k < shown; k++) {
        // The cell c gives column c % 3 and row c / 3 around the centre. For weapon 9 in cell 8,
        // dx and dy are both 1, so the store's centre is p.x + 9 - 6 and p.y + 20 + 3.
        const int32_t c = std::clamp(multi_store_positions[n - 1][k], 0, 8);
        const int32_t dx = c % 3 - 1, dy = c / 3 - 1;
        const int32_t cx = p.x + dx * x_spacing(w) + nudges[c][0];
        const int32_t cy = p.y + dy * y_spacing(w) + nudges[c][1];
        const sprite& s = weapon_sprites[w];
        if (payload_window)
            stores[h][k] = ui_object_create(UI_SPRITE, payload_window, "Payload Weapon",
                                            {{A_POS, {cx - s.width / 2, cy - s.height / 2}},
                                             {A_SIZE, {s.width, s.height}},
                                             {A_BITMAP, {static_cast<const sprite*>(&s)}},
                                             {A_USER_VALUE, {h}},
                                             {A_PICKABLE, {1}},
                                             {A_HANDLER, {store_event}}});
    }
    // A filled hardpoint shows its stores in place of the highlight; payload_remove brings the
    // highlight back.
    if (highlights[h]) ui_set_visible(highlights[h], 0);
    p.actual_weight = payload_weapons[w].weight * n;
    refresh_weight();
}

// Places n stores of w on the current hardpoint and its mirror, with the pods some weapons need.
void payload_load(int32_t w, int32_t n) {
    const int32_t h = payload_current;
    if (h == NONE || w < 0 || w >= PAYLOAD_WEAPONS) return;
    n = std::clamp(n, 1, std::min(pylon_table[h].allowed[w], PAYLOAD_MAX_STORES));
    if (pylon_table[h].allowed[w] <= 0) return;
    // Set first, because payload_place reads the weapon from the table.
    pylon_table[h].weapon = w;
    payload_place(h, n);
    const int32_t m = mirror_of(h);
    if (m >= 0) {
        // Hardpoints 4 and 9 take different pods as mirrors, 21 on 4 and 22 on 9; elsewhere the
        // mirror gets the same weapon.
        pylon_table[m].weapon = m == 4 ? 21 : m == 9 ? 22 : w;
        payload_place(m, n);
    }
    // Weapons 5, 11, 14 and 17 bring pods 21 and 22 with them, replacing whatever hardpoints 4 and
    // 9 carried. If either pod is already in its place, nothing is added.
    if ((w == 5 || w == 11 || w == 14 || w == 17) && pylon_table[4].weapon != 21 &&
        pylon_table[9].weapon != 22) {
        pylon_table[4].weapon = 21;
        pylon_table[9].weapon = 22;
        payload_place(4, 1);
        const int32_t mm = mirror_of(4);
        if (mm >= 0) {
            pylon_table[mm].weapon = mm == 9 ? 22 : 21;
            payload_place(mm, 1);
        }
        pylon_table[4].actual_weight = payload_weapons[21].weight;
        pylon_table[9].actual_weight = payload_weapons[22].weight;
        // Needed again because the two pod weights were written after payload_place last refreshed
        // the text.
        refresh_weight();
    }
    // The highlights need no lowering, since payload_place has hidden them. The next load has to
    // begin with a hardpoint.
    payload_current = NONE;
    hide_weapons();
}

void payload_remove(int32_t h) {
    if (h < 0 || h >= PYLON_COUNT) return;
    // Both sides are emptied together; a missing mirror comes as -1 and is skipped.
    for (int32_t k : {h, mirror_of(h)}) {
        if (k < 0) continue;
        destroy_pictures(k);
        pylon_table[k].quantity = 0;
        pylon_table[k].actual_weight = 0;
        pylon_table[k].weapon = PAYLOAD_NONE;
        if (highlights[k]) {
            ui_set_visible(highlights[k], 1);
            if (!clearing) ui_raise(highlights[k]);
        }
    }
    // Puts an earlier choice back under the backdrop before h is chosen below.
    if (payload_current != NONE) highlight_pair(payload_current, false);
    set_text1(SELECT_WEAPON);
    refresh_weight();
    if (!clearing) payload_choose_hardpoint(h);
}

void payload_clear() {
    clearing = 1;
    for (int32_t h = 0; h < PYLON_COUNT; h++) {
        // Removing a hardpoint empties its mirror too, so the loop passes over that one when it
        // gets there.
        if (pylon_table[h].weapon == PAYLOAD_NONE && !pylon_table[h].quantity) continue;
        highlight_pair(h, false);
        payload_remove(h);
    }
    // Covers hardpoints the first loop skipped, such as an empty one that was chosen and still in
    // front.
    for (int32_t h = 0; h < PYLON_COUNT; h++) highlight_pair(h, false);
    hide_weapons();
    payload_current = NONE;
    clearing = 0;
    // Replaces the weapon prompt that payload_remove leaves behind, as no hardpoint is chosen now.
    set_text1(SELECT_HARDPOINT);
}

void payload_accept() {
    if (payload_current != NONE) highlight_pair(payload_current, false);
    // Bombs on hardpoint 2 or 3 need a salvo size, so the window stays open and salvo_accept
    // closes it later.
    if (is_bomb(pylon_table[2].weapon) || is_bomb(pylon_table[3].weapon)) {
        open_salvo();
        return;
    }
    close_window();
}

void payload_salvo_step(int32_t h, int32_t by) {
    if (h != 2 && h != 3) return;
    payload_hardpoint& p = pylon_table[h];
    // The same range as in open_salvo: 2 bombs let the size rise to 4, and a step beyond either
    // end does nothing.
    if (by > 0 && p.salvo_size < 2 * p.quantity) p.salvo_size++;
    if (by < 0 && p.salvo_size > 1) p.salvo_size--;
    // The row is found by its label, because hardpoint 3 is in row 0 when hardpoint 2 has no bomb.
    for (int row = 0; row < 2; row++)
        if (salvo_rows[row][0] && ui_get_text(salvo_rows[row][0]) &&
            std::strcmp(ui_get_text(salvo_rows[row][0]), h == 2 ? "Mid" : "Inner") == 0)
            salvo_number(row, h);
}

int32_t payload_salvo_open() {
    return salvo_window && ui_get_visible(salvo_window);
}

// Brings the window in line with pylon_table and drops any unfinished choice.
void payload_refresh() {
    read_pictures();
    // Hardpoints 0 to 4 are reached as mirrors of these, not on their own.
    for (int32_t h = 5; h <= 10; h++) {
        const payload_hardpoint& p = pylon_table[h];
        const int32_t m = mirror_of(h);
        if (p.weapon == PAYLOAD_NONE || p.quantity <= 0) {
            for (int32_t k : {h, m})
                if (k >= 0 && highlights[k]) {
                    ui_set_visible(highlights[k], 1);
                    ui_lower(highlights[k]);
                }
        } else if (!stores[h][0]) {
            // Runs only when the first picture is missing, so stores already drawn are left alone.
            // The mirror is drawn with its own quantity.
            payload_place(h, p.quantity);
            if (m >= 0 && pylon_table[m].weapon != PAYLOAD_NONE && pylon_table[m].quantity > 0)
                payload_place(m, pylon_table[m].quantity);
        }
    }
    refresh_weight();
    set_text1(SELECT_HARDPOINT);
    payload_current = NONE;
    hide_weapons();
}

// The pointer is good until the next refresh_weight, which assigns the string anew.
const char* payload_weight_text() {
    return text2.c_str();
}
const char* payload_info_text() {
    return text1.c_str();
}
// Counts pictures, which can be fewer than the quantity because payload_place shows no more than
// max_stores; an index out of range gives 0.
int32_t payload_pictures(int32_t h) {
    int32_t n = 0;
    if (h >= 0 && h < PYLON_COUNT)
        for (ui_object* o : stores[h])
            if (o) n++;
    return n;
}
void payload_picture_centre(int32_t h, int32_t k, int32_t* x, int32_t* y) {
    *x = *y = 0;
    // Without such a picture both results stay 0. Otherwise the centre is the halved sum of the
    // edges plus 1: edges 100 and 135 give 118.
    if (h < 0 || h >= PYLON_COUNT || k < 0 || k >= PAYLOAD_MAX_STORES || !stores[h][k]) return;
    *x = (stores[h][k]->x1 + stores[h][k]->x2 + 1) / 2;
    *y = (stores[h][k]->y1 + stores[h][k]->y2 + 1) / 2;
}
