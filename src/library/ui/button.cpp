// Push buttons, toggles, radio buttons, sliders, sprites, areas and frames.
#include <algorithm>

#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/mouse.h"
#include "library/graphics/screen.h"
#include "library/ui/ui.h"

namespace {

// The object's state before the current press, shared by toggles and radio buttons. One variable
// is enough since a single object holds the mouse capture at a time.
int32_t on_before_press = 0;
int32_t slider_part = 0;  // -1 above the thumb, 1 below, 0 on it
// Distance from the start of the thumb to the point where it was grabbed, so the pointer can
// return to the same spot on the thumb after a drag.
int32_t slider_grab = 0;

// Showing loads the pressed-look picture; hiding frees its bitmap.
void display_event(ui_object* o, const event* ev) {
    if (ev->type != EV_DISPLAY) return;
    if (!ev->a)
        ui_free_screen(o);
    else if (o->picture_file && !o->picture_data)
        ui_picture_load(o);
}

// Choice from the pop-up menu: imitates a click by showing the button pressed across one yield
// before EV_SELECT goes out. The menu value is not needed, as there is one item.
void push_choose(ui_object* o, int32_t) {
    ui_set_on(o, 1);
    ui_yield();
    ui_set_on(o, 0);
    ui_send(o, EV_SELECT, 0, ui_mouse_x, ui_mouse_y);
}

void toggle_choose(ui_object* o, int32_t value) {
    ui_set_on(o, value);
    ui_send(o, EV_SELECT, value, ui_mouse_x, ui_mouse_y);
}

// Makes o the one lit radio button among its parent's children. Siblings of other types are left
// alone, and without a parent only o changes.
void radio_on(ui_object* o) {
    ui_set_on(o, 1);
    if (o->parent)
        for (ui_object* s = o->parent->first_child; s; s = s->next)
            if (s != o && s->type == UI_RADIO) ui_set_on(s, 0);
}

void radio_choose(ui_object* o, int32_t) {
    radio_on(o);
    ui_send(o, EV_SELECT, 1, ui_mouse_x, ui_mouse_y);
}

void draw_label(ui_object* o, int32_t lift) {
    if (!o->text || !o->text[0]) return;
    // Must come before the measuring below, which depends on the selected font.
    font_select(o->text_font);
    int32_t x = (o->x1 + o->x2) / 2 - font_string_width(o->text) / 2;
    int32_t y = (o->y1 + o->y2) / 2 - (font_height() / 2 - 1) - lift;
    auto colour = static_cast<uint8_t>(o->colours2 & 0xff);
    // The shadow is drawn first, one pixel right and down in colour 0, so that the text covers it
    // where they overlap.
    if (o->text_option) {
        text_cursor = {x + 1, y + 1, 0};
        font_draw_string(o->text);
    }
    text_cursor = {x, y, colour};
    font_draw_string(o->text);
}

bool vertical(const ui_object* o) {
    return o->type == UI_VSLIDER;
}
int32_t along(const ui_object* o, const event* ev) {
    return vertical(o) ? ev->c : ev->b;
}

// Moves the value one page: value 50 with page 10 and direction -1 asks for 40. The event carries
// o->value as ui_set_value left it, not the requested number.
void slider_select(ui_object* o, int32_t direction) {
    ui_set_value(o, o->value + direction * o->page, o->page);
    ui_send(o, EV_SELECT, direction, o->value, 0);
    ui_refresh(o);
}

// Ends a drag. The thumb is computed afresh from the final value, and the drag's limits, which are
// slider values, are replaced before the pointer gets a screen position again.
void slider_put_pointer_back(ui_object* o) {
    int32_t top, length;
    ui_slider_thumb(o, &top, &length);
    mouse_set_limits();
    if (vertical(o))
        mouse_set_position((o->x1 + o->x2) / 2, top + slider_grab);
    else
        mouse_set_position(top + slider_grab, (o->y1 + o->y2) / 2);
    mouse_show();
}

}  // namespace

void ui_push_event(ui_object* o, event* ev) {
    display_event(o, ev);
    if (ui_left_press(ev)) {
        ui_captured_object = o;
        ui_set_on(o, 1);
        ui_yield();
    } else if (ui_release(ev) && ui_captured_object == o) {
        // Released before EV_SELECT is sent, so a handler that opens a menu keeps the capture
        // ui_menu_popup takes; clearing it afterwards would leave that menu deaf to the mouse.
        ui_captured_object = nullptr;
        ui_set_on(o, 0);
        if (ui_over(o, ev)) ui_send(o, EV_SELECT, 0, ev->b, ev->c);
        ui_yield();
    } else if (ui_right_press(ev) && (o->flags & UIF_POPUP)) {
        ui_open_type_popup(o, ev, push_choose, {{A_MENU_ITEM, {1, "Push Button"}}});
    }
}

