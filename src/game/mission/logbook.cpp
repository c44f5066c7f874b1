// The pilot log book. Logs are read with the bounded cursor: a name without its zero, a list
// without its -1 or a byte after the award list is "Log Corrupt". Every file is written whole
// under a temporary name and renamed.
#include "game/mission/logbook.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "game/mission/missfile.h"
#include "library/debug/debug.h"
#include "library/os/cursor.h"
#include "library/os/file.h"
#include "library/system/memory.h"

// Keeps the pilots of one user slot as a linked list and stores each in a numbered file. log_init
// picks the slot, loads its logs through log_load_user and registers log_save_all for the exit.
// Missions are first added as tried, then given a state, and log_update_career derives counts,
// rank and medals from those lists. log_read and log_save share one byte layout and must change
// together. log_current follows the list, so logs are removed through log_delete or
// log_release_all.
pilot_log* log_list = nullptr;
pilot_log* log_current = nullptr;
int32_t log_user = 0;
char log_user_names[LOG_USERS][LOG_USER_NAME_MAX + 1];
// The radio call sign the speech uses until a pilot is current.
int32_t pilot_callsign = 12;
int32_t special_mode_level = 0;
int32_t special_mode_keys = 0;
// Entry 3 is a character the rename box does not take, so a one-letter name never matches.
const special_name special_names[14] = {
    {"Brenmok", 3}, {"Tilvarch", 5},   {"\x7f", 8},      {"RulkT", 3},     {"Qo Hastefin", 8},
    {"Vox", 3},     {"Lomi Grebs", 3}, {"Tralk Buv", 2}, {"Wimblerax", 3}, {"Fenstrowl", 3},
    {"Kravel", 0},  {"XJV", 0},        {"Nop Kez", 3},   {nullptr, 0}};

