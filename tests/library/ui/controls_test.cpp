/*
 * Drives the UI controls with synthetic mouse and timer events, then checks object fields, drawn
 * pixels and the log that the ui_record handler fills. A test builds its objects under the
 * fixture's root, sends moves, presses and releases, and reads the log back by event type. The log
 * and the file-scope variable collect state across steps, so they are cleared or set before a new
 * case is judged. Time is virtual: the clock moves only when a test advances it, and a control
 * notices only when a timer event is dispatched afterwards.
 */
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/graphics/font.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/graphics/picture.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"
#include "support/expect_fatal.h"
#include "support/temp_dir.h"
#include "tests/library/ui/ui_fixture.h"

namespace {

struct UiControls : UiTest {
    void SetUp() override {
        // The base fixture comes up first and goes down last, so the virtual clock runs only while
        // the UI state under it exists. The clock must be virtual before timer_start, or repeats
        // would depend on real time.
        UiTest::SetUp();
        timer_set_virtual(true, nullptr);
        timer_start();
    }
    void TearDown() override {
        timer_stop();
        timer_set_virtual(false, nullptr);
        UiTest::TearDown();
    }
    // Advancing the clock sends nothing to the controls by itself. The event is stamped with
    // time_now, so call this after timer_advance; called before it, the control would see the old
    // time.
    static void timer_event() {
        event ev{EV_TIMER, 0, 0, 0, time_now()};
        ui_dispatch_event(&ev);
    }
    // Through the mouse layer, as the window thread posts it, then as the manager takes it.
    static void platform_event(bool button, uint32_t buttons, int32_t x, int32_t y) {
        // Emptying the queue first makes sure the loop below dispatches only what this one mouse
        // message produced.
        event_reset_for_tests();
        // The position is packed with x in the low 16 bits and y in the high 16, so x must lie
        // between 0 and 65535. For (507, 60) that is 60 * 65536 + 507 = 3932667.
        uint32_t at = static_cast<uint32_t>(x | (y << 16));
        if (button)
            mouse_button_message(0, 0, buttons, at);
        else
            mouse_move_message(buttons, at);
        // One message may put no event or several into the queue, so the loop runs until it is
        // empty.
        event ev;
        while (event_get(&ev)) ui_dispatch_event(&ev);
    }
    // The type is checked as well as the value, so a separator line among the children is never
    // taken for an item. With no match the result is null, which choose asserts against.
    static ui_object* item_with(ui_object* menu, int32_t value) {
        for (ui_object* c = menu->first_child; c; c = c->next)
            if (c->type == UI_MENU_ITEM && c->user_value == value) return c;
        return nullptr;
    }
    // Chooses an item of the open pop-up: over it, then the release.
    static void choose(int32_t value) {
        // An open pop-up holds the mouse capture, which is how it is found here. A failed ASSERT
        // leaves only this helper, and the calling test goes on to its own checks.
        ui_object* menu = ui_captured_object;
        ASSERT_TRUE(menu && menu->type == UI_MENU);
        ui_object* item = item_with(menu, value);
        ASSERT_NE(item, nullptr);
        int32_t x = (item->x1 + item->x2) / 2, y = (item->y1 + item->y2) / 2;
        move(x, y);
        release(x, y);
    }
};

// Shared by the wheels through A_VARIABLE and kept from one test to the next, so each test that
// uses it must set it before its first check.
int32_t variable = 0;

}  // namespace

