// The help screen and its page navigation.
#include "game/menus/help/help.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "game/menus/fonts.h"
#include "game/menus/objects.h"
#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/os/file.h"
#include "library/ui/ui.h"

// Shows a manual made of one picture per page and moves between the pages found on disk.
// help_scan_pages marks the page numbers that exist, help_target and help_contents_target search
// those marks, and on_move passes the number they give to help_goto_page, which loads the picture
// and records help_page as the place for the next move. Display events on the screen switch the
// graphics mode to 800 x 600 on entry and back to 640 x 480 on leaving. help_screen_create has to
// run before help_show can have an effect.
ui_object* help_screen = nullptr;
int32_t help_page = HELP_CONTENTS;
uint8_t help_page_present[HELP_PAGES];

namespace {

ui_object* page_picture = nullptr;
// Null makes Exit go back to the previous screen. help_show clears it, so a caller that wants its
// own exit has to set it after that call.
void (*exit_callback)() = nullptr;

struct contents_line {
    int32_t x, width, y, height, target;
};
// Two columns of chapter titles on the contents page, 22 lines each; the last five are unused.
struct contents_table {
    contents_line lines[49];
};
constexpr contents_table make_contents() {
    // Zeroed first, so the five entries the loop does not reach keep width 0, which
    // help_screen_create takes as no line.
    contents_table t{};
    for (int i = 0; i < 22; i++) {
        t.lines[i] = {78, 245, 100 + 22 * i, 20, 3 + i};
        t.lines[22 + i] = {328, 245, 100 + 22 * i, 20, 25 + 3 * i};
    }
    return t;
}
constexpr contents_table contents_tbl = make_contents();
const contents_line* const contents = contents_tbl.lines;
ui_object* contents_lines[49] = {};
ui_object *contents_button, *back_page, *forward_page, *back_chapter, *forward_chapter,
    *index_button, *summary_button, *exit_help;

// The range tests come first because they guard the table access; callers may pass any number.
bool present(int32_t p) {
    return p >= 0 && p < HELP_PAGES && help_page_present[p];
}

// A negative start counts as 0. A start past the table, such as 10000 when moving forward from
// page 9999, finds nothing and gives -1.
int32_t first_from(int32_t start) {
    for (int32_t p = start < 0 ? 0 : start; p < HELP_PAGES; p++)
        if (present(p)) return p;
    return -1;
}

void page_file(char* out, size_t size, int32_t n) {
    // The number is padded to four digits, so page 102 is page0102.lbm; HELP_PAGES keeps numbers
    // at 9999 or below.
    snprintf(out, size, "manual\\page%04d.lbm", n);
}

// Serves the stripe buttons and the contents lines alike. Contents, Summary and Index go to fixed
// pages, the arrows search from help_page, and a contents line is known by its toggle type and
// carries its target in its user value.
void on_move(ui_object* o, event* ev) {
    if (ev->type != EV_SELECT || !ui_is_displayed(help_screen)) return;
    int32_t to = -1;
    if (o == contents_button)
        to = HELP_CONTENTS;
    else if (o == summary_button)
        to = HELP_SUMMARY;
    else if (o == index_button)
        to = HELP_INDEX;
    else if (o == back_page)
        to = help_target(HELP_BACK_PAGE, help_page);
    else if (o == forward_page)
        to = help_target(HELP_FORWARD_PAGE, help_page);
    else if (o == back_chapter)
        to = help_target(HELP_BACK_CHAPTER, help_page);
    else if (o == forward_chapter)
        to = help_target(HELP_FORWARD_CHAPTER, help_page);
    else if (o->type == UI_TOGGLE)
        to = help_contents_target(ui_get_user_value(o));
    else
        fatal_error("Cannot Help Move", "menus\\help\\help", __LINE__);
    // When the search finds no page, the current one stays.
    if (to >= 0) help_goto_page(to);
}

void on_exit(ui_object*, event* ev) {
    if (ev->type != EV_SELECT) return;
    // The callback takes the place of going back, so it must leave the help screen itself.
    if (exit_callback)
        exit_callback();
    else
        ui_screen_back();
}

void help_enter(ui_object*, event* ev) {
    if (ev->type != EV_DISPLAY) return;
    if (ev->a) {
        // The pointer stays hidden while the mode changes, and it returns only after the root
        // object and the mouse limits have their new size.
        mouse_hide();
        if (!colour_init(0, 2))
            fatal_error("Graphics mode (800x600) for HELP SCREENS not available\n",
                        "menus\\help\\help", __LINE__);
        // The size is given as the last pixel, hence 799 by 599 for an 800 x 600 screen.
        ui_object_resize(ui_root, 799, 599);
        mouse_set_limits();
        mouse_show();
    } else if (display_width != 640) {
        // Skipped when the display is already 640 wide, so no needless mode change is made.
        mouse_hide();
        ui_object_resize(ui_root, 639, 479);
        // The mode first: limits that match the display keep the mouse absolute.
        if (!colour_init(0, 1))
            fatal_error("Graphics mode (640x480) from HELP SCREENS not available\n",
                        "menus\\help\\help", __LINE__);
        mouse_set_limits();
        mouse_show();
    }
}

// In front of the stripe, which is kept at the back, so that they can be pressed.
ui_object* stripe_button(const char* name, int32_t x, int32_t y, int32_t w, int32_t h,
                         const char* file) {
    // x counts from the stripe's left edge at 600, and the rectangle includes its last pixel: the
    // Contents button with x 35 and width 132 covers 635 to 766.
    return ui_object_create(UI_PUSH_BUTTON, help_screen, name,
                            {{A_RECT, {600 + x, y, 600 + x + w - 1, y + h - 1}},
                             {A_TRANSPARENT, {1}},
                             {A_PICTURE, {file}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_HANDLER, {on_move}}});
}

}  // namespace

