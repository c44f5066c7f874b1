// Repaint areas, the "Update Screen" and "Display Screen" threads, the screen stack with its
// fades, the pointer overlay and the front-end screenshot.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "library/config/prefs.h"
#include "library/debug/debug.h"
#include "library/graphics/display.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/mouse.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/os/file.h"
#include "library/system/key.h"
#include "library/system/thread.h"
#include "library/system/window.h"
#include "library/ui/ui.h"

// Requests to redraw are queued as rectangles, and ui_repaint_rect cuts them so that pending areas
// do not overlap. ui_update_pass takes one area at a time, draws the objects that meet it into
// ui_display_bitmap and adds it to ui_dirty. ui_present_pass then copies the dirty rows to the
// front surface, keeping the pointer and the XOR overlays intact. ui_display_active is off during
// drawing, so that a half-drawn bitmap is not presented. The screen stack works on top of this by
// showing one child of the root at a time.
#define REPAINT_FATAL(msg) fatal_error(msg, "library\\ui\\repaint", __LINE__)

ui_area* ui_area_head = nullptr;
int32_t ui_repaint_count = 0;
// The update thread waits on this count before its first pass. It rises with every queued area and
// is set to the number left after each completed pass.
int32_t ui_update_required = 0;
int32_t ui_display_active = 0;
int32_t ui_redisplay_semaphore = 0;
screen* ui_display_bitmap = nullptr;
// Left, top, right and bottom. The empty state is inside out, so the first area replaces it
// through min and max, and top > bottom means that nothing is dirty.
int32_t ui_dirty[4] = {UI_DISPLAY_WIDTH, UI_DISPLAY_HEIGHT, -1, -1};
// What the last present covered. Each present takes these rows as well as the new ones.
int32_t ui_dirty_previous[4] = {UI_DISPLAY_WIDTH, UI_DISPLAY_HEIGHT, -1, -1};
int32_t ui_continuous_move = 1;
ui_object* ui_screen_stack[UI_STACK_SIZE];
int32_t ui_screen_count = 0;
namespace {
// A constant copy, because ui_set_palette overwrites ui_palette and the reset needs the starting
// colours.
constexpr uint8_t default_palette[7 * 3] = {0x42, 0x61, 0x64, 0x4c, 0x70, 0x74, 0x87,
                                            0xa9, 0xab, 0x66, 0x97, 0x9a, 0xb2, 0xcb,
                                            0xcc, 0xff, 0xff, 0xff, 0x00, 0x7f, 0x7f};
}
uint8_t ui_palette[7 * 3] = {0x42, 0x61, 0x64, 0x4c, 0x70, 0x74, 0x87, 0xa9, 0xab, 0x66, 0x97,
                             0x9a, 0xb2, 0xcb, 0xcc, 0xff, 0xff, 0xff, 0x00, 0x7f, 0x7f};
const font* ui_menu_font = &font_5x9;

