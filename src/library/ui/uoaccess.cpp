// One small function per field of an object; setters repaint as the matching attribute does.
#include <algorithm>

#include "library/graphics/mouse.h"
#include "library/ui/ui.h"

namespace {
// Lets callers read and change single fields of a ui_object, and turns its stored corners into
// positions relative to its parent or to itself. Parent and child corners are kept in one
// coordinate system, so a relative position is a plain subtraction. Some setters write the field
// here, while others hand an attribute list to ui_set_attr and leave the consequences to it.
// Several of the direct ones compare first and return early, so setting an unchanged value asks
// for no repaint.
int32_t parent_x(const ui_object* o) {
    return o->parent ? o->parent->x1 : 0;
}
int32_t parent_y(const ui_object* o) {
    return o->parent ? o->parent->y1 : 0;
}
}  // namespace

// Without a parent the origin counts as 0 and the result is x1 itself; a child at 120 in a parent
// at 100 gives 20.
int32_t ui_rel_x(const ui_object* o) {
    return o->x1 - parent_x(o);
}
int32_t ui_rel_y(const ui_object* o) {
    return o->y1 - parent_y(o);
}
int32_t ui_rel_x1(const ui_object* o) {
    return ui_rel_x(o);
}
int32_t ui_rel_y1(const ui_object* o) {
    return ui_rel_y(o);
}
int32_t ui_rel_x2(const ui_object* o) {
    return o->x2 - parent_x(o);
}
int32_t ui_rel_y2(const ui_object* o) {
    return o->y2 - parent_y(o);
}
// Takes x in the system of x1, as mouse events carry it. The result is not clipped, so it is
// negative left of the object.
int32_t ui_local_x(const ui_object* o, int32_t x) {
    return x - o->x1;
}
int32_t ui_local_y(const ui_object* o, int32_t y) {
    return y - o->y1;
}
// Corners are inclusive, so this is one less than the number of pixel columns: x1 = 10 and x2 = 25
// give 15 for 16 columns. Code that needs a pixel count adds 1.
int32_t ui_width(const ui_object* o) {
    return o->x2 - o->x1;
}
int32_t ui_height(const ui_object* o) {
    return o->y2 - o->y1;
}

void ui_set_rect(ui_object* o, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ui_set_attr(o, {{A_RECT, {x1, y1, x2, y2}}});
}

const char* ui_get_text(const ui_object* o) {
    return o->text;
}
int32_t ui_get_max(const ui_object* o) {
    return o->maximum;
}
int32_t ui_get_min(const ui_object* o) {
    return o->minimum;
}
// A digit wheel keeps its number in the caller's variable and not in value; without a variable it
// reads as 0.
int32_t ui_get_value(const ui_object* o) {
    if (o->type == UI_DIGIT) return o->variable ? *o->variable : 0;
    return o->value;
}
int32_t ui_get_on(const ui_object* o) {
    return o->on;
}
int32_t ui_get_user_value(const ui_object* o) {
    return o->user_value;
}
screen* ui_get_screen(const ui_object* o) {
    return o->bitmap;
}
int32_t ui_get_selected_line(const ui_object* o) {
    return o->selected;
}
ui_object* ui_get_parent(const ui_object* o) {
    return o->parent;
}
uint32_t ui_get_colours(const ui_object* o) {
    return o->colours;
}
const int32_t* ui_get_line_table(const ui_object* o) {
    return o->line_starts;
}
int ui_get_thread(const ui_object* o) {
    return o->thread;
}
pointer_image* ui_get_pointer(const ui_object* o) {
    return o->pointer;
}

void ui_set_on(ui_object* o, int32_t on) {
    if (!o || o->on == on) return;
    o->on = on;
    ui_refresh(o);
    // Sent after the field is stored, so a handler that reads the object sees the new state.
    ui_send(o, EV_ON, on);
}

void ui_set_colours(ui_object* o, uint32_t colours) {
    if (o->colours == colours) return;
    o->colours = colours;
    ui_refresh(o);
}

void ui_set_user_value(ui_object* o, int32_t v) {
    if (o->user_value == v) return;
    o->user_value = v;
    ui_refresh(o);
}

// Clamps to the object's range before comparing: with a range of 0 to 10, a value of 15 is stored
// as 10, and setting 12 afterwards changes nothing unless the page differs.
void ui_set_value(ui_object* o, int32_t value, int32_t page) {
    // Values are not range-tested otherwise: a minimum above the maximum stays in place.
    int32_t v = value < o->minimum ? o->minimum : value > o->maximum ? o->maximum : value;
    // With the bounds reversed the clamp above could yield either one, so the minimum is made the
    // fixed answer.
    if (o->minimum > o->maximum) v = o->minimum;
    if (o->value == v && o->page == page) return;
    o->value = v;
    o->page = page;
    ui_refresh(o);
}

void ui_set_selected_line(ui_object* o, int32_t line) {
    if (o->selected == line) return;
    o->selected = line;
    ui_refresh(o);
}

// There is no equality test, so passing the same screen again still asks for a repaint, which is
// useful after its pixels have changed.
void ui_set_screen(ui_object* o, screen* s) {
    o->bitmap = s;
    ui_refresh(o);
}

void ui_set_handler(ui_object* o, ui_handler_fn fn) {
    o->handler = fn;
}

void ui_set_pointer(ui_object* o, pointer_image* p) {
    o->pointer = p;
    // The mouse may be over this object already, so the new image is put up at once; null falls
    // back to the arrow.
    if (ui_pointer_object == o) mouse_set_pointer(p ? p : mouse_images[MOUSE_ARROW]);
}

// A_RANGE takes both bounds together, so the one that stays is passed along unchanged.
void ui_set_min(ui_object* o, int32_t v) {
    ui_set_attr(o, {{A_RANGE, {v, o->maximum}}});
}
void ui_set_max(ui_object* o, int32_t v) {
    ui_set_attr(o, {{A_RANGE, {o->minimum, v}}});
}

void ui_set_visible(ui_object* o, int32_t on) {
    if (!o || ((o->flags & UIF_VISIBLE) != 0) == (on != 0)) return;
    // Repaints are requested on both sides of the flag change, so one of them falls while the
    // object is visible, whichever way it switches.
    ui_refresh(o);
    if (on)
        o->flags |= UIF_VISIBLE;
    else
        o->flags &= ~UIF_VISIBLE;
    ui_layout_dirty = 1;
    ui_refresh(o);
    ui_send(o, EV_DISPLAY, on ? 1 : 0);
    // The object under a resting mouse may have just changed, so tracking is run again at the last
    // known position.
    ui_track_pointer(ui_mouse_x, ui_mouse_y);
}

void ui_set_pickable(ui_object* o, int32_t on) {
    ui_set_attr(o, {{A_PICKABLE, {on}}});
}

int ui_flag(const ui_object* o, uint32_t flag) {
    return (o->flags & flag) ? 1 : 0;
}
int ui_get_visible(const ui_object* o) {
    return ui_flag(o, UIF_VISIBLE);
}
int ui_get_pickable(const ui_object* o) {
    return ui_flag(o, UIF_PICKABLE);
}
// The range test comes before the shift, because shifting a 32-bit value by 32 or more, or by a
// negative count, is undefined.
int ui_mask_has(const ui_object* o, int32_t type) {
    return type >= 0 && type < 32 && (o->mask & (1u << type)) != 0;
}
int ui_line_selected(const ui_object* o, int32_t line) {
    if (!o->selection || line < 0 || line / 8 >= o->selected) return 0;
    return (o->selection[line / 8] & (0x80 >> (line % 8))) ? 1 : 0;
}
