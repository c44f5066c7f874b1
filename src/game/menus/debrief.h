// What the flight and its thread use of the debriefing and its recorder.
#pragma once
#include <cstdint>

void debrief_reset();
void debrief_run();
void dbrecord_add_time(int32_t ticks);
void dbrecord_restore_destroyed();
// Ticks recorded since the last reset (the recorder's time records, added up).
int32_t dbrecord_total_time();
struct ui_object;
struct event;
// The promotion and medal screens' Exit button.
void debrief_promotion_exit(ui_object* o, event* ev);