namespace {

ui_area areas[UI_AREA_POOL];
// Last area of the pending list, and null whenever the list is empty. It lets append add at the
// end without a walk.
ui_area* tail = nullptr;
std::atomic<int> repaint_all{0};
// Made by the first fade-out and then reused.
pal_effect* fade = nullptr;

// Also serves for the box, where the two points are opposite corners.
struct overlay_line {
    int32_t x1, y1, x2, y2, in_use;
};
overlay_line box = {};
overlay_line lines[UI_OVERLAY_LINES];
int32_t line_count = 0;

// Returns the first free area wiped clean, so `next` starts as null. Null comes back after the
// fatal error when the pool is used up.
ui_area* area_alloc() {
    for (ui_area& a : areas)
        if (!a.in_use) {
            a = ui_area{};
            a.in_use = 1;
            return &a;
        }
    REPAINT_FATAL("Cannot Allocate Repaint Area");
    return nullptr;
}

void area_free(ui_area* a) {
    if (!a || !a->in_use) {
        REPAINT_FATAL("Cannot Free Repaint Area");
        return;
    }
    // Only the mark is cleared; the other fields are wiped when the area is handed out again.
    a->in_use = 0;
}

// Adds without any test for overlap, which is left to ui_repaint_rect.
void append(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    ui_area* a = area_alloc();
    if (!a) return;
    a->x1 = x1;
    a->y1 = y1;
    a->x2 = x2;
    a->y2 = y2;
    if (tail)
        tail->next = a;
    else
        ui_area_head = a;
    tail = a;
    ui_repaint_count++;
    ui_update_required++;
}

// Takes the whole pending list off, for re-adding.
ui_area* take_list() {
    // The caller now owns the areas and has to free each one, reading its `next` first.
    ui_area* list = ui_area_head;
    ui_area_head = tail = nullptr;
    ui_repaint_count = 0;
    ui_update_required = 0;
    return list;
}

void whole_display() {
    ui_repaint_rect(0, 0, UI_DISPLAY_WIDTH - 1, UI_DISPLAY_HEIGHT - 1, 1);
}

// Widens the dirty rectangle to take in the area, within the display, and signals the present
// thread. From the empty state, rows 10 to 20 give top = 10 and bottom = 20.
void grow_dirty(const ui_area& a) {
    ui_dirty[0] = std::max(0, std::min(ui_dirty[0], a.x1));
    ui_dirty[1] = std::max(0, std::min(ui_dirty[1], a.y1));
    ui_dirty[2] = std::min(UI_DISPLAY_WIDTH - 1, std::max(ui_dirty[2], a.x2));
    ui_dirty[3] = std::min(UI_DISPLAY_HEIGHT - 1, std::max(ui_dirty[3], a.y2));
    ui_redisplay_semaphore = 1;
}

void show_front(void*) {
    display_show_front();
}

// XOR undoes itself: drawing the same line a second time restores the pixels below. So every line
// must be removed with exactly the coordinates it was drawn with.
void xor_line(const overlay_line& l) {
    uint8_t* front = display_front_surface();
    if (!front) return;
    int32_t clip[4] = {std::max(display_clip_x1, 0), std::max(display_clip_y1, 0),
                       std::min(display_clip_x2, display_width - 1),
                       std::min(display_clip_y2, display_height - 1)};
    gfx_xor_line(front, display_surface_pitch(), clip, l.x1, l.y1, l.x2, l.y2, nullptr);
}

void xor_box() {
    if (!box.in_use) return;
    xor_line({box.x1, box.y1, box.x2, box.y1, 1});
    xor_line({box.x1, box.y2, box.x2, box.y2, 1});
    // The sides leave out the corners, so that no corner is XORed twice.
    if (box.y2 - box.y1 > 1) {
        xor_line({box.x1, box.y1 + 1, box.x1, box.y2 - 1, 1});
        // A box one pixel wide has one side only. Drawing it twice would erase it.
        if (box.x2 != box.x1) xor_line({box.x2, box.y1 + 1, box.x2, box.y2 - 1, 1});
    }
}

void xor_overlay() {
    xor_box();
    for (const overlay_line& l : lines)
        if (l.in_use) xor_line(l);
}

// Every change of the visible image happens with the pointer off it, and is shown once.
template <class Fn>
void change_front(Fn fn) {
    // Lifting the pointer first keeps its saved background from going stale under the change. The
    // front is shown here only if mouse_put_back returns 0.
    mouse_lift();
    fn();
    if (!mouse_put_back()) window_call(show_front, nullptr);
}

// Copies full rows, whatever the dirty columns are. The surface has its own pitch, so each row is
// copied by itself.
void copy_rows(int32_t y1, int32_t y2) {
    uint8_t* front = display_front_surface();
    if (!front || !ui_display_bitmap) return;
    int32_t pitch = display_surface_pitch();
    int32_t w = std::min(display_width, int32_t{UI_DISPLAY_WIDTH});
    y1 = std::max(y1, 0);
    y2 = std::min({y2, display_height - 1, int32_t{UI_DISPLAY_HEIGHT - 1}});
    for (int32_t y = y1; y <= y2; y++)
        memcpy(front + static_cast<size_t>(y) * pitch,
               ui_display_bitmap->pixels + static_cast<size_t>(y) * UI_DISPLAY_WIDTH,
               static_cast<size_t>(w));
}

// The seven UI colours sit at palette entries 246 to 252. Comparing first avoids setting the
// palette on every present.
void apply_ui_colours() {
    if (memcmp(pal_master + 246 * 3, ui_palette, sizeof ui_palette) != 0)
        pal_set_colours(ui_palette, 246, 7, 1);
}

int32_t toggle_continuous(int32_t) {
    ui_continuous_move ^= 1;
    prefs_set_int("UI Continuous Move", ui_continuous_move);
    return 1;
}

// Pending areas go first, so nothing is left that asks for drawing into the freed bitmap.
void free_at_exit() {
    ui_repaint_free_all();
    if (ui_display_bitmap) {
        screen_destroy(ui_display_bitmap);
        ui_display_bitmap = nullptr;
    }
}

// The repaint threads sleep, without polling, until the front end has made its root.
void wait_for_root() {
    while (!ui_root) thread_wait_on(&ui_root_made);
}

void hide_other_screens(ui_object* keep) {
    if (!ui_root) return;
    for (ui_object* c = ui_root->first_child; c; c = c->next)
        if (c != keep) ui_set_visible(c, 0);
}

// With a fade, the new screen is made visible only after the fade-out has finished, so that it
// does not appear at full brightness first.
void show_screen(ui_object* s, bool fades) {
    if (!s) return;
    hide_other_screens(s);
    if (fades) ui_fade_out();
    ui_set_visible(s, 1);
    whole_display();
}

}  // namespace