// Two wheels edit one variable with steps of 10 and 1. The handler is set on the tens wheel alone,
// so what the units wheel does never shows in the log.
TEST_F(UiControls, ADigitWheelRepeatsOnTimerEventsWhileHeld) {
    variable = 1234;
    ui_object* w = ui_object_create(UI_DIGIT, root, "Tens",
                                    {{A_RECT, {100, 100, 112, 116}},
                                     {A_STEP, {10}},
                                     {A_VARIABLE, {&variable}},
                                     {A_WHEEL_MAX, {9999}},
                                     {A_WHEEL_MIN, {0}},
                                     {A_HANDLER, {ui_record}}});
    ui_object* other = ui_object_create(UI_DIGIT, root, "Units",
                                        {{A_RECT, {120, 100, 132, 116}},
                                         {A_STEP, {1}},
                                         {A_VARIABLE, {&variable}},
                                         {A_WHEEL_MAX, {9999}}});
    click(126, 108);
    ASSERT_EQ(other->on, 1);
    // The closed wheel covers y 100 to 116. Open, it reaches 91 to 125, nine pixels more at each
    // end, so y 93 lies on the upper arrow, 123 on the lower one and 108 on the body.
    click(106, 108);
    EXPECT_EQ(w->on, 1) << "a press opens the wheel";
    EXPECT_EQ(other->on, 0) << "and closes the open one beside it";
    EXPECT_EQ(w->y1, 91);
    EXPECT_EQ(w->y2, 125);
    EXPECT_TRUE(ui_seen_of(EV_SELECT).empty());
    // Opening must not change the value. The press on the upper arrow then adds one step at once,
    // before any timer event: 1234 + 10 = 1244.
    move(106, 93);
    press(106, 93);
    EXPECT_EQ(variable, 1244);
    // Ticks add up from row to row. The first repeat comes at 20 + 29 + 1 = 50 ticks, or 500 ms
    // after the press, and later ones every 10 ticks: nothing at 55, then 1264 at 60 and 1274 at
    // 70.
    struct step {
        int ticks;  // 10 ms each: 2 time units
        int32_t expected;
    } steps[] = {{20, 1244}, {29, 1244}, {1, 1254}, {5, 1254}, {5, 1264}, {10, 1274}};
    for (const step& s : steps) {
        timer_advance(s.ticks);
        timer_event();
        EXPECT_EQ(variable, s.expected) << "after " << s.ticks;
    }
    // The four selects are the press and its three repeats. The release adds no select of its own,
    // and one EV_STOP marks the end of the whole run.
    release(106, 93);
    EXPECT_EQ(ui_seen_of(EV_SELECT),
              (std::vector<std::string>{"Tens:1244", "Tens:1254", "Tens:1264", "Tens:1274"}));
    EXPECT_EQ(ui_seen_of(EV_STOP).size(), 1u);
    EXPECT_EQ(w->on, 1) << "a release on an arrow keeps the wheel open";
    ui_log().clear();
    // A hundred ticks is twice the first delay, so a repeat still pending after the release would
    // show up here.
    timer_advance(100);
    timer_event();
    EXPECT_EQ(variable, 1274) << "no repeat after the release";
    // Down through zero and the maximum.
    variable = 9995;
    // The step is cut at the maximum, not refused or wrapped: 9995 + 10 would be 10005, so the
    // variable becomes 9999. The lower arrow then gives 9999 - 10 = 9989.
    move(106, 93);
    press(106, 93);
    release(106, 93);
    EXPECT_EQ(variable, 9999);
    EXPECT_EQ(ui_seen_of(EV_SELECT), std::vector<std::string>{"Tens:9999"});
    press(106, 123);
    release(106, 123);
    EXPECT_EQ(variable, 9989);
    // A release on the body closes it.
    move(106, 108);
    press(106, 108);
    release(106, 108);
    EXPECT_EQ(w->on, 0);
}

