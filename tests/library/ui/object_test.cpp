/*
 * Checks the object tree beneath the controls: sibling order, hit testing, mouse capture, key
 * routing, destruction, moving and resizing, the object pool and the line clippers. Events go
 * through the same dispatch as in use, and handlers write to a shared log that the tests compare
 * by event type. Siblings are listed from front to back, and that one order decides both what is
 * hit and what a raise changes.
 */
#include <string>

#include "library/ui/ui.h"
#include "support/expect_fatal.h"
#include "tests/library/ui/ui_fixture.h"

namespace {

// Joins the children's names from first_child on, front to back, so one-letter names give a short
// picture such as FQPB.
std::string order(const ui_object* parent) {
    std::string s;
    for (const ui_object* c = parent->first_child; c; c = c->next) s += c->name;
    return s;
}

// Gives "-" when nothing is hit, so a miss can stand in a table beside real names.
const char* name_at(int32_t x, int32_t y) {
    ui_object* o = ui_object_at(x, y);
    return o ? o->name : "-";
}

int32_t taken_code = 0;
// Returning 1 claims the key, which keeps it from the focus object.
int32_t take_key(int32_t code) {
    taken_code = code;
    return 1;
}

// The event is recorded before the request. Destruction is put off because the object is still in
// use by the dispatch that called this handler.
void destroy_self(ui_object* o, event* ev) {
    ui_record(o, ev);
    if (ev->type == EV_SELECT) ui_object_destroy_later(o);
}

}  // namespace

using UiTree = UiTest;

TEST_F(UiTree, SiblingOrderFollowsThePins) {
    // F is pinned in front, B at the back; plain ones keep between them.
    ui_object* f = ui_object_create(UI_AREA, root, "F", {{A_FRONT, {1}}});
    ui_object* b = ui_object_create(UI_AREA, root, "B", {{A_BACK, {1}}});
    ui_object* p = ui_object_create(UI_AREA, root, "P");
    ui_object* q = ui_object_create(UI_AREA, root, "Q");
    EXPECT_EQ(order(root), "FQPB") << "a new plain object comes in front of the plain ones";
    struct row {
        void (*op)(ui_object*);
        ui_object* obj;
        const char* expected;
    } rows[] = {
        {ui_raise, p, "FPQB"}, {ui_lower, p, "FQPB"}, {ui_raise, b, "FQPB"},
        {ui_lower, f, "FQPB"}, {ui_raise, q, "FQPB"}, {ui_lower, q, "FPQB"},
    };
    // The rows build on each other, each starting from the order the last one left. Raising P
    // gives FPQB and lowering it gives FQPB again; raising B or lowering F changes nothing, since
    // a pin outranks both calls.
    for (const row& r : rows) {
        r.op(r.obj);
        EXPECT_EQ(order(root), r.expected) << r.obj->name;
    }
    // What lies in front decides the hit test where they overlap.
    for (ui_object* o : {f, b, p, q}) ui_set_attr(o, {{A_RECT, {10, 10, 50, 50}}});
    EXPECT_STREQ(name_at(20, 20), "F");
    ui_set_attr(f, {{A_VISIBLE, {0}}});
    EXPECT_STREQ(name_at(20, 20), "P");
}

