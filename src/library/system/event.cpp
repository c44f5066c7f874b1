// Stand-in ring without the merging rules.
#include "library/system/event.h"

#include <mutex>

#include "library/system/key.h"

std::atomic<int32_t> event_count{0};

namespace {
std::mutex ring_lock;
event ring[256];
uint8_t head = 0, tail = 0;
}  // namespace

int event_post_internal(const event* ev) {
    std::lock_guard<std::mutex> g(ring_lock);
    if (static_cast<uint8_t>(tail + 1) == head) return 0;
    ring[tail++] = *ev;
    event_count++;
    return 1;
}

int event_post(const event* ev) { return event_post_internal(ev); }

int event_get(event* out) {
    std::lock_guard<std::mutex> g(ring_lock);
    if (head == tail) return 0;
    *out = ring[head++];
    event_count--;
    if (out->type == EV_KEY) out->b = key_to_ascii(out->a);
    return 1;
}