// Choosing from the pop-up replaces just the digit at the wheel's step, without a carry: 1294 with
// digit 0 gives 1204, and 5 with digit 3 gives 35. The result is still held at the maximum, so
// 1234 with digit 7 becomes 1250 rather than 1274 when that is the limit.
TEST_F(UiControls, ADigitChosenFromTheWheelsPopUp) {
    struct row {
        int32_t start, maximum, digit, expected;
    } rows[] = {
        {1234, 9999, 7, 1274}, {1234, 1250, 7, 1250}, {1294, 9999, 0, 1204}, {5, 9999, 3, 35}};
    for (const row& r : rows) {
        ui_log().clear();
        variable = r.start;
        ui_object* w = ui_object_create(UI_DIGIT, root, "Tens",
                                        {{A_RECT, {100, 100, 112, 116}},
                                         {A_STEP, {10}},
                                         {A_VARIABLE, {&variable}},
                                         {A_WHEEL_MAX, {r.maximum}},
                                         {A_HANDLER, {ui_record}}});
        move(106, 108);
        // Value 2 is the right button, which opens the pop-up instead of the wheel. The button
        // stays down until choose releases it over the item.
        mouse(EV_MOUSE_CLICK, 2, 106, 108);
        choose(r.digit);
        EXPECT_EQ(variable, r.expected) << r.start << " " << r.digit;
        EXPECT_EQ(ui_seen_of(EV_SELECT),
                  std::vector<std::string>{"Tens:" + std::to_string(r.expected)});
        EXPECT_EQ(ui_seen_of(EV_STOP).size(), 1u);
        // Each row builds a wheel with its own maximum at the same place, so the old one must go
        // first.
        ui_object_destroy(w);
    }
}

// The menu is opened afresh for each row, because any release ends it, whether over an item or
// not.
TEST_F(UiControls, APopUpMenuReportsTheItemUnderTheReleaseOrNothing) {
    ui_object* owner = ui_object_create(UI_AREA, root, "Owner", {{A_RECT, {100, 100, 400, 400}}});
    struct row {
        int32_t value;  // item to release over, or 0 for outside the menu
        std::vector<std::string> selects;
    } rows[] = {{2, {"Menu:2"}}, {1, {"Menu:1"}}, {0, {}}};
    for (const row& r : rows) {
        ui_log().clear();
        // Counted before the menu exists, so an equal count at the end shows that the menu and all
        // its children were destroyed.
        int before = ui_object_count();
        ui_object* menu = ui_menu_popup(owner, 250, 250,
                                        {{A_MENU_ITEM, {1, "One"}},
                                         {A_MENU_LINE},
                                         {A_MENU_ITEM, {2, "Second"}},
                                         {A_HANDLER, {ui_record}}});
        ASSERT_EQ(ui_captured_object, menu);
        EXPECT_EQ(menu->owner, owner);
        EXPECT_EQ(menu->parent, owner) << "under the owner's screen";
        // Items in creation order, one pixel apart, the menu around them.
        ui_object* one = item_with(menu, 1);
        ui_object* two = item_with(menu, 2);
        EXPECT_EQ(ui_rel_y(one), 2);
        // font_height and font_string_width measure the selected font, so the menu's font must be
        // selected before the expected sizes are worked out.
        font_select(ui_menu_font);
        int32_t item_height = font_height() + 2;
        EXPECT_EQ(ui_height(one), item_height);
        // The first item starts 2 pixels down, each item is followed by a one-pixel gap and the
        // separator takes 4. With a font height of 9, for example, an item is 11 high and the
        // second one starts at 2 + 12 + 4 = 18.
        EXPECT_EQ(ui_rel_y(two), 2 + (item_height + 1) + 4);
        EXPECT_EQ(ui_width(one), ui_width(two));
        // The longest text sets the width of both items, and the menu adds 2 pixels on each side.
        // It is centred across the x it was asked to open at.
        EXPECT_EQ(ui_width(two), font_string_width("Second") + 4);
        EXPECT_EQ(ui_width(menu), ui_width(two) + 4);
        EXPECT_EQ(ui_height(menu), ui_rel_y2(two) + 2);
        EXPECT_EQ((menu->x1 + menu->x2) / 2, 250);
        if (r.value) {
            choose(r.value);
        } else {
            // This point is inside the owner but away from the menu, which shows that being over
            // the owner selects nothing.
            move(120, 120);
            EXPECT_EQ(one->on + two->on, 0) << "nothing lit outside";
            release(120, 120);
        }
        EXPECT_EQ(ui_seen_of(EV_SELECT), r.selects);
        EXPECT_EQ(ui_object_count(), before) << "the menu is gone either way";
        EXPECT_EQ(ui_captured_object, nullptr);
    }
}

