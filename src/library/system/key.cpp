// Stand-in: key table, posting and dispatch, enough for the quit keys.
#include "library/system/key.h"

#include <atomic>

#include "library/system/event.h"
#include "library/system/memory.h"
#include "library/system/timer.h"

namespace {
std::atomic<uint8_t> key_table[128];
std::atomic<int32_t> key_hold[128];

struct key_handler {
    int32_t code;
    key_handler_fn fn;
    key_handler* next;
};
key_handler* handlers = nullptr;

const char unshifted[128] = {
    0,   27,  '1', '2', '3', '4', '5', '6', '7', '8', '9', '0',  '-', '=', 8,   9,
    'q', 'w', 'e', 'r', 't', 'y', 'u', 'i', 'o', 'p', '[', ']',  10,  0,   'a', 's',
    'd', 'f', 'g', 'h', 'j', 'k', 'l', ';', '`', 0,   0,   0,    'z', 'x', 'c', 'v',
    'b', 'n', 'm', ',', '.', '/', 0,   0,   0,   ' ', 0,   0,    0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,    0,   0,   0,   0,
    0,   0,   0,   0,   0,   0,   '\\'};
const char shifted[128] = {
    0,   27,  '!', '@', '#', '$', '%', '^', '&', '*', '(', ')', '_', '+', 8,   9,
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '{', '}', 10,  0,   'A', 'S',
    'D', 'F', 'G', 'H', 'J', 'K', 'L', ':', '"', 0,   0,   0,   'Z', 'X', 'C', 'V',
    'B', 'N', 'M', '<', '>', '?', 0,   0,   0,   ' '};
}  // namespace

void key_post_code(uint32_t c) {
    key_table[c & 0x7F] = (c & 0x80) ? 0 : 1;
    uint32_t code = c;
    if (key_table[0x2A] || key_table[0x36]) code += KEY_SHIFT;
    if (key_table[0x1D]) code += KEY_CTRL;
    if (key_table[0x38]) code += KEY_ALT;
    event ev{EV_KEY, static_cast<int32_t>(code), 0, 0, timer_ticks.load()};
    event_post_internal(&ev);
}

void key_down_message(uint32_t, uint32_t key_data) {
    uint32_t scan = (key_data >> 16) & 0xFF;
    if (key_data & (1u << 24)) key_post_code(0xE0);
    if (scan) key_post_code(scan);
}

void key_up_message(uint32_t, uint32_t key_data) {
    uint32_t scan = (key_data >> 16) & 0xFF;
    if (key_data & (1u << 24)) key_post_code(0xE0);
    key_post_code(scan | 0x80);
}

void key_add_handler(int32_t code, key_handler_fn fn) {
    auto* h = static_cast<key_handler*>(MEM_ALLOC(sizeof(key_handler)));
    *h = {code, fn, handlers};
    handlers = h;
}

void key_push_marker() { key_add_handler(-1, nullptr); }

void key_pop_marker() {
    while (handlers) {
        key_handler* h = handlers;
        handlers = h->next;
        bool marker = h->code == -1;
        MEM_FREE(h);
        if (marker) return;
    }
}

int32_t key_dispatch(int32_t code) {
    for (key_handler* h = handlers; h && h->code != -1; h = h->next) {
        if (h->code & KEY_REPEAT) continue;
        bool match = (h->code & KEY_ANY_MODIFIERS) ? ((h->code & 0xFF) == (code & 0xFF)) : h->code == code;
        if (match) return h->fn(code);
    }
    return 0;
}

int32_t key_handle_event(const event* ev) {
    int32_t code = ev->a;
    int scan = code & 0x7F;
    if (scan == 0x1D || scan == 0x2A || scan == 0x36 || scan == 0x38) return 1;
    if (code == 0 || code == 0x2057 || code == 0x3057 || code == 0x2058 || code == 0x3058) return 1;
    return key_dispatch(code);
}

void key_poll_repeat(int) {}
int key_is_blockable(int32_t) { return 1; }
int key_is_down(int scan) { return key_table[scan & 0x7F]; }
int32_t key_hold_time(int scan) { return key_hold[scan & 0x7F]; }
void key_clear_hold(int scan) { key_hold[scan & 0x7F] = 0; }
void key_age_held() {
    for (int i = 0; i < 128; i++)
        if (key_table[i]) key_hold[i]++;
}

int32_t key_to_ascii(int32_t code) {
    if (code & KEY_RELEASE) return 0;
    int scan = code & 0x7F;
    if (code & KEY_ALT) return scan << 8;
    int ch = (code & KEY_SHIFT) ? shifted[scan] : unshifted[scan];
    if (code & KEY_CTRL) ch &= 0x1F;
    return ch;
}

void key_numpad_release_tick() {}
