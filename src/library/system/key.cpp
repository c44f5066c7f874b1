// Key table and hold counters (shared with the window thread and the timer, so atomic), the
// character tables, and the handler stack (cooperative threads only).
#include "library/system/key.h"

#include <atomic>

#include "library/debug/debug.h"
#include "library/system/event.h"
#include "library/system/memory.h"
#include "library/system/timer.h"
#include "library/system/window.h"

namespace {

// Turns key messages into held-key state and events, and routes key codes to handlers. Both
// message functions feed key_post_code, which updates key_table and posts an event;
// key_handle_event later filters the code and hands it to key_dispatch. Separately, key_age_held
// counts ticks for held keys and key_poll_repeat spends those counts on repeating handlers.
// Handlers sit in a linked list, newest first, and lookups stop at the first marker, so entries
// below it sleep until key_pop_marker removes it.
constexpr int KEYS = 128;
// Enough here because each counter or flag stands alone; code that publishes other data through
// them would need a stronger order.
constexpr auto relaxed = std::memory_order_relaxed;

std::atomic<uint8_t> key_table[KEYS];
std::atomic<int32_t> key_hold[KEYS];
std::atomic<int32_t> shift_release_counter{0};

struct key_handler {
    int32_t code;  // KEY_MARKER for a level marker
    key_handler_fn fn;
    key_handler* next;
};
key_handler* handlers = nullptr;
bool exit_handler_registered = false;

// Indexed by scan code; 0 means the key gives no character, as do the entries left out at the end.
const char unshifted[KEYS] = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=', 8,   9,   'q', 'w',
    'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']', 10,  0,   'a', 's', 'd', 'f', 'g', 'h',
    'j', 'k', 'l', ';', '`', 0,   0,   0,   'z', 'x', 'c', 'v', 'b', 'n', 'm', ',', '.', '/',
    0,   0,   0,   ' ', 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   '\\'};
const char shifted[KEYS] = {0,   27,  '!', '@', '#', '$', '%', '^', '&', '*', '(', ')',
                            '_', '+', 8,   9,   'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I',
                            'O', 'P', '{', '}', 10,  0,   'A', 'S', 'D', 'F', 'G', 'H',
                            'J', 'K', 'L', ':', '"', 0,   0,   0,   'Z', 'X', 'C', 'V',
                            'B', 'N', 'M', '<', '>', '?', 0,   0,   0,   ' '};

bool held(uint32_t scan) {
    return key_table[scan].load(relaxed) != 0;
}
bool shift_held() {
    return held(SCAN_LEFT_SHIFT) || held(SCAN_RIGHT_SHIFT);
}

void clear_hold_counters() {
    for (int i = 0; i < KEYS - 1; i++) key_hold[i].store(0, relaxed);
}

void free_handlers() {
    while (handlers) {
        key_handler* h = handlers;
        handlers = h->next;
        MEM_FREE(h);
    }
}

// The Alt of a task switch must not stay held when the focus comes back.
struct focus_registered {
    focus_registered() {
        window_on_focus([](bool gained) {
            // Also runs when Alt was not held; the extra release code 0xB8 is harmless to
            // handlers, as key_handle_event swallows modifier codes.
            if (gained) key_up_message(SCAN_ALT, 0);
        });
    }
} registered;

}  // namespace

void key_post_code(uint32_t c) {
    c &= 0xFF;
    // A release leaves key_hold alone, so a tap that lasted at least one tick can still reach
    // key_poll_repeat after the key is up.
    key_table[c & 0x7F].store((c & KEY_RELEASE) ? 0 : 1, relaxed);
    uint32_t code = c;
    // With left Shift down, scan 0x1E posts 0x401E; releasing that Shift posts plain 0xAA, since
    // the table is already updated.
    if (shift_held()) code += KEY_SHIFT;
    if (held(SCAN_CTRL)) code += KEY_CTRL;
    if (held(SCAN_ALT)) code += KEY_ALT;
    event ev{EV_KEY, static_cast<int32_t>(code), 0, 0, timer_ticks.load()};
    event_post_internal(&ev);
}

void key_down_message(uint32_t scan, uint32_t flags) {
    scan &= 0xFF;
    if (flags & KEY_MSG_EXTENDED) key_post_code(KEY_EXTENDED);
    if (scan) key_post_code(scan);
}

void key_up_message(uint32_t scan, uint32_t flags) {
    scan &= 0xFF;
    if (flags & KEY_MSG_KEYPAD) shift_release_counter.store(2, relaxed);
    if (flags & KEY_MSG_EXTENDED) key_post_code(KEY_EXTENDED);
    key_post_code(scan | KEY_RELEASE);
}

void key_numpad_release_tick() {
    if (shift_release_counter.load(relaxed) <= 0) return;
    // The counter starts at 2, so the first call takes it to 1 and the second posts the release.
    // No keypad flag is passed, which would start the countdown again.
    if (shift_release_counter.fetch_sub(1, relaxed) == 1)
        key_up_message(SCAN_RIGHT_SHIFT, 0);
}

void key_add_handler(int32_t code, key_handler_fn fn) {
    // Registers the cleanup once, however often the list empties and refills.
    if (!exit_handler_registered) {
        exit_handler_registered = true;
        exit_add_handler(free_handlers);
    }
    auto* h = static_cast<key_handler*>(MEM_ALLOC(sizeof(key_handler)));
    *h = {code, fn, handlers};
    handlers = h;
}

