/*
 * Drives ui_set_attr, which takes an object and a list of entries, an id followed by its values,
 * and applies them in list order. The main test runs a table of rows, pairing a function that sets
 * attributes with one that inspects the object's fields afterwards. The others cover what
 * attributes do beyond one field: events sent to a handler, a scroll bar fed by its text, fatal
 * errors, a growing selection bitmap and text read from files. One test leaves attributes aside
 * and follows a mouse press and a repaint through the object types. The fixture supplies the root
 * object, the event record and the simulated mouse.
 */
#include <cstring>
#include <fstream>
#include <functional>
#include <string>

#include "library/graphics/font.h"
#include "library/ui/ui.h"
#include "support/expect_fatal.h"
#include "support/temp_dir.h"
#include "tests/library/ui/ui_fixture.h"

namespace {

// The digit object keeps this variable's address, so it has static storage and outlives the
// object; that also lets the table's lambdas use it without a capture.
int32_t wheel_variable = 0;

}  // namespace

using UiAttr = UiTest;

TEST_F(UiAttr, EachIdSetsItsFields) {
    // The parent is 200 wide and 100 high with its corner at (100, 100). Rectangles in the rows
    // are relative to that corner, while the checks read absolute x1 to y2.
    ui_object* parent =
        ui_object_create(UI_WINDOW, root, "Parent", {{A_RECT, {100, 100, 300, 200}}});
    struct row {
        const char* name;
        int32_t type;
        std::function<void(ui_object*)> set;
        std::function<bool(const ui_object*)> check;
    } rows[] = {
        {"1 rect", UI_AREA,
         [](ui_object* o) {
             ui_set_attr(o, {{A_RECT, {10, 20, 50, 70}}});
         },
         [](const ui_object* o) {
             // Left, top, right and bottom each gain the parent's 100: 10 becomes 110 and 70
             // becomes 170.
             return o->x1 == 110 && o->y1 == 120 && o->x2 == 150 && o->y2 == 170;
         }},
        {"2 rect cut to the parent", UI_AREA,
         [](ui_object* o) {
             // Before the cut x would run from 90 to 350; the parent's edges limit it to 100 and
             // 300. The bottom, 170, already lies inside.
             ui_set_attr(o, {{A_RECT_CLIPPED, {-10, 20, 250, 70}}});
         },
         [](const ui_object* o) { return o->x1 == 100 && o->x2 == 300 && o->y2 == 170; }},
        {"4 centre of an odd width", UI_AREA,
         [](ui_object* o) {
             // The size must come first, since centring uses it. The centre is x = 150 and half of
             // 11 rounds down to 5, so x1 = 145 and x2 = 156; y1 is 150 - 2 = 148.
             ui_set_attr(o, {{A_SIZE, {11, 4}}, {A_CENTRE, {50, 50}}});
         },
         [](const ui_object* o) { return o->x1 == 145 && o->x2 == 156 && o->y1 == 148; }},
        {"6 fill the parent less a border", UI_AREA,
         [](ui_object* o) { ui_set_attr(o, {{A_FILL_PARENT_INSET}}); },
         [](const ui_object* o) {
             return o->x1 == 101 && o->y1 == 101 && o->x2 == 299 && o->y2 == 199;
         }},
        {"7 fill the parent", UI_AREA, [](ui_object* o) { ui_set_attr(o, {{A_FILL_PARENT}}); },
         [](const ui_object* o) { return o->x1 == 100 && o->x2 == 300; }},
        {"9 keep inside: a double overhang aligns left and top", UI_AREA,
         [](ui_object* o) {
             // This spans 80 to 350 and 70 to 250, larger than the parent both ways, so no move
             // can fit it and the left and top edges win.
             ui_set_attr(o, {{A_RECT, {-20, -30, 250, 150}}, {A_KEEP_INSIDE}});
         },
         [](const ui_object* o) { return o->x1 == 100 && o->y1 == 100; }},
        {"9 keep inside: a right overhang moves left", UI_AREA,
         [](ui_object* o) {
             // The right edge lands at 330, 30 too far, so the object shifts left by 30 and keeps
             // its width of 50.
             ui_set_attr(o, {{A_RECT, {180, 10, 230, 20}}, {A_KEEP_INSIDE}});
         },
         [](const ui_object* o) { return o->x2 == 300 && o->x1 == 250; }},
        {"10, 11 range and a clamped value", UI_VSLIDER,
         [](ui_object* o) {
             // A_VALUE carries the value and the page size. The range is set before it, so 99 is
             // cut to the maximum of 50.
             ui_set_attr(o, {{A_RANGE, {5, 50}}, {A_VALUE, {99, 7}}});
         },
         [](const ui_object* o) {
             return o->minimum == 5 && o->maximum == 50 && o->value == 50 && o->page == 7;
         }},
        {"13 on", UI_TOGGLE,
         [](ui_object* o) {
             ui_set_attr(o, {{A_ON, {1}}});
         },
         [](const ui_object* o) { return o->on == 1; }},
        {"14, 15, 25 colours and user values", UI_AREA,
         [](ui_object* o) {
             ui_set_attr(o,
                         {{A_COLOURS, {0x01020304u}}, {A_USER_VALUE, {77}}, {A_USER_VALUE2, {3}}});
         },
         [](const ui_object* o) {
             return o->colours == 0x01020304u && o->user_value == 77 && o->user_value2 == 3;
         }},
        {"17, 20, 21, 24 flags", UI_AREA,
         [](ui_object* o) {
             ui_set_attr(
                 o,
                 {{A_PICKABLE, {0}}, {A_VISIBLE, {0}}, {A_DRAGGABLE, {0}}, {A_TRANSPARENT, {1}}});
         },
         [](const ui_object* o) {
             return !(o->flags & (UIF_PICKABLE | UIF_VISIBLE | UIF_DRAGGABLE)) &&
                    (o->flags & UIF_TRANSPARENT);
         }},
        {"18 then 19: the pins exclude each other", UI_AREA,
         [](ui_object* o) {
             // Both pins are asked for, and the later one clears the earlier.
             ui_set_attr(o, {{A_FRONT, {1}}, {A_BACK, {1}}});
         },
         [](const ui_object* o) { return (o->flags & UIF_BACK) && !(o->flags & UIF_FRONT); }},
        {"22, 26, 27, 28, 29, 37, 65 flags", UI_TEXT,
         [](ui_object* o) {
             ui_set_attr(o, {{A_OPTION4, {1}},
                             {A_OPTION16, {1}},
                             {A_OPTION17, {1}},
                             {A_POPUP, {1}},
                             {A_TYPE_EVENTS, {0}},
                             {A_OWNER_DRAWN, {1}},
                             {A_NO_BEVEL}});
         },
         [](const ui_object* o) {
             uint32_t on = UIF_OPTION4 | UIF_OPTION16 | UIF_OPTION17 | UIF_POPUP | UIF_OWNER_DRAWN |
                           UIF_NO_BEVEL;
             return (o->flags & on) == on && !(o->flags & UIF_TYPE_EVENTS);
         }},
        {"33, 34, 35, 36 handler and mask", UI_AREA,
         [](ui_object* o) {
             // A_MASK_ONLY replaces the whole mask, so the default events drop out. EV_SIZE is
             // added and then removed, which leaves exactly two bits, one at each event's number.
             ui_set_attr(o, {{A_HANDLER, {ui_record}},
                             {A_MASK_ONLY, {EV_SELECT}},
                             {A_MASK_ADD, {EV_ON}},
                             {A_MASK_ADD, {EV_SIZE}},
                             {A_MASK_REMOVE, {EV_SIZE}}});
         },
         [](const ui_object* o) {
             return o->handler == ui_record && o->mask == ((1u << EV_SELECT) | (1u << EV_ON));
         }},
        {"40, 41, 42 font and text", UI_TEXT,
         [](ui_object* o) {
             ui_set_attr(o,
                         {{A_FONT, {&font_3x5}}, {A_TEXT, {"left"}}, {A_APPEND_TEXT, {" right"}}});
         },
         [](const ui_object* o) {
             return o->text_font == &font_3x5 && std::string(o->text) == "left right";
         }},
        {"45, 46, 48, 50 text words", UI_TEXT,
         [](ui_object* o) {
             ui_set_attr(o, {{A_TEXT, {"a\nb\nc"}},
                             {A_FIRST_LINE, {2}},
                             {A_SELECTED_LINE, {1}},
                             {A_TEXT_COLOURS, {0xfafafafau}},
                             {A_TEXT_OPTION, {1}}});
         },
         [](const ui_object* o) {
             return o->first_line == 2 && o->selected == 1 && o->colours2 == 0xfafafafau &&
                    o->text_option == 1;
         }},
        {"47 wrap clears the first line", UI_TEXT,
         [](ui_object* o) {
             // The first line is set to 2 before the wrap entry, so the 0 found afterwards comes
             // from the wrap. The cleared UIF_LAID_OUT marks the earlier line layout as no longer
             // valid.
             ui_set_attr(o, {{A_TEXT, {"a\nb\nc"}}, {A_FIRST_LINE, {2}}, {A_WRAP, {1}}});
         },
         [](const ui_object* o) {
             return o->first_line == 0 && (o->flags & UIF_WRAP) && !(o->flags & UIF_LAID_OUT);
         }},
        {"53, 54 box children", UI_WINDOW,
         [](ui_object* o) {
             ui_set_attr(o, {{A_RECT, {0, 0, 100, 80}}, {A_CLOSE_BOX}, {A_RESIZE_BOX}});
         },
         [](const ui_object* o) {
             const ui_object* a = o->first_child;
             const ui_object* b = a ? a->next : nullptr;
             // The resize box stands first among the children although it was requested second.
             // Boxes are 15 wide, so in a 100 by 80 window it sits at 100 - 15 = 85 and 80 - 15 =
             // 65, the bottom right corner.
             return (o->flags & UIF_CLOSE_BOX) && (o->flags & UIF_RESIZE_BOX) && a && b &&
                    std::string(a->name) + b->name == "ResizeBoxCloseBox" && ui_rel_x(a) == 85 &&
                    ui_rel_y(a) == 65 && ui_rel_x(b) == 0 && ui_width(a) == 15 &&
                    (a->flags & UIF_FRONT);
         }},
        {"55..58 digit wheel words clamp the variable", UI_DIGIT,
         [](ui_object* o) {
             // Starts above the limit given below, so the 1250 found later shows that the list
             // writes through the pointer.
             wheel_variable = 5000;
             ui_set_attr(o, {{A_STEP, {10}},
                             {A_VARIABLE, {&wheel_variable}},
                             {A_WHEEL_MAX, {1250}},
                             {A_WHEEL_MIN, {0}}});
         },
         [](const ui_object* o) {
             return o->step == 10 && o->variable == &wheel_variable && wheel_variable == 1250;
         }},
        {"59, 62..64 picture words", UI_PICTURE,
         [](ui_object* o) {
             ui_set_attr(o, {{A_PICTURE, {"menuscrn\\none.lbm"}},
                             {A_SCROLLED, {1}},
                             {A_FIRST_ROW, {20}},
                             {A_ROWS, {30}}});
         },
         [](const ui_object* o) {
             return std::string(o->picture_file) == "menuscrn\\none.lbm" && o->scroll_on == 1 &&
                    o->scroll_first == 20 && o->scroll_rows == 30;
         }},
        {"a list of id 0 alone changes nothing", UI_AREA,
         [](ui_object* o) {
             // A_END stops the list, so the user value behind it must stay unset.
             ui_set_attr(o, {{A_END}, {A_USER_VALUE, {5}}});
         },
         [](const ui_object* o) { return o->user_value == 0; }},
    };
    for (const row& r : rows) {
        // Each row gets a fresh object, so flags, masks and children set by one row can't satisfy
        // the check of another.
        ui_object* o = ui_object_create(r.type, parent, "O");
        r.set(o);
        EXPECT_TRUE(r.check(o)) << r.name;
        ui_object_destroy(o);
    }
}

