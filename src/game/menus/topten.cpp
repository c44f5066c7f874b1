// The quick-start top-ten tables.
#include "game/menus/topten.h"

#include <cstdio>
#include <cstring>

#include "game/menus/fonts.h"
#include "game/menus/gameflow.h"
#include "game/menus/logs.h"
#include "library/config/prefs.h"
#include "library/ui/ui.h"

// Keeps two score tables in the preferences, ground and air, and lets the pilot type a name into a
// new row. A flight's score goes through topten_enter_score to topten_insert, which shifts lower
// rows down and opens the name for typing; topten_name_key then edits it key by key.
// topten_current picks the table from quickstart_kind, so the kind has to stay the same while a
// name is typed. topten_redraw copies the table to the screen objects and also saves both tables.
topten_entry topten_ground[TOPTEN_ROWS];
topten_entry topten_air[TOPTEN_ROWS];
int32_t topten_entries = 0;
int32_t topten_editing_row = -1;
ui_object* topten_names[TOPTEN_ROWS];
ui_object* topten_scores[TOPTEN_ROWS];
ui_object* topten_last_score = nullptr;

namespace {

constexpr int32_t ROW_Y = 90, ROW_STEP = 20, NAME_X = 40, NAME_X2 = 280;

// A null name becomes empty and a long one is cut to 31 characters and the zero.
void set_name(topten_entry& e, const char* name) {
    snprintf(e.name, sizeof e.name, "%s", name ? name : "");
}

// Only what a preference line can hold: printable characters other than "=".
bool name_char(int32_t ch) {
    // The preference text separates key and value with "=", so a name must not hold one.
    return ch >= 0x20 && ch < 0x7f && ch != '=';
}

// The keys count from 1: row 0 of the ground table is "Quick Start Score (Ground) 1". The result
// of the score lookup is not looked at, which is why topten_load zeroes the rows first.
void load_table(topten_entry* t, const char* kind) {
    for (int n = 0; n < TOPTEN_ROWS; n++) {
        char key[48], name[TOPTEN_NAME_SIZE];
        snprintf(key, sizeof key, "Quick Start Score (%s) %d", kind, n + 1);
        prefs_get_int(key, &t[n].score);
        snprintf(key, sizeof key, "Quick Start Name (%s) %d", kind, n + 1);
        if (!prefs_get_string(key, name, sizeof name)) snprintf(name, sizeof name, "Blank");
        // A hand-edited file may hold what the name entry refuses.
        for (char* c = name; *c; c++)
            if (!name_char(static_cast<uint8_t>(*c))) *c = ' ';
        set_name(t[n], name);
    }
}

void save_table(const topten_entry* t, const char* kind) {
    for (int n = 0; n < TOPTEN_ROWS; n++) {
        char key[48];
        snprintf(key, sizeof key, "Quick Start Score (%s) %d", kind, n + 1);
        prefs_set_int(key, t[n].score);
        snprintf(key, sizeof key, "Quick Start Name (%s) %d", kind, n + 1);
        prefs_set_string(key, t[n].name);
    }
}

void highlight(int row, bool on) {
    if (topten_names[row]) ui_set_selected_line(topten_names[row], on ? 0 : -1);
}

void show_last_score(int32_t score) {
    if (!topten_last_score) return;
    char text[16];
    snprintf(text, sizeof text, "%d", score);
    ui_set_text(topten_last_score, text);
    ui_set_visible(topten_last_score, 1);
}

}  // namespace

topten_entry* topten_current() {
    // Kind 2 is ground; other values share the air table.
    return quickstart_kind == 2 ? topten_ground : topten_air;
}

void topten_load() {
    for (int n = 0; n < TOPTEN_ROWS; n++) {
        topten_ground[n] = {};
        topten_air[n] = {};
    }
    load_table(topten_ground, "Ground");
    load_table(topten_air, "Air");
    quickstart_score = 0;
}

void topten_save() {
    save_table(topten_ground, "Ground");
    save_table(topten_air, "Air");
}

void topten_clear_score() {
    quickstart_score = 0;
}

void topten_enter_score() {
    topten_entries++;
    topten_insert(quickstart_score);
}

// Shows the score in any case, then finds its row from the bottom up. With 90, 70, 50 at the top
// and a score of 60, the rows from 50 down move one place, the tenth drops out, and 60 takes row
// 2.
void topten_insert(int32_t score) {
    topten_entry* t = topten_current();
    show_last_score(score);
    // A score of zero or less gets no row, even in an empty table. One equal to the tenth passes
    // and takes the tenth row.
    if (score <= 0 || score < t[TOPTEN_ROWS - 1].score) {
        topten_editing_row = -1;
        return;
    }
    int row = TOPTEN_ROWS - 1;
    // Ties keep the older entry above.
    while (row > 0 && t[row - 1].score < score) {
        // Going upwards, each row is copied down before it is overwritten itself.
        t[row].score = t[row - 1].score;
        set_name(t[row], t[row - 1].name);
        highlight(row, false);
        row--;
    }
    t[row].score = score;
    // The moved-down entry's name is still here; it must go before the new one is offered.
    t[row].name[0] = 0;
    topten_start_name_entry(row);
}

// Offers the current pilot's name as a start; with no pilot, or a nameless one, the field begins
// empty. Key focus then sends typing to this row.
void topten_start_name_entry(int32_t row) {
    if (row < 0 || row >= TOPTEN_ROWS) return;
    topten_editing_row = row;
    set_name(topten_current()[row], log_pilot_name());
    if (topten_names[row]) {
        ui_set_text(topten_names[row], topten_current()[row].name);
        ui_key_focus = topten_names[row];
    }
}