// The corners may come in any order and are cut to the display; a rectangle wholly outside is
// dropped. With keep_whole set the new area stays in one piece and the older ones are cut around
// it; otherwise the new area is cut around the older ones.
void ui_repaint_rect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int keep_whole) {
    if (global_exiting) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0);
    y1 = std::max(y1, 0);
    x2 = std::min(x2, int32_t{UI_DISPLAY_WIDTH - 1});
    y2 = std::min(y2, int32_t{UI_DISPLAY_HEIGHT - 1});
    if (x1 > x2 || y1 > y2) return;
    // With too many areas pending, all are merged with the new one into a single bounding
    // rectangle. This may redraw more than was asked, but it keeps the pool from filling up.
    if (ui_repaint_count > UI_AREA_COLLAPSE) {
        for (ui_area* a = take_list(); a;) {
            x1 = std::min(x1, a->x1);
            y1 = std::min(y1, a->y1);
            x2 = std::max(x2, a->x2);
            y2 = std::max(y2, a->y2);
            ui_area* n = a->next;
            area_free(a);
            a = n;
        }
        append(x1, y1, x2, y2);
        return;
    }
    if (!ui_area_head) {
        append(x1, y1, x2, y2);
        return;
    }
    // One pending area already covers the whole request.
    for (ui_area* a = ui_area_head; a; a = a->next)
        if (x1 >= a->x1 && x2 <= a->x2 && y1 >= a->y1 && y2 <= a->y2) return;
    if (keep_whole) {
        ui_area* old = take_list();
        append(x1, y1, x2, y2);
        while (old) {
            ui_area* n = old->next;
            // Copied before the area is freed, because the recursive call may take the same slot
            // for a new area.
            int32_t r[4] = {old->x1, old->y1, old->x2, old->y2};
            area_free(old);
            ui_repaint_rect(r[0], r[1], r[2], r[3], 0);
            old = n;
        }
        return;
    }
    // Cuts the new rectangle around the first area it meets, leaving up to four strips. For a new
    // (0,0)-(9,9) and a pending (5,5)-(20,20), these are (0,0)-(9,4) above and (0,5)-(4,9) to the
    // left. Each strip goes through the whole function again, since it may meet other areas.
    for (ui_area* a = ui_area_head; a; a = a->next) {
        if (x1 > a->x2 || a->x1 > x2 || y1 > a->y2 || a->y1 > y2) continue;
        int32_t ax1 = a->x1, ay1 = a->y1, ax2 = a->x2, ay2 = a->y2;
        int32_t top = std::max(y1, ay1), bottom = std::min(y2, ay2);
        if (y1 < ay1) ui_repaint_rect(x1, y1, x2, ay1 - 1, 0);
        if (x1 < ax1) ui_repaint_rect(x1, top, ax1 - 1, bottom, 0);
        if (x2 > ax2) ui_repaint_rect(ax2 + 1, top, x2, bottom, 0);
        if (y2 > ay2) ui_repaint_rect(x1, ay2 + 1, x2, y2, 0);
        return;
    }
    append(x1, y1, x2, y2);
}