// The press protocol of toggles and radio buttons: true for a release over the object; a
// release elsewhere puts the state from before the press back.
static bool two_state_protocol(ui_object* o, const event* ev) {
    if (ui_left_press(ev)) {
        // Has to be saved before ui_set_on lights the object, or the earlier state would be lost.
        on_before_press = o->on;
        ui_captured_object = o;
        ui_set_on(o, 1);
        ui_yield();
    } else if (ui_release(ev) && ui_captured_object == o) {
        ui_captured_object = nullptr;
        if (ui_over(o, ev)) return true;
        ui_set_on(o, on_before_press);
        ui_yield();
    }
    return false;
}

void ui_toggle_event(ui_object* o, event* ev) {
    display_event(o, ev);
    if (two_state_protocol(o, ev)) {
        // Uses the saved state because the press has already set o->on to 1: a toggle that was on
        // goes to 0, one that was off stays at 1.
        ui_set_on(o, on_before_press ? 0 : 1);
        ui_send(o, EV_SELECT, o->on, ev->b, ev->c);
        ui_yield();
    } else if (ui_right_press(ev) && (o->flags & UIF_POPUP)) {
        ui_open_type_popup(o, ev, toggle_choose,
                           {{A_MENU_ITEM, {1, "On"}}, {A_MENU_ITEM, {0, "Off"}}});
    }
}

void ui_radio_event(ui_object* o, event* ev) {
    display_event(o, ev);
    if (two_state_protocol(o, ev)) {
        // A release over the object leaves it on even if it was on before, and EV_SELECT is sent
        // again; a radio button is turned off through a sibling.
        radio_on(o);
        ui_send(o, EV_SELECT, 1, ev->b, ev->c);
        ui_yield();
    } else if (ui_right_press(ev) && (o->flags & UIF_POPUP)) {
        ui_open_type_popup(o, ev, radio_choose, {{A_MENU_ITEM, {1, "Push"}}});
    }
}

void ui_button_draw(ui_object* o) {
    // A button with a picture draws nothing while off; pressed, it shows the picture with its
    // label three pixels higher.
    if (o->picture_file) {
        if (!o->on) return;
        ui_picture_draw(o);
        draw_label(o, 3);
        return;
    }
    // A fill is one colour index repeated in four bytes: a toggle with low colour byte 0x05 gets
    // 0x05050505. Types other than push buttons and toggles use colours unchanged.
    uint32_t fill = o->type == UI_PUSH_BUTTON ? (o->on ? 0xf7f7f7f7u : 0xf9f9f9f9u)
                    : o->type == UI_TOGGLE    ? (o->colours & 0xff) * 0x01010101u
                                              : o->colours;
    if (!(o->flags & UIF_TRANSPARENT)) gfx_fill_rect_clipped(o->x1, o->y1, o->x2, o->y2, fill);
    if (!(o->flags & UIF_NO_BEVEL) || o->type == UI_RADIO) {
        if (o->on)
            gfx_bevel_sunken(o->x1, o->y1, o->x2, o->y2);
        else
            gfx_bevel_raised(o->x1, o->y1, o->x2, o->y2);
    }
    draw_label(o, 0);
    if (o->flags & UIF_OPTION16) {
        int32_t cy = (o->y1 + o->y2) / 2;
        for (int32_t i = 0; i < 3; i++)
            gfx_hline_clipped(o->x2 - 10 + i, o->x2 - 7 - i, cy - 1 + i, GFX_UI_BACKGROUND);
    }
}

// Finds the thumb inside a two-pixel margin. With ends 0 and 104, values 0 to 99 and page 20,
// value 50 gives top 52 and length 20. At 85 the length is cut to 15 to end at 102; at 99 less
// than 12 would remain, so the thumb is put at 90 with length 12.
void ui_slider_thumb(const ui_object* o, int32_t* top, int32_t* length) {
    int32_t lo = vertical(o) ? o->y1 : o->x1, hi = vertical(o) ? o->y2 : o->x2;
    int64_t track = int64_t{hi} - lo - 4;
    // At least 1, so an empty or reversed range cannot divide by zero. The sums are done in 64
    // bits because value times track can exceed 32.
    int64_t range = std::max(int64_t{o->maximum} - o->minimum + 1, int64_t{1});
    int64_t t = lo + 2 + (int64_t{o->value} - o->minimum) * track / range;
    int64_t len = std::max(int64_t{o->page} * track / range, int64_t{12});
    if (t + len > hi - 2) len = hi - 2 - t;
    if (len < 12) {
        t = hi - 14;
        len = 12;
    }
    *top = static_cast<int32_t>(t);
    *length = static_cast<int32_t>(len);
}

