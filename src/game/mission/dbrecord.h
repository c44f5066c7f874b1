// The debrief recorder: what a flight records for its debriefing (time flown, kills, who killed
// the player), fed by the flight and the damage code and read by the debriefing screens.
#pragma once
#include <cstdint>

void debrief_reset();
void dbrecord_add_time(int32_t ticks);
void dbrecord_restore_destroyed();
// Ticks recorded since the last reset (the recorder's time records, added up).
int32_t dbrecord_total_time();
// Kill records: a destroyed ground object or mobile object with its killer (either may be
// null) or a value, and who killed the player.
struct drone;
struct gndobj_entry;
struct object_instance;
void dbrecord_add_static_kill(gndobj_entry* e, gndobj_entry* killer, drone* killer_drone);
void dbrecord_add_static_kill_value(gndobj_entry* e, int32_t value);
void dbrecord_add_mobile_kill(object_instance* victim, gndobj_entry* killer, drone* killer_drone);
void dbrecord_add_mobile_kill_value(object_instance* victim, int32_t value);
void dbrecord_add_event_13(drone* killer, int32_t weapon_type);
void dbrecord_add_event_14(gndobj_entry* killer, int32_t weapon_type);
// Kills recorded since the last reset.
int32_t dbrecord_kill_count();
