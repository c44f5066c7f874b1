// The pilot log book: one career record per pilot, up to 30 logs in each of ten user slots, one
// of them the default log "de Fault"; the current log that flights are entered in; the files
// under "log\" ("current.log", "user.%d", "log%d.%d"); rank and medals from the results.
#pragma once
#include <cstdint>

constexpr int32_t LOG_USERS = 10;
constexpr int32_t LOG_FILES = 30;  // log numbers 1..30 per user
constexpr int32_t LOG_MISSION_SLOTS = 500;
constexpr int32_t LOG_CAMPAIGN_SLOTS = 64;
constexpr int32_t LOG_NAME_MAX = 63;
constexpr int32_t LOG_USER_NAME_MAX = 15;

// Mission states: flown without a result (entered at take-off), failure, success, outstanding.
enum : int32_t {
    MISSION_TRIED = 0,
    MISSION_FAILURE = 2,
    MISSION_SUCCESS = 3,
    MISSION_OUTSTANDING = 4
};
enum : int32_t {
    STATUS_UNKNOWN = 0,
    STATUS_IMMORTAL,
    STATUS_ACTIVE,
    STATUS_RETIRED,
    STATUS_INACTIVE,
    STATUS_MIA,
    STATUS_POW,
    STATUS_INJURED,
    STATUS_KIA,
    STATUS_KIT,
    STATUS_DISMISSED,
    STATUS_DEAD
};
// Change flags of the last career update.
enum : uint8_t { LOG_PROMOTED = 1, LOG_MEDAL_1 = 2, LOG_MEDAL_2 = 4, LOG_MEDAL_3 = 8 };

struct log_entry {
    int32_t number, state;
};

struct pilot_log {
    int32_t number;                   // of "log\log%d.%d", 1..30; 0 until first saved
    char name[LOG_NAME_MAX + 1];      // empty: no name
    int32_t callsign;                 // 1..20
    int32_t rank;                     // 0..7
    int32_t status;                   // 0..11
    int32_t total_time, combat_time;  // ticks of 1/200 s
    int32_t missions, successes, failures, outstanding;  // recomputed from the mission list
    int32_t air_kills, ground_kills, friendly_kills, aircraft_lost;
    int32_t medal[3];
    int32_t status_time;  // hours since 1970 of the last status change
    int32_t default_flag;
    log_entry mission_list[LOG_MISSION_SLOTS];  // filled from the first slot without gaps
    int32_t mission_count;
    int32_t campaign_zone, campaign_level, campaign_lives, campaign_seed;
    log_entry campaign_list[LOG_CAMPAIGN_SLOTS];
    int32_t campaign_count;
    int32_t campaigns_won;
    int32_t victory[3];  // war zones 1..3
    uint8_t change_flags;
    pilot_log *next, *prev;
};

extern pilot_log* log_list;
extern pilot_log* log_current;
extern int32_t log_user;
extern char log_user_names[LOG_USERS][LOG_USER_NAME_MAX + 1];
// The current pilot's radio call sign, 1..20.
extern int32_t pilot_callsign;
// The hidden developer mode chosen by the current pilot's name.
extern int32_t special_mode_level;
extern int32_t special_mode_keys;
struct special_name {
    const char* name;
    int32_t level;
};
extern const special_name special_names[14];
// Hours since 1970; tests may set their own clock.
extern int32_t (*log_clock)();

void log_init();
void log_load_user();
void log_read(pilot_log* log, int32_t number);
void log_save(pilot_log* log);
void log_save_all();
pilot_log* log_new();
void log_delete(pilot_log* log);
void log_make_default(pilot_log* log);
void log_select_user(int32_t slot);
pilot_log* log_first();
pilot_log* log_next(pilot_log* log);
void log_sort();
// Releases every log (the list is empty, no log current).
void log_release_all();

void log_set_name(pilot_log* log, const char* text);
const char* log_name(pilot_log* log);
const char* log_display_name(pilot_log* log);
void log_set_callsign(pilot_log* log, int32_t n);
void log_set_rank(pilot_log* log, int32_t r);
void log_set_status(pilot_log* log, int32_t s);
void log_set_status_time(pilot_log* log, int32_t h);
void log_add_total_time(pilot_log* log, int32_t n);
void log_add_combat_time(pilot_log* log, int32_t n);
void log_add_missions(pilot_log* log, int32_t n);
void log_add_successes(pilot_log* log, int32_t n);
void log_add_failures(pilot_log* log, int32_t n);
void log_add_outstanding(pilot_log* log, int32_t n);
void log_add_air_kills(pilot_log* log, int32_t n);
void log_add_ground_kills(pilot_log* log, int32_t n);
void log_add_friendly_kills(pilot_log* log, int32_t n);
void log_add_aircraft_lost(pilot_log* log, int32_t n);
int32_t log_total_time(pilot_log* log);
int32_t log_combat_time(pilot_log* log);
int32_t log_rank(pilot_log* log);
int32_t log_status(pilot_log* log);
int32_t log_missions(pilot_log* log);
int32_t log_successes(pilot_log* log);
int32_t log_outstanding(pilot_log* log);
int32_t log_failures(pilot_log* log);
int32_t log_air_kills(pilot_log* log);
int32_t log_ground_kills(pilot_log* log);
int32_t log_friendly_kills(pilot_log* log);
int32_t log_aircraft_lost(pilot_log* log);
int32_t log_status_time(pilot_log* log);
int32_t log_is_default(pilot_log* log);
int32_t log_campaign_zone(pilot_log* log);
int32_t log_campaign_level(pilot_log* log);
int32_t log_campaign_lives(pilot_log* log);
int32_t log_campaign_seed(pilot_log* log);
const char* log_rank_name(pilot_log* log);
const char* log_rank_short_name(pilot_log* log);
const char* log_status_name(pilot_log* log);
const char* log_status_short_name(pilot_log* log);
// Medal n + 1 for n = 0, 1, 2.
int32_t log_field(pilot_log* log, int32_t n);
void log_set_field(pilot_log* log, int32_t n, int32_t value);
void log_set_campaign_zone(pilot_log* log, int32_t v);
void log_set_campaign_level(pilot_log* log, int32_t v);
void log_set_campaign_lives(pilot_log* log, int32_t v);
void log_set_campaign_seed(pilot_log* log, int32_t v);
void log_campaign_reset(pilot_log* log);
void log_campaign_step(pilot_log* log, int32_t won);
void log_campaign_lose_life(pilot_log* log);
uint8_t log_flags(pilot_log* log);
void log_set_award(pilot_log* log, int32_t zone);
int32_t log_get_award(pilot_log* log, int32_t zone);
int32_t log_hours_now();

void log_add_mission(pilot_log* log, int32_t number);
void log_add_campaign_mission(pilot_log* log, int32_t number);
void log_set_mission_state(pilot_log* log, int32_t number, int32_t state);
void log_set_campaign_mission_state(pilot_log* log, int32_t number, int32_t state);
int32_t log_mission_state(pilot_log* log, int32_t number);
int32_t log_campaign_mission_state(pilot_log* log, int32_t number);

void log_update_career(pilot_log* log);
void log_set_current(pilot_log* log);
void log_set_special_mode(int32_t level);
// A copy of one log's campaign, for the pilot who takes it over.
void log_campaign_stash(pilot_log* log);
void log_campaign_restore(pilot_log* log);

// The current pilot's name, or null when there is none.
const char* log_pilot_name();