void ui_refresh(ui_object* obj, int keep_whole) {
    if (!obj || global_exiting) return;
    // Read before the flush, which may clear it. An object that was displayed until now still has
    // to have its old place repainted.
    bool was = obj->displayed != 0;
    if (ui_layout_dirty) ui_flush_layout();
    if (!was && !obj->displayed) return;
    // An object that has left the display repaints the place it last had.
    if (obj->vx1 > obj->vx2 || obj->vy1 > obj->vy2) return;
    ui_repaint_rect(obj->vx1, obj->vy1, obj->vx2, obj->vy2, keep_whole);
}

namespace {
// What the focus coming back covered is drawn again.
struct focus_registered {
    // Runs during static initialisation, before ui_init. The callback itself draws nothing; it
    // only leaves a request for a thread to pick up.
    focus_registered() {
        window_on_focus([](bool gained) {
            if (gained) ui_repaint_all_async();
        });
    }
} registered;
}  // namespace

void ui_repaint_all_async() {
    repaint_all = 1;
}
int ui_take_repaint_all() {
    // Reads and clears in one atomic step, so a single request is not served twice.
    return repaint_all.exchange(0);
}

// Drops every pending area without drawing it.
void ui_repaint_free_all() {
    for (ui_area& a : areas) a = ui_area{};
    ui_area_head = tail = nullptr;
    ui_repaint_count = ui_update_required = 0;
}

void ui_redisplay_on() {
    ui_display_active = 1;
    whole_display();
}

void ui_redisplay_off() {
    ui_display_active = 0;
}

// The bitmap is made once, but every call selects it as the drawing target.
void ui_display_setup() {
    if (!ui_display_bitmap) ui_display_bitmap = screen_create(UI_DISPLAY_WIDTH, UI_DISPLAY_HEIGHT);
    screen_select(ui_display_bitmap);
}

// Draws one pending area, going through the draw list from back to front. Does nothing until
// ui_display_setup has made the bitmap.
void ui_update_pass() {
    if (!ui_area_head || !ui_display_bitmap) return;
    if (ui_layout_dirty) ui_flush_layout();
    if (screen_current() != ui_display_bitmap) screen_select(ui_display_bitmap);
    ui_area* a = ui_area_head;
    ui_area_head = a->next;
    if (!ui_area_head) tail = nullptr;
    ui_repaint_count--;
    // Copied out and freed before any drawing, because a handler may queue new areas and so need
    // the slot.
    ui_area area = *a;
    area_free(a);
    int32_t active = ui_display_active;
    // Keeps the present pass away from the unfinished bitmap if a handler yields. Both ways out
    // below put the old state back.
    ui_display_active = 0;
    int32_t yields_before = ui_yields;
    for (int32_t i = 0; i < ui_draw_count; i++) {
        // Taken by value, since a handler can cause a new layout that rewrites the list.
        const ui_draw_entry e = ui_draw_list[i];
        int32_t x1 = std::max(e.x1, area.x1), y1 = std::max(e.y1, area.y1);
        int32_t x2 = std::min(e.x2, area.x2), y2 = std::min(e.y2, area.y2);
        // Skips entries that do not meet the area and objects whose slot has been wiped since the
        // layout.
        if (x1 > x2 || y1 > y2 || e.obj->magic != UI_MAGIC) continue;
        // Limits drawing to the part of this object inside the area, so that pixels outside it,
        // which are not being redrawn, stay as they are.
        screen_set_clip(x1, y1, x2, y2);
        if (e.obj->flags & UIF_OWNER_DRAWN) {
            // An owner-drawn object gets a draw event in place of the drawing for its type.
            event ev{EV_DRAW, 0, 0, 0, 0};
            ui_send_event(e.obj, &ev);
        } else if (ui_draw_handlers[e.obj->type]) {
            ui_draw_handlers[e.obj->type](e.obj);
        }
        if (thread_current() >= 0 && thread_yield_if_due()) {
            ui_yields++;
            mouse_pointer_update();
        }
        // The tree changed while a draw or this pass let others run: the list may name freed
        // objects, so the area is drawn again from a fresh layout.
        if (ui_yields != yields_before && ui_layout_dirty) {
            screen_reset_clip();
            ui_display_active = active;
            // Queued again as one whole piece. ui_dirty has not grown, so the partial drawing does
            // not count as finished.
            ui_repaint_rect(area.x1, area.y1, area.x2, area.y2, 1);
            return;
        }
    }
    screen_reset_clip();
    // Drawn after all objects so that it ends on top. The line falls inside the 3 by 16 cell that
    // the caret functions repaint.
    if (ui_caret.blink && ui_caret.shown)
        gfx_vline_clipped(ui_caret.x + 1, ui_caret.y + 3, ui_caret.y + 11, GFX_UI_BACKGROUND);
    grow_dirty(area);
    ui_display_active = active;
    ui_update_required = ui_repaint_count;
}