TEST_F(UiAttr, VisibilityEventsOnlyOnAChange) {
    ui_object* o = ui_object_create(UI_AREA, root, "O", {{A_HANDLER, {ui_record}}});
    ui_set_attr(o, {{A_VISIBLE, {1}}});
    ui_set_attr(o, {{A_VISIBLE, {0}}});
    ui_set_attr(o, {{A_VISIBLE, {0}}});
    ui_set_attr(o, {{A_VISIBLE, {1}}});
    // Four calls give two events: the object starts visible, so the first call changes nothing,
    // and neither does the second 0. The recorded text is the object's name and its new state.
    EXPECT_EQ(ui_seen_of(EV_DISPLAY), (std::vector<std::string>{"O:0", "O:1"}));
}

TEST_F(UiAttr, AScrollBarFollowsItsTextAndIgnoresOtherTypes) {
    ui_object* text = ui_object_create(UI_TEXT, root, "T",
                                       {{A_RECT, {0, 0, 100, 29}}, {A_TEXT, {"1\n2\n3\n4\n5\n6"}}});
    ui_object* bar = ui_object_create(UI_VSLIDER, root, "Bar", {{A_RECT, {101, 0, 110, 29}}});
    ui_object* button = ui_object_create(UI_PUSH_BUTTON, root, "Button");
    // Linking the bar copies the text's position into it: six lines give a range of 0 to 5, and
    // the first line gives the value 2.
    ui_set_attr(text, {{A_FIRST_LINE, {2}}, {A_SCROLL_BAR, {bar}}});
    EXPECT_EQ(bar->minimum, 0);
    EXPECT_EQ(bar->maximum, 5);
    EXPECT_EQ(bar->value, 2);
    // font_height() takes no argument and measures the selected font, so the font has to be chosen
    // before the expected page is worked out.
    font_select(&font_5x9);
    EXPECT_EQ(bar->page, 29 / font_height()) << "whole lines in the text's height";
    // Neither pair is a text with a slider, so both links must leave the values as they were.
    ui_set_attr(bar, {{A_SCROLL_BAR, {button}}});
    ui_set_attr(button, {{A_SCROLL_BAR, {bar}}});
    EXPECT_EQ(bar->value, 2);
    EXPECT_EQ(button->value, 0);
}

