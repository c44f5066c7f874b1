// Mission files under "missdata\": the ".txt" texts, the ".mis" place in the front end and the
// ".dta" world; the mission list with its filter, loading a mission into the world, saving it,
// and the destroy list. A mission's files are named by war zone, game flow and number.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/core/state.h"

struct mission {
    mission *next, *prev;
    int32_t number;  // 0: none yet
    // Texts of the ".txt" sections, null when absent; owned by the record.
    char *title, *description, *briefing;
    char *hit_x, *hit_y, *hit_z, *miss_x, *miss_y, *miss_z, *hit_extra, *hit_keep;
    char *outstanding, *success, *failure;
    int32_t game_flow;  // 1..8
    int32_t war_zone;   // 1 Israel, 2 Korea, 3 Cyprus, 4 Nevada
    int32_t campaign_level;
};

enum : int32_t {
    COUNT_FAILURE,
    COUNT_SUCCESS,
    COUNT_OUTSTANDING,
    COUNT_HUMANS_LOADED,
    COUNT_HUMANS_DEPLOYED
};
constexpr int32_t DESTROY_LIST_MAX = 128;
constexpr int32_t MISSION_NUMBER_MAX = 149;
constexpr int32_t MISSION_TAG_COUNT = 94;  // codes 0..93; 67 is unused

extern mission* mission_list;
extern int32_t mission_counts[5];
extern int32_t mission_log_number;
extern int32_t mission_loaded, mission_dirty;
// Settings of the loaded mission.
extern int32_t mission_start_time;  // ticks since midnight, 8640000 = 12:00 when none is given
// The wind and weather it sets lie in the flight's shared state (core/state.h).
extern int32_t laser_timeout;

// ---- The world a ".dta" file describes ----

struct mission_waypoint {
    // type, x, y, z, arrival time, speed, leg time, leg distance, target radius, the eight
    // target classes, wait
    int32_t v[18];
};
struct mission_drone {
    int32_t object_type;  // -1: no ":Drone Type" given
    int32_t formation;
    int32_t start[7];  // x, y, z, heading, pitch, roll, speed
    int32_t has_start;
    int32_t kill_failure, kill_success, kill_outstanding, laser_designated;
    int32_t start_waypoint;
    int32_t cargo, onboard, notify, explode, unarmed;
    std::vector<mission_waypoint> waypoints;
};
struct mission_task {
    int32_t side, type, battle_cell;
    std::vector<mission_drone> drones;
};
// A gameplay map: the side of each 64 x 64 sector and the objects of each kind in its slots.
constexpr int32_t GAMEPLAY_KINDS = 8;
constexpr int32_t GAMEPLAY_SLOTS[GAMEPLAY_KINDS + 1] = {0, 2, 2, 4, 4, 1, 2, 4, 4};
struct gameplay_point {
    int32_t used, x, y;
};
struct mission_gameplay {
    int8_t side[64][64];  // [x][y]; 3 no side
    gameplay_point slots[64][64][GAMEPLAY_KINDS + 1][4];
};
struct mission_world {
    std::vector<mission_task> tasks;
    int32_t user_task;  // index into tasks, -1 none
    mission_gameplay gameplay;
    int32_t gun_rounds;
};
// The world of the mission loaded or read last.
extern mission_world mission_plan;

// ---- Names and list ----

// "KOREAS05", "USAT03", "ISRALM01", "KOREAMC2": zone word, flow letters, number.
std::string mission_name(int32_t zone, int32_t flow, int32_t number);
bool mission_number_excluded(int32_t number);
mission* mission_new();
void mission_delete(mission* m);
void mission_list_sort();
void mission_list_free();
void mission_list_build();
// The records of a "missions.blk" pack; name is the file named in the fatal messages.
void mission_list_from_pack(const char* name, const uint8_t* bytes, int32_t size);

void mission_filter_clear();
void mission_filter_set_zone(int32_t zone);
void mission_filter_flow_t();
void mission_filter_flow_s();
void mission_filter_campaign();
void mission_filter_flow_v();
void mission_filter_set_level(int32_t level);
int32_t mission_filter_zone();
int32_t mission_filter_flow();
int32_t mission_filter_level();
bool mission_filtered_out(const mission* m);
mission* mission_first();
mission* mission_next(mission* m);
mission* mission_selected();
void mission_set_selected(mission* m);

// ---- Reading and writing ----

// The three line handlers' files, from bytes in memory; name is the file named in fatal messages.
void mission_parse_txt(const char* name, const char* text, int32_t size, mission* m);
void mission_parse_mis(const char* name, const char* text, int32_t size, mission* m);
// Reads into mission_plan, the pylon table, the settings, the counts and the destroy list.
void mission_parse_dta(const char* name, const char* text, int32_t size);
void mission_read_txt(const char* path, mission* m);
void mission_read_mis(const char* path, mission* m);
// The ".dta" text of the loaded mission, as the writer puts it.
std::string mission_write_dta();
std::string mission_write_txt(const mission* m);
std::string mission_write_mis(const mission* m);

// ---- Loading, starting, saving ----

void mission_world_reset();
void mission_load(mission* m);
// The same from a ".dta" text in memory; name is the file named in fatal messages.
void mission_load_dta(mission* m, const char* name, const char* text, int32_t size);
// A quick start of kind 1 (air combat) or 2 (ground attack) in the current war zone.
void mission_start_quick(int32_t kind = 1);
// A mission of the running game flow with no number yet (the network start).
void mission_start_flow();
// Set by the planner above: the save button's colour follows the changed mark, and a load hands
// the routes to the planner's map and boxes once they are built (null: nothing to tell).
extern void (*mission_dirty_hook)(int32_t dirty);
extern void (*mission_planner_hook)();
void mission_changed();
void mission_unchanged();
// Edits are saved under "missdata\edited\"; the shipped files are never written or deleted.
void mission_save(mission* m);
void mission_save_current();
// Restore: the edited copy goes and the mission is loaded again from its shipped file.
void mission_delete_selected();
// The ".dta" that mission_load reads for the record: the edited copy when there is one.
std::string mission_dta_path(const mission* m);

// ---- Destroy list ----

void destroy_list_clear();
void destroy_list_add(int32_t x, int32_t y);
int32_t destroy_list_get(int32_t n, int32_t* x, int32_t* y);
void destroy_list_remove_nearest(int32_t x, int32_t y);
int32_t destroy_list_count();
void destroy_list_apply();