namespace {
int32_t clock_hours() {
    // Whole hours since the system clock's epoch, the unit of status_time.
    return static_cast<int32_t>(std::time(nullptr) / 3600);
}

// Full name, then short name. The index is the rank number stored in log files, so moving a row
// would rename the ranks of saved pilots.
const char* const RANK_NAMES[8][2] = {{"Unknown", "Unknown"},       {"Civilian", "Civil"},
                                      {"2nd Lieutenant", "2nd Lt"}, {"1st Lieutenant", "1st Lt"},
                                      {"Captain", "Cptn"},          {"Major", "Major"},
                                      {"Lt Colonel", "Lt Col"},     {"Colonel", "Col"}};
// Indexed by status number in the same way; the table of running times in log_read uses the same
// order.
const char* const STATUS_NAMES[12][2] = {{"Unknown", "Unknown"},      {"Immortal", "Imm"},
                                         {"Active", "Act"},           {"Retired", "Ret"},
                                         {"Inactive", "InA"},         {"Missing In Action", "MIA"},
                                         {"Prisoner Of War", "POW"},  {"Injured", "Inj"},
                                         {"Killed In Action", "KIA"}, {"Killed In Training", "KIT"},
                                         {"Dismissed", "Dis"},        {"Dead", "RIP"}};

// The campaign of a pilot lost in flight, for the next pilot.
struct {
    // Zero until the first stash, so restoring before that gives zone 0, level 0 and no missions.
    int32_t zone, level, lives, seed;
    log_entry entries[LOG_CAMPAIGN_SLOTS];
    int32_t count;
} campaign_stash;

std::string log_file(int32_t user, int32_t number) {
    return "log\\log" + std::to_string(user) + "." + std::to_string(number);
}
std::string user_file(int32_t user) {
    return "log\\user." + std::to_string(user);
}

// The whole file, or empty when it is missing.
std::vector<uint8_t> read_whole(const std::string& name) {
    std::vector<uint8_t> bytes;
    // Checked first, so that a missing file is an ordinary case for the callers.
    if (!file_exists(name.c_str())) return bytes;
    int32_t size = 0;
    void* data = load_variable_file(name.c_str(), &size, __FILE__, __LINE__);
    if (!data) return bytes;
    // Copied into the vector so that the loaded memory can be freed here.
    bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    mem_free(data, __FILE__, __LINE__);
    return bytes;
}

// "%d" and then, when word is given, " %s" cut to max characters, from a small text file.
bool read_number_word(const std::string& name, int32_t* number, char* word, size_t max) {
    // Reads an optional minus sign, digits and perhaps a word. False means that no usable number
    // was found, and then number and word are untouched.
    std::vector<uint8_t> bytes = read_whole(name);
    if (bytes.empty()) return false;
    byte_cursor c(bytes.data(), static_cast<int32_t>(bytes.size()));
    auto blank = [](int ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; };
    while (blank(c.peek())) c.u8();
    int sign = 1;
    if (c.peek() == '-') {
        sign = -1;
        c.u8();
    }
    if (c.peek() < '0' || c.peek() > '9') return false;
    int64_t v = 0;
    while (c.peek() >= '0' && c.peek() <= '9') {
        v = v * 10 + (c.u8() - '0');
        // Checked after each digit, so the 64-bit value cannot overflow. The limit applies before
        // the sign, so -2147483648 is refused too.
        if (v > INT32_MAX) return false;
    }
    *number = static_cast<int32_t>(sign * v);
    if (word) {
        while (blank(c.peek())) c.u8();
        size_t n = 0;
        // Stops at a blank, at the zero save_text writes, or at the end of the data.
        while (c.peek() > 0 && !blank(c.peek())) {
            int ch = c.u8();
            // Letters beyond max are read but dropped; word needs room for max + 1 characters.
            if (n < max) word[n++] = static_cast<char>(ch);
        }
        word[n] = 0;
    }
    return true;
}

void save_text(const std::string& name, const std::string& text) {
    // The folder has to exist before the first save.
    dir_create("log");
    // The text goes with its terminating zero.
    if (!save_file_replacing(name.c_str(), text.c_str(), static_cast<int32_t>(text.size()) + 1,
                             __FILE__, __LINE__))
        fatal_error("Cannot save %s", __FILE__, __LINE__, name.c_str());
}

void put32(std::vector<uint8_t>& b, int32_t v) {
    uint8_t q[4];
    put_le32(q, static_cast<uint32_t>(v));
    b.insert(b.end(), q, q + 4);
}

void corrupt(const std::string& name) {
    fatal_error("Log Corrupt %s", __FILE__, __LINE__, name.c_str());
}

log_entry* find_entry(log_entry* list, int32_t count, int32_t number) {
    // A plain search; the lists are kept in the order of adding, and log_add_mission keeps numbers
    // from appearing twice.
    for (int32_t i = 0; i < count; i++)
        if (list[i].number == number) return &list[i];
    return nullptr;
}
}  // namespace

// A pointer, so that another clock can be put in; it has to count in hours as well.
int32_t (*log_clock)() = clock_hours;

int32_t log_hours_now() {
    return log_clock();
}

// ---- The list ----

pilot_log* log_new() {
    // New logs go to the end of the list. Their number stays 0, meaning no file yet, until
    // log_save or log_load_user gives one.
    pilot_log* log = new pilot_log{};
    if (!log_list) {
        log_list = log;
        return log;
    }
    pilot_log* last = log_list;
    while (last->next) last = last->next;
    last->next = log;
    log->prev = last;
    return log;
}

pilot_log* log_first() {
    return log_list;
}
pilot_log* log_next(pilot_log* log) {
    return log ? log->next : nullptr;
}

namespace {
// Takes the log out of the list without freeing it and without looking at log_current; the callers
// see to both.
void unlink(pilot_log* log) {
    if (log->prev)
        log->prev->next = log->next;
    else
        log_list = log->next;
    if (log->next) log->next->prev = log->prev;
    log->next = log->prev = nullptr;
}
}  // namespace

// Removes the log from the list, memory and disk. A null log is ignored.
void log_delete(pilot_log* log) {
    if (!log) return;
    if (log == log_current) {
        // A neighbour takes over as current while the links still lead to it; the next log is
        // preferred to the previous.
        pilot_log* other = log->next ? log->next : log->prev;
        if (other)
            log_set_current(other);
        else
            log_current = nullptr;
    }
    unlink(log);
    // Number 0 was never saved, so there is no file to delete.
    if (log->number != 0) file_delete(log_file(log_user, log->number).c_str());
    delete log;
}

