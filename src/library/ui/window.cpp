// Windows with their close and resize boxes, views and digit wheels.
#include <algorithm>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/mouse.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"

// Turns mouse and timer events into moving, resizing, closing and restacking of windows, and runs
// the digit wheels. A gesture starts with a press that puts the object in ui_captured_object and
// notes the starting point in drag, sizing or wheel; later events are read against those notes,
// and the release ends the capture. The notes exist once for the whole program, not per object.
// Right presses open a menu through ui_open_type_popup, and its choice returns by way of
// popup_select to a callback for that kind of object. ui_boxes_load fills the images that the
// close and resize boxes draw.
uint8_t ui_box_images[4][256];

namespace {

// Indexes into both box_files and ui_box_images, so the order here must match the file list.
enum { CLOSE_ON, CLOSE_OFF, RESIZING, RESIZE };
enum { POINTER_MOVE = 1, POINTER_CLOSE = 2, POINTER_RESIZE = 3 };
const char* const box_files[4] = {"uidata\\closeon.bm", "uidata\\closeoff.bm",
                                  "uidata\\resizing.bm", "uidata\\resize.bm"};
// Smallest width and height that dragging the resize box can give a window.
constexpr int32_t MIN_WINDOW = 64;

// For drag, the grab is the pointer's distance from the window's top left corner; for sizing, it
// is the distance from the pointer to the box's bottom right corner. saved_pointer is the image to
// put back on release.
struct drag_state {
    int dragging;
    int32_t grab_x, grab_y;
    pointer_image* saved_pointer;
} drag = {}, sizing = {};

// repeat_at is the time from which a held arrow may step again. changed records that a step was
// made, so the release knows whether to send EV_STOP.
struct wheel_state {
    int32_t zone = 3;  // 0 upper arrow, 1 lower arrow, 2 body of a wheel just opened, 3 none
    int32_t repeat_at = 0;
    int32_t changed = 0;
} wheel;

pointer_image* pointer_cell(int n) {
    // Falls back to the arrow when the wanted image is not there.
    return mouse_images[n] ? mouse_images[n] : mouse_images[MOUSE_ARROW];
}

// Limits the mouse to the parent's rectangle during a move, so the grabbed point of the window
// stays inside it. The release lifts the limits.
void confine_to_parent(const ui_object* o) {
    if (o->parent)
        mouse_set_limits_rect(o->parent->x1, o->parent->y1, o->parent->x2, o->parent->y2);
    else
        mouse_set_limits();
}

// The type pop-ups: one at a time, as the mouse is captured by one object at a time.
ui_object* popup_owner = nullptr;
void (*popup_choose)(ui_object* owner, int32_t value) = nullptr;
void popup_select(ui_object* menu, event* ev) {
    if (ev->type != EV_SELECT || !popup_choose) return;
    auto* owner = popup_owner;
    // Cleared before the callback runs, so a second EV_SELECT finds no owner, and a menu opened by
    // the callback keeps the owner it sets.
    popup_owner = nullptr;
    // The choice is passed on if the owner still carries UI_MAGIC and is the one this menu belongs
    // to; otherwise it is dropped.
    if (owner && owner->magic == UI_MAGIC && owner == menu->owner) popup_choose(owner, ev->a);
}

// The values are the item numbers given to the menu in ui_window_event; 3 is offered there just
// for windows with UIF_CLOSE_BOX.
void window_choose(ui_object* w, int32_t value) {
    if (value == 1) ui_raise(w);
    if (value == 2) ui_lower(w);
    if (value == 3) ui_set_visible(w, 0);
}

// Closing hides the window and does not destroy it, so it can be shown again with its contents.
void hide_parent(ui_object* box) {
    if (!box->parent) return;
    ui_set_visible(box->parent, 0);
    if (box->parent->thread) thread_boost(box->parent->thread);
}

void close_choose(ui_object* box, int32_t value) {
    if (value != 1) return;
    // Imitates a click: the box is switched on, the yield gives the pressed look a chance to
    // appear, and then it is switched off.
    ui_set_on(box, 1);
    ui_yield();
    ui_set_on(box, 0);
    hide_parent(box);
}

// The box is resized by dragging it: its one choice starts nothing of its own.
void resize_choose(ui_object*, int32_t) {}

int32_t wheel_get(const ui_object* o) {
    return o->variable ? *o->variable : 0;
}

void wheel_store(ui_object* o, int32_t v) {
    // std::clamp needs its bounds in order; taking the larger of the two as the upper one makes a
    // reversed range settle on the minimum.
    v = std::clamp(v, o->minimum, std::max(o->minimum, o->maximum));
    if (o->variable) *o->variable = v;
    ui_refresh(o);
}

// step is the place value of the wheel's digit: with step 10, one step up takes 25 to 35, carrying
// into higher digits where needed. The value is read back for the event, because wheel_store may
// have clamped it.
void wheel_step(ui_object* o, int32_t direction) {
    wheel_store(o, wheel_get(o) + direction * o->step);
    wheel.changed = 1;
    ui_send(o, EV_SELECT, wheel_get(o));
}

void wheel_open(ui_object* o, bool open) {
    // Without this test, repeated calls would go on growing or shrinking the object.
    if ((o->on != 0) == open) return;
    // Requested before and after the change, so both the old and the new area are repainted.
    ui_refresh(o, 1);
    o->on = open ? 1 : 0;
    // Opening adds 9 rows above and 9 below for the arrows; closing takes the same away, so the
    // wheel returns to its old place.
    int32_t d = open ? 9 : -9;
    o->y1 -= d;
    o->y2 += d;
    ui_layout_dirty = 1;
    ui_refresh(o, 1);
}

// Keeps one wheel open at a time within a parent; self_too closes the given wheel as well.
void close_sibling_wheels(ui_object* o, bool self_too) {
    if (!o->parent) return;
    for (ui_object* s = o->parent->first_child; s; s = s->next)
        if (s->type == UI_DIGIT && (s != o || self_too)) wheel_open(s, false);
}

// The arrows are the top and bottom 9 rows. Zone 2 lasts while the pointer stays on the body after
// opening; once it has left, coming back gives 3, which makes the release close the wheel.
int32_t wheel_zone(const ui_object* o, const event* ev) {
    if (!ui_over(o, ev)) return 3;
    if (ev->c < o->y1 + 9) return 0;
    if (ev->c > o->y2 - 9) return 1;
    return wheel.zone == 2 ? 2 : 3;
}

void digit_choose(ui_object* o, int32_t d) {
    // A step of 0 would divide by zero below.
    if (o->step <= 0) return;
    // With value 374, step 10 and choice 5: the digit is 7, seven subtractions leave 304, and
    // adding 50 gives 354. The other digits stay, unless the range clamps the result.
    int32_t v = wheel_get(o);
    // Clears this wheel's digit, then puts the chosen one in.
    for (int guard = 0; guard < 10 && (v / o->step) % 10 != 0; guard++) v -= o->step;
    wheel_store(o, v + d * o->step);
    wheel.zone = 3;
    ui_send(o, EV_SELECT, wheel_get(o));
    // Follows EV_SELECT at once, as a choice from the menu is complete and has no release to wait
    // for.
    ui_send(o, EV_STOP);
}

}  // namespace

