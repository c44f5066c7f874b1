/*
 * Builds the fatal error text in one static buffer and keeps a linked list of exit handlers that
 * is run once at the process end. fatal_error fills the buffer, then goes either to the hook or to
 * a message box and sys_exit, which runs the handlers before ending the process. An ordinary exit
 * reaches the same list through atexit. The flag global_exiting joins both halves: once the
 * handlers have begun, a fatal error only rebuilds the text and returns.
 */
#include "library/debug/debug.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "library/system/memory.h"
#include "library/system/timer.h"
#include "library/system/window.h"

std::atomic<int> global_exiting{0};
std::atomic<int> global_scheduler_stop{0};

namespace {

constexpr int DEBUG_TEXT_SIZE = 1024;
constexpr int DEBUG_TEXT_LIMIT = 1022;

char debug_buffer[DEBUG_TEXT_SIZE];
bool debug_enabled = false;

struct exit_node {
    exit_handler_fn fn;
    exit_node* next;
};
exit_node* exit_head = nullptr;
bool exit_first_registration = true;
debug_exit_hook_fn exit_hook = nullptr;

void empty_handler() {}

// Appends a piece only when the whole of it fits.
void append_whole(const char* piece) {
    // With 1022 characters as the limit, the terminator lands at index 1022 at the latest, inside
    // the 1024 bytes.
    size_t used = strlen(debug_buffer);
    size_t n = strlen(piece);
    if (used + n > DEBUG_TEXT_LIMIT) return;
    memcpy(debug_buffer + used, piece, n + 1);
}

void run_exit_hook_atexit() { exit_run_handlers(); }

}  // namespace

void debug_init() {
    debug_enabled = true;
    debug_buffer[0] = 0;
    exit_add_handler(empty_handler);
}

const char* debug_text() { return debug_buffer; }

void debug_set_exit_hook(debug_exit_hook_fn hook) { exit_hook = hook; }

void debug_reset_for_tests() {
    while (exit_head) {
        exit_node* n = exit_head;
        exit_head = n->next;
        mem_free(n, __FILE__, __LINE__);
    }
    // The atexit registration outlives a reset, so exit_first_registration stays as it is; a hook
    // that was set stays too.
    global_exiting = 0;
    global_scheduler_stop = 0;
    debug_enabled = false;
    debug_buffer[0] = 0;
}

void fatal_error(const char* format, const char* file, int line, ...) {
    int code = 255;
    if (debug_enabled) {
        code = 10;
        debug_buffer[0] = 0;
        append_whole("FATAL *** ");
        size_t used = strlen(debug_buffer);
        va_list args;
        va_start(args, line);
        // The message itself is cut so that the buffer never overflows.
        vsnprintf(debug_buffer + used, DEBUG_TEXT_LIMIT + 1 - used, format, args);
        va_end(args);
        char piece[160];
        snprintf(piece, sizeof piece, " (%s:%d)", file ? file : "", line);
        append_whole(piece);
        uint32_t now = static_cast<uint32_t>(time_now());
        // The clock is taken as 200 ticks a second: 1234 ticks give 6 seconds and 34 / 2 = 17
        // hundredths, printed as 6.17.
        snprintf(piece, sizeof piece, " @ %u.%02u", now / 200, (now % 200) / 2);
        append_whole(piece);
        monitor_add(debug_buffer, 0, nullptr);
    }
    if (global_exiting) return;
    global_scheduler_stop = 1;
    if (exit_hook) {
        exit_hook(code, debug_buffer);
        return;
    }
    window_message_box("Fatal Error", debug_buffer);
    sys_exit(code);
}

int monitor_add(const char*, int, void*) { return 1; }
void monitor_stub() {}

void exit_add_handler(exit_handler_fn fn) {
    if (exit_first_registration) {
        // Cleared before the nested call below, which would otherwise recurse without end.
        exit_first_registration = false;
        atexit(run_exit_hook_atexit);
        exit_add_handler(empty_handler);
    }
    auto* node = static_cast<exit_node*>(mem_alloc(sizeof(exit_node), __FILE__, __LINE__));
    node->fn = fn;
    node->next = exit_head;
    exit_head = node;
}

void exit_remove_handler(exit_handler_fn fn) {
    // Walks the links rather than the nodes, so the head needs no special case, and goes on after
    // a match to drop duplicates too.
    exit_node** link = &exit_head;
    while (*link) {
        exit_node* n = *link;
        if (n->fn == fn) {
            *link = n->next;
            mem_free(n, __FILE__, __LINE__);
        } else {
            link = &n->next;
        }
    }
}

void exit_run_handlers() {
    if (global_exiting.exchange(1)) return;
    // Handlers registered while the list runs are run the same way afterwards.
    while (exit_head) {
        exit_node* n = exit_head;
        // The list is detached first, so a handler that registers another starts a fresh list for
        // the outer loop. Within a list the newest handler runs first.
        exit_head = nullptr;
        while (n) {
            exit_handler_fn fn = n->fn;
            exit_node* next = n->next;
            mem_free(n, __FILE__, __LINE__);
            fn();
            n = next;
        }
    }
}

void sys_exit(int code) {
    exit_run_handlers();
    fflush(nullptr);
    _Exit(code);
}