// Frees the logs but leaves their files, so unsaved changes are lost unless log_save_all ran
// first.
void log_release_all() {
    while (log_list) {
        pilot_log* log = log_list;
        unlink(log);
        delete log;
    }
    log_current = nullptr;
}

void log_make_default(pilot_log* log) {
    log_set_name(log, "de Fault");
    // Rank 6 is given the first time; from then on the flag set below fixes rank and status
    // against log_set_rank and log_set_status.
    if (!log->default_flag) log->rank = 6;
    if (log->status != STATUS_ACTIVE) log->status_time = log_hours_now();
    log->status = STATUS_ACTIVE;
    log->callsign = 12;
    log->default_flag = 1;
}

void log_sort() {
    // Higher rank first, then higher status number, then the name without regard to case.
    auto before = [](const pilot_log* a, const pilot_log* b) {
        if (a->rank != b->rank) return a->rank > b->rank;
        if (a->status != b->status) return a->status > b->status;
        for (size_t i = 0;; i++) {
            int x = std::tolower(static_cast<unsigned char>(a->name[i]));
            int y = std::tolower(static_cast<unsigned char>(b->name[i]));
            if (x != y) return x < y;
            // Equal logs are not "before" each other; otherwise the sort would swap them for ever.
            if (!x) return false;
        }
    };
    // A bubble sort on the links, so pointers to logs, log_current among them, stay good. It ends
    // after a pass without a swap.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (pilot_log* a = log_list; a && a->next; a = a->next) {
            pilot_log* b = a->next;
            if (!before(b, a)) continue;
            // b moves in front of a.
            unlink(b);
            // unlink has already joined a to what followed b, so just the links around b and a
            // remain to be set. a->prev is read here and below before it is overwritten.
            b->prev = a->prev;
            b->next = a;
            if (a->prev)
                a->prev->next = b;
            else
                log_list = b;
            a->prev = b;
            swapped = true;
            // The loop steps to b->next, which is a again, and compares it with its new neighbour.
            a = b;
        }
    }
}

// ---- Fields ----

