// The object pool and tree: creation, destruction, sibling order, layout, hit testing, event
// delivery and the "Object Manager" thread.
#include <algorithm>
#include <cstring>

#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/font.h"
#include "library/graphics/mouse.h"
#include "library/graphics/screen.h"
#include "library/system/event.h"
#include "library/system/key.h"
#include "library/system/memory.h"
#include "library/system/thread.h"
#include "library/system/timer.h"
#include "library/ui/ui.h"

// Objects live in a fixed pool and form one tree in which every sibling list runs from front to
// back. A change of order, place or size sets ui_layout_dirty, and ui_flush_layout then turns the
// tree into ui_draw_list, a flat list of clipped rectangles in painting order. Hit tests read that
// list from its end, painting reads it from its start. An input event goes from the queue through
// ui_dispatch_event to one target object, where the type handler runs before the owner's handler.
// Handlers may destroy objects, so the magic value is tested again after they return.
#define OBJECT_FATAL(msg) fatal_error(msg, "library\\ui\\object", __LINE__)

ui_object* ui_root = nullptr;
ui_object* ui_captured_object = nullptr;
ui_object* ui_pointer_object = nullptr;
ui_object* ui_key_focus = nullptr;
ui_object* ui_joystick_focus = nullptr;
int32_t ui_layout_dirty = 1;
// In painting order: a parent comes before its children and the rearmost sibling before those in
// front of it, so the last entry covering a point is the topmost.
ui_draw_entry ui_draw_list[UI_POOL_SIZE];
int32_t ui_draw_count = 0;
int32_t ui_mouse_x = 0, ui_mouse_y = 0;
// Says as an integer whether ui_root is set. Create and destroy keep the two in step, so that a
// thread can wait on this address.
int32_t ui_root_made = 0;
ui_caret_state ui_caret = {};