void help_scan_pages() {
    memset(help_page_present, 0, sizeof help_page_present);
    dir_entry* list = dir_list("manual", "page*.lbm");
    for (dir_entry* e = list; e; e = dir_entry_next(e)) {
        const char* name = dir_entry_name(e);
        // The length test leaves at least one character after the prefix.
        if (strlen(name) < 5 || strncasecmp(name, "page", 4) != 0) continue;
        int32_t n = 0;
        const char* c = name + 4;
        int digits = 0;
        // Six digits at most keep n below a million, so it cannot overflow. The cast is needed
        // because isdigit is undefined for negative characters.
        while (isdigit(static_cast<unsigned char>(*c)) && digits < 6)
            n = n * 10 + (*c++ - '0'), digits++;
        // The rest of the name has to be exactly the extension, so a seventh digit or a letter
        // after the number rejects the file.
        if (digits == 0 || strcasecmp(c, ".lbm") != 0) continue;
        // A number past the table's end is no page of this manual.
        if (n >= 0 && n < HELP_PAGES) help_page_present[n] = 1;
    }
    dir_list_free(list);
}

int32_t help_target(help_move move, int32_t current) {
    // A chapter is a block of one hundred numbers: page 250 belongs to the chapter that starts at
    // 200.
    int32_t chapter = current - current % 100;
    switch (move) {
        case HELP_BACK_PAGE:
            for (int32_t p = current - 1; p >= 0; p--)
                if (present(p)) return p;
            return -1;
        case HELP_FORWARD_PAGE:
            return first_from(current + 1);
        case HELP_FORWARD_CHAPTER:
            // Empty chapters are skipped, since the search runs on to the next present page.
            return first_from(chapter + 100);
        case HELP_BACK_CHAPTER:
            // Goes first to the opening page of the current chapter and only from there to the
            // chapter before. From 250 with 201 present it gives 201; from 201 with no page 200
            // the loop finds nothing, and the search starts at 100.
            for (int32_t p = chapter; p < current; p++)
                if (present(p)) return p;
            return first_from(chapter == 0 ? 0 : chapter - 100);
    }
    return -1;
}

int32_t help_contents_target(int32_t target) {
    for (int32_t p = 0; p < HELP_PAGES; p++)
        if (present(p) && p % 100 == target) return p;
    return -1;
}

