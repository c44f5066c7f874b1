/*
 * Holds kills and destroyed ground objects in two first-in first-out lists until a message has
 * room for them, and carries out the lists that arrive from other machines. Adding reduces the
 * side code to a valid one and queues the record; taking removes the oldest records up to the
 * caller's limit. Received records skip the queues and act directly on netplay.
 */
#include "game/netplay/killpass.h"

#include <cstdio>

#include "game/core/state.h"
#include "game/netplay/players.h"

namespace {

// First-in first-out lists; a burst beyond what they keep is lost, and said so once.
template <typename record, int32_t kept>
struct waiting_list {
    record r[kept];
    int32_t first = 0, count = 0;
    // Not reset by clear, so the warning appears once per list for the life of the program.
    bool overflow_said = false;

    void clear() { first = count = 0; }
    void add(const record& v, const char* what) {
        // When full, the new record is dropped and those already waiting keep their places.
        if (count == kept) {
            if (!overflow_said) std::fprintf(stderr, "kill passing: more %s in a burst than can wait; the rest are lost\n", what);
            overflow_said = true;
            return;
        }
        // The list wraps round: with 1008 places, first 1000 and count 10, the record goes to
        // place 1010 % 1008 = 2.
        r[(first + count) % kept] = v;
        count++;
    }
    int32_t take(record* out, int32_t most) {
        int32_t n = count < most ? count : most;
        for (int32_t i = 0; i < n; i++) out[i] = r[(first + i) % kept];
        first = (first + n) % kept;
        count -= n;
        return n;
    }
};

waiting_list<net_kill_record, KILLPASS_KILLS_KEPT> kills;
waiting_list<net_gob_record, KILLPASS_GOBS_KEPT> gobs;

// Codes outside 0 to 2 become 0. The receiver's check refuses a whole list for one side above 2.
uint8_t side_of(int32_t code) {
    return static_cast<uint8_t>(code < 0 || code > 2 ? 0 : code);
}

}  // namespace

void killpass_clear() {
    kills.clear();
    gobs.clear();
}

void killpass_add_kill(int32_t task, int32_t drone_number, int32_t code) {
    kills.add({static_cast<int16_t>(drone_number), static_cast<uint8_t>(task), side_of(code)}, "kills");
}

void killpass_add_gob(int32_t x, int32_t y, int32_t code) {
    gobs.add({x, y, side_of(code)}, "ground objects");
}

int32_t killpass_kills_waiting() {
    return kills.count;
}
int32_t killpass_gobs_waiting() {
    return gobs.count;
}

int32_t killpass_take_kills(net_kill_record out[NET_MAX_KILLS]) {
    return kills.take(out, NET_MAX_KILLS);
}
int32_t killpass_take_gobs(net_gob_record out[NET_MAX_GOBS]) {
    return gobs.take(out, NET_MAX_GOBS);
}

int32_t killpass_take_kills_at_most(net_kill_record* out, int32_t most) {
    return kills.take(out, most < NET_MAX_KILLS ? most : NET_MAX_KILLS);
}
int32_t killpass_take_gobs_at_most(net_gob_record* out, int32_t most) {
    return gobs.take(out, most < NET_MAX_GOBS ? most : NET_MAX_GOBS);
}

void killpass_apply_kills(const net_kill_record* records, int32_t count) {
    if (count > NET_MAX_KILLS) count = NET_MAX_KILLS;
    for (int32_t i = 0; i < count; i++) {
        drone* d = netplay.find_drone(records[i].task_number, records[i].drone_number);
        if (!d) continue;
        // The user's own aircraft ends the flight instead of being destroyed as a drone, and the
        // record's side is not used.
        if (d == netplay.user_drone())
            netplay.end_flight(END_SHOT_DOWN);
        else
            netplay.destroy_mobile(d, records[i].side);
    }
}

void killpass_apply_gobs(const net_gob_record* records, int32_t count) {
    if (count > NET_MAX_GOBS) count = NET_MAX_GOBS;
    for (int32_t i = 0; i < count; i++) netplay.destroy_ground_object_at(records[i].x, records[i].y, records[i].side);
}