void key_remove_handler(int32_t code) {
    // Walks the links rather than the nodes, so the head and a middle entry are unlinked the same
    // way.
    for (key_handler** link = &handlers; *link && (*link)->code != KEY_MARKER;
         link = &(*link)->next) {
        if ((*link)->code == code) {
            key_handler* h = *link;
            *link = h->next;
            MEM_FREE(h);
            return;
        }
    }
}

void key_push_marker() {
    key_add_handler(KEY_MARKER, nullptr);
    // Ticks gathered under the level below would otherwise set off this level's repeating handlers
    // at once.
    clear_hold_counters();
}

void key_pop_marker() {
    while (handlers) {
        key_handler* h = handlers;
        handlers = h->next;
        bool marker = h->code == KEY_MARKER;
        MEM_FREE(h);
        if (marker) return;
    }
    clear_hold_counters();
}

int32_t key_dispatch(int32_t code) {
    for (key_handler* h = handlers; h && h->code != KEY_MARKER; h = h->next) {
        uint32_t entry = static_cast<uint32_t>(h->code);
        if (entry & KEY_REPEAT) continue;
        // The low byte includes the release bit: an entry 0x1001E matches 0x1E and 0x401E, but not
        // the release 0x9E.
        bool match = (entry & KEY_ANY_MODIFIERS)
                         ? (entry & 0xFF) == (static_cast<uint32_t>(code) & 0xFF)
                         : h->code == code;
        // A null function still consumes the key. The entry is not touched after the call, so a
        // handler may remove itself.
        if (match) return h->fn ? h->fn(code) : 0;
    }
    return 0;
}

int32_t key_handle_event(const event* ev) {
    int32_t code = ev->a;
    // Dropping the release bit catches modifier releases as well as presses.
    uint32_t scan = static_cast<uint32_t>(code) & 0x7F;
    if (scan == SCAN_CTRL || scan == SCAN_LEFT_SHIFT || scan == SCAN_RIGHT_SHIFT ||
        scan == SCAN_ALT)
        return 1;
    // Ctrl(+Alt)+F11/F12 page the debug monitor.
    if (code == 0x2057 || code == 0x3057 || code == 0x2058 || code == 0x3058) {
        monitor_stub();
        return 1;
    }
    if (code == 0) return 1;
    return key_dispatch(code);
}

void key_poll_repeat(int restricted) {
    for (key_handler* h = handlers; h && h->code != KEY_MARKER; h = h->next) {
        uint32_t entry = static_cast<uint32_t>(h->code);
        if (!(entry & KEY_REPEAT)) continue;
        uint32_t scan = entry & 0x7F;
        if (key_hold[scan].load(relaxed) == 0) continue;
        // Restarting the count means a held key fires again only after key_age_held has added
        // another tick.
        key_hold[scan].store(0, relaxed);
        if ((entry & KEY_SHIFT) && !shift_held()) continue;
        if ((entry & KEY_CTRL) && !held(SCAN_CTRL)) continue;
        if ((entry & KEY_ALT) && !held(SCAN_ALT)) continue;
        if ((!restricted || !key_is_blockable(h->code)) && h->fn) h->fn(h->code);
        return;
    }
}

int key_is_blockable(int32_t code) {
    static const int32_t never_blocked[] = {
        0x01,   0x0F,   0x19,   0x3B,   0x3C,   0x3D,   0x3E,   0x3F,   0x40,   0x41,
        0x42,   0x43,   0x44,   0x47,   0x4F,   0x57,   0x58,   0x1001, 0x1002, 0x1003,
        0x1004, 0x1005, 0x1006, 0x1007, 0x1008, 0x1009, 0x100A, 0x100B, 0x100E, 0x103B,
        0x103C, 0x103D, 0x103E, 0x200F, 0x2010, 0x2012, 0x400F, 0x4058};
    // Compares the whole code, modifiers included: 0x1002 is listed, 0x0002 is not and so can be
    // blocked.
    for (int32_t c : never_blocked)
        if (c == code) return 0;
    return 1;
}

int key_is_down(int scan) {
    return key_table[scan & 0x7F].load(relaxed);
}
int32_t key_hold_time(int scan) {
    return key_hold[scan & 0x7F].load(relaxed);
}
void key_clear_hold(int scan) {
    key_hold[scan & 0x7F].store(0, relaxed);
}

int32_t key_take_hold_time(int scan) {
    return key_hold[scan & 0x7F].exchange(0, relaxed);
}

void key_age_held() {
    for (int i = 0; i < KEYS; i++)
        if (held(i)) key_hold[i].fetch_add(1, relaxed);
}

int32_t key_to_ascii(int32_t code) {
    if (code & KEY_RELEASE) return 0;
    int scan = code & 0x7F;
    // Alt wins over Shift and Ctrl and gives the scan code in the high byte: 0x102D becomes
    // 0x2D00.
    if (code & KEY_ALT) return scan << 8;
    int ch = (code & KEY_SHIFT) ? shifted[scan] : unshifted[scan];
    // Keeps the low five bits, so Ctrl with 'c' (0x63) gives 3, with or without Shift.
    if (code & KEY_CTRL) ch &= 0x1F;
    return ch;
}

void key_reset_for_tests() {
    free_handlers();
    for (int i = 0; i < KEYS; i++) {
        key_table[i].store(0, relaxed);
        key_hold[i].store(0, relaxed);
    }
    shift_release_counter = 0;
}
