// Attribute lists and the per-type tables of event, draw and sizing functions.
#include <algorithm>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/mouse.h"
#include "library/os/file.h"
#include "library/system/memory.h"
#include "library/system/thread.h"
#include "library/ui/ui.h"

// Applies lists of typed attributes to UI objects and holds the tables that map each object type
// to its event, draw and autosize function. ui_set_attr hands a list to ui_apply_attrs, which
// checks the id, count and kinds of each entry and only then lets apply_one act on it. Entries
// take effect in list order, so a later one sees the state an earlier one left. Some entries call
// back into ui_set_attr or ui_object_create for another object. The last function cuts one entry
// out of an indexed text file.
#define SETATTR_FATAL(...) fatal_error(__VA_ARGS__)
// Expands to two arguments, the file and the line, so it goes right after the format string and
// before the values the format prints.
#define HERE "library\\ui\\setattr", __LINE__

namespace {

// Empty functions fill the table slots of types with nothing to do, so those slots hold a callable
// function. none_draw serves the autosize table too, as both function types have the same
// signature.
void none_event(ui_object*, event*) {}
void none_draw(ui_object*) {}

// The values each id takes, one letter a value: i integer, t text, o object, h handler,
// b bitmap (or a sprite record), p pointer image, f font, v integer variable.
const char* const signatures[A_COUNT] = {
    "",   "iiii", "iiii", "ii", "ii", "ii", "",  "",  "",  "",    // 0..9
    "ii", "ii",   "o",    "i",  "i",  "i",  "",  "i", "i", "i",   // 10..19
    "i",  "i",    "i",    "i",  "i",  "i",  "i", "i", "i", "i",   // 20..29
    "i",  "",     "",     "h",  "i",  "i",  "i", "i", "p", "b",   // 30..39
    "f",  "t",    "t",    "t",  "tt", "i",  "i", "i", "i", "ii",  // 40..49
    "i",  "",     "it",   "",   "",   "i",  "v", "i", "i", "t",   // 50..59
    "b",  "",     "i",    "i",  "i",  "",                         // 60..65
};

// Tells whether a value may stand for a signature letter. Every letter but i also takes kind none,
// which is how nullptr arrives, so a pointer can be cleared. A plain 0 has kind integer and is
// refused where a pointer is expected.
bool fits(char letter, const ui_val& v) {
    switch (letter) {
        case 'i':
            return v.kind == ui_kind::integer;
        case 't':
            return v.kind == ui_kind::text || v.kind == ui_kind::none;
        case 'o':
            return v.kind == ui_kind::object || v.kind == ui_kind::none;
        case 'h':
            return v.kind == ui_kind::handler || v.kind == ui_kind::none;
        case 'b':
            return v.kind == ui_kind::bitmap || v.kind == ui_kind::sprite ||
                   v.kind == ui_kind::none;
        case 'p':
            return v.kind == ui_kind::image || v.kind == ui_kind::none;
        case 'f':
            return v.kind == ui_kind::font || v.kind == ui_kind::none;
        case 'v':
            return v.kind == ui_kind::variable || v.kind == ui_kind::none;
        default:
            return false;
    }
}

// Narrows the pointer-sized value to 32 bits. The kind is not looked at here, because fits has
// already checked it.
int32_t I(const ui_attr& a, int n) {
    return static_cast<int32_t>(a.v[n].i);
}
// Null when the caller passed nullptr, since letter t accepts kind none.
const char* T(const ui_attr& a, int n) {
    return static_cast<const char*>(a.v[n].p);
}

void set_flag(ui_object* o, uint32_t flag, int32_t on) {
    if (on)
        o->flags |= flag;
    else
        o->flags &= ~flag;
}

// Reads the flag before writing it and returns true only for a real flip, which lets the caller
// skip a repaint when nothing changed.
bool set_flag_changed(ui_object* o, uint32_t flag, int32_t on) {
    bool was = (o->flags & flag) != 0;
    set_flag(o, flag, on);
    return was != (on != 0);
}

// Sets the object's rectangle to the parent's, pulled in by inset on all four sides. With inset 1,
// a parent at (10,10)-(109,59) gives (11,11)-(108,58). An object without a parent is left alone.
void fill_parent(ui_object* o, int32_t inset) {
    ui_object* p = o->parent;
    if (!p) return;
    // The old area has to be marked for repaint before the corners change; the second ui_refresh
    // below covers the new area.
    ui_refresh(o, 1);
    int32_t x1 = p->x1 + inset, y1 = p->y1 + inset, x2 = p->x2 - inset, y2 = p->y2 - inset;
    int32_t dx = x1 - o->x1, dy = y1 - o->y1;
    o->x1 = x1;
    o->y1 = y1;
    o->x2 = x2;
    o->y2 = y2;
    // Child corners are absolute, while ui_object_move takes a place relative to the parent, so
    // the new corner is subtracted. With the object going from x 20 to 11, dx is -9, and a child
    // at 25 gets 25 - 9 - 11 = 5, its former offset.
    for (ui_object* c = o->first_child; c; c = c->next) {
        // Children keep their place relative to the object.
        ui_object_move(c, c->x1 + dx - x1, c->y1 + dy - y1);
    }
    ui_layout_dirty = 1;
    ui_refresh(o, 1);
    ui_send(o, EV_MOVE, 0, x1 - p->x1, y1 - p->y1);
    ui_send(o, EV_SIZE, 0, x2 - x1, y2 - y1);
}

// Shifts the object back within its parent without changing its size.
void keep_inside(ui_object* o) {
    ui_object* p = o->parent;
    if (!p) return;
    int32_t dx = 0, dy = 0;
    if (o->x2 > p->x2) dx = p->x2 - o->x2;
    // Tested after the right edge and with dx included, so the left edge wins when the object is
    // wider than the parent. For a parent spanning 0..99 and an object spanning 50..199, dx is
    // first -100, then -50, and the object ends at x 0. The vertical pair works the same way.
    if (o->x1 + dx < p->x1) dx = p->x1 - o->x1;
    if (o->y2 > p->y2) dy = p->y2 - o->y2;
    if (o->y1 + dy < p->y1) dy = p->y1 - o->y1;
    if (dx || dy) ui_object_move(o, o->x1 + dx - p->x1, o->y1 + dy - p->y1);
}

// Sets a slider's range and page from the text or picture it scrolls. Other object types leave the
// slider as it was.
void link_slider(ui_object* o, ui_object* slider) {
    if (!slider) return;
    if (o->type == UI_TEXT) {
        // The font must be selected before font_height is read, and the layout must run before
        // line_count is used for the range.
        font_select(o->text_font);
        ui_text_layout(o);
        int32_t h = font_height();
        // The page is the number of whole lines that fit: a height of 100 with a 9-pixel font
        // gives 11. A font height of 0 gives page 0 instead of a division by zero.
        ui_set_attr(slider, {{A_RANGE, {0, o->line_count - 1}},
                             {A_VALUE, {o->first_line, h > 0 ? ui_height(o) / h : 0}}});
    } else if (o->type == UI_PICTURE) {
        ui_set_attr(slider, {{A_VALUE, {o->scroll_first, 13}}});
    }
}

void select_line(ui_object* o, int32_t line, int32_t on) {
    if (line < 0 || line >= UI_SELECT_LINES) {
        SETATTR_FATAL("Set Object Text Set Line Selected (%08x, %d, %d)", HERE,
                      static_cast<unsigned>(reinterpret_cast<uintptr_t>(o)), line, on);
        return;
    }
    int32_t byte = line / 8;
    uint8_t bit = static_cast<uint8_t>(0x80 >> (line % 8));
    // Here selected counts the bytes of the bitmap. The null test is needed as well, because
    // without a bitmap the same field can hold a line number.
    if (byte >= o->selected || !o->selection) {
        int32_t size = byte + 8;
        auto* grown = static_cast<uint8_t*>(MEM_ALLOC(static_cast<size_t>(size)));
        if (o->selection) {
            memcpy(grown, o->selection, static_cast<size_t>(std::min(o->selected, size)));
            MEM_FREE(o->selection);
        }
        o->selection = grown;
        o->selected = size;
    }
    uint8_t before = o->selection[byte];
    if (on)
        o->selection[byte] |= bit;
    else
        o->selection[byte] &= static_cast<uint8_t>(~bit);
    if (before != o->selection[byte]) ui_refresh(o);
}

// Creates the close box in the top left corner or the resize box in the bottom right one. For a
// width of 200 and a height of 100 the resize box gets the rectangle {185, 85, 200, 100}, relative
// to its parent o.
void add_box(ui_object* o, int32_t type, const char* name, uint32_t flag) {
    o->flags |= flag;
    int32_t at = type == UI_CLOSE_BOX ? 0 : -1;
    int32_t x = at == 0 ? 0 : ui_width(o) - 15, y = at == 0 ? 0 : ui_height(o) - 15;
    ui_object_create(type, o, name, {{A_RECT, {x, y, x + 15, y + 15}}, {A_FRONT, {1}}});
}

// Forces the linked integer into the range, writing straight to the caller's variable.
void clamp_variable(ui_object* o) {
    // std::clamp requires a low bound no greater than the high one, hence the inner max. The
    // limits arrive one at a time, so a minimum of 10 can meet a maximum still at 0; the variable
    // then becomes 10.
    if (o->variable)
        *o->variable = std::clamp(*o->variable, o->minimum, std::max(o->minimum, o->maximum));
    ui_refresh(o->parent);
}

// Carries out one attribute. It relies on ui_apply_attrs having matched count and kinds to the id,
// since the casts below do not check them.
void apply_one(ui_object* o, const ui_attr& a) {
    switch (a.id) {
        case A_RECT:
        case A_RECT_CLIPPED:
            ui_object_move(o, I(a, 0), I(a, 1));
            // The last two values are the far corner, not a size: {10, 10, 110, 60} moves to
            // (10,10) and resizes to 100 by 50.
            ui_object_resize(o, I(a, 2) - I(a, 0), I(a, 3) - I(a, 1));
            if (a.id == A_RECT_CLIPPED && o->parent) {
                // These corners are absolute on both sides and are written directly, so the layout
                // is marked dirty and flushed by hand.
                o->x1 = std::max(o->x1, o->parent->x1);
                o->y1 = std::max(o->y1, o->parent->y1);
                o->x2 = std::min(o->x2, o->parent->x2);
                o->y2 = std::min(o->y2, o->parent->y2);
                ui_layout_dirty = 1;
                ui_flush_layout();
            }
            break;
        case A_POS:
            ui_object_move(o, I(a, 0), I(a, 1));
            break;
        case A_CENTRE:
            ui_object_move(o, I(a, 0) - ui_width(o) / 2, I(a, 1) - ui_height(o) / 2);
            break;
        case A_SIZE:
            ui_object_resize(o, I(a, 0), I(a, 1));
            break;
        case A_FILL_PARENT_INSET:
            fill_parent(o, 1);
            break;
        case A_FILL_PARENT:
            fill_parent(o, 0);
            break;
        case A_AUTOSIZE:
            if (ui_autosize_handlers[o->type]) ui_autosize_handlers[o->type](o);
            break;
        case A_KEEP_INSIDE:
            keep_inside(o);
            break;
        case A_RANGE:
            // An unchanged range costs no repaint. The current value is not adjusted to a new
            // range here.
            if (o->minimum != I(a, 0) || o->maximum != I(a, 1)) {
                o->minimum = I(a, 0);
                o->maximum = I(a, 1);
                ui_refresh(o);
            }
            break;
        case A_VALUE:
            ui_set_value(o, I(a, 0), I(a, 1));
            break;
        case A_SCROLL_BAR:
            link_slider(o, static_cast<ui_object*>(const_cast<void*>(a.v[0].p)));
            break;
        case A_ON:
            ui_set_on(o, I(a, 0));
            break;
        case A_COLOURS:
            ui_set_colours(o, static_cast<uint32_t>(a.v[0].i));
            break;
        case A_USER_VALUE:
            ui_set_user_value(o, I(a, 0));
            break;
        case A_RAISE:
            ui_raise(o);
            break;
        case A_PICKABLE:
            set_flag(o, UIF_PICKABLE, I(a, 0));
            break;
        case A_FRONT:
            set_flag(o, UIF_FRONT, I(a, 0));
            if (I(a, 0)) {
                // UIF_FRONT and UIF_BACK exclude each other, so setting one clears the other.
                // Switching either off also moves the object to the opposite end of the stacking.
                o->flags &= ~UIF_BACK;
                ui_raise(o);
            } else {
                ui_lower(o);
            }
            break;
        case A_BACK:
            set_flag(o, UIF_BACK, I(a, 0));
            if (I(a, 0)) {
                o->flags &= ~UIF_FRONT;
                ui_lower(o);
            } else {
                ui_raise(o);
            }
            break;
        case A_VISIBLE:
            ui_set_visible(o, I(a, 0));
            break;
        case A_DRAGGABLE:
            set_flag(o, UIF_DRAGGABLE, I(a, 0));
            break;
        case A_OPTION4:
            set_flag(o, UIF_OPTION4, I(a, 0));
            break;
        case A_MULTI_SELECT:
            // Any earlier selection is dropped, also when the value is 0. With a non-zero value
            // the new bitmap starts at 8 bytes, enough for 64 lines, and select_line enlarges it
            // on demand.
            MEM_FREE(o->selection);
            o->selection = nullptr;
            o->selected = 0;
            o->flags |= UIF_OPTION4;
            if (I(a, 0)) {
                o->selection = static_cast<uint8_t*>(MEM_ALLOC(8));
                o->selected = 8;
            }
            break;
        case A_TRANSPARENT:
            if (set_flag_changed(o, UIF_TRANSPARENT, I(a, 0))) ui_refresh(o);
            break;
        case A_USER_VALUE2:
            o->user_value2 = I(a, 0);
            break;
        case A_OPTION16:
            set_flag(o, UIF_OPTION16, I(a, 0));
            break;
        case A_OPTION17:
            set_flag(o, UIF_OPTION17, I(a, 0));
            break;
        case A_POPUP:
            set_flag(o, UIF_POPUP, I(a, 0));
            break;
        case A_TYPE_EVENTS:
            set_flag(o, UIF_TYPE_EVENTS, I(a, 0));
            break;
        case A_THREAD:
            o->thread = I(a, 0);
            break;
        case A_BOOST:
        case A_BOOST2:
            // Does nothing without a thread, so A_THREAD has to come earlier in the list for the
            // boost to reach it.
            if (o->thread) thread_boost(o->thread);
            break;
        case A_HANDLER:
            o->handler = a.v[0].fn;
            break;
        case A_MASK_ONLY:
            // The value is an event type used as a bit number: 5 gives 0x20. Shifting a 32-bit
            // value by 32 or more is undefined, hence the range test; a number outside it empties
            // the mask here and is ignored by the add and remove cases.
            o->mask = (I(a, 0) >= 0 && I(a, 0) < 32) ? 1u << I(a, 0) : 0;
            break;
        case A_MASK_ADD:
            if (I(a, 0) >= 0 && I(a, 0) < 32) o->mask |= 1u << I(a, 0);
            break;
        case A_MASK_REMOVE:
            if (I(a, 0) >= 0 && I(a, 0) < 32) o->mask &= ~(1u << I(a, 0));
            break;
        case A_OWNER_DRAWN:
            set_flag(o, UIF_OWNER_DRAWN, I(a, 0));
            break;
        case A_POINTER:
            ui_set_pointer(o, static_cast<pointer_image*>(const_cast<void*>(a.v[0].p)));
            break;
        case A_BITMAP:
        case A_BITMAP2:
            // The kind picks the field: a sprite goes to sprite_image, a screen or nullptr to
            // bitmap. The other field keeps its value.
            if (a.v[0].kind == ui_kind::sprite)
                o->sprite_image = static_cast<const sprite*>(a.v[0].p);
            else
                o->bitmap = static_cast<screen*>(const_cast<void*>(a.v[0].p));
            ui_refresh(o);
            break;
        case A_FONT:
            // nullptr selects font_5x9, so text_font is not null after this. The laid-out flag is
            // cleared because line breaks depend on the font.
            o->text_font = a.v[0].p ? static_cast<const font*>(a.v[0].p) : &font_5x9;
            o->flags &= ~UIF_LAID_OUT;
            ui_refresh(o);
            break;
        case A_TEXT:
            ui_set_text(o, T(a, 0));
            break;
        case A_APPEND_TEXT:
            ui_append_text(o, T(a, 0));
            break;
        case A_TEXT_FILE:
            ui_set_text_file(o, T(a, 0));
            break;
        case A_TEXT_FILE_INDEX:
            ui_set_text_file_index(o, T(a, 0), T(a, 1));
            break;
        case A_FIRST_LINE:
            o->first_line = I(a, 0);
            o->flags &= ~UIF_LAID_OUT;
            ui_text_layout(o);
            ui_refresh(o);
            break;
        case A_SELECTED_LINE:
            ui_set_selected_line(o, I(a, 0));
            break;
        case A_WRAP:
            set_flag(o, UIF_WRAP, I(a, 0));
            o->flags &= ~UIF_LAID_OUT;
            // Wrapping changes which text each line number stands for, so the view returns to the
            // top.
            o->first_line = 0;
            ui_refresh(o);
            break;
        case A_TEXT_COLOURS:
            o->colours2 = static_cast<uint32_t>(a.v[0].i);
            ui_refresh(o);
            break;
        case A_SELECT_LINE:
            select_line(o, I(a, 0), I(a, 1));
            break;
        case A_TEXT_OPTION:
            if (o->text_option != I(a, 0)) {
                o->text_option = I(a, 0);
                ui_refresh(o);
            }
            break;
        case A_MENU_LINE:
            ui_make_menu_line(o);
            break;
        case A_MENU_ITEM:
            ui_make_menu_item(o, I(a, 0), T(a, 1));
            break;
        case A_CLOSE_BOX:
            add_box(o, UI_CLOSE_BOX, "CloseBox", UIF_CLOSE_BOX);
            break;
        case A_RESIZE_BOX:
            add_box(o, UI_RESIZE_BOX, "ResizeBox", UIF_RESIZE_BOX);
            break;
        case A_STEP:
            o->step = I(a, 0);
            break;
        case A_VARIABLE:
            // Keeps the address, not the number, so the integer must live as long as the object
            // uses it. It is not clamped until A_WHEEL_MIN or A_WHEEL_MAX is applied.
            o->variable = static_cast<int32_t*>(const_cast<void*>(a.v[0].p));
            ui_refresh(o->parent);
            break;
        case A_WHEEL_MIN:
            o->minimum = I(a, 0);
            clamp_variable(o);
            break;
        case A_WHEEL_MAX:
            o->maximum = I(a, 0);
            clamp_variable(o);
            break;
        case A_PICTURE:
            ui_set_picture(o, T(a, 0));
            break;
        case A_SCROLLED:
            o->scroll_on = I(a, 0);
            ui_refresh(o);
            break;
        case A_FIRST_ROW:
            o->scroll_first = I(a, 0);
            ui_refresh(o);
            break;
        case A_ROWS:
            o->scroll_rows = I(a, 0);
            ui_refresh(o);
            break;
        case A_NO_BEVEL:
            o->flags |= UIF_NO_BEVEL;
            break;
        default:
            break;
    }
}

}  // namespace

