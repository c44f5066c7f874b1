// The comms panel's queue: sixteen nodes in one list, the used ones first by priority (equal
// priorities in order of arrival), the free ones after them.
#include "game/avionics/comms.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit_pictures.h"
#include "game/avionics/ils.h"
#include "game/avionics/route.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/gfx.h"
#include "library/graphics/screen.h"
#include "library/system/memory.h"

namespace {

// Allocated once and reused; the queue's order lives only in the links, so a node's index in this
// block says nothing about its place.
comms_message* nodes = nullptr;
comms_message* head = nullptr;
comms_message* last = nullptr;  // the list's tail
// Every post adds one and every remove_node takes one off; the tick and the panel use it to stop
// before the free nodes.
int32_t used = 0;
char lines[COMMS_LINES][COMMS_TEXT];
char last_message[COMMS_TEXT] = "";
uint32_t flicker_seed = 0;

constexpr int32_t PANEL_X = 737, PANEL_Y = 233, PANEL_X2 = 838, PANEL_Y2 = 263;
constexpr uint8_t TEXT_COLOUR = 0xDE;

// Null becomes an empty text and anything past 31 characters is cut; out must have room for
// COMMS_TEXT bytes.
void copy_text(char* out, const char* text) {
    std::snprintf(out, COMMS_TEXT, "%s", text ? text : "");
}

// Leaves n with both links null, so the caller has to link it in again at once or the list is a
// node short.
void unlink(comms_message* n) {
    if (n->prev)
        n->prev->next = n->next;
    else
        head = n->next;
    if (n->next)
        n->next->prev = n->prev;
    else
        last = n->prev;
    n->next = n->prev = nullptr;
}

// Needs a real node in at; n therefore never becomes the tail and last stays as it is.
void insert_before(comms_message* n, comms_message* at) {
    n->next = at;
    n->prev = at->prev;
    if (at->prev)
        at->prev->next = n;
    else
        head = n;
    at->prev = n;
}

void check_tail() {
    if (last && last->next) fatal_error("ptr_last_in_list is wrong", "comms", __LINE__);
}

// A freshly filled node moves in front of the first node of lower priority.
void sort_in(comms_message* n) {
    // The caller has already counted n, so 1 means it is alone.
    if (used <= 1) return;
    if (n->priority > head->priority) {
        unlink(n);
        insert_before(n, head);
    } else {
        // Equal priorities are passed over, which keeps the order of arrival, and the walk ends at
        // n itself if nothing before it is lower: a new 2 behind 3, 2, 1 goes between the 2 and
        // the 1, a new 1 stays put.
        comms_message* p = head;
        while (p && p != n && p->priority >= n->priority) p = p->next;
        if (p && p != n) {
            unlink(n);
            insert_before(n, p);
        }
    }
    check_tail();
}

// An expired or removed node goes after the tail.
void remove_node(comms_message* n) {
    // The caller must have brought duration below 1 first, because first_free goes by duration
    // alone.
    n->kind = 0;
    if (n != last) {
        // May move head but not last, since n is not the tail, so last is still the node to hang n
        // on; n->next is already null.
        unlink(n);
        n->prev = last;
        last->next = n;
        last = n;
    }
    used--;
}

comms_message* first_free() {
    for (comms_message* n = head; n; n = n->next)
        if (n->duration < 1) return n;
    return nullptr;
}

uint32_t flicker_random() {
    // The unsigned product wraps at 2^32; bits 16 to 30 are returned because the low bits of such
    // a generator repeat quickly.
    flicker_seed = flicker_seed * 1103515245u + 12345u;
    return (flicker_seed >> 16) & 0x7fff;
}

// Pads the value on its left so that both fill 17 characters: "SCORE:" takes 6 and leaves 11, so
// "1500" gets seven blanks. The label must not be longer than 17.
void fill_right(char* out, const char* label, const char* value) {
    std::snprintf(out, COMMS_TEXT, "%s%*s", label, static_cast<int>(17 - std::strlen(label)),
                  value);
}

}  // namespace

