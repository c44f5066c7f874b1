// UI object library: the tree of front-end objects, their events, attributes, repaint and the
// screen stack.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "library/system/event.h"

struct screen;
struct font;
struct sprite;
struct pointer_image;
struct ui_object;

enum ui_type : int32_t {
    UI_AREA = 0,
    UI_FRAME = 1,
    UI_WINDOW = 2,
    UI_TOGGLE = 3,
    UI_CLOSE_BOX = 4,
    UI_VIEW = 5,
    UI_MENU = 6,
    UI_MENU_LINE = 7,
    UI_MENU_ITEM = 8,
    UI_PUSH_BUTTON = 9,
    UI_RADIO = 10,
    UI_RESIZE_BOX = 11,
    UI_TEXT = 12,
    UI_VSLIDER = 13,
    UI_HSLIDER = 14,
    UI_DIGIT = 15,
    UI_PICTURE = 16,
    UI_SPRITE = 17,
    UI_TYPE_COUNT = 18,
};

enum : uint32_t {
    UIF_VISIBLE = 1u << 0,
    UIF_CLOSE_BOX = 1u << 1,
    UIF_RESIZE_BOX = 1u << 2,
    UIF_DRAGGABLE = 1u << 3,
    UIF_OPTION4 = 1u << 4,  // text: selection bar; list: several lines
    UIF_POPUP = 1u << 5,
    UIF_TYPE_EVENTS = 1u << 6,
    UIF_OWNER_DRAWN = 1u << 7,
    UIF_RESIZED = 1u << 8,
    UIF_BACK = 1u << 11,
    UIF_FRONT = 1u << 12,
    UIF_TRANSPARENT = 1u << 14,
    UIF_PICKABLE = 1u << 15,
    UIF_OPTION16 = 1u << 16,  // buttons: pop-up marker
    UIF_OPTION17 = 1u << 17,  // text: 3-pixel margin
    UIF_LAID_OUT = 1u << 19,
    UIF_WRAP = 1u << 20,
    UIF_DESTROY_LATER = 1u << 21,
    UIF_NO_BEVEL = 1u << 22,
};

enum : int32_t {
    UI_POOL_SIZE = 1024,
    UI_MAGIC = 0xbd17,
    UI_NAME_SIZE = 32,
    UI_DISPLAY_WIDTH = 800,
    UI_DISPLAY_HEIGHT = 600,
    UI_TEXT_MAX = 8192,  // bytes a text holds, its terminator included
    UI_SELECT_LINES = 8192,
    UI_PARENT_NO_RAISE = 99999,
};

using ui_handler_fn = void (*)(ui_object* obj, event* ev);

struct ui_object {
    int32_t magic;
    int32_t type;
    ui_object* parent;
    ui_object* first_child;  // front-most child
    ui_object* prev;         // rebuilt by each layout pass
    ui_object* next;         // towards the back
    int32_t x1, y1, x2, y2;  // absolute, inclusive
    int32_t vx1, vy1, vx2, vy2;
    uint32_t mask;
    ui_handler_fn handler;
    char name[UI_NAME_SIZE];
    screen* bitmap;
    int thread;
    int32_t displayed;
    uint32_t flags;
    int32_t user_value2;
    int32_t on;
    uint32_t colours;
    int32_t user_value;
    pointer_image* pointer;
    ui_object* owner;  // menus: the object that opened the pop-up
    // Text-bearing types.
    char* text;  // owned, at most UI_TEXT_MAX bytes
    const font* text_font;
    int32_t first_line;
    int32_t* line_starts;  // owned: offsets into text
    int32_t line_count;
    int32_t selected;  // selected line, or bytes of the selection bitmap
    uint8_t* selection;
    uint32_t colours2;
    int32_t text_option;
    // Sliders: minimum, maximum, value, page; digit wheels: step, minimum, maximum, variable.
    int32_t minimum, maximum, value, page;
    int32_t step;
    int32_t* variable;
    const sprite* sprite_image;
    // Pictures and buttons with a picture file.
    char* picture_file;     // owned
    uint8_t* picture_data;  // the file as read, still packed (owned)
    int32_t picture_size;
    uint8_t* picture_palette;  // 768 bytes (owned)
    int32_t picture_width, picture_height;
    int32_t scroll_on, scroll_first, scroll_rows;
};

