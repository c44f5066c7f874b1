// The debriefing on the Map Screen: the verdict of a flight from the debrief recorder, the
// mission's goals and how the flight ended; the question whether to log it, the logging with
// its career update, and the award screens.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/mission/dbrecord.h"

struct ui_object;
struct event;

constexpr int32_t DEBRIEF_OBJECTS = 1216;   // object numbers the tallies count
constexpr size_t DEBRIEF_TEXT_MAX = 2048;  // bytes of the debrief text, its terminator included

// What the verdict reads of the world after a flight, beside the debrief recorder and the
// mission's counts.
struct debrief_facts {
    int32_t end_reason = 0, end_detail = 0;
    int32_t height = 0;    // of the aircraft above the ground, 1/256 ft
    int32_t on_ground = 0; // at or below the ground
    int32_t feature = 0;   // the ground feature under the aircraft
    int32_t sector_side = 1, front_distance = 0;
    int32_t back_home = 1;  // near the route's last waypoint, in friendly or neutral territory
    int32_t touchdowns = 0;
    int32_t waypoint_targets = 0, waypoint_targets_destroyed = 0;
    int32_t extra_destroyed = 0, keep_destroyed = 0;
    int32_t recon_required = 0, recon_sent = 0;
    int32_t humans_loaded = 0, humans_deployed = 0;
    int32_t mines_required = 0, mine_hits = 0;
    struct target {
        uint32_t flags;       // the drone's kill flags
        bool player_kill;     // a mobile kill record names it the player's
    };
    std::vector<target> dead_drones;
    const drone* player = nullptr;  // the player's drone, the killer of his kills
    int32_t enemy_aaa = 0, enemy_sam = 0;  // object numbers of the enemy's site objects
    std::string collided_with, shot_down_by;
    std::string pilot;       // rank and name
    std::string pilot_name;  // the name alone, empty when none
};
struct debrief_verdict {
    int32_t result = 2, target_result = 2, flight_result = 3;
    int32_t pilot_lost = 0, aborted = 0, enemy_landing = 0, not_back = 0, front_distance = 0;
    int32_t fate = 0;  // 1 missing, 2 prisoner, 3 injured, 4 killed, 5 escaped
    int32_t failure_kills = 0, success_kills = 0, outstanding_kills = 0;
    int32_t air_kills = 0, ground_kills = 0, friendly_kills = 0;
    int32_t flight_time = 0;
    std::string text;
    // [victim side: allied, enemy, neutral][object number][killer: player, allies, enemy]
    int32_t tally[3][DEBRIEF_OBJECTS][3] = {};
};

extern int32_t debrief_alias[DEBRIEF_OBJECTS];
// The verdict of the last debriefing, which the answers log.
extern debrief_verdict debrief_last;
// Award screens still to be shown: bit 0 promotion, bits 1-3 medals 1-3.
extern uint8_t debrief_awards;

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
// The verdict from the recorder and the facts; the player's first waypoint is not touched.
void debrief_evaluate(const debrief_facts& f, debrief_verdict& v);
debrief_facts debrief_gather();
// The long name of an object number (short_name: the short one); "unknown object" when none.
const char* debrief_object_name(int32_t number, bool short_name);
void debrief_run();
// The verdict entered in the current pilot's log, saved.
void debrief_log_mission(const debrief_verdict& v);
// The "Debrief exit button" in single play and Back while the debriefing shows: in a campaign
// the flight is logged at once, otherwise the log question is asked. Always 1.
int32_t debrief_layout_buttons();
void debrief_yes();
void debrief_no();
void debrief_retry();
// The promotion and medal screens' Exit button.
void debrief_award_clicked(ui_object* o, event* ev);
void debrief_promotion_exit(ui_object* o, event* ev);