void log_set_name(pilot_log* log, const char* text) {
    // Cuts to the field's size; null gives an empty name.
    std::snprintf(log->name, sizeof log->name, "%s", text ? text : "");
}
const char* log_name(pilot_log* log) {
    // A nameless log gives null, not an empty string.
    return log && log->name[0] ? log->name : nullptr;
}
// The text lives in one static buffer, so the next call overwrites it. A default log at rank 6
// shows as "Lt Colonel de Fault".
const char* log_display_name(pilot_log* log) {
    static char shown[LOG_NAME_MAX + 32];
    if (log->name[0])
        std::snprintf(shown, sizeof shown, "%s %s", log_rank_name(log), log->name);
    else
        std::snprintf(shown, sizeof shown, "%s", log_rank_name(log));
    return shown;
}
void log_set_callsign(pilot_log* log, int32_t n) {
    log->callsign = n;
    // The log keeps whatever number it is given, but the speech takes it just for the current
    // pilot and from 1 to 20.
    if (log == log_current && n >= 1 && n <= 20) pilot_callsign = n;
}
void log_set_rank(pilot_log* log, int32_t r) {
    // The default pilot's rank stays fixed.
    if (!log->default_flag) log->rank = r;
}
void log_set_status(pilot_log* log, int32_t s) {
    // Setting the status a log already has keeps the old start time, so a running term is not
    // prolonged.
    if (s != log->status) log->status_time = log_hours_now();
    if (!log->default_flag) log->status = s;
}
void log_set_status_time(pilot_log* log, int32_t h) {
    log->status_time = h;
}
void log_add_total_time(pilot_log* log, int32_t n) {
    log->total_time += n;
}
void log_add_combat_time(pilot_log* log, int32_t n) {
    log->combat_time += n;
}
void log_add_missions(pilot_log* log, int32_t n) {
    log->missions += n;
}
void log_add_successes(pilot_log* log, int32_t n) {
    log->successes += n;
}
void log_add_failures(pilot_log* log, int32_t n) {
    log->failures += n;
}
void log_add_outstanding(pilot_log* log, int32_t n) {
    log->outstanding += n;
}
void log_add_air_kills(pilot_log* log, int32_t n) {
    log->air_kills += n;
}
void log_add_ground_kills(pilot_log* log, int32_t n) {
    log->ground_kills += n;
}
void log_add_friendly_kills(pilot_log* log, int32_t n) {
    log->friendly_kills += n;
}
void log_add_aircraft_lost(pilot_log* log, int32_t n) {
    log->aircraft_lost += n;
}
int32_t log_total_time(pilot_log* log) {
    return log->total_time;
}
int32_t log_combat_time(pilot_log* log) {
    return log->combat_time;
}
int32_t log_rank(pilot_log* log) {
    return log->rank;
}
int32_t log_status(pilot_log* log) {
    return log->status;
}
int32_t log_missions(pilot_log* log) {
    return log->missions;
}
int32_t log_successes(pilot_log* log) {
    return log->successes;
}
int32_t log_outstanding(pilot_log* log) {
    return log->outstanding;
}
int32_t log_failures(pilot_log* log) {
    return log->failures;
}
int32_t log_air_kills(pilot_log* log) {
    return log->air_kills;
}
int32_t log_ground_kills(pilot_log* log) {
    return log->ground_kills;
}
int32_t log_friendly_kills(pilot_log* log) {
    return log->friendly_kills;
}
int32_t log_aircraft_lost(pilot_log* log) {
    return log->aircraft_lost;
}
int32_t log_status_time(pilot_log* log) {
    return log->status_time;
}
int32_t log_is_default(pilot_log* log) {
    return log->default_flag;
}
int32_t log_campaign_zone(pilot_log* log) {
    return log->campaign_zone;
}
int32_t log_campaign_level(pilot_log* log) {
    return log->campaign_level;
}
int32_t log_campaign_lives(pilot_log* log) {
    return log->campaign_lives;
}
int32_t log_campaign_seed(pilot_log* log) {
    return log->campaign_seed;
}
// Values outside the tables show entry 0, "Unknown".
const char* log_rank_name(pilot_log* log) {
    return RANK_NAMES[log->rank >= 0 && log->rank < 8 ? log->rank : 0][0];
}
const char* log_rank_short_name(pilot_log* log) {
    return RANK_NAMES[log->rank >= 0 && log->rank < 8 ? log->rank : 0][1];
}
const char* log_status_name(pilot_log* log) {
    return STATUS_NAMES[log->status >= 0 && log->status < 12 ? log->status : 0][0];
}
const char* log_status_short_name(pilot_log* log) {
    return STATUS_NAMES[log->status >= 0 && log->status < 12 ? log->status : 0][1];
}
// Medals by index 0 to 2; other indexes read as 0, and log_set_field ignores them.
int32_t log_field(pilot_log* log, int32_t n) {
    return n >= 0 && n < 3 ? log->medal[n] : 0;
}
void log_set_field(pilot_log* log, int32_t n, int32_t value) {
    if (n >= 0 && n < 3) log->medal[n] = value;
}
void log_set_campaign_zone(pilot_log* log, int32_t v) {
    log->campaign_zone = v;
}
void log_set_campaign_level(pilot_log* log, int32_t v) {
    log->campaign_level = v;
}
void log_set_campaign_lives(pilot_log* log, int32_t v) {
    log->campaign_lives = v;
}
void log_set_campaign_seed(pilot_log* log, int32_t v) {
    log->campaign_seed = v;
}
// A new campaign starts at level 3. Setting the count to 0 empties the campaign list; the career's
// mission list and the victories stay.
void log_campaign_reset(pilot_log* log) {
    log->campaign_zone = 0;
    log->campaign_level = 3;
    log->campaign_lives = 0;
    log->campaign_seed = 0;
    log->campaign_count = 0;
}
// From level 3 a win leads to 4 and a loss to 2. Level 0 is the floor; there is no ceiling here.
void log_campaign_step(pilot_log* log, int32_t won) {
    if (won)
        log->campaign_level++;
    else if (log->campaign_level > 0)
        log->campaign_level--;
}
void log_campaign_lose_life(pilot_log* log) {
    if (log->campaign_lives > 0) log->campaign_lives--;
}
uint8_t log_flags(pilot_log* log) {
    return log->change_flags;
}
void log_set_award(pilot_log* log, int32_t zone) {
    // Zones count from 1, the array from 0. A zone given twice still counts as one victory.
    if (zone >= 1 && zone <= 3) log->victory[zone - 1] = 1;
}
int32_t log_get_award(pilot_log* log, int32_t zone) {
    return zone >= 1 && zone <= 3 ? log->victory[zone - 1] : 0;
}