// A_VALUE gives the value and the page size, here 0 and 10, and the range 0 to 100 holds 101
// values. The track runs from y 52 for 196 pixels, so the thumb is 10 * 196 / 101 = 19 pixels long
// after the integer division.
TEST_F(UiControls, ASliderTakesItsValueFromTheDrag) {
    ui_object* s = ui_object_create(UI_VSLIDER, root, "S",
                                    {{A_RECT, {500, 50, 515, 250}},
                                     {A_RANGE, {0, 100}},
                                     {A_VALUE, {0, 10}},
                                     {A_HANDLER, {ui_record}}});
    int32_t top, length;
    ui_slider_thumb(s, &top, &length);
    EXPECT_EQ(top, 52);
    EXPECT_EQ(length, 10 * 196 / 101);
    // The press at y 60 lands on the thumb, which covers 52 to 70, so it starts a drag rather than
    // a page step.
    platform_event(false, 0, 507, 60);
    platform_event(true, 1, 507, 60);
    ASSERT_EQ(ui_captured_object, s);
    // During a drag one pixel is one unit, counted from the press: 90 - 60 = 30. At y 400 the
    // count would be 340 and is held at 100. Going back 20 pixels to 380 gives 80 at once, because
    // the origin moved with the limit; from the old origin it would still read 100.
    platform_event(false, 1, 507, 90);
    EXPECT_EQ(s->value, 30) << "the virtual mouse y is the value";
    platform_event(false, 1, 507, 400);
    EXPECT_EQ(s->value, 100) << "held at the maximum";
    platform_event(false, 1, 507, 380);
    EXPECT_EQ(s->value, 80) << "the limit dragged the origin along";
    platform_event(true, 0, 507, 380);
    EXPECT_EQ(ui_captured_object, nullptr);
    EXPECT_EQ(ui_seen_of(EV_SCROLL), (std::vector<std::string>{"S:0", "S:0", "S:0", "S:0"}));
    // The strings show the same number for each scroll, so the positions are read from field b.
    // The release sends a last scroll that repeats the final value, hence 80 twice.
    std::vector<int32_t> values;
    for (const ui_seen& e : ui_log())
        if (e.type == EV_SCROLL) values.push_back(e.b);
    EXPECT_EQ(values, (std::vector<int32_t>{30, 100, 80, 80}));
    // Clicks beside the thumb move by a page.
    ui_log().clear();
    // The thumb has moved since the first measurement, so its top is read again before clicking 5
    // pixels above it. The select carries the direction: -1 takes a page of 10 off 80, and 1 below
    // the thumb puts it back.
    ui_slider_thumb(s, &top, &length);
    click(507, top - 5);
    EXPECT_EQ(s->value, 70);
    click(507, 248);
    EXPECT_EQ(s->value, 80);
    EXPECT_EQ(ui_seen_of(EV_SELECT), (std::vector<std::string>{"S:-1", "S:1"}));
    // A page of 0 still has a thumb of 12.
    ui_set_attr(s, {{A_VALUE, {100, 0}}});
    ui_slider_thumb(s, &top, &length);
    EXPECT_EQ(length, 12);
    EXPECT_EQ(top + length, 248);
}