TEST_F(UiAttr, UnknownIdsAndWrongValuesAreFatal) {
    ui_object* o = ui_object_create(UI_AREA, root, "O");
    EXPECT_FATAL(ui_set_attr(o, {{A_INVALID}}), "Set Attr Invalid");
    // Numbers on either side of the id range, 66 and -1, end in the same message as A_INVALID.
    EXPECT_FATAL(ui_set_attr(o, {{66, {1}}}), "Set Attr Invalid");
    EXPECT_FATAL(ui_set_attr(o, {{-1}}), "Set Attr Invalid");
    // The number of values is checked as well as their kind: a rectangle needs four and gets
    // three. The message names the attribute by its number.
    EXPECT_FATAL(ui_set_attr(o, {{A_RECT, {1, 2, 3}}}), "Set Attr 1 Wrong Values");
    EXPECT_FATAL(ui_set_attr(o, {{A_TEXT, {5}}}), "Set Attr 41 Wrong Values");
    EXPECT_FATAL(ui_set_attr(o, {{A_USER_VALUE, {"five"}}}), "Set Attr 15 Wrong Values");
    // Even pointers are told apart: an object's address is refused where a pointer to an int32_t
    // is expected.
    EXPECT_FATAL(ui_set_attr(o, {{A_VARIABLE, {o}}}), "Set Attr 56 Wrong Values");
    // Two numbers are the right kind of values here, so the failure comes from the line selection
    // itself and has its own message.
    EXPECT_FATAL(ui_set_attr(o, {{A_SELECT_LINE, {8192, 1}}}), "Set Object Text Set Line Selected");
}