// Indexed by ui_type, so the order must follow that enum. A list that is too short still compiles
// and leaves null entries at its end.
const ui_type_event_fn ui_event_handlers[UI_TYPE_COUNT] = {
    none_event,     none_event,       ui_window_event, ui_toggle_event, ui_close_event,
    none_event,     ui_menu_event,    none_event,      none_event,      ui_push_event,
    ui_radio_event, ui_resize_event,  none_event,      ui_slider_event, ui_slider_event,
    ui_digit_event, ui_picture_event, ui_sprite_event,
};

// Same order as ui_type. Toggle, push and radio buttons share one draw function, as do the two
// slider directions.
const ui_draw_fn ui_draw_handlers[UI_TYPE_COUNT] = {
    ui_area_draw,   ui_frame_draw,   ui_window_draw,    ui_button_draw,    ui_close_draw,
    ui_view_draw,   ui_menu_draw,    ui_menu_line_draw, ui_menu_item_draw, ui_button_draw,
    ui_button_draw, ui_resize_draw,  ui_text_draw,      ui_slider_draw,    ui_slider_draw,
    ui_digit_draw,  ui_picture_draw, ui_sprite_draw,
};

// Same order as ui_type. Only menus, their lines and items, and texts have a size of their own to
// compute; A_AUTOSIZE leaves other types unchanged.
const ui_autosize_fn ui_autosize_handlers[UI_TYPE_COUNT] = {
    none_draw,
    none_draw,
    none_draw,
    none_draw,
    none_draw,
    none_draw,
    ui_menu_autosize,
    ui_menu_line_autosize,
    ui_menu_item_autosize,
    none_draw,
    none_draw,
    none_draw,
    ui_text_autosize,
    none_draw,
    none_draw,
    none_draw,
    none_draw,
    none_draw,
};