TEST_F(UiControls, RadioButtonsAreExclusiveInTheirGroupAndTogglesFlip) {
    ui_object* group = ui_object_create(UI_AREA, root, "G", {{A_RECT, {0, 0, 300, 100}}});
    ui_object* other = ui_object_create(UI_AREA, root, "H", {{A_RECT, {0, 200, 300, 300}}});
    ui_object* r[3];
    // The buttons lie 50 pixels apart, at x 10, 60 and 110, so x 70 hits R1 and x 120 hits R2.
    // Only R0 starts on.
    for (int i = 0; i < 3; i++)
        r[i] = ui_object_create(UI_RADIO, group, ("R" + std::to_string(i)).c_str(),
                                {{A_RECT, {10 + 50 * i, 10, 40 + 50 * i, 30}},
                                 {A_HANDLER, {ui_record}},
                                 {A_ON, {i == 0}}});
    ui_object* far =
        ui_object_create(UI_RADIO, other, "Far", {{A_RECT, {10, 10, 40, 30}}, {A_ON, {1}}});
    click(70, 20);
    // A click on a button that is already on leaves it on, yet still reports a select.
    click(70, 20);
    EXPECT_EQ(ui_seen_of(EV_SELECT), (std::vector<std::string>{"R1:1", "R1:1"}));
    // Each button takes one decimal digit, so 10 means that R1 is on and both others are off.
    EXPECT_EQ(r[0]->on + r[1]->on * 10 + r[2]->on * 100, 10);
    EXPECT_EQ(far->on, 1) << "another group is left alone";
    // A press and a release elsewhere put the old state back.
    move(120, 20);
    // The press lights the button at once, and the release decides. The point (250, 90) is inside
    // the group but over none of its buttons, so the choice is dropped.
    press(120, 20);
    EXPECT_EQ(r[2]->on, 1);
    release(250, 90);
    EXPECT_EQ(r[2]->on, 0);

    ui_log().clear();
    ui_object* t = ui_object_create(UI_TOGGLE, root, "T",
                                    {{A_RECT, {400, 10, 440, 30}}, {A_HANDLER, {ui_record}}});
    click(420, 20);
    click(420, 20);
    EXPECT_EQ(ui_seen_of(EV_SELECT), (std::vector<std::string>{"T:1", "T:0"}));
    // The two clicks left the toggle off, so off is the state that an abandoned press has to
    // restore.
    move(420, 20);
    press(420, 20);
    release(600, 20);
    EXPECT_EQ(t->on, 0);
    // The right-button pop-up does what a click does.
    ui_set_attr(t, {{A_POPUP, {1}}});
    move(420, 20);
    mouse(EV_MOUSE_CLICK, 2, 420, 20);
    choose(1);
    EXPECT_EQ(t->on, 1);
    EXPECT_EQ(ui_seen_of(EV_SELECT).back(), "T:1");
}

