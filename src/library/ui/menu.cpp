// Pop-up menus: items and separator lines in creation order, tracked while the mouse is captured.
#include <algorithm>

#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/ui/ui.h"

namespace {

// Top of the next entry, shared by all menus under construction. Without a reset to 2 between
// menus, the next one would start below the last one's entries.
int32_t item_position = 2;

// Climbs to the ancestor directly below ui_root; null stays null.
ui_object* screen_of(ui_object* o) {
    while (o && o->parent && o->parent != ui_root) o = o->parent;
    return o;
}

void highlight(ui_object* menu, const event* ev, ui_object** under) {
    *under = nullptr;
    bool inside = ev->b >= menu->x1 && ev->b <= menu->x2 && ev->c >= menu->y1 && ev->c <= menu->y2;
    for (ui_object* c = menu->first_child; c; c = c->next) {
        if (c->type != UI_MENU_ITEM) continue;
        // Items are compared by height alone; the test against the whole menu has already settled
        // the horizontal position. Separator lines are never lit or chosen.
        bool on = inside && ev->c >= c->y1 && ev->c <= c->y2;
        if (on) *under = c;
        ui_set_on(c, on ? 1 : 0);
    }
}

}  // namespace

void ui_menu_reset_counter() {
    item_position = 2;
}

// Provisional place: the first item covers rows 2 to 13 and the next starts at 14.
// ui_menu_autosize lays the entries out anew when the menu opens.
ui_object* ui_make_menu_item(ui_object* menu, int32_t value, const char* text) {
    ui_object* item = ui_object_create(UI_MENU_ITEM, menu, "MenuItem",
                                       {{A_RECT, {2, item_position, 202, item_position + 11}},
                                        {A_TEXT, {text}},
                                        {A_USER_VALUE, {value}},
                                        {A_PICKABLE, {0}},
                                        {A_FONT, {ui_menu_font}}});
    ui_lower(item);
    item_position += 12;
    return item;
}

ui_object* ui_make_menu_line(ui_object* menu) {
    ui_object* line =
        ui_object_create(UI_MENU_LINE, menu, "MenuLine",
                         {{A_RECT, {2, item_position, 202, item_position + 3}}, {A_PICKABLE, {0}}});
    ui_lower(line);
    item_position += 4;
    return line;
}

ui_object* ui_menu_popup(ui_object* owner, int32_t x, int32_t y, ui_attrs attrs) {
    ui_object* parent = screen_of(owner ? owner : ui_root);
    if (!parent) return nullptr;
    ui_object* menu =
        ui_object_create(UI_MENU, parent, "Menu", {{A_FRONT, {1}}, {A_MASK_ONLY, {EV_SELECT}}});
    menu->owner = owner;
    // The attributes come before opening, so that entries they add are counted in the menu's size.
    ui_set_attr(menu, attrs);
    ui_menu_open(menu, x, y);
    ui_captured_object = menu;
    return menu;
}

void ui_menu_open(ui_object* menu, int32_t x, int32_t y) {
    // Sized first, because centring and keeping the menu inside both depend on its final size.
    ui_set_attr(menu, {{A_AUTOSIZE}});
    ui_object* p = menu->parent;
    int32_t px = p ? p->x1 : 0, py = p ? p->y1 : 0;
    ui_set_attr(menu, {{A_CENTRE, {x - px, y - py}}, {A_KEEP_INSIDE}});
    // Sent with 2 as its first value; ui_menu_event closes the menu on 0, so this click cannot
    // dismiss it.
    event ev{EV_MOUSE_CLICK, 2, x, y, 0};
    ui_send_event(menu, &ev);
}

// Two passes, since the common width is known only after each child has been measured. Two items
// of height 11 and widths 40 and 60 go to y = 2 and 14, both 60 wide, and the menu becomes 64 by
// 27.
void ui_menu_autosize(ui_object* menu) {
    int32_t width = 8;
    // Children are kept in creation order from the head.
    for (ui_object* c = menu->first_child; c; c = c->next) {
        ui_set_attr(c, {{A_AUTOSIZE}});
        width = std::max(width, ui_width(c));
    }
    int32_t y = 2;
    for (ui_object* c = menu->first_child; c; c = c->next) {
        int32_t h = ui_height(c);
        ui_object_move(c, 2, y);
        ui_object_resize(c, width, h);
        y += h + 1;
    }
    ui_object_resize(menu, width + 4, y + 1);
}

void ui_menu_event(ui_object* menu, event* ev) {
    if (ui_captured_object != menu) return;
    if (ev->type != EV_MOUSE_MOVE && ev->type != EV_MOUSE_CLICK) return;
    ui_object* under = nullptr;
    highlight(menu, ev, &under);
    // Any release ends the menu, but only one over an item sends EV_SELECT. The capture is dropped
    // first so that the handler can open another menu, and destruction is deferred because the
    // menu's own event is still running.
    if (ev->type == EV_MOUSE_CLICK && ev->a == 0) {
        ui_captured_object = nullptr;
        ui_track_pointer(ev->b, ev->c);
        if (under) ui_send(menu, EV_SELECT, under->user_value);
        ui_object_destroy_later(menu);
    }
}

void ui_menu_draw(ui_object* o) {
    gfx_fill_rect_clipped(o->x1, o->y1, o->x2, o->y2, o->colours);
    gfx_bevel_raised(o->x1, o->y1, o->x2, o->y2);
}

void ui_menu_line_draw(ui_object* o) {
    gfx_hline_clipped(o->x1, o->x2, o->y1 + 1, GFX_UI_DARK);
    gfx_hline_clipped(o->x1, o->x2, o->y1 + 2, GFX_UI_LIGHT);
}

// Width 0 keeps a separator from widening the menu; ui_menu_autosize then stretches it to the
// common width.
void ui_menu_line_autosize(ui_object* o) {
    ui_object_resize(o, 0, ui_height(o));
}

void ui_menu_item_draw(ui_object* o) {
    if (o->on) gfx_bevel_raised(o->x1, o->y1, o->x2, o->y2);
    font_select(ui_menu_font);
    text_cursor = {o->x1 + 2, o->y1 + 2, GFX_UI_BACKGROUND};
    font_draw_string(o->text);
}

void ui_menu_item_autosize(ui_object* o) {
    font_select(ui_menu_font);
    // The extra 4 and 2 pixels make room for the offset of 2 at which ui_menu_item_draw starts the
    // text.
    ui_object_resize(o, font_string_width(o->text) + 4, font_height() + 2);
}