namespace {

ui_object pool[UI_POOL_SIZE];
// Kept outside ui_object, so that wiping a slot with ui_object{} does not change whether it is
// taken.
int32_t in_use[UI_POOL_SIZE];
int32_t draw_high = 0, layout_passes = 0;

// The types whose text, line_starts and selection ui_object_destroy frees. For other types those
// pointers are left alone there.
bool owns_texts(int32_t type) {
    return type == UI_TOGGLE || type == UI_MENU_ITEM || type == UI_PUSH_BUTTON ||
           type == UI_RADIO || type == UI_TEXT;
}

void link_front(ui_object* parent, ui_object* obj) {
    obj->next = parent->first_child;
    parent->first_child = obj;
}

// Walks the links instead of the nodes, so that removing the first child needs no special case.
// obj->parent stays set, which lets place() insert the object again straight away.
void unlink(ui_object* obj) {
    if (!obj->parent) return;
    for (ui_object** l = &obj->parent->first_child; *l; l = &(*l)->next)
        if (*l == obj) {
            *l = obj->next;
            break;
        }
    obj->next = nullptr;
}

// Inserts obj in front of `before` among its siblings (at the tail for null).
void insert_before(ui_object* obj, ui_object* before) {
    // Working on the address of a link lets one assignment serve an empty list, the head, the
    // middle and the tail.
    ui_object** l = &obj->parent->first_child;
    while (*l && *l != before) l = &(*l)->next;
    obj->next = *l;
    *l = obj;
}

// Null means that no sibling matched, which insert_before takes as a request for the tail.
ui_object* first_where(ui_object* head, ui_object* skip, bool (*test)(const ui_object*)) {
    for (ui_object* o = head; o; o = o->next)
        if (o != skip && test(o)) return o;
    return nullptr;
}

bool has_back(const ui_object* o) {
    return (o->flags & UIF_BACK) != 0;
}
bool not_front(const ui_object* o) {
    return !(o->flags & UIF_FRONT);
}
bool back_not_front(const ui_object* o) {
    return (o->flags & UIF_BACK) && !(o->flags & UIF_FRONT);
}

// Moves obj to the front or back of its own band. Siblings are kept as UIF_FRONT ones, then plain
// ones, then UIF_BACK ones, and UIF_FRONT wins if both flags are set. With F1, P1, P2, B1 in the
// list, raising P2 gives F1, P2, P1, B1: P1 is the first sibling that is not in front.
void place(ui_object* obj, bool raise) {
    ui_object* old_next = obj->next;
    ui_object* head = obj->parent->first_child;
    bool was_head = head == obj;
    unlink(obj);
    // Read again because unlink changes the head when obj was the first child.
    head = obj->parent->first_child;
    if (raise) {
        if (obj->flags & UIF_FRONT)
            link_front(obj->parent, obj);
        else if (obj->flags & UIF_BACK)
            insert_before(obj, first_where(head, obj, has_back));
        else
            insert_before(obj, first_where(head, obj, not_front));
    } else {
        if (obj->flags & UIF_FRONT)
            insert_before(obj, first_where(head, obj, not_front));
        else if (obj->flags & UIF_BACK)
            insert_before(obj, nullptr);
        else
            insert_before(obj, first_where(head, obj, back_not_front));
    }
    bool same = obj->next == old_next && ((obj->parent->first_child == obj) == was_head);
    // An object that lands where it was needs neither a new layout nor a repaint, so raising one
    // that already leads its band costs little.
    if (same) return;
    ui_layout_dirty = 1;
    ui_refresh(obj);
}

// All edges are inclusive: the spans 1 to 5 and 5 to 9 share pixel 5 and so meet.
bool meets(int32_t ax1, int32_t ay1, int32_t ax2, int32_t ay2, int32_t bx1, int32_t by1,
           int32_t bx2, int32_t by2) {
    return ax1 <= bx2 && bx1 <= ax2 && ay1 <= by2 && by1 <= ay2;
}

// Adds the siblings from back to front, each followed at once by its own subtree. A child is
// clipped to the visible part of its parent, so nothing in a subtree can show outside it.
void layout_list(ui_object* head, int32_t cx1, int32_t cy1, int32_t cx2, int32_t cy2,
                 bool parent_shown) {
    ui_object* tail = nullptr;
    for (ui_object *o = head, *prev = nullptr; o; prev = o, o = o->next) {
        // Insertion and removal maintain only `next`. The `prev` links are rebuilt here for the
        // backward walk and go stale once the order changes.
        o->prev = prev;
        tail = o;
    }
    for (ui_object* o = tail; o; o = o->prev) {
        bool shown = parent_shown && (o->flags & UIF_VISIBLE) &&
                     meets(o->x1, o->y1, o->x2, o->y2, cx1, cy1, cx2, cy2);
        if (shown && ui_draw_count < UI_POOL_SIZE) {
            o->displayed = 1;
            // For example, an object at x 10 to 100 inside a clip of 50 to 200 gets vx1 = 50 and
            // vx2 = 100, and its children are clipped to that span.
            o->vx1 = std::max(o->x1, cx1);
            o->vy1 = std::max(o->y1, cy1);
            o->vx2 = std::min(o->x2, cx2);
            o->vy2 = std::min(o->y2, cy2);
            ui_draw_list[ui_draw_count++] = {o->vx1, o->vy1, o->vx2, o->vy2, o};
            layout_list(o->first_child, o->vx1, o->vy1, o->vx2, o->vy2, true);
        } else {
            // The visible rectangle is left as it was, because ui_refresh uses it to repaint the
            // place a hidden object has left. The children are still visited, so that their
            // displayed marks are cleared too.
            o->displayed = 0;
            layout_list(o->first_child, cx1, cy1, cx2, cy2, false);
        }
    }
}

// Coordinates are absolute, so moving an object means moving its whole subtree. The visible
// rectangles shift as well; the next layout recomputes them for the objects that it shows.
void shift_tree(ui_object* o, int32_t dx, int32_t dy) {
    o->x1 += dx;
    o->x2 += dx;
    o->y1 += dy;
    o->y2 += dy;
    o->vx1 += dx;
    o->vx2 += dx;
    o->vy1 += dy;
    o->vy2 += dy;
    for (ui_object* c = o->first_child; c; c = c->next) shift_tree(c, dx, dy);
}

void destroy_tree_at_exit() {
    if (ui_root) ui_object_destroy(ui_root);
}

// Sleeps until a caret is first shown and then runs for good. While the caret is hidden,
// ui_caret_toggle has at most one repaint to do.
void cursor_flash_main() {
    thread_wait_for(&ui_caret.shown);
    for (;;) {
        thread_sleep(50);
        ui_caret_toggle();
    }
}

// Orders the two ends and cuts them to lo..hi, writing them back even when nothing is left. With
// limits 20 to 50, the ends 90 and 10 become 20 and 50 and the result is 1; the ends 60 and 90
// become 60 and 50 and the result is 0.
int32_t clip_axis(int32_t* a1, int32_t* a2, int32_t lo, int32_t hi) {
    if (*a1 > *a2) std::swap(*a1, *a2);
    *a1 = std::max(*a1, lo);
    *a2 = std::min(*a2, hi);
    return *a1 <= *a2;
}

// Moves each outside endpoint along the line to the edge it crosses (64-bit products).
int clip_line_to(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2, int32_t cx1, int32_t cy1,
                 int32_t cx2, int32_t cy2) {
    // One bit for each edge that the point lies beyond: 1 left, 2 right, 4 top, 8 bottom. Zero
    // means inside.
    auto code = [&](int64_t x, int64_t y) {
        return (x < cx1 ? 1 : 0) | (x > cx2 ? 2 : 0) | (y < cy1 ? 4 : 0) | (y > cy2 ? 8 : 0);
    };
    int64_t ax = *x1, ay = *y1, bx = *x2, by = *y2;
    // Each pass moves one end onto one edge. An end that is outside on both axes can need two
    // passes, and the guard bounds the loop whatever the rounding does.
    for (int guard = 0; guard < 8; guard++) {
        int ca = code(ax, ay), cb = code(bx, by);
        if (!(ca | cb)) {
            *x1 = static_cast<int32_t>(ax);
            *y1 = static_cast<int32_t>(ay);
            *x2 = static_cast<int32_t>(bx);
            *y2 = static_cast<int32_t>(by);
            return 1;
        }
        // Both ends lie beyond the same edge, so no part of the line can be inside.
        if (ca & cb) return 0;
        int c = ca ? ca : cb;
        int64_t x, y;
        if (c & 1) {
            x = cx1;
            // The divisor cannot be zero: exactly one end is left of cx1, since a shared bit has
            // already returned. For the line (0,0) to (10,20) and cx1 = 5, y = 0 + 20 * 5 / 10 =
            // 10. The same reasoning holds for the other three edges.
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        } else if (c & 2) {
            x = cx2;
            y = ay + (by - ay) * (x - ax) / (bx - ax);
        } else if (c & 4) {
            y = cy1;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        } else {
            y = cy2;
            x = ax + (bx - ax) * (y - ay) / (by - ay);
        }
        if (c == ca) {
            ax = x;
            ay = y;
        } else {
            bx = x;
            by = y;
        }
    }
    return 0;
}

}  // namespace

