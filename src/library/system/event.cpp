// The event ring. Posting and taking, with the merge loop, exclude one another under one lock.
#include "library/system/event.h"

#include <mutex>

#include "library/system/key.h"

std::atomic<int32_t> event_count{0};

namespace {
std::mutex ring_lock;
event ring[EVENT_RING_SIZE];
uint8_t read_index = 0, write_index = 0;  // wrap at 256
void (*event_log)(const event*) = nullptr;

bool next_is(int32_t type) {
    return read_index != write_index && ring[read_index].type == type;
}

void take(event* out) {
    *out = ring[read_index++];
    event_count--;
}

// Replaces the words of the result by those of the next event, which is consumed.
void absorb(event* out) {
    event next;
    take(&next);
    out->a = next.a;
    out->b = next.b;
    out->c = next.c;
    out->time = next.time;
}
}  // namespace

int event_post_internal(const event* ev) {
    std::lock_guard<std::mutex> g(ring_lock);
    if (static_cast<uint8_t>(write_index + 1) == read_index) return 0;
    ring[write_index++] = *ev;
    event_count++;
    return 1;
}

int event_post(const event* ev) {
    return event_post_internal(ev);
}

int event_get(event* out) {
    {
        std::lock_guard<std::mutex> g(ring_lock);
        if (read_index == write_index) return 0;
        take(out);
        if (out->type == EV_KEY) {
            out->b = key_to_ascii(out->a);
        } else if (out->type == EV_MOUSE_MOVE) {
            // The newest position wins; timer events between moves are lost to the consumer.
            while (next_is(EV_MOUSE_MOVE) || next_is(EV_TIMER)) {
                if (next_is(EV_MOUSE_MOVE)) {
                    absorb(out);
                } else {
                    event dropped;
                    take(&dropped);
                }
            }
        } else if (out->type == EV_TIMER) {
            while (next_is(EV_TIMER)) absorb(out);
        }
    }
    if (event_log) event_log(out);
    return 1;
}

void event_set_log(void (*log)(const event* ev)) {
    event_log = log;
}

void event_reset_for_tests() {
    std::lock_guard<std::mutex> g(ring_lock);
    read_index = write_index = 0;
    event_count = 0;
}