// Rectangles are relative to the parent and include their far edges. Inner is at 100 + 10 = 110 to
// 160 on the screen and Deep at 115 to 130, so 131 is Inner again. Wide would reach 500 but is cut
// at its parent's edge, 300.
TEST_F(UiTree, HitTestThroughNestedHiddenAndUnpickableObjects) {
    ui_object* win = ui_object_create(UI_WINDOW, root, "Win", {{A_RECT, {100, 100, 300, 300}}});
    ui_object* inner = ui_object_create(UI_AREA, win, "Inner", {{A_RECT, {10, 10, 60, 60}}});
    ui_object_create(UI_AREA, inner, "Deep", {{A_RECT, {5, 5, 20, 20}}});
    // Reaching past its parent: only the part inside the parent can be hit.
    ui_object_create(UI_AREA, win, "Wide", {{A_RECT, {150, 150, 400, 400}}});
    ui_object* glass = ui_object_create(UI_AREA, root, "Glass",
                                        {{A_RECT, {400, 100, 500, 200}}, {A_PICKABLE, {0}}});
    ui_object* under = ui_object_create(UI_AREA, root, "Under", {{A_RECT, {400, 100, 500, 200}}});
    // Created last, Under would lie in front of Glass and be hit anyway. Behind it, a hit proves
    // that the click passed through.
    ui_lower(under);
    ui_object* shut =
        ui_object_create(UI_AREA, root, "Shut", {{A_RECT, {0, 400, 100, 470}}, {A_VISIBLE, {0}}});
    ui_object_create(UI_AREA, shut, "InShut", {{A_RECT, {10, 10, 50, 50}}});
    struct row {
        int32_t x, y;
        const char* expected;
    } rows[] = {
        {110, 110, "Inner"}, {115, 115, "Deep"},  {120, 120, "Deep"},
        {131, 131, "Inner"}, {160, 160, "Inner"},  // inclusive edges
        {161, 161, "Win"},   {250, 250, "Wide"},  {300, 300, "Wide"},
        {301, 301, "Root"},  {450, 150, "Under"},  // not pickable: the click falls through
        {20, 420, "Root"},  // a hidden parent hides its child whatever the child's flag
        {700, 10, "-"},
    };
    for (const row& r : rows) EXPECT_STREQ(name_at(r.x, r.y), r.expected) << r.x << "," << r.y;
    // Being displayed depends on the parents too, while being pickable has no part in it.
    EXPECT_FALSE(ui_is_displayed(shut->first_child));
    EXPECT_TRUE(ui_is_displayed(glass));
}

TEST_F(UiTree, ASelectOnlyOnAReleaseOverThePressedObject) {
    struct row {
        int32_t release_x;
        std::vector<std::string> selects;
    } rows[] = {
        {20, {"A:0"}},  // over A
        {70, {}},       // over B: neither is chosen
        {300, {}},      // over the root
    };
    for (const row& r : rows) {
        ui_log().clear();
        ui_object* a = ui_object_create(UI_PUSH_BUTTON, root, "A",
                                        {{A_RECT, {10, 10, 40, 30}}, {A_HANDLER, {ui_record}}});
        ui_object* b = ui_object_create(UI_PUSH_BUTTON, root, "B",
                                        {{A_RECT, {60, 10, 90, 30}}, {A_HANDLER, {ui_record}}});
        move(20, 20);
        press(20, 20);
        // The press captures the mouse and lights the button. Both end with the release wherever
        // it happens; only the select depends on the place.
        EXPECT_EQ(ui_captured_object, a);
        EXPECT_EQ(a->on, 1);
        move(r.release_x, 20);
        release(r.release_x, 20);
        EXPECT_EQ(ui_seen_of(EV_SELECT), r.selects) << r.release_x;
        EXPECT_EQ(ui_captured_object, nullptr);
        EXPECT_EQ(a->on, 0);
        ui_object_destroy(a);
        ui_object_destroy(b);
    }
}

TEST_F(UiTree, KeysGoToTheHandlersFirstThenToTheFocus) {
    ui_object* field = ui_object_create(UI_TEXT, root, "Field", {{A_HANDLER, {ui_record}}});
    key_add_handler(0x2010, take_key);  // Ctrl+Q
    // Handlers registered for a code come before the focus. The code 0x1e arrives as a, and with
    // 0x4000 added as A; without a focus object the key goes nowhere.
    struct row {
        ui_object* focus;
        int32_t code;
        bool to_focus;
        int32_t character;
    } rows[] = {
        {field, 0x2010, false, 0},
        {field, 0x1e, true, 'a'},
        {field, 0x401e, true, 'A'},
        {nullptr, 0x1e, false, 0},
    };
    for (const row& r : rows) {
        ui_log().clear();
        taken_code = 0;
        ui_key_focus = r.focus;
        event_reset_for_tests();
        // The event is posted with no character and passes through the queue before dispatch, so
        // the character in the logged field b was filled in on the way.
        event ev{EV_KEY, r.code, 0, 0, 0};
        event_post(&ev);
        event got;
        ASSERT_TRUE(event_get(&got));
        ui_dispatch_event(&got);
        auto keys = ui_seen_of(EV_KEY);
        EXPECT_EQ(keys.size(), r.to_focus ? 1u : 0u) << std::hex << r.code;
        // EXPECT does not stop the test, so the log is checked for an entry before its first one
        // is read.
        if (r.to_focus && !ui_log().empty()) {
            EXPECT_EQ(ui_log()[0].b, r.character);
        }
        EXPECT_EQ(taken_code, r.code == 0x2010 ? 0x2010 : 0);
    }
}