void ui_open_type_popup(ui_object* owner, const event* ev, void (*choose)(ui_object*, int32_t),
                        std::initializer_list<ui_attr> items) {
    // Owner and callback are set before the menu exists, and replace those of an earlier menu
    // whose choice then no longer matches its owner.
    popup_owner = owner;
    popup_choose = choose;
    ui_object* m = ui_menu_popup(owner, ev->b, ev->c, items);
    if (m) ui_set_attr(m, {{A_HANDLER, {popup_select}}});
}

void ui_boxes_load() {
    for (int i = 0; i < 4; i++) {
        // Zeroed first, so a box whose file is missing or unusable draws as colour 0.
        memset(ui_box_images[i], 0, 256);
        if (!file_exists(box_files[i])) continue;
        if (file_size_by_name(box_files[i]) != 256) {
            fatal_error("%s is not a 16 x 16 box image", "library\\ui\\uclose", __LINE__,
                        box_files[i]);
            continue;
        }
        if (!load_file(box_files[i], ui_box_images[i], 256, __FILE__, __LINE__)) continue;
        for (uint8_t& p : ui_box_images[i]) p = static_cast<uint8_t>(p + 4);
    }
}

// Resets this file's own notes; ui_captured_object is left as it is.
void ui_window_reset_for_tests() {
    drag = {};
    sizing = {};
    wheel = wheel_state{};
    popup_owner = nullptr;
    popup_choose = nullptr;
}