// A typed attribute value: every value is pointer-sized and knows what it holds.
enum class ui_kind : uint8_t {
    none,
    integer,
    text,
    object,
    handler,
    bitmap,
    image,
    font,
    variable,
    sprite
};
struct ui_val {
    ui_kind kind = ui_kind::none;
    intptr_t i = 0;
    const void* p = nullptr;
    ui_handler_fn fn = nullptr;
    constexpr ui_val() = default;
    constexpr ui_val(int v) : kind(ui_kind::integer), i(v) {}
    constexpr ui_val(long v) : kind(ui_kind::integer), i(v) {}
    constexpr ui_val(unsigned v) : kind(ui_kind::integer), i(static_cast<int32_t>(v)) {}
    constexpr ui_val(const char* t) : kind(ui_kind::text), p(t) {}
    constexpr ui_val(ui_object* o) : kind(ui_kind::object), p(o) {}
    constexpr ui_val(ui_handler_fn f) : kind(ui_kind::handler), fn(f) {}
    constexpr ui_val(screen* s) : kind(ui_kind::bitmap), p(s) {}
    constexpr ui_val(pointer_image* m) : kind(ui_kind::image), p(m) {}
    constexpr ui_val(const font* f) : kind(ui_kind::font), p(f) {}
    constexpr ui_val(int32_t* v) : kind(ui_kind::variable), p(v) {}
    constexpr ui_val(const sprite* s) : kind(ui_kind::sprite), p(s) {}
    constexpr ui_val(std::nullptr_t) : kind(ui_kind::none) {}
};
enum { UI_ATTR_VALUES = 4 };
struct ui_attr {
    int32_t id = 0;
    int32_t count = 0;
    ui_val v[UI_ATTR_VALUES];
    constexpr ui_attr(int32_t attr_id) : id(attr_id) {}
    constexpr ui_attr(int32_t attr_id, std::initializer_list<ui_val> values) : id(attr_id) {
        for (const ui_val& x : values)
            if (count < UI_ATTR_VALUES)
                v[count++] = x;
            else
                count = UI_ATTR_VALUES + 1;  // too many: refused by the interpreter
    }
};
using ui_attrs = std::initializer_list<ui_attr>;

// Attribute ids.
enum : int32_t {
    A_END = 0,
    A_RECT = 1,
    A_RECT_CLIPPED = 2,
    A_POS = 3,
    A_CENTRE = 4,
    A_SIZE = 5,
    A_FILL_PARENT_INSET = 6,
    A_FILL_PARENT = 7,
    A_AUTOSIZE = 8,
    A_KEEP_INSIDE = 9,
    A_RANGE = 10,
    A_VALUE = 11,
    A_SCROLL_BAR = 12,
    A_ON = 13,
    A_COLOURS = 14,
    A_USER_VALUE = 15,
    A_RAISE = 16,
    A_PICKABLE = 17,
    A_FRONT = 18,
    A_BACK = 19,
    A_VISIBLE = 20,
    A_DRAGGABLE = 21,
    A_OPTION4 = 22,
    A_MULTI_SELECT = 23,
    A_TRANSPARENT = 24,
    A_USER_VALUE2 = 25,
    A_OPTION16 = 26,
    A_OPTION17 = 27,
    A_POPUP = 28,
    A_TYPE_EVENTS = 29,
    A_THREAD = 30,
    A_BOOST = 31,
    A_BOOST2 = 32,
    A_HANDLER = 33,
    A_MASK_ONLY = 34,
    A_MASK_ADD = 35,
    A_MASK_REMOVE = 36,
    A_OWNER_DRAWN = 37,
    A_POINTER = 38,
    A_BITMAP = 39,
    A_FONT = 40,
    A_TEXT = 41,
    A_APPEND_TEXT = 42,
    A_TEXT_FILE = 43,
    A_TEXT_FILE_INDEX = 44,
    A_FIRST_LINE = 45,
    A_SELECTED_LINE = 46,
    A_WRAP = 47,
    A_TEXT_COLOURS = 48,
    A_SELECT_LINE = 49,
    A_TEXT_OPTION = 50,
    A_MENU_LINE = 51,
    A_MENU_ITEM = 52,
    A_CLOSE_BOX = 53,
    A_RESIZE_BOX = 54,
    A_STEP = 55,
    A_VARIABLE = 56,
    A_WHEEL_MIN = 57,
    A_WHEEL_MAX = 58,
    A_PICTURE = 59,
    A_BITMAP2 = 60,
    A_INVALID = 61,
    A_SCROLLED = 62,
    A_FIRST_ROW = 63,
    A_ROWS = 64,
    A_NO_BEVEL = 65,
    A_COUNT = 66,
};