// A press beside the thumb only notes the side and pages on release. A press on the thumb starts a
// drag in which the mouse limits are the slider's own range, so the mouse coordinate is the value
// and needs no conversion from pixels.
void ui_slider_event(ui_object* o, event* ev) {
    if (ui_left_press(ev)) {
        int32_t top, length;
        ui_slider_thumb(o, &top, &length);
        int32_t at = along(o, ev);
        ui_captured_object = o;
        if (at < top || at > top + length) {
            slider_part = at < top ? -1 : 1;
            return;
        }
        slider_part = 0;
        slider_grab = at - top;
        // Hidden because during the drag the pointer's position is a slider value, not a place on
        // the screen.
        mouse_hide();
        if (vertical(o)) {
            mouse_set_limits_rect(0, o->minimum, 0, o->maximum);
            mouse_set_position(0, o->value);
        } else {
            mouse_set_limits_rect(o->minimum, 0, o->maximum, 0);
            mouse_set_position(o->value, 0);
        }
        ui_set_on(o, 1);
        return;
    }
    if (ui_captured_object != o) return;
    if (ev->type == EV_MOUSE_MOVE && slider_part == 0) {
        ui_set_value(o, along(o, ev), o->page);
        ui_send(o, EV_SCROLL, 0, o->value, 0);
        ui_refresh(o);
    } else if (ui_release(ev)) {
        ui_captured_object = nullptr;
        // A finished drag is not tested with ui_over: its coordinates are slider values. Paging
        // does need the release to be over the slider, so moving off cancels it.
        if (slider_part == 0) {
            ui_send(o, EV_SCROLL, 0, o->value, 0);
            slider_put_pointer_back(o);
        } else if (ui_over(o, ev)) {
            slider_select(o, slider_part);
        }
        ui_set_on(o, 0);
    }
}

void ui_slider_draw(ui_object* o) {
    if (!(o->flags & UIF_TRANSPARENT))
        gfx_fill_rect_clipped(o->x1, o->y1, o->x2, o->y2, 0xf9f9f9f9u);
    gfx_bevel_raised(o->x1, o->y1, o->x2, o->y2);
    int32_t top, length;
    ui_slider_thumb(o, &top, &length);
    int32_t a1 = top, a2 = top + length;
    if (vertical(o)) {
        gfx_fill_rect_clipped(o->x1 + 2, a1, o->x2 - 2, a2, 0xf8f8f8f8u);
        gfx_bevel_raised(o->x1 + 2, a1, o->x2 - 2, a2);
        // Three grip lines around the middle of the thumb: for 52 to 72 they lie at 60, 62 and 64.
        for (int32_t y = (a1 + a2) / 2 - 2; y <= (a1 + a2) / 2 + 2; y += 2)
            gfx_hline_clipped(o->x1 + 4, o->x2 - 4, y, GFX_UI_DARK);
    } else {
        gfx_fill_rect_clipped(a1, o->y1 + 2, a2, o->y2 - 2, 0xf8f8f8f8u);
        gfx_bevel_raised(a1, o->y1 + 2, a2, o->y2 - 2);
        for (int32_t x = (a1 + a2) / 2 - 2; x <= (a1 + a2) / 2 + 2; x += 2)
            gfx_vline_clipped(x, o->y1 + 4, o->y2 - 4, GFX_UI_DARK);
    }
}

// Takes no capture, so a release over the sprite selects it even when the press was elsewhere.
void ui_sprite_event(ui_object* o, event* ev) {
    if (ui_release(ev) && ui_over(o, ev)) {
        ui_send(o, EV_SELECT, 0, ev->b, ev->c);
        ui_yield();
        ui_yield();
    }
}

void ui_sprite_draw(ui_object* o) {
    if (o->sprite_image) gfx_draw_sprite(o->x1, o->y1, o->sprite_image);
}

void ui_area_draw(ui_object* o) {
    if (!(o->flags & UIF_TRANSPARENT))
        gfx_fill_rect_clipped(o->x1, o->y1, o->x2, o->y2, o->colours);
}

// Draws just the four edges in colour 0; what lies inside stays untouched.
void ui_frame_draw(ui_object* o) {
    gfx_hline_clipped(o->x1, o->x2, o->y1, 0);
    gfx_hline_clipped(o->x1, o->x2, o->y2, 0);
    gfx_vline_clipped(o->x1, o->y1, o->y2, 0);
    gfx_vline_clipped(o->x2, o->y1, o->y2, 0);
}