void topten_name_key(ui_object* o, event* ev) {
    if (ev->type != EV_KEY || (ev->a & 0x80)) return;
    int row = -1;
    for (int n = 0; n < TOPTEN_ROWS; n++)
        if (topten_names[n] == o) row = n;
    // The handler is shared by the ten name objects, so the row is found by comparing pointers.
    if (row < 0) return;
    topten_entry& e = topten_current()[row];
    int32_t ch = ev->b;
    const char* text = ui_get_text(o) ? ui_get_text(o) : "";
    char typed[TOPTEN_NAME_SIZE];
    // Edited in a copy, then written to both the screen object and the table.
    snprintf(typed, sizeof typed, "%s", text);
    size_t len = strlen(typed);
    if (ch == 0) return;
    // The codes are ASCII: 8 is backspace, 10 and 13 are Enter, 27 is Escape.
    if (ch == 8) {
        if (len) typed[len - 1] = 0;
    } else if (ch == 10 || ch == 13) {
        set_name(e, typed);
        ui_set_caret(ui_caret.x, ui_caret.y, 0);
        // Giving up the focus ends the typing: the redraw below then finds no row in editing and
        // drops the mark.
        ui_key_focus = nullptr;
    } else if (ch == 27) {
        // Escape empties the name but keeps the focus, so typing can start afresh.
        typed[0] = 0;
    } else if (name_char(ch) && len < TOPTEN_TYPED_MAX) {
        // At most 30 characters are typed, so the last goes to index 29 and the zero to 30, inside
        // the 32 bytes.
        typed[len] = static_cast<char>(ch);
        typed[len + 1] = 0;
    }
    ui_set_text(o, typed);
    set_name(e, typed);
    // Redrawing saves too, so a half-typed name is already kept after each key.
    topten_redraw();
}

void topten_clear_highlight() {
    for (int n = 0; n < TOPTEN_ROWS; n++) highlight(n, false);
}

void topten_redraw() {
    const topten_entry* t = topten_current();
    // One digit's width and a pixel of space, used to line the scores up on the right.
    int32_t w = font_glyph_width('0') + 1;
    // Before topten_create the name objects are null and the loop draws nothing; the save at the
    // end still happens.
    for (int n = 0; n < TOPTEN_ROWS && topten_names[n]; n++) {
        char text[16];
        int digits = snprintf(text, sizeof text, "%d", t[n].score);
        int32_t y = ROW_Y + ROW_STEP * n;
        ui_set_text(topten_scores[n], text);
        // The right edge is fixed and the left follows the digit count. With w = 9 the right edge
        // is 378; 1234 starts at 285 + 90 - 36 = 339, and 7 at 366.
        ui_set_rect(topten_scores[n], 285 + 10 * w - digits * w, y, 285 + 10 * w + 3, y + 17);
        ui_set_text(topten_names[n], t[n].name);
        // Both are needed: the row number outlasts Enter, while the focus does not.
        bool editing = n == topten_editing_row && ui_key_focus == topten_names[n];
        highlight(n, editing);
        if (editing) {
            ui_set_caret_after(topten_names[n]);
            ui_caret.x += 4;
        }
        ui_refresh(topten_names[n]);
        ui_refresh(topten_scores[n]);
    }
    if (topten_editing_row < 0 || ui_key_focus != topten_names[topten_editing_row])
        ui_set_caret(ui_caret.x, ui_caret.y, 0);
    topten_save();
}

// Builds the name and score objects without contents; topten_redraw fills them and moves the
// scores to their aligned places.
void topten_create(ui_object* screen) {
    for (int n = 0; n < TOPTEN_ROWS; n++) {
        int32_t y = ROW_Y + ROW_STEP * n;
        topten_names[n] = ui_object_create(UI_TEXT, screen, "List of Top Ten names",
                                           {{A_RECT, {NAME_X, y, NAME_X2, y + 17}},
                                            {A_FONT, {&front_list_font}},
                                            {A_TEXT_OPTION, {1}},
                                            {A_TEXT_COLOURS, {251}},
                                            {A_OPTION4, {1}},
                                            {A_SELECTED_LINE, {-1}},
                                            {A_MASK_ONLY, {EV_KEY}},
                                            {A_HANDLER, {topten_name_key}}});
        topten_scores[n] = ui_object_create(UI_TEXT, screen, "List of Top Ten scores",
                                            {{A_RECT, {300, y, 390, y + 17}},
                                             {A_FONT, {&front_list_font}},
                                             {A_TEXT_OPTION, {1}},
                                             {A_TEXT_COLOURS, {251}},
                                             {A_PICKABLE, {0}}});
    }
    // Hidden until the first score is handed to topten_insert.
    topten_last_score = ui_object_create(UI_TEXT, screen, "Last score",
                                         {{A_RECT, {300, 310, 390, 327}},
                                          {A_FONT, {&front_list_font}},
                                          {A_TEXT_OPTION, {1}},
                                          {A_TEXT_COLOURS, {251}},
                                          {A_PICKABLE, {0}},
                                          {A_VISIBLE, {0}}});
}

void topten_display(ui_object*, event* ev) {
    if (ev->type == EV_DISPLAY && ev->a) topten_redraw();
}

void topten_screen_display(ui_object*, event* ev) {
    // Leaving the screen in the middle of a name gives up focus and caret, but the row number
    // stays, so coming back resumes the typing.
    if (ev->type != EV_DISPLAY || topten_editing_row < 0) return;
    ui_object* name = topten_names[topten_editing_row];
    if (ev->a) {
        ui_key_focus = name;
        ui_set_caret_after(name);
    } else {
        ui_key_focus = nullptr;
        ui_set_caret(ui_caret.x, ui_caret.y, 0);
    }
}
