// Stand-in until the debriefing is built: the recorder only adds up the flight's time and
// counts its kills, logging each kill to stderr by the victim's name.
#include "game/mission/dbrecord.h"

#include <cstdio>

#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"

namespace {
int32_t recorded_ticks = 0;
int32_t recorded_kills = 0;

void record_kill(int32_t object) {
    recorded_kills++;
    const object_3d* def = objects3d_get(object);
    std::fprintf(stderr, "kill: %s\n",
                 def && def->long_name[0] ? def->long_name : winfo_object_name(object));
}
}  // namespace

void debrief_reset() {
    recorded_ticks = 0;
    recorded_kills = 0;
}
void dbrecord_add_time(int32_t ticks) {
    recorded_ticks += ticks;
}
void dbrecord_restore_destroyed() {}
int32_t dbrecord_total_time() {
    return recorded_ticks;
}
void dbrecord_add_static_kill(gndobj_entry* e, gndobj_entry*, drone*) {
    record_kill(e->object);
}
void dbrecord_add_static_kill_value(gndobj_entry* e, int32_t) {
    record_kill(e->object);
}
void dbrecord_add_mobile_kill(object_instance* victim, gndobj_entry*, drone*) {
    record_kill(victim->object);
}
void dbrecord_add_mobile_kill_value(object_instance* victim, int32_t) {
    record_kill(victim->object);
}
void dbrecord_add_event_13(drone*, int32_t) {}
void dbrecord_add_event_14(gndobj_entry*, int32_t) {}
int32_t dbrecord_kill_count() {
    return recorded_kills;
}