TEST_F(UiControls, TextCaretScrollingAndATypedLineCutAtItsBuffer) {
    ui_object* t =
        ui_object_create(UI_TEXT, root, "T", {{A_RECT, {10, 10, 110, 40}}, {A_TEXT, {"Hello"}}});
    // The caret stands one pixel after the text, and four pixels after it once A_OPTION17 is set.
    // It is placed again after the change, since the position is checked only after that call.
    ui_set_caret_after(t);
    EXPECT_EQ(ui_caret.shown, 1);
    EXPECT_EQ(ui_caret.x, 10 + font_string_width("Hello") + 1);
    EXPECT_EQ(ui_caret.y, 10);
    ui_set_attr(t, {{A_OPTION17, {1}}});
    ui_set_caret_after(t);
    EXPECT_EQ(ui_caret.x, 10 + font_string_width("Hello") + 4);
    // The blink draws the caret mark into the display.
    repaint();
    // Toggling changes only the caret's state; the repaint after it puts the mark, colour 251,
    // into the display. Taking the caret away also needs a repaint before the mark is gone.
    ui_caret_toggle();
    repaint();
    EXPECT_EQ(at(ui_caret.x + 1, 15), 251);
    ui_set_caret_after(nullptr);
    repaint();
    EXPECT_NE(at(ui_caret.x + 1, 15), 251);

    // Typing stops one short of the buffer, for its terminator.
    ui_object* field = ui_object_create(UI_TEXT, root, "Field", {{A_RECT, {10, 50, 200, 60}}});
    // With a buffer of 8, seven characters fit and h, i and j are refused. The result is 1 when
    // the text changed and 0 when it did not; code 8 is backspace and removes the last character.
    for (char c : std::string("abcdefghij")) ui_text_type_char(field, c, 8);
    EXPECT_STREQ(field->text, "abcdefg");
    EXPECT_EQ(ui_text_type_char(field, 'x', 8), 0);
    EXPECT_EQ(ui_text_type_char(field, 8, 8), 1);
    EXPECT_STREQ(field->text, "abcdef");
    EXPECT_EQ(ui_text_type_char(field, 7, 8), 0) << "no control characters";
    // Setting and appending share one limit, UI_TEXT_MAX - 1 characters, and cut the text
    // silently. Appending to a full text changes nothing.
    std::string huge(UI_TEXT_MAX * 2, 'w');
    ui_set_text(field, huge.c_str());
    EXPECT_EQ(strlen(field->text), static_cast<size_t>(UI_TEXT_MAX - 1));
    ui_append_text(field, "more");
    EXPECT_EQ(strlen(field->text), static_cast<size_t>(UI_TEXT_MAX - 1));

    // Scrolling by text offset, and the lines drawn from the first visible one.
    std::string lines;
    // Each line is six characters with its line break, so line4 starts at offset 24. The break
    // that ends the text does not count as an eleventh line.
    for (int i = 0; i < 10; i++) lines += "line" + std::to_string(i) + "\n";
    ui_object* list = ui_object_create(UI_TEXT, root, "List",
                                       {{A_RECT, {300, 10, 400, 30}}, {A_TEXT, {lines.c_str()}}});
    ui_text_scroll_to(list, static_cast<int32_t>(lines.find("line4")));
    EXPECT_EQ(list->first_line, 4);
    EXPECT_EQ(list->line_count, 10);
    EXPECT_EQ(std::string(ui_text_line(list, 4), 5), "line4");
    EXPECT_EQ(ui_text_line(list, 10), nullptr);
    // Offset 25 falls inside line4, and the text then scrolls to the next line start, not back to
    // the one it belongs to.
    ui_text_scroll_to(list, static_cast<int32_t>(lines.find("line4")) + 1);
    EXPECT_EQ(list->first_line, 5);

    // Word wrap breaks after the last space that fits.
    ui_object* wrap = ui_object_create(UI_TEXT, root, "Wrap",
                                       {{A_RECT, {10, 100, 10 + 6 * 11, 200}},
                                        {A_WRAP, {1}},
                                        {A_TEXT, {"alpha beta gamma delta"}}});
    ui_text_layout(wrap);
    ASSERT_EQ(wrap->line_count, 2);
    EXPECT_EQ(std::string(ui_text_line(wrap, 1)), "gamma delta");
    ui_set_attr(wrap, {{A_AUTOSIZE}});
    font_select(&font_5x9);
    EXPECT_EQ(ui_height(wrap), 2 * font_height());

    // The repaint empties the list of areas waiting to be drawn, so an empty list after
    // ui_set_text shows that the call queued none.
    repaint();
    ui_set_text(t, "Hello");
    EXPECT_EQ(ui_area_head, nullptr) << "the same text again repaints nothing";
}