// Counts the yields made during UI work. ui_update_pass compares it before and after drawing to
// learn whether other threads may have changed the tree.
int32_t ui_yields = 0;

void ui_yield() {
    if (thread_current() < 0) return;
    thread_yield();
    ui_yields++;
}

void ui_yield_if_due() {
    if (thread_current() >= 0 && thread_yield_if_due()) ui_yields++;
}

// Takes the first free slot, links the object in, sets defaults and then applies the attributes,
// so that an attribute overrides a default. A null parent makes the object the root. Both failure
// checks come before the slot is claimed, so a failed call leaves the pool unchanged.
ui_object* ui_object_create(int32_t type, ui_object* parent, const char* name, ui_attrs attrs) {
    int slot = 0;
    while (slot < UI_POOL_SIZE && in_use[slot]) slot++;
    if (slot == UI_POOL_SIZE) {
        OBJECT_FATAL("Allocate Object - too many");
        return nullptr;
    }
    if (type < 0 || type >= UI_TYPE_COUNT) {
        OBJECT_FATAL("Allocate Object - unknown type");
        return nullptr;
    }
    in_use[slot] = 1;
    ui_object* o = &pool[slot];
    *o = ui_object{};
    o->magic = UI_MAGIC;
    o->type = type;
    o->parent = parent;
    if (parent)
        link_front(parent, o);
    else
        ui_root = o;
    ui_root_made = ui_root ? 1 : 0;
    snprintf(o->name, sizeof o->name, "%s", name ? name : "");
    o->flags = UIF_VISIBLE | UIF_DRAGGABLE | UIF_TYPE_EVENTS | UIF_PICKABLE | (1u << 18);
    o->mask = 0xffffffffu;
    // Until an attribute places it, the object covers the single pixel (-1,-1), which is outside
    // the display.
    o->x1 = o->y1 = o->x2 = o->y2 = -1;
    o->vx1 = o->vy1 = o->vx2 = o->vy2 = -1;
    o->colours = 0xf9f9f9f9u;
    if (type == UI_TOGGLE || type == UI_PUSH_BUTTON || type == UI_RADIO || type == UI_TEXT)
        o->colours2 = 0xfbfbfbfbu;
    o->displayed = 1;
    o->text_font = &font_5x9;
    if (type == UI_MENU) ui_menu_reset_counter();
    size_t pos = 0;
    ui_apply_attrs(o, attrs.begin(), attrs.size(), &pos);
    ui_layout_dirty = 1;
    // Must follow the attributes, because the front and back flags they may set decide which band
    // the object belongs to. The plain link_front above ignores bands.
    ui_raise(o);
    ui_refresh(o);
    ui_check_tree();
    return o;
}