// Copies the rows changed since the last pass together with those of the pass before. With rows 10
// to 20 dirty now and 100 to 120 before, rows 10 to 120 are copied.
void ui_present_pass() {
    if (!ui_display_active || global_exiting) return;
    if (ui_dirty[1] > ui_dirty[3] && ui_dirty_previous[1] > ui_dirty_previous[3]) {
        ui_redisplay_semaphore = 0;
        return;
    }
    int32_t y1 = std::min(ui_dirty[1], ui_dirty_previous[1]);
    int32_t y2 = std::max(ui_dirty[3], ui_dirty_previous[3]);
    change_front([&] {
        // The overlays are removed before the copy and drawn again after it. Drawing them only
        // once would erase the parts that lie outside the copied rows.
        xor_overlay();
        copy_rows(y1, y2);
        xor_overlay();
    });
    apply_ui_colours();
    // The present rows become the previous ones and the current set is emptied. Every dirty area
    // is therefore copied in two presents running.
    memcpy(ui_dirty_previous, ui_dirty, sizeof ui_dirty);
    ui_dirty[0] = UI_DISPLAY_WIDTH;
    ui_dirty[1] = UI_DISPLAY_HEIGHT;
    ui_dirty[2] = ui_dirty[3] = -1;
    ui_redisplay_semaphore = 0;
}

// Waits for the root, sets up the bitmap, and then draws one area per turn.
void ui_display_main() {
    monitor_add("Display Screen Active", 0, &ui_display_active);
    monitor_add("Redisplay Screen Semaphore", 0, &ui_redisplay_semaphore);
    monitor_add("Repaint Count", 0, &ui_repaint_count);
    monitor_add("Update Required", 0, &ui_update_required);
    thread_set_stride(1);
    wait_for_root();
    prefs_get_int("UI Continuous Move", &ui_continuous_move);
    // Writes the value in use back to the preferences.
    prefs_set_int("UI Continuous Move", ui_continuous_move);
    key_add_handler(0x1032, toggle_continuous);
    whole_display();
    ui_display_setup();
    exit_add_handler(free_at_exit);
    thread_wait_for(&ui_update_required);
    for (;;) {
        if (ui_take_repaint_all()) whole_display();
        ui_update_pass();
        // Either way the thread yields after every single area, so a long list does not hold up
        // the others.
        if (ui_area_head)
            thread_yield();
        else if (!thread_yield_if_due())
            thread_yield();
    }
}

void ui_present_main() {
    thread_set_stride(STRIDE_LOWER);
    wait_for_root();
    thread_set_stride(STRIDE_RAISE);
    // The first present takes every row.
    ui_dirty_previous[0] = ui_dirty_previous[1] = 0;
    ui_dirty_previous[2] = UI_DISPLAY_WIDTH - 1;
    ui_dirty_previous[3] = UI_DISPLAY_HEIGHT - 1;
    thread_wait_for(&ui_redisplay_semaphore);
    for (;;) {
        if (ui_display_active && !global_exiting)
            ui_present_pass();
        else
            thread_wait_on(&ui_display_active);
        thread_yield();
    }
}