void comms_init() {
    // A second call keeps the block and only empties it, so pointers to nodes stay valid but their
    // messages are gone.
    if (!nodes) nodes = static_cast<comms_message*>(MEM_ALLOC(sizeof(comms_message) * COMMS_NODES));
    // Zero durations mark all the nodes as free.
    std::memset(nodes, 0, sizeof(comms_message) * COMMS_NODES);
    for (int32_t i = 0; i < COMMS_NODES; i++) {
        nodes[i].prev = i > 0 ? &nodes[i - 1] : nullptr;
        nodes[i].next = i + 1 < COMMS_NODES ? &nodes[i + 1] : nullptr;
    }
    head = &nodes[0];
    last = &nodes[COMMS_NODES - 1];
    used = 0;
    std::memset(lines, 0, sizeof lines);
    last_message[0] = 0;
}

void comms_shutdown() {
    if (nodes) MEM_FREE(nodes);
    // With nodes null, posting, removing and ticking return at once until comms_init runs again.
    nodes = head = last = nullptr;
    used = 0;
}

void comms_add_message(const char* text, int32_t priority, int32_t duration) {
    // Stored and logged before the checks below, so a message dropped for lack of room still shows
    // up here.
    copy_text(last_message, text);
    std::fprintf(stderr, "comms: %s (priority %d, %d ticks)\n", last_message, priority, duration);
    if (!nodes || used >= COMMS_NODES) return;
    comms_message* n = first_free();
    if (!n) return;
    copy_text(n->text, text);
    n->priority = priority;
    n->duration = duration;
    // The time does not start yet: comms_fill_lines sets shown when the message first gets a line.
    n->shown = n->persistent = 0;
    used++;
    sort_in(n);
}

void comms_add_persistent(const char* text, int32_t priority) {
    if (!nodes || used >= COMMS_NODES) return;
    // Cut the same way as the stored texts, otherwise a text over 31 characters would never match
    // its own node.
    char copy[COMMS_TEXT];
    copy_text(copy, text);
    for (comms_message* n = head; n && n->duration >= 1; n = n->next)
        if (n->persistent && std::strcmp(n->text, copy) == 0) return;
    // A timed message with the same text does not count as a duplicate, so both can be queued.
    comms_message* n = first_free();
    if (!n) return;
    std::memcpy(n->text, copy, sizeof copy);
    n->priority = priority;
    // Only marks the node as taken; comms_tick skips persistent nodes, so it never runs out.
    n->duration = 1;
    n->persistent = 1;
    n->shown = 0;
    used++;
    std::fprintf(stderr, "comms: %s (priority %d, persistent)\n", n->text, priority);
    sort_in(n);
}

void comms_remove_persistent(const char* text) {
    if (!nodes) return;
    char copy[COMMS_TEXT];
    copy_text(copy, text);
    for (comms_message* n = head; n && n->duration >= 1; n = n->next) {
        if (!n->persistent || std::strcmp(n->text, copy) != 0) continue;
        std::memset(n->text, 0, sizeof n->text);
        // Has to come before remove_node, which moves the node among the free ones.
        n->duration = n->shown = n->persistent = n->priority = 0;
        remove_node(n);
        return;
    }
}

void comms_tick() {
    if (!nodes || used == 0) return;
    // A frame_step of 0.05 gives 10 ticks; very short steps still count as one, so messages cannot
    // stall.
    int32_t ticks = static_cast<int32_t>(std::lround(frame_step * 200.0));
    if (ticks < 1) ticks = 1;
    // A node that expires restarts the walk from the head with the counter at 1: the nodes before
    // it lose their ticks twice in that step, and the last queued node waits for the next.
    comms_message* n = head;
    int32_t count = 0;
    while (n && count < used) {
        // Fetched first, as remove_node relinks n behind the tail.
        comms_message* next = n->next;
        count++;
        if (n->shown && !n->persistent) {
            n->duration -= ticks;
            if (n->duration < 1) {
                n->duration = n->shown = n->priority = 0;
                remove_node(n);
                n = head;
                count = 1;
                continue;
            }
        }
        n = next;
    }
}

