// The event queue: 256 records, 255 usable.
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
};

struct event {
    int32_t type;
    int32_t a;
    int32_t b;
    int32_t c;
    int32_t time;
};

extern std::atomic<int32_t> event_count;

int event_post(const event* ev);
int event_post_internal(const event* ev);
int event_get(event* out);