// While no drag is running, looks for a press that starts one or opens the menu; during a drag,
// handles movement and release and nothing else.
void ui_window_event(ui_object* o, event* ev) {
    if (!drag.dragging) {
        if (ui_left_press(ev) && (o->flags & UIF_DRAGGABLE)) {
            // The grab offset keeps the window from jumping to the pointer: pressed at 130 on a
            // window at 100 it is 30, so a pointer at 150 puts the window at 120.
            drag = {1, ev->b - o->x1, ev->c - o->y1, mouse_get_pointer()};
            ui_captured_object = o;
            confine_to_parent(o);
            mouse_set_pointer(pointer_cell(POINTER_MOVE));
            // Zeroing the type marks the event as used up.
            ev->type = 0;
        } else if (ui_right_press(ev) && (o->flags & UIF_POPUP)) {
            if (o->flags & UIF_CLOSE_BOX)
                ui_open_type_popup(o, ev, window_choose,
                                   {{A_MENU_ITEM, {1, "To Top"}},
                                    {A_MENU_ITEM, {2, "To Back"}},
                                    {A_MENU_LINE},
                                    {A_MENU_ITEM, {3, "Close"}}});
            else
                ui_open_type_popup(o, ev, window_choose,
                                   {{A_MENU_ITEM, {1, "To Top"}}, {A_MENU_ITEM, {2, "To Back"}}});
            ev->type = 0;
        }
        return;
    }
    int32_t px = o->parent ? o->parent->x1 : 0, py = o->parent ? o->parent->y1 : 0;
    int32_t nx = ev->b - drag.grab_x, ny = ev->c - drag.grab_y;
    if (ev->type == EV_MOUSE_MOVE) {
        if (ui_continuous_move) {
            ui_overlay_hide();
            // nx and ny are in the system of the mouse, while the move is given a position
            // relative to the parent, hence the subtraction.
            ui_object_move(o, nx - px, ny - py);
        } else {
            // Without continuous moving just an outline follows the mouse, and the window itself
            // moves on release.
            ui_overlay_box(nx, ny, nx + ui_width(o), ny + ui_height(o));
        }
    } else if (ui_release(ev)) {
        ui_object_move(o, nx - px, ny - py);
        drag.dragging = 0;
        ui_captured_object = nullptr;
        ui_overlay_hide();
        mouse_set_limits();
        mouse_set_pointer(drag.saved_pointer ? drag.saved_pointer : mouse_images[MOUSE_ARROW]);
    }
}

void ui_window_draw(ui_object* o) {
    if (!(o->flags & UIF_TRANSPARENT))
        gfx_fill_rect_clipped(o->x1, o->y1, o->x2, o->y2, o->colours);
    if (o->on)
        gfx_bevel_sunken(o->x1, o->y1, o->x2, o->y2);
    else
        gfx_bevel_raised(o->x1, o->y1, o->x2, o->y2);
}