// Looks only at the first child of each used slot, not along the sibling lists, and stops at the
// first mismatch.
void ui_check_tree() {
    for (int i = 0; i < UI_POOL_SIZE; i++) {
        if (!in_use[i] || !pool[i].first_child) continue;
        if (pool[i].first_child->parent != &pool[i]) {
            OBJECT_FATAL("Object's Child's Parent is not Object");
            return;
        }
    }
}

int ui_object_count() {
    int n = 0;
    for (int i = 0; i < UI_POOL_SIZE; i++) n += in_use[i] ? 1 : 0;
    return n;
}

// EV_DESTROY is sent while the object is still linked and its children exist, so handlers can
// still look at them. The children go next, each unlinking itself until the list is empty, and
// then the object's own memory. Null and already wiped objects are ignored.
void ui_object_destroy(ui_object* obj) {
    if (!obj || obj->magic != UI_MAGIC) return;
    // Cleared before the event goes out: with the flag set, ui_send_event would skip the owner's
    // handler and call this function again.
    obj->flags &= ~UIF_DESTROY_LATER;
    ui_send(obj, EV_DESTROY);
    // The shared pointers are cleared after the handlers have run, so none that a handler set to
    // this object survives it.
    if (ui_pointer_object == obj) ui_pointer_object = nullptr;
    if (ui_key_focus == obj) ui_key_focus = nullptr;
    if (ui_joystick_focus == obj) ui_joystick_focus = nullptr;
    if (ui_captured_object == obj) ui_captured_object = nullptr;
    ui_refresh(obj);
    while (obj->first_child) ui_object_destroy(obj->first_child);
    if (obj->parent)
        unlink(obj);
    else if (ui_root == obj)
        ui_root = nullptr;
    ui_root_made = ui_root ? 1 : 0;
    if (owns_texts(obj->type)) {
        MEM_FREE(obj->text);
        MEM_FREE(obj->line_starts);
        MEM_FREE(obj->selection);
    }
    // Bitmaps given by an owner (views, sprites) stay the owner's; picture bitmaps are ours.
    ui_picture_free(obj);
    MEM_FREE(obj->picture_file);
    // Wiping the slot also clears magic, so a stale pointer to it fails the UI_MAGIC test until
    // the slot is used again.
    int slot = static_cast<int>(obj - pool);
    *obj = ui_object{};
    in_use[slot] = 0;
    ui_layout_dirty = 1;
}