TEST_F(UiControls, AWindowDragsAndItsResizeBoxStopsAt64) {
    // With continuous moving on, the window follows each mouse move; with it off, it jumps at the
    // release. Both ways end 30 right and 40 down, at (130, 140).
    for (int continuous : {1, 0}) {
        ui_continuous_move = continuous;
        ui_object* w = ui_object_create(
            UI_WINDOW, root, "W",
            {{A_RECT, {100, 100, 300, 250}}, {A_RESIZE_BOX}, {A_HANDLER, {ui_record}}});
        ui_log().clear();
        move(150, 110);
        press(150, 110);
        EXPECT_TRUE(ui_seen_of(EV_MOUSE_CLICK).empty()) << "the press that starts a drag is hidden";
        EXPECT_TRUE(ui_seen_of(0).empty()) << "hidden, not passed on as an event of type 0";
        move(180, 150);
        EXPECT_EQ(w->x1, continuous ? 130 : 100) << continuous;
        release(180, 150);
        EXPECT_EQ(w->x1, 130);
        EXPECT_EQ(w->y1, 140);
        // The resize box at the bottom right, dragged far up and left.
        int32_t bx = w->x2 - 5, by = w->y2 - 5;
        move(bx, by);
        press(bx, by);
        // Followed exactly, this drag would leave a window about 15 pixels wide, so both sides
        // stop at the minimum of 64.
        move(w->x1 + 10, w->y1 + 5);
        release(w->x1 + 10, w->y1 + 5);
        EXPECT_EQ(ui_width(w), 64);
        EXPECT_EQ(ui_height(w), 64);
        EXPECT_EQ(ui_seen_of(EV_SIZE).back(), "W:0");
        ui_object_destroy(w);
    }
    // The loop leaves this global at 0, so it is set back to 1 before the next window and for
    // whatever runs later.
    ui_continuous_move = 1;
    ui_object* fixed = ui_object_create(
        UI_WINDOW, root, "Fixed",
        {{A_RECT, {100, 100, 300, 250}}, {A_DRAGGABLE, {0}}, {A_HANDLER, {ui_record}}});
    ui_log().clear();
    click(150, 110);
    EXPECT_EQ(fixed->x1, 100);
    EXPECT_EQ(ui_seen_of(EV_MOUSE_CLICK).size(), 2u)
        << "its press and release reach the user handler";
}