TEST_F(UiTree, ADestroyedObjectLosesItsRolesAndReceivesNothing) {
    ui_object* a = ui_object_create(UI_PUSH_BUTTON, root, "A",
                                    {{A_RECT, {10, 10, 40, 30}}, {A_HANDLER, {ui_record}}});
    // The button is held down here so that one object has all four roles at once: pointer,
    // capture, key focus and joystick focus. A role left behind would point to a destroyed object.
    move(20, 20);
    press(20, 20);
    ui_key_focus = a;
    ui_joystick_focus = a;
    ASSERT_EQ(ui_pointer_object, a);
    ASSERT_EQ(ui_captured_object, a);
    ui_object_destroy(a);
    EXPECT_EQ(ui_pointer_object, nullptr);
    EXPECT_EQ(ui_captured_object, nullptr);
    EXPECT_EQ(ui_key_focus, nullptr);
    EXPECT_EQ(ui_joystick_focus, nullptr);
    EXPECT_EQ(ui_seen_of(EV_DESTROY), std::vector<std::string>{"A:0"});
    // The destroy event is already in the log, so the size is taken after it; the release and the
    // key must add nothing.
    size_t seen = ui_log().size();
    release(20, 20);
    event key{EV_KEY, 0x1e, 'a', 0, 0};
    ui_dispatch_event(&key);
    EXPECT_EQ(ui_log().size(), seen);

    // An object that asks to go while handling its select is gone after it.
    ui_object* b = ui_object_create(UI_PUSH_BUTTON, root, "B",
                                    {{A_RECT, {10, 10, 40, 30}}, {A_HANDLER, {destroy_self}}});
    ui_object* child = ui_object_create(UI_AREA, b, "Child");
    // The count includes B and its child. Destroying B takes the child along, hence two fewer, and
    // neither keeps the mark of a live object.
    int before = ui_object_count();
    click(20, 20);
    EXPECT_EQ(ui_seen_of(EV_SELECT), std::vector<std::string>{"B:0"});
    EXPECT_EQ(ui_object_count(), before - 2);
    EXPECT_NE(b->magic, UI_MAGIC);
    EXPECT_NE(child->magic, UI_MAGIC);
}

// Y is created last and starts in front. A click on X gives XY, unless the parent's user value
// holds UI_PARENT_NO_RAISE, which leaves YX.
TEST_F(UiTree, APressRaisesItsObjectUnlessTheParentSaysNot) {
    for (int32_t parent_value : {0, int32_t{UI_PARENT_NO_RAISE}}) {
        ui_object* p = ui_object_create(
            UI_AREA, root, "P", {{A_RECT, {0, 0, 200, 200}}, {A_USER_VALUE, {parent_value}}});
        ui_object_create(UI_PUSH_BUTTON, p, "X", {{A_RECT, {10, 10, 40, 40}}});
        ui_object_create(UI_PUSH_BUTTON, p, "Y", {{A_RECT, {100, 10, 140, 40}}});
        click(20, 20);
        EXPECT_EQ(order(p), parent_value ? "YX" : "XY") << parent_value;
        ui_object_destroy(p);
    }
}