// Only marks the object, so a handler can ask for its own object to go while it is still running.
// The destruction happens at the end of the current or next ui_send_event for it, and the owner's
// handler is not called in the meantime.
void ui_object_destroy_later(ui_object* obj) {
    if (obj) obj->flags |= UIF_DESTROY_LATER;
}

void ui_send(ui_object* obj, int32_t type, int32_t a, int32_t b, int32_t c) {
    event ev{type, a, b, c, time_now_coarse()};
    ui_send_event(obj, &ev);
}

// A null target is ignored, so callers can pass a focus pointer without testing it. The owner's
// handler gets only types 1 to 31, as each is looked up as a bit of the 32-bit mask: type 3 tests
// the value 8.
void ui_send_event(ui_object* obj, event* ev) {
    if (!obj || obj->magic != UI_MAGIC) return;
    if (ev->type == EV_MOUSE_CLICK && ev->a == 1) {
        // A click with a == 1 brings the object and its ancestors forward, unless the parent's
        // user_value forbids it.
        if (!obj->parent || obj->parent->user_value != UI_PARENT_NO_RAISE) ui_raise(obj);
        if (obj->thread) thread_boost(obj->thread);
    } else if (obj->thread) {
        thread_raise(obj->thread);
    }
    if ((obj->flags & UIF_TYPE_EVENTS) && ui_event_handlers[obj->type])
        ui_event_handlers[obj->type](obj, ev);
    // A handler may have destroyed the object itself.
    if (obj->magic != UI_MAGIC) return;
    // Type 0: an event its type handler hid from the owner.
    if (obj->handler && !(obj->flags & UIF_DESTROY_LATER) && ev->type > 0 && ev->type < 32 &&
        (obj->mask & (1u << ev->type)))
        obj->handler(obj, ev);
    // Deferred destruction waits until both handlers have returned. Magic is tested first because
    // the owner's handler may already have destroyed the object.
    if (obj->magic == UI_MAGIC && (obj->flags & UIF_DESTROY_LATER)) ui_object_destroy(obj);
}

// The first hit from the end of the list is the topmost one. Objects without UIF_PICKABLE are
// passed over, so the point falls through to what is behind them. Returns null when nothing is
// hit.
ui_object* ui_object_at(int32_t x, int32_t y) {
    if (ui_layout_dirty) ui_flush_layout();
    for (int32_t i = ui_draw_count - 1; i >= 0; i--) {
        const ui_draw_entry& e = ui_draw_list[i];
        if ((e.obj->flags & UIF_PICKABLE) && x >= e.x1 && x <= e.x2 && y >= e.y1 && y <= e.y2)
            return e.obj;
    }
    return nullptr;
}

// Works from the root downwards, raising every ancestor within its own siblings before the object
// itself. An only child has no order to change.
void ui_raise(ui_object* obj) {
    if (!obj) return;
    if (!obj->parent) {
        ui_layout_dirty = 1;
        return;
    }
    ui_raise(obj->parent);
    if (obj->parent->first_child == obj && !obj->next) return;
    place(obj, true);
}

