// The debrief recorder. Each kill also goes to stderr as "kill: " and the victim's long name.
#include "game/mission/dbrecord.h"

#include <cstdio>

#include "game/mission/mission.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "library/graphics/view2d.h"

namespace {
// Logs a flight's events in a chain of fixed-size blocks and reads them back for the debriefing.
// The dbrecord_add_ functions fill a record and pass it to dbrecord_add, which appends to the tail
// block. A free record marks the end of the used part, so blocks fill without gaps and just the
// last may be partly used. Kills are also counted and passed on to the mission goals.
// debrief_reset frees the chain and must come before a new flight.
dbrecord_block* head = nullptr;
dbrecord_block* tail = nullptr;
int32_t record_count = 0;
int32_t position_count = 0;
// The last recorded position; it means something once position_count is above 0.
int32_t last_x = 0, last_y = 0;
int32_t recorded_kills = 0;

dbrecord_block* new_block(dbrecord_block* after) {
    // The braces zero the block, which makes its records DBRECORD_FREE.
    dbrecord_block* b = new dbrecord_block{};
    b->prev = after;
    if (after) after->next = b;
    return b;
}

void say_kill(int32_t object) {
    recorded_kills++;
    const object_3d* def = objects3d_get(object);
    // An object without a definition or a long name is named from the weapon information instead.
    std::fprintf(stderr, "kill: %s\n",
                 def && def->long_name[0] ? def->long_name : winfo_object_name(object));
}

// The records of one block in use, from the first.
int32_t used_in(const dbrecord_block* b) {
    int32_t n = 0;
    while (n < DBRECORD_BLOCK && b->records[n].type != DBRECORD_FREE) n++;
    return n;
}
}  // namespace

// Copies the record in. Its type must not be DBRECORD_FREE: used_in would stop there and the next
// record would overwrite it.
void dbrecord_add(const dbrecord_event& r) {
    if (!tail) {
        head = tail = new_block(nullptr);
        tail->records[0] = r;
        record_count++;
        return;
    }
    int32_t i = used_in(tail);
    if (i == DBRECORD_BLOCK) {
        tail = new_block(tail);
        i = 0;
    }
    // Time records merge only within a block.
    if (i > 0 && r.type == DBRECORD_TIME && tail->records[i - 1].type == DBRECORD_TIME) {
        // Time of 5 and then 7 ticks leaves one record of 12, and record_count does not grow.
        tail->records[i - 1].a += r.a;
        return;
    }
    tail->records[i] = r;
    record_count++;
}

// Pointers got from dbrecord_first or dbrecord_next are dead after this.
void debrief_reset() {
    while (head) {
        dbrecord_block* next = head->next;
        delete head;
        head = next;
    }
    tail = nullptr;
    record_count = position_count = 0;
    recorded_kills = 0;
}

void dbrecord_add_time(int32_t ticks) {
    dbrecord_event r{};
    r.type = DBRECORD_TIME;
    r.a = ticks;
    dbrecord_add(r);
}

void dbrecord_add_position(int32_t x, int32_t y) {
    // In 64 bits, as the difference of two far coordinates can overflow 32.
    int64_t dx = int64_t{x} - last_x, dy = int64_t{y} - last_y;
    // Thins the track: after (0, 0), (127999, 5) is dropped and (128000, 0) is kept. The first
    // position is kept wherever it is.
    if (position_count > 0 && dx < 128000 && dx > -128000 && dy < 128000 && dy > -128000) return;
    dbrecord_event r{};
    r.type = DBRECORD_POSITION;
    r.a = x;
    r.b = y;
    dbrecord_add(r);
    // Distance counts from the last recorded position, not the last reported one, so slow movement
    // is recorded in the end.
    last_x = x;
    last_y = y;
    position_count++;
}

namespace {
void add_value(int32_t type, int32_t value) {
    dbrecord_event r{};
    r.type = type;
    r.e = value;
    dbrecord_add(r);
}
void add_static(gndobj_entry* e, gndobj_entry* killer, drone* killer_drone, int32_t value) {
    if (!e) return;
    dbrecord_event r{};
    r.type = DBRECORD_STATIC_KILL;
    r.killer = killer;
    r.killer_drone = killer_drone;
    // The object number as it is now. dbrecord_restore_destroyed writes it back, so a kill must be
    // recorded before the number is changed to that of a wreck.
    r.c = e->object;
    r.d = value;
    r.ground = e;
    dbrecord_add(r);
    say_kill(e->object);
    mission_goal_static_kill(e);
}
void add_mobile(object_instance* victim, gndobj_entry* killer, drone* killer_drone, int32_t value) {
    if (!victim) return;
    dbrecord_event r{};
    r.type = DBRECORD_MOBILE_KILL;
    r.killer = killer;
    r.killer_drone = killer_drone;
    r.d = value;
    // Just the reference is kept, so the instance must outlive the records if they are followed.
    r.victim = victim;
    dbrecord_add(r);
    say_kill(victim->object);
    mission_goal_mobile_kill(victim);
}
}  // namespace

