// The debrief recorder: what happens in a flight, kept in memory for the debriefing and for
// putting the static world back afterwards. Records live in blocks of 1000; consecutive time
// records merge. Nothing of it is written to a file.
#pragma once
#include <cstdint>

struct drone;
struct gndobj_entry;
struct object_instance;
struct waypoint;

enum : int32_t {
    DBRECORD_FREE = 0,
    DBRECORD_TIME = 2,
    DBRECORD_POSITION = 3,
    DBRECORD_MOBILE_KILL = 8,
    DBRECORD_STATIC_KILL = 9,
    DBRECORD_WAYPOINT = 10,
    DBRECORD_LANDING = 12,
    DBRECORD_DAMAGE_13 = 13,
    DBRECORD_DAMAGE_14 = 14,
};
constexpr int32_t DBRECORD_BLOCK = 1000;

// One record. The numbers are a..e; what a record names is kept as typed references.
struct dbrecord_event {
    int32_t type;
    int32_t a, b, c, d, e;
    object_instance* victim;  // mobile kills
    gndobj_entry* ground;     // static kills
    waypoint* passed;         // waypoint records
    gndobj_entry* killer;     // the killer's object, or null
    drone* killer_drone;      // the killing drone, or null
};
struct dbrecord_block {
    dbrecord_event records[DBRECORD_BLOCK];
    dbrecord_block *prev, *next;
};

void dbrecord_add(const dbrecord_event& r);
void debrief_reset();
void dbrecord_add_time(int32_t ticks);
void dbrecord_add_position(int32_t x, int32_t y);
void dbrecord_add_event_5(int32_t value);
void dbrecord_add_event_7(int32_t value);
// Kill records: a destroyed ground object or mobile object with its killer (either may be
// null) or a value classing the killer (3 the player, 1 allied, 2 enemy, 0 not given).
void dbrecord_add_static_kill(gndobj_entry* e, gndobj_entry* killer, drone* killer_drone);
void dbrecord_add_static_kill_value(gndobj_entry* e, int32_t value);
void dbrecord_add_mobile_kill(object_instance* victim, gndobj_entry* killer, drone* killer_drone);
void dbrecord_add_mobile_kill_value(object_instance* victim, int32_t value);
void dbrecord_add_waypoint(waypoint* w);
// Touchdown severity: 1 or 2 a landing, 3 and 4 heavy, 5 and above a crash.
void dbrecord_add_landing(int32_t severity);
void dbrecord_add_event_13(drone* killer, int32_t weapon_type);
void dbrecord_add_event_14(gndobj_entry* killer, int32_t weapon_type);
// Every static object destroyed in the flight gets back its number and loses its mark.
void dbrecord_restore_destroyed();
// The recorded positions as connected lines on the current 2D map view.
void dbrecord_draw_track();

// Walking the log, oldest first: null at the end.
const dbrecord_event* dbrecord_first();
const dbrecord_event* dbrecord_next(const dbrecord_event* r);
int32_t dbrecord_count();
int32_t dbrecord_block_count();
// Ticks recorded since the last reset (the time records, added up).
int32_t dbrecord_total_time();
// Kills recorded since the last reset.
int32_t dbrecord_kill_count();