void ui_lower(ui_object* obj) {
    if (!obj || !obj->parent) return;
    // The parent still comes forward; only the object's place among its siblings goes back.
    ui_raise(obj->parent);
    place(obj, false);
}

// Rebuilds the whole list from the root, clipped to the display clip and the UI size. Readers of
// the list or of the visible rectangles call this first when ui_layout_dirty is set.
void ui_flush_layout() {
    ui_draw_count = 0;
    if (ui_root)
        layout_list(ui_root, display_clip_x1, display_clip_y1,
                    std::min(display_clip_x2, int32_t{UI_DISPLAY_WIDTH - 1}),
                    std::min(display_clip_y2, int32_t{UI_DISPLAY_HEIGHT - 1}), true);
    draw_high = std::max(draw_high, ui_draw_count);
    layout_passes++;
    ui_layout_dirty = 0;
}

int32_t ui_is_displayed(ui_object* obj) {
    if (ui_layout_dirty) ui_flush_layout();
    return obj ? obj->displayed : 0;
}

// x and y are relative to the parent's corner, while the stored coordinates are absolute. With the
// parent at 100 and the object at 130, moving to x = 50 gives dx = 50 - 30 = 20 and a new x1 of
// 150.
void ui_object_move(ui_object* obj, int32_t x, int32_t y) {
    if (!obj) return;
    int32_t px = obj->parent ? obj->parent->x1 : 0, py = obj->parent ? obj->parent->y1 : 0;
    int32_t dx = x - (obj->x1 - px), dy = y - (obj->y1 - py);
    if (!dx && !dy) return;
    // The old place is repainted from the visible rectangle, which must be up to date before it is
    // shifted. The second flush does the same for the new place.
    if (ui_layout_dirty) ui_flush_layout();
    ui_refresh(obj, 1);
    shift_tree(obj, dx, dy);
    ui_layout_dirty = 1;
    ui_flush_layout();
    ui_refresh(obj, 1);
    ui_send(obj, EV_MOVE, 0, x, y);
}

// width and height are differences between corners, one less than the pixel count: a width of 99
// covers 100 pixels.
void ui_object_resize(ui_object* obj, int32_t width, int32_t height) {
    if (!obj) return;
    if (obj->x2 - obj->x1 == width && obj->y2 - obj->y1 == height) return;
    obj->flags |= UIF_RESIZED;
    if (ui_is_displayed(obj)) {
        // Both the old and the new rectangle are queued: shrinking uncovers what lies behind, and
        // growing covers new ground.
        ui_repaint_rect(obj->x1, obj->y1, obj->x2, obj->y2, 1);
        ui_repaint_rect(obj->x1, obj->y1, obj->x1 + width, obj->y1 + height, 1);
    }
    obj->x2 = obj->x1 + width;
    obj->y2 = obj->y1 + height;
    // A resize box keeps its offset from the bottom right corner: for a width of 200 it moves to x
    // = 185.
    for (ui_object* c = obj->first_child; c; c = c->next)
        if (c->type == UI_RESIZE_BOX) ui_object_move(c, width - 15, height - 15);
    ui_layout_dirty = 1;
    ui_send(obj, EV_SIZE, 0, width, height);
}

// The corners are inclusive, hence the + 1. The old pixels are lost here, whereas ui_copy_screen
// carries them over.
void ui_new_screen(ui_object* obj) {
    ui_free_screen(obj);
    obj->bitmap = screen_create(obj->x2 - obj->x1 + 1, obj->y2 - obj->y1 + 1);
}

void ui_free_screen(ui_object* obj) {
    if (obj && obj->bitmap) {
        screen_destroy(obj->bitmap);
        obj->bitmap = nullptr;
    }
}