// Works through the list from *pos. At A_END it stops with *pos just past that entry, so a caller
// can go on with what follows; at a refused entry *pos stays on it, and the entries before it have
// already taken effect.
void ui_apply_attrs(ui_object* obj, const ui_attr* list, size_t count, size_t* pos) {
    for (; *pos < count; ++*pos) {
        const ui_attr& a = list[*pos];
        if (a.id == A_END) {
            ++*pos;
            return;
        }
        if (a.id < 0 || a.id >= A_COUNT || a.id == A_INVALID) {
            SETATTR_FATAL("Set Attr Invalid", HERE);
            return;
        }
        const char* sig = signatures[a.id];
        // The count is compared first, so the loop cannot read past the signature or the value
        // array. An entry built with too many values has count 5, which no signature matches, as
        // the longest has four letters.
        bool ok = static_cast<size_t>(a.count) == strlen(sig);
        for (int i = 0; ok && i < a.count; i++) ok = fits(sig[i], a.v[i]);
        if (!ok) {
            SETATTR_FATAL("Set Attr %d Wrong Values", HERE, a.id);
            return;
        }
        apply_one(obj, a);
    }
}

// A null object is silently ignored. Entries after an A_END in the list are not applied.
void ui_set_attr(ui_object* obj, ui_attrs attrs) {
    if (!obj) return;
    size_t pos = 0;
    ui_apply_attrs(obj, attrs.begin(), attrs.size(), &pos);
}