// --- object tree (object.cpp) ---
extern ui_object* ui_root;
extern ui_object* ui_captured_object;
extern ui_object* ui_pointer_object;
extern ui_object* ui_key_focus;
extern ui_object* ui_joystick_focus;
extern int32_t ui_layout_dirty;
// 1 while the root exists (a word that threads can wait on).
extern int32_t ui_root_made;
struct ui_draw_entry {
    int32_t x1, y1, x2, y2;
    ui_object* obj;
};
extern ui_draw_entry ui_draw_list[UI_POOL_SIZE];
extern int32_t ui_draw_count;

ui_object* ui_object_create(int32_t type, ui_object* parent, const char* name, ui_attrs attrs = {});
void ui_object_destroy(ui_object* obj);
void ui_object_destroy_later(ui_object* obj);
void ui_send_event(ui_object* obj, event* ev);
// An event built inside the library, stamped with the coarse clock.
void ui_send(ui_object* obj, int32_t type, int32_t a = 0, int32_t b = 0, int32_t c = 0);
ui_object* ui_object_at(int32_t x, int32_t y);
// The mouse events of the press protocols; ui_over: the event's point finds the object itself.
inline bool ui_left_press(const event* ev) {
    return ev->type == EV_MOUSE_CLICK && ev->a == 1;
}
inline bool ui_right_press(const event* ev) {
    return ev->type == EV_MOUSE_CLICK && ev->a == 2;
}
inline bool ui_release(const event* ev) {
    return ev->type == EV_MOUSE_CLICK && ev->a == 0;
}
inline bool ui_over(const ui_object* o, const event* ev) {
    return ui_object_at(ev->b, ev->c) == o;
}
void ui_raise(ui_object* obj);
void ui_lower(ui_object* obj);
void ui_object_move(ui_object* obj, int32_t x, int32_t y);
void ui_object_resize(ui_object* obj, int32_t width, int32_t height);
void ui_new_screen(ui_object* obj);
void ui_free_screen(ui_object* obj);
void ui_copy_screen(ui_object* obj);
void ui_flush_layout();
int32_t ui_is_displayed(ui_object* obj);
// Looks up the object under (x, y) again and sends leave and enter as it changes.
void ui_track_pointer(int32_t x, int32_t y);
// Where the mouse was last seen by the Object Manager.
extern int32_t ui_mouse_x, ui_mouse_y;
// One event as the Object Manager delivers it.
void ui_dispatch_event(event* ev);
void ui_object_manager();
// A fault in the tree's links is fatal.
void ui_check_tree();
int ui_object_count();
// Yields when a cooperative thread is running (tests call the library without one).
void ui_yield();
void ui_yield_if_due();
// Counts the yields of the library's own code (a repaint pass draws again when the tree changed
// while it let others run).
extern int32_t ui_yields;

// Line clippers: endpoints clipped in place, non-zero when something is left.
int ui_clip_line_axis(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int ui_clip_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);
int ui_clip_line_b(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2);

// Caret of typed text.
struct ui_caret_state {
    int32_t shown, blink, x, y;
};
extern ui_caret_state ui_caret;
void ui_set_caret(int32_t x, int32_t y, int32_t shown);
void ui_set_caret_after(ui_object* obj);
void ui_caret_toggle();

void ui_init();

// --- repaint, display and screen stack (repaint.cpp) ---
enum : int32_t {
    UI_AREA_POOL = 128,
    UI_AREA_COLLAPSE = 64,
    UI_STACK_SIZE = 32,
    UI_OVERLAY_LINES = 64
};
struct ui_area {
    ui_area* next;
    int32_t in_use;
    int32_t x1, y1, x2, y2;
};
extern ui_area* ui_area_head;
extern int32_t ui_repaint_count;
extern int32_t ui_update_required;
extern int32_t ui_display_active;
extern int32_t ui_redisplay_semaphore;
extern screen* ui_display_bitmap;
// Dirty box of what was drawn since the last present, and that of the previous present.
extern int32_t ui_dirty[4], ui_dirty_previous[4];
extern int32_t ui_continuous_move;
extern ui_object* ui_screen_stack[UI_STACK_SIZE];
extern int32_t ui_screen_count;
extern uint8_t ui_palette[7 * 3];

