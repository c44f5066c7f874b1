/*
 * Keeps a table of open links and sleeps on their wait functions until one has data or the time is
 * up. The first pacing link installs pace in the timer, and closing the last one takes it out
 * again. Callers loop on link_clock_wait, which also moves the virtual clock on by one period when
 * that is due.
 */
#include "library/network/link_clock.h"

#include <chrono>
#include <thread>

#include "library/system/thread.h"
#include "library/system/timer.h"

namespace {

struct owner_entry {
    void* owner;
    link_wait_fn wait;
    bool paces;
};
constexpr int MAX_OWNERS = 32;
owner_entry owners[MAX_OWNERS];

bool any_pacing() {
    for (const owner_entry& o : owners)
        if (o.owner && o.paces) return true;
    return false;
}

// Waits on every open link's descriptors, the first for up to ms.
bool wait_all(int32_t ms) {
    bool data = false;
    bool first = true;
    for (const owner_entry& o : owners) {
        if (!o.owner) continue;
        // Only the first open link may block; the others are asked with 0, so the whole wait stays
        // near ms however many links are open.
        data = o.wait(o.owner, first ? ms : 0) || data;
        first = false;
        if (data) break;
    }
    if (first && ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return data;
}

void pace(int32_t ms) {
    wait_all(ms);
}

}  // namespace

// Opening the same owner twice changes nothing, so net_reopen can call this each time.
void link_clock_open(void* owner, link_wait_fn wait, bool paces) {
    int free_slot = -1;
    for (int i = 0; i < MAX_OWNERS; i++) {
        if (owners[i].owner == owner) return;
        if (!owners[i].owner && free_slot < 0) free_slot = i;
    }
    if (free_slot < 0) return;
    bool was_pacing = any_pacing();
    owners[free_slot] = {owner, wait, paces};
    if (paces && !was_pacing) timer_set_link_pacing(pace);
}

void link_clock_close(void* owner) {
    for (owner_entry& o : owners)
        if (o.owner == owner) o = owner_entry{};
    if (!any_pacing()) timer_set_link_pacing(nullptr);
}

void link_clock_wait() {
    thread_quit_if_requested();
    if (!timer_virtual()) {
        wait_all(1);
        return;
    }
    if (timer_period_due()) {
        timer_advance(1);
        return;
    }
    int32_t ms = timer_ms_to_period();
    wait_all(ms < 1 ? ms : 1);
}