// Returns the text between the heading that matches key and the next line starting with '#', or
// the end of the file. With key "#a", the file "#a\nhi\n#b\n" gives start 3 and end 6, so the
// result is "hi\n". The caller owns the buffer.
char* ui_text_file_entry(const char* file_name, const char* key) {
    int32_t size = 0;
    auto* data = static_cast<char*>(load_variable_file(file_name, &size, __FILE__, __LINE__));
    if (!data) {
        SETATTR_FATAL("Index %s not found in %s", HERE, key, file_name);
        return nullptr;
    }
    size_t klen = strlen(key);
    int32_t start = -1, end = size;
    for (int32_t at = 0; at < size;) {
        int32_t eol = at;
        while (eol < size && data[eol] != '\n') eol++;
        if (data[at] == '#') {
            // Once the entry has begun, the next heading closes it. Two headings in a row
            // therefore give an empty text, not an error.
            if (start >= 0) {
                end = at;
                break;
            }
            // The key must include its '#', because the comparison starts at the beginning of the
            // line. Only the key's length is compared, so a carriage return after the heading does
            // not matter, and the first heading that begins with the key is taken.
            if (static_cast<size_t>(eol - at) >= klen && memcmp(data + at, key, klen) == 0)
                start = eol < size ? eol + 1 : size;
        }
        at = eol + 1;
    }
    if (start < 0) {
        MEM_FREE(data);
        SETATTR_FATAL("Index %s not found in %s", HERE, key, file_name);
        return nullptr;
    }
    // Sized for the whole entry plus the terminator. Dropping carriage returns can only shorten
    // the text, so n stays within it.
    auto* out = static_cast<char*>(MEM_ALLOC(static_cast<size_t>(end - start) + 1));
    int32_t n = 0;
    for (int32_t i = start; i < end; i++)
        if (data[i] != '\r') out[n++] = data[i];
    out[n] = 0;
    MEM_FREE(data);
    return out;
}