void ui_copy_screen(ui_object* obj) {
    screen* old = obj->bitmap;
    obj->bitmap = screen_create(obj->x2 - obj->x1 + 1, obj->y2 - obj->y1 + 1);
    if (!old) return;
    // Only the top left part common to both sizes is copied. Source rows lie width + extra bytes
    // apart, so rows are copied one at a time.
    int32_t w = std::min(old->width, obj->bitmap->width);
    int32_t h = std::min(old->height, obj->bitmap->height);
    for (int32_t y = 0; y < h; y++)
        memcpy(obj->bitmap->pixels + static_cast<size_t>(y) * obj->bitmap->width,
               old->pixels + static_cast<size_t>(y) * (old->width + old->extra),
               static_cast<size_t>(w));
    screen_destroy(old);
}

// Sends events only when the object under the pointer changes, leaving the old one before entering
// the new. Either may be null, which ui_send ignores.
void ui_track_pointer(int32_t x, int32_t y) {
    ui_object* now = ui_object_at(x, y);
    if (now == ui_pointer_object) return;
    ui_send(ui_pointer_object, EV_LEAVE, 0, x, y);
    ui_pointer_object = now;
    ui_send(now, EV_ENTER, 0, x, y);
    pointer_image* p = (now && now->pointer) ? now->pointer : mouse_images[MOUSE_ARROW];
    if (p) mouse_set_pointer(p);
}

void ui_dispatch_event(event* ev) {
    if (ev->type == EV_MOUSE_MOVE || ev->type == EV_MOUSE_CLICK || ev->type == EV_MOUSE_DBL_CLICK) {
        ui_mouse_x = ev->b;
        ui_mouse_y = ev->c;
    }
    // While an object holds the capture, the object under the pointer is not updated and no enter
    // or leave events are sent.
    if (ev->type == EV_MOUSE_MOVE && !ui_captured_object) ui_track_pointer(ev->b, ev->c);
    if (ev->type == EV_KEY) {
        // Registered key handlers get the key first; the focused object sees only what they did
        // not take.
        if (!key_handle_event(ev)) ui_send_event(ui_key_focus, ev);
        return;
    }
    if (ev->type >= EV_JOY_AX && ev->type <= EV_JOY_FIRE) {
        ui_send_event(ui_joystick_focus, ev);
        return;
    }
    ui_send_event(ui_captured_object ? ui_captured_object : ui_pointer_object, ev);
}

void ui_object_manager() {
    thread_set_stride(50);
    thread_wait_for(&event_count);
    for (;;) {
        // The update thread polls the same request. Taking it clears it, so only one of the two
        // queues the repaint.
        if (ui_take_repaint_all())
            ui_repaint_rect(0, 0, UI_DISPLAY_WIDTH - 1, UI_DISPLAY_HEIGHT - 1, 1);
        event ev;
        if (!event_get(&ev)) {
            mouse_pointer_update();
            thread_yield();
            continue;
        }
        // Counted as still queued while it is handled, so a yielding handler keeps us runnable.
        event_count++;
        ui_dispatch_event(&ev);
        event_count--;
        mouse_pointer_update();
        thread_yield_if_due();
    }
}

// Queues the old and the new caret cell, each 3 by 16 pixels, so that the old caret is erased.
// Hiding also clears blink, so a caret shown later starts unlit.
void ui_set_caret(int32_t x, int32_t y, int32_t shown) {
    ui_repaint_rect(ui_caret.x, ui_caret.y, ui_caret.x + 2, ui_caret.y + 15);
    ui_caret.x = x;
    ui_caret.y = y;
    ui_caret.shown = shown;
    if (!shown) ui_caret.blink = 0;
    ui_repaint_rect(x, y, x + 2, y + 15);
}

void ui_set_caret_after(ui_object* obj) {
    if (!obj) {
        ui_set_caret(ui_caret.x, ui_caret.y, 0);
        return;
    }
    // The object's font has to be selected before its text is measured.
    font_select(obj->text_font);
    int32_t w = font_string_width(obj->text);
    ui_set_caret(obj->x1 + w + ((obj->flags & UIF_OPTION17) ? 4 : 1), obj->y1, 1);
}