void dbrecord_add_event_5(int32_t value) {
    add_value(5, value);
}
void dbrecord_add_event_7(int32_t value) {
    add_value(7, value);
}
void dbrecord_add_static_kill(gndobj_entry* e, gndobj_entry* killer, drone* killer_drone) {
    add_static(e, killer, killer_drone, 0);
}
void dbrecord_add_static_kill_value(gndobj_entry* e, int32_t value) {
    add_static(e, nullptr, nullptr, value);
}
void dbrecord_add_mobile_kill(object_instance* victim, gndobj_entry* killer, drone* killer_drone) {
    add_mobile(victim, killer, killer_drone, 0);
}
void dbrecord_add_mobile_kill_value(object_instance* victim, int32_t value) {
    add_mobile(victim, nullptr, nullptr, value);
}
void dbrecord_add_waypoint(waypoint* w) {
    dbrecord_event r{};
    r.type = DBRECORD_WAYPOINT;
    r.passed = w;
    dbrecord_add(r);
}
void dbrecord_add_landing(int32_t severity) {
    add_value(DBRECORD_LANDING, severity);
}
void dbrecord_add_event_13(drone* killer, int32_t weapon_type) {
    dbrecord_event r{};
    r.type = DBRECORD_DAMAGE_13;
    r.killer_drone = killer;
    r.c = weapon_type;
    dbrecord_add(r);
}
void dbrecord_add_event_14(gndobj_entry* killer, int32_t weapon_type) {
    dbrecord_event r{};
    r.type = DBRECORD_DAMAGE_14;
    r.killer = killer;
    r.c = weapon_type;
    dbrecord_add(r);
}

// Newest first, so that an object destroyed twice gets back the number it had before the first.
void dbrecord_restore_destroyed() {
    // An object numbered 40 that became 41 and was hit again has records 40 and 41; going
    // backwards writes 41, then 40.
    for (dbrecord_block* b = tail; b; b = b->prev)
        for (int32_t i = used_in(b) - 1; i >= 0; i--) {
            dbrecord_event& r = b->records[i];
            if (r.type != DBRECORD_STATIC_KILL || !r.ground) continue;
            r.ground->object = static_cast<uint16_t>(r.c);
            // Clears this one mark and leaves the other flags as they are.
            r.ground->flags &= static_cast<uint16_t>(~GNDOBJ_DESTROYED);
        }
}

void dbrecord_draw_track() {
    // Other records between two positions do not break the line; a single position draws nothing.
    const dbrecord_event* from = nullptr;
    for (const dbrecord_event* r = dbrecord_first(); r; r = dbrecord_next(r)) {
        if (r->type != DBRECORD_POSITION) continue;
        if (from) view2d_draw_line(from->a, from->b, r->a, r->b, 245);
        from = r;
    }
}

const dbrecord_event* dbrecord_first() {
    return head && head->records[0].type != DBRECORD_FREE ? &head->records[0] : nullptr;
}
// Finds the block by address, so r must point into the log itself: for a copy of a record the
// answer is null.
const dbrecord_event* dbrecord_next(const dbrecord_event* r) {
    for (dbrecord_block* b = head; b; b = b->next) {
        if (r < b->records || r >= b->records + DBRECORD_BLOCK) continue;
        int32_t i = static_cast<int32_t>(r - b->records) + 1;
        if (i < DBRECORD_BLOCK && b->records[i].type != DBRECORD_FREE) return &b->records[i];
        // A free record inside a block is the end of the log, as a new block is begun only when
        // the last is full.
        if (i < DBRECORD_BLOCK) return nullptr;
        // Record 999 was the last of its block; the walk goes on at record 0 of the next.
        b = b->next;
        return b && b->records[0].type != DBRECORD_FREE ? &b->records[0] : nullptr;
    }
    return nullptr;
}
int32_t dbrecord_count() {
    return record_count;
}
int32_t dbrecord_block_count() {
    int32_t n = 0;
    for (dbrecord_block* b = head; b; b = b->next) n++;
    return n;
}
// Adds up the time records, since merging stops at other records and at block ends.
int32_t dbrecord_total_time() {
    int32_t total = 0;
    for (const dbrecord_event* r = dbrecord_first(); r; r = dbrecord_next(r))
        if (r->type == DBRECORD_TIME) total += r->a;
    return total;
}
int32_t dbrecord_kill_count() {
    return recorded_kills;
}