// ---- Mission lists ----

void log_add_mission(pilot_log* log, int32_t number) {
    // A mission already listed keeps its state, so flying it again does not wipe the earlier
    // result.
    if (!log || find_entry(log->mission_list, log->mission_count, number)) return;
    if (log->mission_count >= LOG_MISSION_SLOTS) {
        fatal_error("Too many missions to log", __FILE__, __LINE__);
        return;
    }
    log->mission_list[log->mission_count++] = {number, MISSION_TRIED};
}
void log_add_campaign_mission(pilot_log* log, int32_t number) {
    if (!log) return;
    // Campaign missions stand in both lists: the career list lasts, the campaign list goes with
    // log_campaign_reset.
    log_add_mission(log, number);
    if (find_entry(log->campaign_list, log->campaign_count, number)) return;
    if (log->campaign_count >= LOG_CAMPAIGN_SLOTS) {
        fatal_error("Too many current campaign missions to log", __FILE__, __LINE__);
        return;
    }
    log->campaign_list[log->campaign_count++] = {number, MISSION_TRIED};
}
namespace {
void set_state(log_entry* list, int32_t count, int32_t number, int32_t state) {
    // The mission must have been added before; an unlisted number is a fatal error rather than a
    // silent loss.
    log_entry* e = find_entry(list, count, number);
    if (!e) {
        fatal_error("Mission not found to log state", __FILE__, __LINE__);
        return;
    }
    e->state = state;
}
int32_t state_of(const log_entry* list, int32_t count, int32_t number) {
    for (int32_t i = 0; i < count; i++)
        if (list[i].number == number) return list[i].state;
    // An unlisted mission reads as 0, without an error.
    return 0;
}
}  // namespace
void log_set_mission_state(pilot_log* log, int32_t number, int32_t state) {
    set_state(log->mission_list, log->mission_count, number, state);
}
void log_set_campaign_mission_state(pilot_log* log, int32_t number, int32_t state) {
    // Sets both lists, so the number must be in both, as log_add_campaign_mission leaves it.
    log_set_mission_state(log, number, state);
    set_state(log->campaign_list, log->campaign_count, number, state);
}
int32_t log_mission_state(pilot_log* log, int32_t number) {
    return state_of(log->mission_list, log->mission_count, number);
}
int32_t log_campaign_mission_state(pilot_log* log, int32_t number) {
    return state_of(log->campaign_list, log->campaign_count, number);
}

// ---- Career ----