void ui_repaint_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int keep_whole = 0);
void ui_refresh(ui_object* obj, int keep_whole = 0);
// Window thread: asks the UI to repaint everything the next time it runs (no drawing here).
void ui_repaint_all_async();
int ui_take_repaint_all();
void ui_redisplay_on();
void ui_redisplay_off();
void ui_screen_show(ui_object* s);
void ui_screen_back();
void ui_screen_show_no_fade(ui_object* s);
void ui_screen_back_no_fade();
void ui_fade_out();
void ui_fade_in();
void ui_overlay_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ui_overlay_hide();
void ui_overlay_set(int slot, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void ui_overlay_clear_slot(int slot);
void ui_overlay_clear();
int32_t ui_screenshot(int32_t code);
void ui_set_palette(const uint8_t* table);
void ui_set_default_font(const font* f);
extern const font* ui_menu_font;
// The passes of the two repaint threads, also run alone by tests: draw one area; present.
void ui_update_pass();
void ui_present_pass();
void ui_display_main();
void ui_present_main();
// Builds the display bitmap (the Update Screen thread does it when it starts).
void ui_display_setup();
void ui_repaint_free_all();
void ui_repaint_reset_for_tests();

// --- attributes and per-type tables (setattr.cpp) ---
using ui_type_event_fn = void (*)(ui_object* obj, event* ev);
using ui_draw_fn = void (*)(ui_object* obj);
using ui_autosize_fn = void (*)(ui_object* obj);
extern const ui_type_event_fn ui_event_handlers[UI_TYPE_COUNT];
extern const ui_draw_fn ui_draw_handlers[UI_TYPE_COUNT];
extern const ui_autosize_fn ui_autosize_handlers[UI_TYPE_COUNT];
void ui_set_attr(ui_object* obj, ui_attrs attrs);
void ui_apply_attrs(ui_object* obj, const ui_attr* list, size_t count, size_t* pos);
// The text of one entry of an indexed text file, as a new buffer (mem_free).
char* ui_text_file_entry(const char* file_name, const char* key);

// --- windows, menus, digit wheels (window.cpp, menu.cpp) ---
void ui_boxes_load();
extern uint8_t ui_box_images[4][256];  // close on, close off, resizing, resize
ui_object* ui_menu_popup(ui_object* owner, int32_t x, int32_t y, ui_attrs attrs);
void ui_menu_open(ui_object* menu, int32_t x, int32_t y);
ui_object* ui_make_menu_item(ui_object* menu, int32_t value, const char* text);
ui_object* ui_make_menu_line(ui_object* menu);
void ui_menu_reset_counter();
// A type's own right-button pop-up: choose(owner, value) runs on the chosen item.
void ui_open_type_popup(ui_object* owner, const event* ev, void (*choose)(ui_object*, int32_t),
                        std::initializer_list<ui_attr> items);
void ui_window_event(ui_object* obj, event* ev);
void ui_window_draw(ui_object* obj);
void ui_close_event(ui_object* obj, event* ev);
void ui_close_draw(ui_object* obj);
void ui_resize_event(ui_object* obj, event* ev);
void ui_resize_draw(ui_object* obj);
void ui_view_draw(ui_object* obj);
void ui_menu_event(ui_object* obj, event* ev);
void ui_menu_draw(ui_object* obj);
void ui_menu_autosize(ui_object* obj);
void ui_menu_line_draw(ui_object* obj);
void ui_menu_line_autosize(ui_object* obj);
void ui_menu_item_draw(ui_object* obj);
void ui_menu_item_autosize(ui_object* obj);
void ui_digit_event(ui_object* obj, event* ev);
void ui_digit_draw(ui_object* obj);

// --- buttons, sliders, sprites, texts, pictures (button.cpp, utext.cpp, upicture.cpp) ---
void ui_push_event(ui_object* obj, event* ev);
void ui_toggle_event(ui_object* obj, event* ev);
void ui_radio_event(ui_object* obj, event* ev);
void ui_button_draw(ui_object* obj);
void ui_slider_event(ui_object* obj, event* ev);
void ui_slider_draw(ui_object* obj);
// Thumb top and length of a slider along its axis.
void ui_slider_thumb(const ui_object* obj, int32_t* top, int32_t* length);
void ui_sprite_event(ui_object* obj, event* ev);
void ui_sprite_draw(ui_object* obj);
void ui_area_draw(ui_object* obj);
void ui_frame_draw(ui_object* obj);
void ui_text_draw(ui_object* obj);
void ui_text_autosize(ui_object* obj);
void ui_picture_event(ui_object* obj, event* ev);
void ui_picture_draw(ui_object* obj);
void ui_picture_load(ui_object* obj);
void ui_picture_free(ui_object* obj);
// Frees the pictures of undisplayed objects from obj on (its subtree and following siblings).
int ui_free_hidden_pictures(ui_object* obj);

void ui_set_text(ui_object* obj, const char* text);
void ui_append_text(ui_object* obj, const char* text);
void ui_set_text_file(ui_object* obj, const char* file_name);
void ui_set_text_file_index(ui_object* obj, const char* file_name, const char* key);
void ui_text_layout(ui_object* obj);
void ui_text_scroll_to(ui_object* obj, int32_t offset);
const char* ui_text_line(ui_object* obj, int32_t n);
// Typed text: a character appended, or the last one taken off (backspace); the text never
// grows past max bytes (terminator included, at most UI_TEXT_MAX).
int ui_text_type_char(ui_object* obj, int32_t ch, int32_t max);
void ui_set_picture(ui_object* obj, const char* file_name);

// --- accessors (uoaccess.cpp) ---
int32_t ui_rel_x(const ui_object* o);
int32_t ui_rel_y(const ui_object* o);
int32_t ui_rel_x1(const ui_object* o);
int32_t ui_rel_y1(const ui_object* o);
int32_t ui_rel_x2(const ui_object* o);
int32_t ui_rel_y2(const ui_object* o);
int32_t ui_local_x(const ui_object* o, int32_t x);
int32_t ui_local_y(const ui_object* o, int32_t y);
int32_t ui_width(const ui_object* o);
int32_t ui_height(const ui_object* o);
void ui_set_rect(ui_object* o, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
const char* ui_get_text(const ui_object* o);
int32_t ui_get_max(const ui_object* o);
int32_t ui_get_min(const ui_object* o);
int32_t ui_get_value(const ui_object* o);
int32_t ui_get_on(const ui_object* o);
int32_t ui_get_user_value(const ui_object* o);
screen* ui_get_screen(const ui_object* o);
int32_t ui_get_selected_line(const ui_object* o);
ui_object* ui_get_parent(const ui_object* o);
uint32_t ui_get_colours(const ui_object* o);
const int32_t* ui_get_line_table(const ui_object* o);
int ui_get_thread(const ui_object* o);
pointer_image* ui_get_pointer(const ui_object* o);
void ui_set_on(ui_object* o, int32_t on);
void ui_set_colours(ui_object* o, uint32_t colours);
void ui_set_user_value(ui_object* o, int32_t v);
void ui_set_value(ui_object* o, int32_t value, int32_t page);
void ui_set_selected_line(ui_object* o, int32_t line);
void ui_set_screen(ui_object* o, screen* s);
void ui_set_handler(ui_object* o, ui_handler_fn fn);
void ui_set_pointer(ui_object* o, pointer_image* p);
void ui_set_min(ui_object* o, int32_t v);
void ui_set_max(ui_object* o, int32_t v);
void ui_set_visible(ui_object* o, int32_t on);
void ui_set_pickable(ui_object* o, int32_t on);
int ui_flag(const ui_object* o, uint32_t flag);
int ui_get_visible(const ui_object* o);
int ui_get_pickable(const ui_object* o);
int ui_mask_has(const ui_object* o, int32_t type);
int ui_line_selected(const ui_object* o, int32_t line);

// Tests only: every object, area and state back to the start (threads are not touched).
void ui_reset_for_tests();
void ui_window_reset_for_tests();
