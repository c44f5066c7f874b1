// The debriefing on the Map Screen: the verdict of a flight from the debrief recorder, the
// mission's goals and how the flight ended; the question whether to log it, the logging with
// its career update, and the award screens.
#pragma once
#include <cstdint>

#include "game/mission/dbrecord.h"

struct ui_object;
struct event;

// The log question box's objects, built by debrief_build_question_box.
extern ui_object* debrief_question_box;
extern ui_object* debrief_yes_button;
extern ui_object* debrief_no_button;
extern ui_object* debrief_retry_button;

// Builds "Debrief Log Do Not Log Box" on the Map Screen, at its place in the building order.
void debrief_build_question_box(ui_object* map);
void debrief_question_box_show(int32_t on);

// At start-up: the table that folds object numbers into the ones the tallies list.
void debrief_init();
// The opened mission's outcome texts, shown by the verdict (copies are kept; null: none).
void debrief_set_outcome_texts(const char* failure, const char* success, const char* outstanding);
void debrief_run();
// The "Debrief exit button" in single play and Back while the debriefing shows: in a campaign
// the flight is logged at once, otherwise the log question is asked. Always 1.
int32_t debrief_layout_buttons();
void debrief_yes();
void debrief_no();
void debrief_retry();
// The promotion and medal screens' Exit button.
void debrief_award_clicked(ui_object* o, event* ev);
void debrief_promotion_exit(ui_object* o, event* ev);