void comms_fill_lines() {
    if (nodes && used > 0) {
        std::memset(lines, 0, sizeof lines);
        comms_message* n = head;
        for (int32_t i = 0; i < COMMS_LINES && n && i < used; i++, n = n->next) {
            copy_text(lines[i], n->text);
            // From here on comms_tick runs this message down.
            n->shown = 1;
        }
        // After three lines n is the fourth node, the first without a line.
        if (used >= 5 && n) n->shown = 0;  // pushed below the panel: it stops running down
        return;
    }
    if (gameflow_get() != FLOW_QUICK_START) {
        const waypoint* w = user_drone ? user_drone->current_waypoint : nullptr;
        if (w)
            std::snprintf(lines[0], COMMS_TEXT, " %c:%4dKt:%5dFt", route_letter(w),
                          route_speed(w) / 432, w->height / 256);
        else
            copy_text(lines[0], "");
        char name[16], channel[16], runway[16];
        ils_format_name(name);
        ils_format_channel(channel);
        ils_format_runway(runway);
        std::snprintf(lines[1], COMMS_TEXT, "%s %s %s", name, channel, runway);
        return;
    }
    lines[0][0] = 0;
    char score[16];
    std::snprintf(score, sizeof score, "%d", quickstart_score);
    fill_right(lines[1], "SCORE:", score);
    // An index outside the table or an empty slot leaves the name blank instead of reading a bad
    // pointer.
    const char* weapon =
        selected_weapon > 0 && selected_weapon < WEAPON_NAMES && weapon_names[selected_weapon]
            ? weapon_names[selected_weapon]
            : "";
    fill_right(lines[2], "WPN:", weapon);
}

void comms_draw_panel() {
    // Refilled on every draw, so the upper-casing below works on copies and the queued texts keep
    // their case, which matching by text relies on.
    comms_fill_lines();
    if (view_mode != 0) fatal_error("Unknown view mode.", "comms", __LINE__);
    for (auto& l : lines)
        for (char* c = l; *c; c++)
            *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    uint8_t colour = TEXT_COLOUR;
    if (failure_flags[0] & FAIL_ELECTRIC) {
        // During an electric failure the text flickers for the first 2000 ticks and again after
        // 120000, and is steady in between.
        int32_t since = global_time - electric_fail_time[0];
        if (since < 2000 || since > 120000) {
            // One roll for the whole panel: 0 to 2 keep the normal colour, 3 and 4 each pick
            // another, so three draws in five look normal.
            uint32_t r = flicker_random() % 5;
            colour = r <= 2 ? 0xDE : r == 3 ? 0xD8 : 0xD2;
        }
    }
    const cockpit_dial& back = cockpit_dials.data_display;
    if (back.pixels) gfx_put_block({PANEL_X, PANEL_Y, back.width, back.height}, back.pixels, 0);
    int32_t clip[4];
    // The caller's clip is put back at the end; in between, text wider than the panel is cut at
    // its edge.
    screen_get_clip(clip);
    screen_set_clip(PANEL_X, PANEL_Y, PANEL_X2, PANEL_Y2);
    font_select(&font_5x9);
    for (int32_t i = 0; i < COMMS_LINES; i++) {
        text_cursor.x = PANEL_X;
        text_cursor.y = PANEL_Y + 10 * i;
        text_cursor.colour = colour;
        font_draw_string(lines[i]);
    }
    screen_set_clip(clip[0], clip[1], clip[2], clip[3]);
}

void comms_seed_flicker(uint32_t seed) {
    flicker_seed = seed;
}

const char* comms_last_message() {
    return last_message;
}
int32_t comms_count() {
    return used;
}
// Not null after comms_init even with nothing queued, so check comms_count before reading the
// text.
const comms_message* comms_head() {
    return head;
}
const char* comms_line(int32_t line) {
    return line >= 0 && line < COMMS_LINES ? lines[line] : "";
}