TEST_F(UiAttr, TheSelectionBitmapGrowsAndKeepsItsLines) {
    ui_object* o = ui_object_create(UI_TEXT, root, "O", {{A_MULTI_SELECT, {1}}});
    // With multiple selection on, `selected` no longer holds a line number but the size of the
    // bitmap in bytes: 8 at first, enough for 64 lines.
    EXPECT_EQ(o->selected, 8);
    ui_set_attr(o, {{A_SELECT_LINE, {3, 1}},
                    {A_SELECT_LINE, {200, 1}},
                    {A_SELECT_LINE, {9, 1}},
                    {A_SELECT_LINE, {9, 0}}});
    EXPECT_EQ(o->selected, 200 / 8 + 8);
    EXPECT_EQ(o->selection[0], 0x10);
    for (int32_t line : {3, 200}) EXPECT_TRUE(ui_line_selected(o, line)) << line;
    for (int32_t line : {2, 9, 201, 5000}) EXPECT_FALSE(ui_line_selected(o, line)) << line;
}

TEST_F(UiAttr, TheTypeTablesDispatchByType) {
    // A press: which types take the mouse, and what each draws at its centre.
    struct row {
        int32_t type;
        bool captures;
        int centre;  // expected colour at the centre after drawing, -1 to skip
    } rows[] = {
        {UI_AREA, false, 0x21},      {UI_FRAME, false, 0x00},     {UI_WINDOW, true, 0x21},
        {UI_TOGGLE, true, 0x21},     {UI_CLOSE_BOX, true, -1},    {UI_VIEW, false, 0x00},
        {UI_MENU_LINE, false, 0x00}, {UI_MENU_ITEM, false, 0x00}, {UI_PUSH_BUTTON, true, 0xf7},
        {UI_RADIO, true, 0x21},      {UI_RESIZE_BOX, true, -1},   {UI_TEXT, false, 0x00},
        {UI_VSLIDER, true, -1},      {UI_HSLIDER, true, -1},      {UI_DIGIT, true, -1},
        {UI_PICTURE, false, 0x00},   {UI_SPRITE, false, 0x00},
    };
    // The holder is painted in colour 0, so a centre of 0x00 means that the object drew nothing
    // there. The objects' colour word repeats 0x21 in its four bytes, so it doesn't matter which
    // byte a type draws with.
    ui_object* holder =
        ui_object_create(UI_WINDOW, root, "Holder",
                         {{A_RECT, {0, 0, 400, 400}}, {A_DRAGGABLE, {0}}, {A_COLOURS, {0}}});
    for (const row& r : rows) {
        ui_object* o = ui_object_create(
            r.type, holder, "O", {{A_RECT, {100, 100, 140, 140}}, {A_COLOURS, {0x21212121u}}});
        // Made pickable by hand so that the press can reach them; the missing capture then comes
        // from their type and not from being passed over.
        if (r.type == UI_MENU_ITEM || r.type == UI_MENU_LINE) ui_set_attr(o, {{A_PICKABLE, {1}}});
        move(120, 120);
        press(120, 120);
        EXPECT_EQ(ui_captured_object == o, r.captures) << "type " << r.type;
        // Painted while the button is still down, so a type that captured the mouse is drawn in
        // its pressed state.
        repaint();
        if (r.centre >= 0) {
            EXPECT_EQ(at(120, 120), r.centre) << "type " << r.type;
        }
        release(390, 390);  // away from the object: nothing is chosen
        EXPECT_EQ(ui_captured_object, nullptr) << "type " << r.type;
        ui_object_destroy(o);
    }
}