void log_update_career(pilot_log* log) {
    // Counted afresh from the mission list, so whatever log_add_missions and its like added is
    // replaced here.
    log->missions = log->successes = log->failures = log->outstanding = 0;
    // The flags tell of this update alone; log_flags has to be read before the next one.
    log->change_flags = 0;
    for (int32_t i = 0; i < log->mission_count; i++) {
        const log_entry& e = log->mission_list[i];
        // Excluded missions stay in the list but do not count towards the career.
        if (mission_number_excluded(e.number)) continue;
        if (e.state == MISSION_OUTSTANDING)
            log->outstanding++;
        else if (e.state == MISSION_SUCCESS)
            log->successes++;
        else if (e.state == MISSION_FAILURE)
            log->failures++;
        else
            continue;
        // Reached for the three finished states; a mission that was merely tried is skipped above.
        log->missions++;
    }
    int32_t won = log->victory[0] + log->victory[1] + log->victory[2];
    log->campaigns_won = won;
    // Each campaign won weighs as much as eight missions: 10 successes, 2 outstanding and 1
    // campaign give 12 + 8 = 20.
    int32_t score = log->successes + log->outstanding + 8 * won;
    // At most one step a time.
    const int32_t steps[5][2] = {{5, 3}, {15, 4}, {30, 5}, {40, 6}, {50, 7}};
    for (const auto& s : steps)
        if (score >= s[0] && log->rank < s[1]) {
            // The first step above the present rank wins. Score 20 at rank 2 gives rank 3, and
            // another update gives 4; rank 5 needs 30. The default log gets the flag but keeps its
            // rank.
            log->change_flags |= LOG_PROMOTED;
            if (!log->default_flag) log->rank = s[1];
            break;
        }
    // The score already holds 8 for each victory: with one won, two more successes reach 10 for
    // the first medal. With two won, 16 + 4 reaches 20 for the second; with three, 24 + 6 reaches
    // 30 for the third.
    const bool earned[3] = {won >= 2 || (won >= 1 && score >= 10),
                            won >= 3 || (won >= 2 && score >= 20),
                            won >= 4 || (won >= 3 && score >= 30)};
    for (int m = 0; m < 3; m++)
        if (earned[m] && !log->medal[m]) {
            // A medal already held is passed over, so it is announced once.
            log->medal[m] = 1;
            // Shifting by m relies on the three medal flags being neighbouring bits in this order.
            log->change_flags |= static_cast<uint8_t>(LOG_MEDAL_1 << m);
        }
}

namespace {
void keys_for_level(int32_t level) {
    // Levels 2 and 3 leave the keys as they were; levels outside 1 to 5 turn them off.
    if (level == 1 || level == 4 || level == 5)
        special_mode_keys = 1;
    else if (level != 2 && level != 3)
        special_mode_keys = 0;
}
}  // namespace

// Makes the log current and derives the call sign and special mode from it. Null just clears the
// pointer and leaves both as they were.
void log_set_current(pilot_log* log) {
    log_current = log;
    if (!log) return;
    // A stored call sign outside 1 to 20 falls back to 12.
    pilot_callsign = log->callsign >= 1 && log->callsign <= 20 ? log->callsign : 12;
    // Without a name there is nothing to look up, and the special mode stays unchanged.
    if (!log->name[0]) return;
    special_mode_level = 0;
    // The row with the null name ends the search. The match is exact, case included, and a name
    // not found leaves level 0.
    for (const special_name* s = special_names; s->name; s++)
        if (std::strcmp(s->name, log->name) == 0) {
            special_mode_level = s->level;
            break;
        }
    keys_for_level(special_mode_level);
}

void log_set_special_mode(int32_t level) {
    special_mode_level = level;
    keys_for_level(level);
}

// Copies the campaign out, so the log may be deleted afterwards. A later stash replaces it.
void log_campaign_stash(pilot_log* log) {
    campaign_stash.zone = log->campaign_zone;
    campaign_stash.level = log->campaign_level;
    campaign_stash.lives = log->campaign_lives;
    campaign_stash.seed = log->campaign_seed;
    campaign_stash.count = log->campaign_count;
    for (int32_t i = 0; i < log->campaign_count; i++)
        campaign_stash.entries[i] = log->campaign_list[i];
}

void log_campaign_restore(pilot_log* log) {
    // Empties the campaign list first, so the stashed missions do not mix with the new pilot's
    // own.
    log_campaign_reset(log);
    log->campaign_zone = campaign_stash.zone;
    log->campaign_level = campaign_stash.level;
    log->campaign_lives = campaign_stash.lives;
    log->campaign_seed = campaign_stash.seed;
    for (int32_t i = 0; i < campaign_stash.count; i++) {
        // Added before the state is set, since an unlisted mission would be fatal. The new pilot's
        // career list gets these missions too.
        log_add_campaign_mission(log, campaign_stash.entries[i].number);
        log_set_campaign_mission_state(log, campaign_stash.entries[i].number,
                                       campaign_stash.entries[i].state);
    }
}

