// The event queue: a ring of 256 records (255 usable) filled by the window thread, the timer and
// cooperative threads, taken by the one cooperative thread that owns input.
#pragma once
#include <atomic>
#include <cstdint>

enum : int32_t {
    EV_NONE = 0,
    EV_KEY = 1,
    EV_MOUSE_MOVE = 2,
    EV_MOUSE_CLICK = 3,
    EV_MOUSE_DBL_CLICK = 4,
    EV_TIMER = 5,
    EV_JOY_AX = 6,
    EV_JOY_AY = 7,
    EV_JOY_BX = 8,
    EV_JOY_BY = 9,
    EV_JOY_FIRE = 10,
    // UI object events, sent within the UI library, never through the queue.
    EV_LEAVE = 11,
    EV_ENTER = 12,
    EV_SELECT = 13,
    EV_SCROLL = 14,
    EV_STOP = 15,
    EV_MOVE = 16,
    EV_SIZE = 17,
    EV_ON = 18,
    EV_DISPLAY = 19,
    EV_DRAW = 20,
    EV_DESTROY = 21,
    EV_WINDOWS = 22,
};

enum { EVENT_RING_SIZE = 256 };

struct event {
    int32_t type;
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t time;
};

// Events queued; a cooperative thread may wait on it.
extern std::atomic<int32_t> event_count;

// 1 when queued, 0 when the queue is full (the event is dropped).
int event_post(const event* ev);
int event_post_internal(const event* ev);
// 1 and the oldest event, with runs of mouse moves and timer events merged into it; 0 when the
// queue is empty (out is left alone). Key events carry their character in b.
int event_get(event* out);

// The platform may watch every event taken (the event log of headless runs); null for none.
void event_set_log(void (*log)(const event* ev));
// Tests only: empties the queue.
void event_reset_for_tests();