void ui_caret_toggle() {
    if (!ui_caret.shown) {
        // A caret hidden while lit needs one last repaint to erase it.
        if (ui_caret.blink) {
            ui_caret.blink = 0;
            ui_repaint_rect(ui_caret.x, ui_caret.y, ui_caret.x + 2, ui_caret.y + 15);
        }
        return;
    }
    ui_caret.blink ^= 1;
    ui_repaint_rect(ui_caret.x, ui_caret.y, ui_caret.x + 2, ui_caret.y + 15);
}

// Clips horizontal and vertical lines and may swap their ends. A slanted line is accepted only
// when both ends are inside; otherwise it is a fatal error.
int ui_clip_line_axis(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    if (*y1 == *y2)
        return *y1 >= display_clip_y1 && *y1 <= display_clip_y2 &&
               clip_axis(x1, x2, display_clip_x1, display_clip_x2);
    if (*x1 == *x2)
        return *x1 >= display_clip_x1 && *x1 <= display_clip_x2 &&
               clip_axis(y1, y2, display_clip_y1, display_clip_y2);
    auto inside = [](int32_t x, int32_t y) {
        return x >= display_clip_x1 && x <= display_clip_x2 && y >= display_clip_y1 &&
               y <= display_clip_y2;
    };
    if (inside(*x1, *y1) && inside(*x2, *y2)) return 1;
    OBJECT_FATAL("Trying to clip a line");
    return 0;
}

// Clips to the clip rectangle of the current drawing screen, while ui_clip_line_b uses that of the
// display.
int ui_clip_line(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    return clip_line_to(x1, y1, x2, y2, scr.clip_x1, scr.clip_y1, scr.clip_x2, scr.clip_y2);
}

int ui_clip_line_b(int32_t* x1, int32_t* y1, int32_t* x2, int32_t* y2) {
    return clip_line_to(x1, y1, x2, y2, display_clip_x1, display_clip_y1, display_clip_x2,
                        display_clip_y2);
}

namespace {
// Ignores the size asked for and passes on the result of freeing hidden pictures, or 0 when there
// is no tree.
int low_memory(size_t) {
    return ui_root ? ui_free_hidden_pictures(ui_root) : 0;
}
}  // namespace

// The threads can start before any object exists: each waits for its own signal, such as the first
// event, the root or a shown caret.
void ui_init() {
    ui_boxes_load();
    ui_set_default_font(&font_5x9);
    key_add_handler(0x101f, ui_screenshot);
    ui_redisplay_on();
    mem_add_low_memory_handler(low_memory);
    thread_create("Object Manager", ui_object_manager);
    thread_create("Update Screen", ui_display_main);
    thread_create("Display Screen", ui_present_main);
    thread_create("Cursor Flash", cursor_flash_main);
    exit_add_handler(destroy_tree_at_exit);
}

// Frees each used slot directly, without EV_DESTROY, so no handler runs. Unlike ui_object_destroy
// it does not check the type before freeing the texts.
void ui_reset_for_tests() {
    for (int i = 0; i < UI_POOL_SIZE; i++) {
        if (!in_use[i]) continue;
        ui_object& o = pool[i];
        MEM_FREE(o.text);
        MEM_FREE(o.line_starts);
        MEM_FREE(o.selection);
        ui_picture_free(&o);
        MEM_FREE(o.picture_file);
    }
    memset(in_use, 0, sizeof in_use);
    for (ui_object& o : pool) o = ui_object{};
    ui_root = ui_captured_object = ui_pointer_object = ui_key_focus = ui_joystick_focus = nullptr;
    ui_root_made = 0;
    ui_layout_dirty = 1;
    ui_draw_count = 0;
    ui_caret = {};
    ui_repaint_free_all();
    ui_repaint_reset_for_tests();
    ui_window_reset_for_tests();
}