// Raises the effect in ten steps from 0 to 90 percent, waiting for a vertical blank after each,
// and then sets it to full. The caller is held up until it ends. The 64-bit product keeps the
// level times i from overflowing.
void ui_fade_out() {
    if (!fade) fade = pal_effect_create(0, 1000, 0, 256, 0, 0, 0, 0);
    for (int i = 0; i < 10; i++) {
        pal_effect_set_level(fade, static_cast<int32_t>(int64_t{PAL_LEVEL_FULL} * i / 10), 1);
        video_wait_vblank();
    }
    pal_effect_set_level(fade, PAL_LEVEL_FULL, 1);
}

// Drops the effect to level 0 in one call, without steps. Without an earlier fade-out there is
// nothing to undo.
void ui_fade_in() {
    if (!fade) return;
    pal_effect_set_level(fade, 0, 1);
}

// Showing a screen that is already on the stack cuts the stack back to it instead of adding it
// twice: with A, B, C stacked, showing A leaves only A. Null only clears the key focus and hides
// the caret.
void ui_screen_show(ui_object* s) {
    ui_key_focus = nullptr;
    ui_set_caret(ui_caret.x, ui_caret.y, 0);
    if (!s) return;
    for (int32_t i = 0; i < ui_screen_count; i++)
        if (ui_screen_stack[i] == s) {
            ui_screen_count = i;
            break;
        }
    // On a full stack the screen is still shown, but it is not recorded for going back.
    if (ui_screen_count < UI_STACK_SIZE) ui_screen_stack[ui_screen_count++] = s;
    show_screen(s, true);
    if (thread_current() >= 0) {
        // Waits for the other threads to go idle, so that the new screen can be drawn while it is
        // still dark. Outside a thread the wait is skipped.
        thread_idle_ran = 0;
        thread_wait_idle();
    }
    ui_fade_in();
}

void ui_screen_back() {
    ui_key_focus = nullptr;
    ui_set_caret(ui_caret.x, ui_caret.y, 0);
    // With one screen or none there is nothing to go back to: the screen stays.
    if (ui_screen_count <= 1) return;
    ui_screen_count--;
    // The count has already dropped, so this is the screen below the one being left.
    show_screen(ui_screen_stack[ui_screen_count - 1], true);
    if (thread_current() >= 0) {
        thread_idle_ran = 0;
        while (!thread_idle_ran) thread_sleep(20);
    }
    ui_fade_in();
}

// Does the same stack work as ui_screen_show, but holds the thread lock throughout and does not
// wait for the drawing.
void ui_screen_show_no_fade(ui_object* s) {
    thread_lock();
    ui_key_focus = nullptr;
    ui_set_caret(ui_caret.x, ui_caret.y, 0);
    if (s) {
        for (int32_t i = 0; i < ui_screen_count; i++)
            if (ui_screen_stack[i] == s) {
                ui_screen_count = i;
                break;
            }
        if (ui_screen_count < UI_STACK_SIZE) ui_screen_stack[ui_screen_count++] = s;
        show_screen(s, false);
    }
    thread_unlock();
}

void ui_screen_back_no_fade() {
    thread_lock();
    ui_key_focus = nullptr;
    ui_set_caret(ui_caret.x, ui_caret.y, 0);
    if (ui_screen_count > 1) {
        ui_screen_count--;
        show_screen(ui_screen_stack[ui_screen_count - 1], false);
    }
    thread_unlock();
}

void ui_overlay_box(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    change_front([&] {
        xor_box();
        // The corners are sorted because xor_box relies on y1 <= y2 to leave them out of the
        // sides. The old box is XORed away before its coordinates are lost.
        box = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 1};
        xor_box();
    });
}

void ui_overlay_hide() {
    if (!box.in_use) return;
    change_front([] {
        // Has to come before in_use is cleared, since xor_box draws nothing for an unused box.
        xor_box();
        box.in_use = 0;
    });
}

// Puts a line in a slot, or replaces the one there. The old line is XORed away with its stored
// coordinates, and the count rises only if the slot was empty. Slots out of range are ignored.
void ui_overlay_set(int slot, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (slot < 0 || slot >= UI_OVERLAY_LINES) return;
    change_front([&] {
        overlay_line& l = lines[slot];
        if (l.in_use)
            xor_line(l);
        else
            line_count++;
        l = {x1, y1, x2, y2, 1};
        xor_line(l);
    });
}