void ui_close_event(ui_object* o, event* ev) {
    if (ui_left_press(ev)) {
        ui_captured_object = o;
        ui_set_on(o, 1);
        // Borrows the drag record for the pointer image alone; dragging stays 0, so
        // ui_window_event does not take this for a move.
        drag.saved_pointer = mouse_get_pointer();
        mouse_set_pointer(pointer_cell(POINTER_CLOSE));
        ui_yield();
    } else if (ui_release(ev) && ui_captured_object == o) {
        // Letting go away from the box cancels the close, but the capture and the pressed look end
        // either way.
        if (ui_over(o, ev)) hide_parent(o);
        ui_captured_object = nullptr;
        ui_set_on(o, 0);
        mouse_set_pointer(drag.saved_pointer ? drag.saved_pointer : mouse_images[MOUSE_ARROW]);
        ui_yield();
    } else if (ui_right_press(ev) && (o->flags & UIF_POPUP)) {
        ui_open_type_popup(o, ev, close_choose, {{A_MENU_ITEM, {1, "Close"}}});
    }
}

void ui_close_draw(ui_object* o) {
    gfx_clip_blit(o->x1, o->y1, o->x1 + 15, o->y1 + 15, ui_box_images[o->on ? CLOSE_ON : CLOSE_OFF],
                  0);
}

void ui_resize_event(ui_object* o, event* ev) {
    ui_object* w = o->parent;
    if (!w) return;
    if (ui_left_press(ev)) {
        ui_captured_object = o;
        ui_set_on(o, 1);
        // Measured from the box's bottom right corner, so that corner keeps its distance to the
        // pointer and does not snap to it.
        sizing = {1, o->x2 - ev->b, o->y2 - ev->c, mouse_get_pointer()};
        mouse_set_pointer(pointer_cell(POINTER_RESIZE));
        return;
    }
    if (ui_right_press(ev) && (o->flags & UIF_POPUP)) {
        ui_open_type_popup(o, ev, resize_choose, {{A_MENU_ITEM, {1, "Resize"}}});
        return;
    }
    // Only the pointer's own events: the box also hears of its own moves.
    if (!sizing.dragging || ui_captured_object != o ||
        (ev->type != EV_MOUSE_MOVE && !ui_release(ev)))
        return;
    // Right edge minus left edge. With the window at 100 and a grab of 9, a pointer at 310 gives
    // 219, which puts the right edge at 319.
    int32_t width = ev->b - w->x1 + sizing.grab_x, height = ev->c - w->y1 + sizing.grab_y;
    if (width < MIN_WINDOW) {
        // Moves the grab along at the limit, so the window grows again as soon as the pointer
        // turns back. At width 50 the grab gains 14, and 5 pixels back to the right give 69.
        sizing.grab_x += MIN_WINDOW - width;
        width = MIN_WINDOW;
    }
    if (height < MIN_WINDOW) {
        sizing.grab_y += MIN_WINDOW - height;
        height = MIN_WINDOW;
    }
    if (ev->type == EV_MOUSE_MOVE) {
        if (ui_continuous_move)
            ui_object_resize(w, width, height);
        else
            ui_overlay_box(w->x1, w->y1, w->x1 + width, w->y1 + height);
    } else if (ui_release(ev)) {
        ui_overlay_hide();
        ui_object_resize(w, width, height);
        // Sent once, at the end of the gesture, with the size read back from the window after the
        // resize.
        ui_send(w, EV_SIZE, 0, ui_width(w), ui_height(w));
        sizing.dragging = 0;
        ui_captured_object = nullptr;
        ui_set_on(o, 0);
        mouse_set_pointer(sizing.saved_pointer ? sizing.saved_pointer : mouse_images[MOUSE_ARROW]);
        ui_yield();
    }
}

void ui_resize_draw(ui_object* o) {
    gfx_clip_blit(o->x1, o->y1, o->x1 + 15, o->y1 + 15, ui_box_images[o->on ? RESIZING : RESIZE],
                  0);
}

void ui_view_draw(ui_object* o) {
    if (o->bitmap && o->bitmap->pixels)
        gfx_clip_blit(o->x1, o->y1, o->x1 + o->bitmap->width - 1, o->y1 + o->bitmap->height - 1,
                      o->bitmap->pixels, o->bitmap->extra);
    else
        gfx_fill_rect_clipped(o->x1, o->y1, o->x2, o->y2, 0);
}