// ---- Files ----

void log_read(pilot_log* log, int32_t number) {
    // The file of the current slot. A missing one counts as corrupt, so callers check that it
    // exists.
    const std::string name = log_file(log_user, number);
    int32_t size = 0;
    void* data = load_variable_file(name.c_str(), &size, __FILE__, __LINE__);
    if (!data) {
        corrupt(name);
        return;
    }
    byte_cursor c(data, size);
    // A lambda, so that each failure inside still comes to the mem_free below.
    bool fine = [&] {
        const char* pilot = c.cstring();
        if (!pilot) return false;
        log_set_name(log, pilot);
        int32_t* fields[] = {&log->callsign,      &log->rank,         &log->status,
                             &log->air_kills,     &log->ground_kills, &log->friendly_kills,
                             &log->aircraft_lost, &log->total_time,   &log->combat_time,
                             &log->status_time,   &log->default_flag, &log->medal[0],
                             &log->medal[1],      &log->medal[2]};
        // The values are added to what the log holds, so the log should come fresh from log_new;
        // reading into a filled one would sum them.
        for (int32_t* f : fields) *f += c.le32s();
        // Pairs of number and state up to a -1, so -1 cannot serve as a mission number.
        for (int32_t n = c.le32s(); c.ok && n != -1; n = c.le32s()) {
            int32_t state = c.le32s();
            // A pair cut off by the end of the file is not added.
            if (!c.ok) break;
            log_add_mission(log, n);
            log_set_mission_state(log, n, state);
        }
        log->campaign_zone = c.le32s();
        log->campaign_level = c.le32s();
        log->campaign_lives = c.le32s();
        log->campaign_seed = c.le32s();
        for (int32_t n = c.le32s(); c.ok && n != -1; n = c.le32s()) {
            int32_t state = c.le32s();
            if (!c.ok) break;
            log_add_campaign_mission(log, n);
            log_set_campaign_mission_state(log, n, state);
        }
        if (!c.ok) return false;
        // A log that ends after its campaign list is accepted; it has no award list.
        if (c.at_end()) return true;
        for (int32_t zone = c.le32s(); c.ok && zone != -1; zone = c.le32s())
            log_set_award(log, zone);
        // The awards must be the last thing in the file.
        return c.ok && c.at_end();
    }();
    mem_free(data, __FILE__, __LINE__);
    if (!fine) {
        corrupt(name);
        return;
    }
    // Timed statuses run out.
    const int32_t hours[12] = {0, 0, 0, 0, 24, 48, 96, 24, 0, 0, 0, 0};
    // A pilot missing since hour 1000 is active again from hour 1048. The sum is made in 64 bits,
    // as the stored time may be near the limit.
    if (log->status >= 0 && log->status < 12 && hours[log->status] > 0 &&
        int64_t{log->status_time} + hours[log->status] <= log_hours_now())
        log_set_status(log, STATUS_ACTIVE);
    // Loading can therefore itself bring a promotion or a medal.
    log_update_career(log);
}