TEST_F(UiAttr, IndexedTextFiles) {
    temp_dir dir(true);
    // Binary mode keeps each \r\n exactly as written, so the removal of carriage returns is really
    // put to the test.
    std::ofstream("help.txt", std::ios::binary)
        << "#INTRO\r\nWelcome.\r\nSecond line.\r\n#INTRO2\r\nOther.\r\n#END\r\nLast\r\n";
    ui_object* o = ui_object_create(UI_TEXT, root, "O");
    struct row {
        const char* key;
        const char* text;
    } rows[] = {
        {"#INTRO", "Welcome.\nSecond line.\n"},  // the first header that begins with the key
        {"#INTRO2", "Other.\n"},
        {"#END", "Last\n"},
    };
    for (const row& r : rows) {
        // The text starts after the header line and runs to the next header or the end of the
        // file. "#INTRO2" skips the shorter "#INTRO" header, since a header has to begin with the
        // whole key.
        ui_set_attr(o, {{A_TEXT_FILE_INDEX, {"help.txt", r.key}}});
        EXPECT_STREQ(o->text, r.text) << r.key;
    }
    // The file was created in lower case, so finding it under this name needs a lookup that
    // ignores case.
    ui_set_attr(o, {{A_TEXT_FILE, {"HELP.TXT"}}});
    EXPECT_EQ(std::string(o->text).find('\r'), std::string::npos);
    EXPECT_FATAL(ui_set_attr(o, {{A_TEXT_FILE_INDEX, {"help.txt", "#MISSING"}}}),
                 "Index #MISSING not found in help.txt");
}