TEST_F(UiTree, MovingTakesTheSubtreeAndResizingTheResizeBox) {
    ui_object* w = ui_object_create(
        UI_WINDOW, root, "W",
        {{A_RECT, {100, 100, 300, 250}}, {A_RESIZE_BOX}, {A_HANDLER, {ui_record}}});
    ui_object* c = ui_object_create(UI_AREA, w, "C", {{A_RECT, {10, 20, 30, 40}}});
    // The window has two children, and the resize box may be either, so it is found by type
    // instead of by position.
    ui_object* box = w->first_child->type == UI_RESIZE_BOX ? w->first_child : w->first_child->next;
    ASSERT_EQ(box->type, UI_RESIZE_BOX);
    // The box stays 15 before the window's far edges: 200 - 15 = 185 at first, then 120 - 15 = 105
    // across and 90 - 15 = 75 down.
    EXPECT_EQ(ui_rel_x(box), 200 - 15);
    // The child's screen position follows, 50 + 10 = 60 and 60 + 20 = 80, while its position
    // relative to the window stays the same.
    ui_object_move(w, 50, 60);
    EXPECT_EQ(c->x1, 60);
    EXPECT_EQ(c->y1, 80);
    EXPECT_EQ(ui_rel_x(c), 10);
    ui_object_resize(w, 120, 90);
    EXPECT_EQ(ui_rel_x(box), 105);
    EXPECT_EQ(ui_rel_y(box), 75);
    EXPECT_TRUE(w->flags & UIF_RESIZED);
    std::vector<std::string> moves = ui_seen_of(EV_MOVE), sizes = ui_seen_of(EV_SIZE);
    ASSERT_FALSE(sizes.empty());
    EXPECT_EQ(ui_log().back().b, 120);
    EXPECT_EQ(ui_log().back().c, 90);
    ui_log().clear();
    ui_object_move(w, 50, 60);
    ui_object_resize(w, 120, 90);
    EXPECT_TRUE(ui_log().empty()) << "unchanged places and sizes send nothing";
}

TEST_F(UiTree, PoolExhaustionIsFatal) {
    while (ui_object_count() < UI_POOL_SIZE) ui_object_create(UI_AREA, root, "Filler");
    // The root counts towards the pool as well, so the loop stops exactly at the limit and the
    // next object is the first one too many.
    EXPECT_FATAL(ui_object_create(UI_AREA, root, "One too many"), "Allocate Object - too many");
}

TEST_F(UiTree, LineClippers) {
    // Lines are cut to x 0 to 639 and y 0 to 479. In the last row the line crosses y 0 at 320 +
    // 640 / 3 = 533 and reaches x 639 at about y 119. A vertical line given from the bottom up
    // comes back top first.
    struct row {
        int (*clip)(int32_t*, int32_t*, int32_t*, int32_t*);
        int32_t in[4];
        int result;
        int32_t out[4];
    } rows[] = {
        {ui_clip_line_axis, {-10, 5, 700, 5}, 1, {0, 5, 639, 5}},
        {ui_clip_line_axis, {5, 500, 5, -3}, 1, {5, 0, 5, 479}},
        {ui_clip_line_axis, {5, 480, 90, 480}, 0, {}},
        {ui_clip_line_b, {-100, -100, 100, 100}, 1, {0, 0, 100, 100}},
        {ui_clip_line_b, {-10, 0, -1, 400}, 0, {}},
        {ui_clip_line_b, {320, -240, 960, 480}, 1, {533, 0, 639, 119}},
    };
    for (const row& r : rows) {
        // The clippers write through their pointers, so they get a copy and the row stays intact.
        // When the result is 0, the line lies outside and the coordinates are not compared.
        int32_t v[4] = {r.in[0], r.in[1], r.in[2], r.in[3]};
        EXPECT_EQ(r.clip(&v[0], &v[1], &v[2], &v[3]), r.result) << r.in[0] << "," << r.in[1];
        if (r.result) {
            for (int i = 0; i < 4; i++)
                EXPECT_EQ(v[i], r.out[i]) << r.in[0] << "," << r.in[1] << " #" << i;
        }
    }
    // Both x and y differ between the ends, and the axis clipper takes only horizontal or vertical
    // lines.
    int32_t d[4] = {-5, -5, 50, 60};
    EXPECT_FATAL(ui_clip_line_axis(&d[0], &d[1], &d[2], &d[3]), "Trying to clip a line");
}