void log_save(pilot_log* log) {
    if (log->number == 0) {
        // The lowest number without a file, from 1. The file is written below at once, so the next
        // new log finds this number taken.
        for (int32_t n = 1; n <= LOG_FILES && log->number == 0; n++)
            if (!file_exists(log_file(log_user, n).c_str())) log->number = n;
        if (log->number == 0) {
            fatal_error("Too Many Logs", __FILE__, __LINE__);
            return;
        }
    }
    // The name goes with its zero, which log_read needs to find its end. The fields that follow
    // must keep the order of the list there.
    std::vector<uint8_t> b(log->name, log->name + std::strlen(log->name) + 1);
    for (int32_t v :
         {log->callsign, log->rank, log->status, log->air_kills, log->ground_kills,
          log->friendly_kills, log->aircraft_lost, log->total_time, log->combat_time,
          log->status_time, log->default_flag, log->medal[0], log->medal[1], log->medal[2]})
        put32(b, v);
    for (int32_t i = 0; i < log->mission_count; i++) {
        put32(b, log->mission_list[i].number);
        put32(b, log->mission_list[i].state);
    }
    // Ends the list; it is written even when the list is empty.
    put32(b, -1);
    for (int32_t v :
         {log->campaign_zone, log->campaign_level, log->campaign_lives, log->campaign_seed})
        put32(b, v);
    for (int32_t i = 0; i < log->campaign_count; i++) {
        put32(b, log->campaign_list[i].number);
        put32(b, log->campaign_list[i].state);
    }
    put32(b, -1);
    // Victories are stored as zone numbers: zones 1 and 3 won give 1, 3 and the closing -1.
    for (int32_t zone = 1; zone <= 3; zone++)
        if (log->victory[zone - 1]) put32(b, zone);
    put32(b, -1);
    dir_create("log");
    const std::string name = log_file(log_user, log->number);
    if (!save_file_replacing(name.c_str(), b.data(), static_cast<int32_t>(b.size()), __FILE__,
                             __LINE__))
        fatal_error("Cannot save %s", __FILE__, __LINE__, name.c_str());
}

void log_save_all() {
    // Remembers the slot for the next start.
    save_text("log\\current.log", std::to_string(log_user));
    for (pilot_log* log = log_list; log; log = log->next) {
        // Saved before the user file is written, since a new log gets its number here.
        log_save(log);
        if (log == log_current)
            save_text(user_file(log_user),
                      std::to_string(log->number) + " " + log_user_names[log_user]);
    }
}

// Fills the list from the current slot; the old logs must have been released first. Afterwards
// there is a default log and a current one.
void log_load_user() {
    int32_t current = 0;
    // File numbers start at 1, so 0 matches no log.
    if (!read_number_word(user_file(log_user), &current, nullptr, 0)) current = 0;
    bool have_default = false;
    for (int32_t n = 1; n <= LOG_FILES; n++) {
        if (!file_exists(log_file(log_user, n).c_str())) continue;
        pilot_log* log = log_new();
        log->number = n;
        log_read(log, n);
        // Set before the check for a second default log, so that log_delete can hand the place to
        // a neighbour if this one goes.
        if (n == current) log_set_current(log);
        if (!log->default_flag) continue;
        // A second default log goes, with its file.
        if (have_default) log_delete(log);
        have_default = true;
    }
    if (!have_default) {
        // A slot without a default log gets one, saved at once. It becomes current even when the
        // user file named another log.
        pilot_log* log = log_new();
        log_make_default(log);
        log_save(log);
        log_set_current(log);
    }
    // Without a usable user file the first log in the list takes the place.
    if (!log_current) log_set_current(log_list);
}

void log_init() {
    int32_t user = 0;
    // An unreadable number or one outside the slots gives slot 0.
    log_user =
        read_number_word("log\\current.log", &user, nullptr, 0) && user >= 0 && user < LOG_USERS
            ? user
            : 0;
    for (int32_t slot = 0; slot < LOG_USERS; slot++) {
        int32_t number = 0;
        // Emptied first, because a missing user file leaves the name untouched. The names of the
        // other slots are read too, ready for when log_select_user changes slot.
        log_user_names[slot][0] = 0;
        read_number_word(user_file(slot), &number, log_user_names[slot], LOG_USER_NAME_MAX);
    }
    log_load_user();
    // Registered after loading, so an exit during loading does not save a half-filled list.
    exit_add_handler(log_save_all);
}

void log_select_user(int32_t slot) {
    if (slot == log_user || slot < 0 || slot >= LOG_USERS) return;
    // The order matters: file names are built from log_user, so the old logs are saved before it
    // changes, and released before the new ones are added to the same list.
    log_save_all();
    log_release_all();
    log_user = slot;
    log_load_user();
}

const char* log_pilot_name() {
    return log_current ? log_name(log_current) : nullptr;
}