void help_goto_page(int32_t n) {
    n = n < 0 ? 0 : n >= HELP_PAGES ? HELP_PAGES - 1 : n;
    // Recorded before the file is looked for, so later moves start from n even if the old picture
    // stays up.
    help_page = n;
    char file[32];
    page_file(file, sizeof file, n);
    if (!file_exists(file)) return;
    if (page_picture) {
        ui_set_picture(page_picture, file);
        ui_refresh(page_picture);
    }
    // The lines are pickable areas over the contents picture, so they are hidden on other pages.
    // Unused entries are null.
    for (ui_object* l : contents_lines)
        if (l) ui_set_visible(l, n == HELP_CONTENTS);
}

void help_set_exit_callback(void (*fn)()) {
    exit_callback = fn;
}

void help_show() {
    exit_callback = nullptr;
    // Asking for help while it is already displayed does not show the screen a second time.
    if (help_screen && !ui_is_displayed(help_screen)) ui_screen_show(help_screen);
}

void help_screen_create() {
    help_screen = ui_object_create(UI_AREA, root_object, "Help Screen",
                                   {{A_RECT, {0, 0, 799, 599}},
                                    {A_VISIBLE, {0}},
                                    {A_COLOURS, {0}},
                                    {A_MASK_ONLY, {EV_DISPLAY}},
                                    {A_HANDLER, {help_enter}}});
    page_picture = ui_object_create(
        UI_PICTURE, help_screen, "Help Picture",
        {{A_RECT, {0, 0, 599, 599}}, {A_PICKABLE, {0}}, {A_FRONT, {1}}, {A_USER_VALUE2, {6}}});
    ui_object_create(UI_PICTURE, help_screen, "Help Picture",
                     {{A_RECT, {600, 0, 799, 599}},
                      {A_PICTURE, {"menuscrn\\istripe.lbm"}},
                      {A_BACK, {1}},
                      {A_USER_VALUE2, {7}}});
    contents_button = stripe_button("Contents Button", 35, 422, 132, 16, "menuscrn\\icontent.bbm");
    back_page = stripe_button("Back Page Button", 31, 382, 31, 31, "menuscrn\\backpage.bbm");
    forward_page = stripe_button("Forward Page Button", 68, 382, 31, 31, "menuscrn\\forpage.bbm");
    back_chapter = stripe_button("Back Chapter Button", 104, 382, 31, 31, "menuscrn\\backchap.bbm");
    forward_chapter =
        stripe_button("Forward Chapter Button", 142, 382, 31, 31, "menuscrn\\forchap.bbm");
    index_button = stripe_button("Index Button", 35, 442, 132, 16, "menuscrn\\iindex.bbm");
    summary_button = stripe_button("Summary Button", 35, 462, 132, 16, "menuscrn\\icontrol.bbm");
    exit_help = ui_object_create(UI_PUSH_BUTTON, help_screen, "Exit Help",
                                 {{A_RECT, {739, 579, 798, 598}},
                                  {A_TEXT, {"Exit"}},
                                  {A_FONT, {&front_menu_font}},
                                  {A_POPUP, {0}},
                                  {A_MASK_ONLY, {EV_SELECT}},
                                  {A_HANDLER, {on_exit}}});
    for (int i = 0; i < 49; i++) {
        const contents_line& c = contents[i];
        if (!c.width) continue;
        contents_lines[i] =
            ui_object_create(UI_TOGGLE, help_screen, "contents page line",
                             {{A_RECT, {c.x, c.y, c.x + c.width - 1, c.y + c.height - 1}},
                              {A_TRANSPARENT, {1}},
                              {A_FONT, {&front_menu_font}},
                              {A_USER_VALUE, {c.target}},
                              {A_MASK_ONLY, {EV_SELECT}},
                              {A_HANDLER, {on_move}}});
    }
    // Fills the table before the buttons can search it. The contents page is then loaded while the
    // screen is still hidden, ready for the first showing.
    help_scan_pages();
    help_goto_page(HELP_CONTENTS);
}