void ui_overlay_clear_slot(int slot) {
    if (slot < 0 || slot >= UI_OVERLAY_LINES || !lines[slot].in_use) return;
    change_front([&] {
        xor_line(lines[slot]);
        lines[slot].in_use = 0;
        line_count--;
    });
}

// Removes all the lines in one change of the front, so the image is shown once. The box stays.
void ui_overlay_clear() {
    change_front([] {
        for (overlay_line& l : lines)
            if (l.in_use) {
                xor_line(l);
                l.in_use = 0;
            }
        line_count = 0;
    });
}

// Saves the UI bitmap, not the front surface, so the pointer and the overlays are not in the
// picture. The file is an uncompressed IFF PBM under the first free number from 0000 to 9999.
// Returns 1 on every path.
int32_t ui_screenshot(int32_t) {
    if (!ui_display_bitmap) return 1;
    char name[16];
    int n = 0;
    for (;; n++) {
        if (n >= 10000) {
            REPAINT_FATAL("Too many Screen Shots");
            return 1;
        }
        snprintf(name, sizeof name, "shot%04d.lbm", n);
        if (!file_exists(name)) break;
    }
    enum { W = 640, H = 480 };
    // The FORM length leaves out its own 8-byte header. 0x4b330 is 308016: 4 for the form type, 28
    // for BMHD, 776 for CMAP and 8 + 307200 for BODY. The three helpers below move p, so the order
    // of the calls is the file layout.
    std::vector<uint8_t> f(8 + 0x0004b330);
    uint8_t* p = f.data();
    auto id = [&p](const char* s) {
        memcpy(p, s, 4);
        p += 4;
    };
    // IFF stores its numbers with the high byte first.
    auto be32 = [&p](uint32_t v) {
        put_be32(p, v);
        p += 4;
    };
    auto be16 = [&p](uint32_t v) {
        put_be16(p, static_cast<uint16_t>(v));
        p += 2;
    };
    id("FORM");
    be32(0x0004b330);
    id("PBM ");
    id("BMHD");
    be32(20);
    be16(W);
    be16(H);
    be16(0);
    be16(0);
    *p++ = 8;  // planes
    *p++ = 0;  // masking
    *p++ = 0;  // compression
    *p++ = 0;  // pad
    be16(80);  // transparent colour
    *p++ = 1;  // aspect 1:1
    *p++ = 1;
    be16(W);
    be16(H);
    id("CMAP");
    be32(768);
    pal_get_colours(p, 0, 256);
    p += 768;
    id("BODY");
    be32(W * H);
    for (int y = 0; y < H; y++, p += W)
        memcpy(p, ui_display_bitmap->pixels + static_cast<size_t>(y) * UI_DISPLAY_WIDTH, W);
    if (!save_file(name, f.data(), static_cast<int32_t>(f.size()), __FILE__, __LINE__))
        REPAINT_FATAL("Cannot write the Screen Shot");
    return 1;
}

// Only stores the colours. The next present notices the difference and sets them through
// apply_ui_colours. The table must hold 21 bytes.
void ui_set_palette(const uint8_t* table) {
    if (table) memcpy(ui_palette, table, sizeof ui_palette);
}

void ui_set_default_font(const font* f) {
    if (f) ui_menu_font = f;
}

// Puts the drawing state back to its starting values. The fade effect is destroyed as well, so the
// next fade-out makes a new one.
void ui_repaint_reset_for_tests() {
    if (ui_display_bitmap) screen_destroy(ui_display_bitmap);
    ui_display_bitmap = nullptr;
    if (fade) pal_effect_destroy(fade);
    fade = nullptr;
    ui_dirty[0] = ui_dirty_previous[0] = UI_DISPLAY_WIDTH;
    ui_dirty[1] = ui_dirty_previous[1] = UI_DISPLAY_HEIGHT;
    ui_dirty[2] = ui_dirty[3] = ui_dirty_previous[2] = ui_dirty_previous[3] = -1;
    ui_screen_count = 0;
    memcpy(ui_palette, default_palette, sizeof ui_palette);
    ui_display_active = 0;
    ui_redisplay_semaphore = 0;
    box = {};
    for (overlay_line& l : lines) l = {};
    line_count = 0;
}