TEST_F(UiControls, PicturesLoadOnShowDrawBlackWhenMissingAndRefuseOtherFiles) {
    temp_dir dir(true);
    uint8_t pixels[8 * 6], palette[768] = {};
    // Each pixel holds 10 plus its column, so a colour read from the screen tells which column was
    // drawn. Colour 12 gets a red of 200 to make the palette recognisable.
    for (int i = 0; i < 8 * 6; i++) pixels[i] = static_cast<uint8_t>(10 + i % 8);
    palette[12 * 3] = 200;
    std::vector<uint8_t> file = picture_encode(pixels, 8, 6, 8, palette, true);
    std::ofstream("pic.lbm", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    std::ofstream("text.lbm", std::ios::binary) << "this is not a picture at all";
    // The length is given because the text contains zero bytes; without it the string would end
    // after FORM. The header passes the first check, and its ILBM type fails the second.
    std::ofstream("form.lbm", std::ios::binary) << std::string("FORM\0\0\0\4ILBM", 12);
    ui_object* p =
        ui_object_create(UI_PICTURE, root, "P",
                         {{A_RECT, {10, 10, 14, 14}}, {A_PICTURE, {"pic.lbm"}}, {A_VISIBLE, {0}}});
    EXPECT_EQ(p->picture_data, nullptr);
    ui_set_visible(p, 1);
    EXPECT_NE(p->picture_data, nullptr) << "read when shown";
    repaint();
    EXPECT_EQ(at(10, 10), 10);
    EXPECT_EQ(at(14, 12), 14) << "cut to the object's 5 x 5 pixels";
    EXPECT_EQ(at(15, 10), 0);
    EXPECT_EQ(pal_master[12 * 3], 200) << "the palette part of second user value 0";
    ui_set_visible(p, 0);
    EXPECT_EQ(p->picture_data, nullptr) << "freed when hidden";
    EXPECT_EQ(p->bitmap, nullptr);

    ui_object* missing = ui_object_create(UI_PICTURE, root, "M",
                                          {{A_RECT, {20, 20, 30, 30}}, {A_PICTURE, {"none.lbm"}}});
    // A new plain object comes in front of its siblings, so the missing picture must be raised
    // again. The 0x55 around it proves that the black was really drawn.
    ui_object_create(UI_AREA, root, "Under",
                     {{A_RECT, {0, 0, 100, 100}}, {A_COLOURS, {0x55555555u}}});
    ui_raise(missing);
    repaint();
    EXPECT_EQ(at(25, 25), 0);
    EXPECT_EQ(at(50, 50), 0x55);
    ui_object* bad =
        ui_object_create(UI_PICTURE, root, "B", {{A_VISIBLE, {0}}, {A_PICTURE, {"text.lbm"}}});
    EXPECT_FATAL(ui_set_visible(bad, 1), "text.lbm Not a FORM File");
    // The object is hidden again first, so that showing it is a change and makes it read the new
    // file.
    ui_set_attr(bad, {{A_PICTURE, {"form.lbm"}}});
    ui_set_visible(bad, 0);
    EXPECT_FATAL(ui_set_visible(bad, 1), "form.lbm Not a PBM File");
}

TEST_F(UiControls, ScrolledPicturesAndTheLowMemoryHandler) {
    temp_dir dir(true);
    uint8_t pixels[8 * 20], palette[768] = {};
    // Each row has its own colour, 100 plus its number, except row 0, which is all colour 0 for
    // the check on holes.
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 8; x++) pixels[y * 8 + x] = static_cast<uint8_t>(y ? 100 + y : 0);
    std::vector<uint8_t> file = picture_encode(pixels, 8, 20, 8, palette, false);
    std::ofstream("tall.lbm", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
    ui_object* page = ui_object_create(UI_AREA, root, "Page",
                                       {{A_RECT, {0, 0, 100, 100}}, {A_COLOURS, {0x05050505u}}});
    ui_object* p = ui_object_create(UI_PICTURE, page, "P",
                                    {{A_RECT, {10, 10, 17, 14}},
                                     {A_SCROLLED, {1}},
                                     {A_FIRST_ROW, {10}},
                                     {A_ROWS, {3}},
                                     {A_PICTURE, {"tall.lbm"}}});
    repaint();
    EXPECT_EQ(at(10, 10), 110) << "row 10 of the picture at the top";
    EXPECT_EQ(at(12, 12), 112);
    EXPECT_EQ(at(12, 13), 0x05) << "three rows shown";
    ui_set_attr(p, {{A_FIRST_ROW, {0}}});
    repaint();
    EXPECT_EQ(at(10, 10), 251) << "holes of colour 0 are filled";
    // Hiding the page leaves the picture undisplayed: the low-memory handler frees it.
    ui_set_visible(page, 0);
    ASSERT_NE(p->picture_data, nullptr);
    EXPECT_EQ(ui_free_hidden_pictures(root), 1);
    EXPECT_EQ(p->picture_data, nullptr);
    EXPECT_EQ(p->bitmap, nullptr);
    EXPECT_EQ(ui_free_hidden_pictures(root), 0) << "nothing more to free";
}

TEST_F(UiControls, BoxImagesAreReadWholeOrRefused) {
    temp_dir dir(true);
    std::filesystem::create_directories("uidata");
    std::vector<char> image(256);
    // Each byte equals its index, which makes the added 4 visible: 0 becomes 4, and 255 becomes
    // 259 - 256 = 3. On the screen, column 1 of the close box's top row is therefore colour 5.
    for (int i = 0; i < 256; i++) image[i] = static_cast<char>(i);
    std::ofstream("uidata/closeoff.bm", std::ios::binary).write(image.data(), 256);
    ui_boxes_load();
    EXPECT_EQ(ui_box_images[1][0], 4);
    EXPECT_EQ(ui_box_images[1][255], 3) << "4 added, wrapping";
    EXPECT_EQ(ui_box_images[0][17], 0) << "a missing image stays colour 0";
    ui_object* w =
        ui_object_create(UI_WINDOW, root, "W", {{A_RECT, {100, 100, 200, 200}}, {A_CLOSE_BOX}});
    repaint();
    EXPECT_EQ(at(101, 100), 5);
    (void)w;
    // A box image has to be 16 * 16 = 256 bytes. A missing file is accepted, but one of 100 bytes
    // is fatal.
    std::ofstream("uidata/resize.bm", std::ios::binary).write(image.data(), 100);
    EXPECT_FATAL(ui_boxes_load(), "uidata\\resize.bm is not a 16 x 16 box image");
}