// A press on a closed wheel opens it, and a press on an open one steps by an arrow or, on the
// body, prepares to close it. While captured, the timer repeats the arrow under the pointer and
// the release decides whether the wheel stays open.
void ui_digit_event(ui_object* o, event* ev) {
    if (ui_left_press(ev)) {
        if (!o->on) {
            close_sibling_wheels(o, false);
            wheel_open(o, true);
            // Zone 2 makes the release of this same click leave the wheel open; a later click on
            // the body has zone 3 and closes it.
            wheel.zone = 2;
        } else if (ev->c < o->y1 + 9) {
            wheel.zone = 0;
            wheel_step(o, 1);
        } else if (ev->c > o->y2 - 9) {
            wheel.zone = 1;
            wheel_step(o, -1);
        } else {
            wheel.zone = 3;
        }
        ui_captured_object = o;
        // The first repeat waits 100 units of time_now, later ones 20, so a short click makes a
        // single step.
        wheel.repeat_at = time_now() + 100;
        return;
    }
    if (ui_right_press(ev)) {
        // Closes this wheel too, as the menu takes over the choice of a digit.
        close_sibling_wheels(o, true);
        ui_open_type_popup(o, ev, digit_choose,
                           {{A_MENU_ITEM, {0, "0"}},
                            {A_MENU_ITEM, {1, "1"}},
                            {A_MENU_ITEM, {2, "2"}},
                            {A_MENU_ITEM, {3, "3"}},
                            {A_MENU_ITEM, {4, "4"}},
                            {A_MENU_ITEM, {5, "5"}},
                            {A_MENU_ITEM, {6, "6"}},
                            {A_MENU_ITEM, {7, "7"}},
                            {A_MENU_ITEM, {8, "8"}},
                            {A_MENU_ITEM, {9, "9"}}});
        return;
    }
    if (ui_captured_object != o) return;
    if (ev->type == EV_TIMER) {
        // Zones 0 and 1 are the arrows. Sliding off pauses the repeat, and sliding back on resumes
        // it.
        if (time_now() - wheel.repeat_at >= 0 && wheel.zone <= 1) {
            wheel_step(o, wheel.zone == 0 ? 1 : -1);
            wheel.repeat_at = time_now() + 20;
        }
    } else if (ev->type == EV_MOUSE_MOVE) {
        wheel.zone = wheel_zone(o, ev);
        ui_refresh(o);
    } else if (ui_release(ev)) {
        ui_captured_object = nullptr;
        // Tells the handler once that a run of steps has ended, and is skipped when nothing was
        // stepped.
        if (wheel.changed) ui_send(o, EV_STOP);
        wheel.changed = 0;
        if (!ui_over(o, ev) || wheel.zone == 3) close_sibling_wheels(o, true);
        wheel.zone = 3;
        ui_refresh(o);
    }
}

void ui_digit_draw(ui_object* o) {
    gfx_fill_rect_clipped(o->x1, o->y1, o->x2, o->y2, o->colours);
    if (!o->on) {
        gfx_bevel_raised(o->x1, o->y1, o->x2, o->y2);
    } else {
        gfx_bevel_sunken(o->x1, o->y1, o->x2, o->y2);
        bool pressed = ui_captured_object == o;
        // The raised edge is left out for the arrow being held, so it looks pushed in.
        if (!(pressed && wheel.zone == 0)) gfx_bevel_raised(o->x1, o->y1, o->x2, o->y1 + 8);
        if (!(pressed && wheel.zone == 1)) gfx_bevel_raised(o->x1, o->y2 - 8, o->x2, o->y2);
    }
    // Picks out this wheel's digit: 374 with step 10 gives 37, then 7. A negative value leaves a
    // negative remainder, so the sign is dropped below.
    int32_t digit = o->step > 0 ? (wheel_get(o) / o->step) % 10 : 0;
    if (digit < 0) digit = -digit;
    // An open wheel starts 9 rows higher, so 12 in place of 3 keeps the digit at the same spot on
    // the screen.
    gfx_draw_glyph_large('0' + digit, o->x1 + 3, o->y1 + (o->on ? 12 : 3), GFX_UI_BACKGROUND);
}
