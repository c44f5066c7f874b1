// The three mission file formats: one line splitter and a line handler for each. A tag line
// starts with one ":", a value line belongs to the tag above it; every fault names the file
// and the line.
#include "game/mission/missfile.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/core/state.h"
#include "game/mission/stores.h"
#include "game/weapons/weapons.h"
#include "library/debug/debug.h"
#include "library/os/cursor.h"
#include "library/os/file.h"
#include "library/system/memory.h"
#include "library/system/thread.h"

// Turns the mission text formats into memory and back. Each parse function gives split_lines a
// handler; split_lines looks up tag lines, keeps the latest tag in a line_reader, and passes value
// lines to the handler, which stores them by that tag. The two briefing formats fill a mission
// record that the caller supplies. The data format fills mission_plan and loose globals such as
// the counts, the wind and the pylons, and clears none of them first, so old contents must be
// cleared before a new file is parsed. The writers build a string from the same state with tag
// words that the readers recognise.
mission_world mission_plan;
// Indexed by the COUNT_ constants when read, but written by position 0..4 in mission_write_dta, so
// the order of those constants and of the tag list there must agree.
int32_t mission_counts[5] = {0, 0, 0, 0, 0};
// Ticks since midnight at 200 per second: 720000 make an hour and 12000 a minute, so the initial
// 8640000 is 12:00.
int32_t mission_start_time = 8640000;
int32_t laser_timeout = 0;

namespace {

// Each value is the index of its word in TAG_WORDS, so a word inserted into that table shifts the
// codes after it. Two runs must also stay unbroken: section_of indexes by T_TITLE..T_FAILURE, and
// the gameplay kind is worked out from T_GAMEPLAY_AAA..T_GAMEPLAY_EXTRA.
enum tag : int32_t {
    T_UNKNOWN = 0,
    T_EOF = 1,
    T_TITLE = 2,
    T_DESCRIPTION = 3,
    T_BRIEFING = 4,
    T_PARA = 5,
    T_FAILURE = 16,
    T_GAME_FLOW = 17,
    T_WAR_ZONE = 18,
    T_CAMPAIGN_LEVEL = 19,
    T_TASK = 20,
    T_USER_TASK = 21,
    T_SIDE = 22,
    T_TASK_TYPE = 23,
    T_BATTLE_CELL = 24,
    T_DRONE = 25,
    T_DRONE_TYPE = 26,
    T_FORMATION_TYPE = 27,
    T_DRONE_START = 28,
    T_KILL_FAILURE = 29,
    T_KILL_SUCCESS = 30,
    T_KILL_OUTSTANDING = 31,
    T_WAYPOINT = 32,
    T_START_WAYPOINT = 33,
    T_WIND_DIRECTION = 45,
    T_WIND_SPEED = 46,
    T_WEATHER_CONDITION = 47,
    T_INFINITE_WEAPONS = 49,
    T_LASER_TIMEOUT = 53,
    T_TIME = 54,
    T_WEAPON = 62,
    T_GUN = 63,
    T_GAMEPLAY = 72,
    T_GAMEPLAY_SIDES = 73,
    T_GAMEPLAY_AAA = 74,
    T_GAMEPLAY_EXTRA = 81,
    T_FAILURE_COUNT = 82,
    T_OUTSTANDING_COUNT = 84,
    T_DESTROY = 85,
    T_LASER_DESIGNATED = 86,
    T_DRONE_CARGO = 87,
    T_DRONE_ONBOARD = 88,
    T_DRONE_NOTIFY = 89,
    T_DRONE_EXPLODE = 90,
    T_DRONE_UNARMED = 91,
    T_HUMANS_LOADED_COUNT = 92,
    T_HUMANS_DEPLOYED_COUNT = 93,
};

// Tag words by code; code 67 has none.
const char* const TAG_WORDS[MISSION_TAG_COUNT] = {"UNKNOWN",
                                                  "EOF",
                                                  "TITLE",
                                                  "DESCRIPTION",
                                                  "BRIEFING",
                                                  "PARA",
                                                  "HIT X",
                                                  "HIT Y",
                                                  "HIT Z",
                                                  "MISS X",
                                                  "MISS Y",
                                                  "MISS Z",
                                                  "HIT EXTRA",
                                                  "HIT KEEP",
                                                  "OUTSTANDING",
                                                  "SUCCESS",
                                                  "FAILURE",
                                                  "GAME FLOW",
                                                  "WAR ZONE",
                                                  "CAMPAIGN LEVEL",
                                                  "TASK",
                                                  "USER TASK",
                                                  "SIDE",
                                                  "TASK TYPE",
                                                  "BATTLE CELL",
                                                  "DRONE",
                                                  "DRONE TYPE",
                                                  "FORMATION TYPE",
                                                  "DRONE START",
                                                  "KILL FAILURE",
                                                  "KILL SUCCESS",
                                                  "KILL OUTSTANDING",
                                                  "WAYPOINT",
                                                  "START WAYPOINT",
                                                  "ALLIED CAP",
                                                  "ENEMY CAP",
                                                  "ALLIED AWACS",
                                                  "ENEMY AWACS",
                                                  "ALLIED GROUND",
                                                  "ENEMY GROUND",
                                                  "OBJECTS TO DESTROY",
                                                  "TIME LIMIT",
                                                  "GLOBAL TIME OUT",
                                                  "ALLIED SKILL",
                                                  "ENEMY SKILL",
                                                  "WIND DIRECTION",
                                                  "WIND SPEED",
                                                  "WEATHER CONDITION",
                                                  "NO COLLISIONS",
                                                  "INFINITE WEAPONS",
                                                  "INFINITE FUEL",
                                                  "FIXED MIN WEIGHT",
                                                  "NO FIRE",
                                                  "LASER TIMEOUT",
                                                  "TIME",
                                                  "START AIRBORNE",
                                                  "START AIRBORNE POSITION",
                                                  "START AIRBORNE SPEED",
                                                  "START AIRBORNE AUTOPILOT",
                                                  "START AIRBORNE WAYPOINT",
                                                  "START AIRBORNE AUTOTRACK",
                                                  "START AIRBORNE AUTOTARGET",
                                                  "WEAPON",
                                                  "GUN",
                                                  "END AIRBORNE",
                                                  "END AIRBORNE AREA",
                                                  "OBJECTS FOR X",
                                                  nullptr,
                                                  "OBJECTS FOR Z",
                                                  "EXTRA TARGETS",
                                                  "OBJECTS NEVER DESTROYED",
                                                  "OBJECTS ALSO DESTROYED",
                                                  "GAMEPLAY",
                                                  "GAMEPLAY SIDES",
                                                  "GAMEPLAY AAA",
                                                  "GAMEPLAY SAM",
                                                  "GAMEPLAY TANKS",
                                                  "GAMEPLAY APC",
                                                  "GAMEPLAY RECON",
                                                  "GAMEPLAY LASER",
                                                  "GAMEPLAY KEEP",
                                                  "GAMEPLAY EXTRA",
                                                  "FAILURE COUNT",
                                                  "SUCCESS COUNT",
                                                  "OUTSTANDING COUNT",
                                                  "DESTROY",
                                                  "LASER DESIGNATED",
                                                  "DRONE CARGO",
                                                  "DRONE ONBOARD",
                                                  "DRONE NOTIFY",
                                                  "DRONE EXPLODE",
                                                  "DRONE UNARMED",
                                                  "HUMANS LOADED COUNT",
                                                  "HUMANS DEPLOYED COUNT"};

// The words of the writer, in its mixed case.
const char* const GAMEPLAY_WORDS[GAMEPLAY_KINDS + 1] = {"",      "AAA",   "SAM",  "Tanks", "APC",
                                                        "Recon", "Laser", "Keep", "Extra"};

// Expects the word in capitals and without trailing blanks, as split_lines prepares it. The null
// test must come first, because a std::string can't be compared with a null pointer.
int32_t tag_of(const std::string& word) {
    for (int32_t i = 0; i < MISSION_TAG_COUNT; i++)
        if (TAG_WORDS[i] && word == TAG_WORDS[i]) return i;
    return T_UNKNOWN;
}

// Shared by split_lines, which advances it, and the handlers, which read the tag and may set stop
// through reader_fail.
struct line_reader {
    // Borrowed from the caller and used in messages only; it must live as long as the parse.
    const char* name;
    int32_t line;  // 1-based number of the line being handled
    // Code of the latest tag line, kept across its value lines, so one tag can head a whole list.
    // It is T_UNKNOWN before the first tag and after a word that is not in the table.
    int32_t tag;
    bool stop;  // after EOF or a fault
};

template <class... A>
void reader_fail(line_reader& r, const char* format, A... args) {
    if (r.stop) return;
    r.stop = true;
    std::string f = std::string(format) + " in %s line %d";
    fatal_error(f.c_str(), __FILE__, __LINE__, args..., r.name, r.line);
}

// Splits the text into lines (a last line without its line feed is not read), turns tabs into
// blanks, drops carriage returns and empty lines, and hands each to the handler with the tag
// line's word already looked up.
template <class Handler>
void split_lines(line_reader& r, const char* text, int32_t size, bool comments, Handler handle) {
    byte_cursor c(text, size);
    const char* at;
    int32_t n;
    r.line = 0;
    r.tag = T_UNKNOWN;
    r.stop = false;
    std::string line;
    while (!r.stop && c.line(&at, &n)) {
        // Counted before any line is skipped, so that the number in a message matches the file,
        // with empty lines and comments included.
        r.line++;
        line.clear();
        for (int32_t i = 0; i < n; i++) {
            char ch = at[i];
            if (ch == '\r') continue;
            line += ch == '\t' ? ' ' : ch;
        }
        // Must come before the tests of line[0]. A line that holds only blanks is not empty and
        // still reaches the handler.
        if (line.empty()) continue;
        if (comments && line[0] == '#') continue;
        // A line that starts with "::" is passed on as a value line with both colons kept. A lone
        // ":" counts as a tag line with an empty word and so becomes T_UNKNOWN.
        if (line[0] == ':' && (line.size() < 2 || line[1] != ':')) {
            std::string word = line.substr(1);
            while (!word.empty() && word.back() == ' ') word.pop_back();
            // Makes tag words independent of case, which the writers rely on: they write ":Drone
            // cargo", while the table holds "DRONE CARGO". The line given to the handler keeps its
            // own case.
            for (char& ch : word)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            r.tag = tag_of(word);
            // The handler sees the EOF tag too, before the loop is stopped; whatever follows that
            // line is never read.
            handle(r, true, line);
            if (r.tag == T_EOF) r.stop = true;
        } else {
            handle(r, false, line);
        }
        thread_yield_if_due();
    }
}

// Numbers as the C reader's "%d" with the literal separators of the format; a number that is
// missing reads as 0. Whitespace in the format takes any run of blanks.
void scan_numbers(const std::string& s, const char* format, int32_t* out, int count) {
    // Zeroed up front, so that the early returns below leave the remaining numbers at 0: "5"
    // scanned with "d,d,d" gives 5, 0, 0.
    for (int i = 0; i < count; i++) out[i] = 0;
    size_t at = 0;
    int k = 0;
    for (const char* f = format; *f && k < count; f++) {
        // A "d" in the format stands for one number, with no percent sign, and accepts blanks in
        // front of it.
        if (*f == 'd') {
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) at++;
            int sign = 1;
            if (at < s.size() && (s[at] == '-' || s[at] == '+')) sign = s[at++] == '-' ? -1 : 1;
            // Also reached by a sign without digits, so "-" reads as 0 and ends the scan.
            if (at >= s.size() || !std::isdigit(static_cast<unsigned char>(s[at]))) return;
            int64_t v = 0;
            while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
                // Digits past this bound are consumed but no longer added. The value then stays
                // far below the 64-bit limit and yet above the 32-bit one, so a number of 30
                // digits ends up as INT32_MAX instead of wrapping round.
                if (v < INT64_C(1) << 40) v = v * 10 + (s[at] - '0');
                at++;
            }
            v *= sign;
            // Out-of-range values saturate, so that the range checks see them.
            out[k++] = static_cast<int32_t>(v > INT32_MAX   ? INT32_MAX
                                            : v < INT32_MIN ? INT32_MIN
                                                            : v);
        } else if (*f == ' ') {
            while (at < s.size() && std::isspace(static_cast<unsigned char>(s[at]))) at++;
        } else {
            // A separator that doesn't match ends the scan: "7;30" read with "d:d" gives 7 and 0.
            if (at >= s.size() || s[at] != *f) return;
            at++;
        }
    }
}
int32_t one_number(const std::string& s) {
    int32_t v;
    scan_numbers(s, "d", &v, 1);
    return v;
}

// The result comes from new[] and must be released with delete[], as text_append does.
char* copy_string(const std::string& s) {
    char* p = new char[s.size() + 1];
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// Appends a line to a record's text: by a line feed, or by a blank unless the text ends in one.
void text_append(char*& text, const std::string& line, bool by_line_feed) {
    // The pointer must be null or hold text from new[], since the old buffer is freed and
    // replaced. A null text takes the first line as it is, with no separator in front. A text that
    // ends in a line feed gets no blank either, so "abc\n" followed by "def" becomes "abc\ndef".
    if (!text) {
        text = copy_string(line);
        return;
    }
    std::string s = text;
    if (by_line_feed)
        s += '\n';
    else if (!s.empty() && s.back() != ' ' && s.back() != '\n')
        s += ' ';
    s += line;
    delete[] text;
    text = copy_string(s);
}

// Returns the address of the record's text pointer, so that text_append can replace the buffer.
// The array runs in tag order from T_TITLE, so tag 6 picks entry 4, hit_x. T_PARA has a null entry
// because it is no section of its own.
char** section_of(mission* m, int32_t tag) {
    char** sections[] = {&m->title,     &m->description, &m->briefing,    nullptr,     &m->hit_x,
                         &m->hit_y,     &m->hit_z,       &m->miss_x,      &m->miss_y,  &m->miss_z,
                         &m->hit_extra, &m->hit_keep,    &m->outstanding, &m->success, &m->failure};
    return tag >= T_TITLE && tag <= T_FAILURE ? sections[tag - T_TITLE] : nullptr;
}

}  // namespace

// Appends to the texts already in the record, so their pointers must be null or own a new[] buffer
// on entry. The record owns the results and keeps nothing of the input text.
void mission_parse_txt(const char* name, const char* text, int32_t size, mission* m) {
    line_reader r{name, 0, 0, false};
    // Kept apart from r.tag because a PARA line changes r.tag but must not end the description it
    // stands in.
    int32_t section = T_UNKNOWN;
    split_lines(r, text, size, false, [&](line_reader& r, bool tag_line, const std::string& s) {
        if (tag_line) {
            if (r.tag == T_PARA) {
                // Adds a line feed to the description, and the next line then joins on without a
                // blank. With no description yet it becomes an empty string, so a PARA at the very
                // start adds no line feed. In other sections the tag has no effect.
                if (section == T_DESCRIPTION) text_append(m->description, "", true);
                return;
            }
            section = r.tag;
            return;
        }
        // Null for text that stands before the first tag or under a word that names no section;
        // either one is a fault.
        char** to = section_of(m, section);
        if (!to) {
            reader_fail(r, "Tag Not Defined %d", section);
            return;
        }
        // The briefing keeps its line breaks, while the lines of the other sections are joined
        // into running text.
        text_append(*to, s, section == T_BRIEFING);
    });
}

// Reads the three numbers without a range check. If a tag has several value lines the last one
// wins, and a value under a different tag is a fault.
void mission_parse_mis(const char* name, const char* text, int32_t size, mission* m) {
    line_reader r{name, 0, 0, false};
    split_lines(r, text, size, false, [&](line_reader& r, bool tag_line, const std::string& s) {
        if (tag_line) return;
        switch (r.tag) {
            case T_GAME_FLOW:
                m->game_flow = one_number(s);
                break;
            case T_WAR_ZONE:
                m->war_zone = one_number(s);
                break;
            case T_CAMPAIGN_LEVEL:
                m->campaign_level = one_number(s);
                break;
            default:
                reader_fail(r, "Tag Not Defined %d", r.tag);
                break;
        }
    });
}

namespace {

// The task and drone that value lines apply to. Both point into the growing lists of mission_plan,
// so they are taken afresh after each push_back, which may move the elements.
struct dta_state {
    mission_task* task = nullptr;
    mission_drone* drone = nullptr;
};

// Both bounds are allowed values. On a fault the parse stops and the caller must leave the field
// untouched.
bool check_range(line_reader& r, const char* what, int32_t v, int32_t lo, int32_t hi) {
    if (v >= lo && v <= hi) return true;
    reader_fail(r, "%s %d is outside %d..%d", what, v, lo, hi);
    return false;
}

// Puts a point into the first free slot of its map sector. A sector is 1 << 22 units wide and the
// map has 64 by 64 of them: x = 10000000 lies in column 2 and is stored as 9999872, a multiple of
// 256. Points off the map, and points for a sector whose slots of that kind are taken, are dropped
// without a message.
void add_gameplay_object(int32_t kind, int32_t x, int32_t y) {
    int32_t sx = x >> 22, sy = y >> 22;
    if (x < 0 || y < 0 || sx > 63 || sy > 63) return;  // off the map
    gameplay_point* slots = mission_plan.gameplay.slots[sx][sy][kind];
    for (int32_t i = 0; i < GAMEPLAY_SLOTS[kind]; i++)
        if (!slots[i].used) {
            // Whole feet.
            slots[i] = {1, x & ~255, y & ~255};
            return;
        }
}

// Guards the tags that belong to a drone: one that comes before the task's first ":Drone" is a
// fault, not a write through a null pointer.
bool need_drone(line_reader& r, dta_state& st) {
    if (st.drone) return true;
    reader_fail(r, "No drone for tag %d", r.tag);
    return false;
}
bool need_task(line_reader& r, dta_state& st) {
    if (st.task) return true;
    reader_fail(r, "No task for tag %d", r.tag);
    return false;
}

// Handles the tags that act on their own line. The rest fall to the default and take effect only
// through their value lines, so a heading with nothing under it changes nothing.
void dta_tag_line(line_reader& r, dta_state& st) {
    switch (r.tag) {
        case T_TASK:
            mission_plan.tasks.push_back({});
            st.task = &mission_plan.tasks.back();
            // Without this, a drone tag placed before the new task's first ":Drone" would change a
            // drone of the previous task.
            st.drone = nullptr;
            break;
        case T_USER_TASK:
            // Marks the task opened last, so the tag has to follow its ":Task" line. If several
            // tasks carry it, the last one counts.
            if (need_task(r, st))
                mission_plan.user_task = static_cast<int32_t>(mission_plan.tasks.size()) - 1;
            break;
        case T_DRONE:
            if (!need_task(r, st)) break;
            st.task->drones.push_back({});
            st.drone = &st.task->drones.back();
            // Means that no type has been given; 0 can't serve for that, as it is a valid type.
            st.drone->object_type = -1;
            break;
        case T_KILL_FAILURE:
            if (need_drone(r, st)) st.drone->kill_failure = 1;
            break;
        case T_KILL_SUCCESS:
            if (need_drone(r, st)) st.drone->kill_success = 1;
            break;
        case T_KILL_OUTSTANDING:
            if (need_drone(r, st)) st.drone->kill_outstanding = 1;
            break;
        case T_LASER_DESIGNATED:
            if (need_drone(r, st)) st.drone->laser_designated = 1;
            break;
        default:
            break;
    }
}

void dta_value_line(line_reader& r, dta_state& st, const std::string& s) {
    // Sized for the longest line, the 19 numbers of a waypoint.
    int32_t v[19];
    int32_t tag = r.tag;
    // Handled ahead of the switch because the eight tags differ only in kind: AAA, code 74,
    // becomes kind 1 and Extra, code 81, becomes kind 8. Kinds start at 1, as in GAMEPLAY_WORDS.
    if (tag >= T_GAMEPLAY_AAA && tag <= T_GAMEPLAY_EXTRA) {
        scan_numbers(s, "d,d", v, 2);
        add_gameplay_object(tag - T_GAMEPLAY_AAA + 1, v[0], v[1]);
        return;
    }
    switch (tag) {
        case T_SIDE:
            if (need_task(r, st) && check_range(r, "Side", one_number(s), 0, 3))
                st.task->side = one_number(s);
            break;
        case T_TASK_TYPE:
            if (need_task(r, st) && check_range(r, "Task type", one_number(s), 0, 22))
                st.task->type = one_number(s);
            break;
        case T_BATTLE_CELL:
            if (need_task(r, st) && check_range(r, "Battle cell", one_number(s), 0, 4))
                st.task->battle_cell = one_number(s);
            break;
        case T_DRONE_TYPE:
            if (need_drone(r, st) && check_range(r, "Drone type", one_number(s), 0, 1216)) {
                st.drone->object_type = one_number(s);
                // The later line decides: a type clears a formation set before it, while a
                // formation leaves the type alone. The writer looks at the formation first and
                // then leaves the type out.
                st.drone->formation = 0;
            }
            break;
        case T_FORMATION_TYPE:
            if (need_drone(r, st) && check_range(r, "Formation", one_number(s), 0, 161))
                st.drone->formation = one_number(s);
            break;
        case T_DRONE_START:
            if (!need_drone(r, st)) break;
            // Goes straight into the drone without a range check; numbers missing at the end of
            // the line become 0.
            scan_numbers(s, "d,d,d,d,d,d,d", st.drone->start, 7);
            st.drone->has_start = 1;
            break;
        case T_START_WAYPOINT:
            if (need_drone(r, st)) st.drone->start_waypoint = one_number(s);
            break;
        case T_WAYPOINT: {
            if (!need_drone(r, st)) break;
            scan_numbers(s, "d,d,d,d,d,d,d,d,d,d,d,d,d,d,d,d,d,d,d", v, 19);
            if (!check_range(r, "Waypoint type", v[0], 0, 17)) break;
            // Numbers 9 to 16 are the eight target classes. The fault leaves by return, because a
            // break would only end this loop and the waypoint would still be added.
            for (int i = 9; i < 17; i++)
                if (!check_range(r, "Target class", v[i], 0, 16)) return;
            // A full route is not a fault: the waypoint is dropped with a note on stderr and the
            // parse goes on.
            if (st.drone->waypoints.size() >= 39) {
                std::fprintf(stderr, "%s line %d: the route is full, the waypoint is dropped\n",
                             r.name, r.line);
                break;
            }
            mission_waypoint w;
            // Copies as many bytes as the waypoint holds, so the local array must never be shorter
            // than w.v.
            std::memcpy(w.v, v, sizeof w.v);
            st.drone->waypoints.push_back(w);
            break;
        }
        case T_DRONE_CARGO:
            if (need_drone(r, st)) st.drone->cargo = one_number(s);
            break;
        case T_DRONE_ONBOARD:
            if (need_drone(r, st)) st.drone->onboard = one_number(s);
            break;
        case T_DRONE_NOTIFY:
            if (need_drone(r, st)) st.drone->notify = one_number(s);
            break;
        case T_DRONE_EXPLODE:
            // Only the lowest bit counts, so 3 sets the flag and 2 clears it.
            if (need_drone(r, st)) st.drone->explode = one_number(s) & 1;
            break;
        case T_DRONE_UNARMED:
            if (need_drone(r, st)) st.drone->unarmed = one_number(s) & 1;
            break;
        case T_WEAPON:
            // The order in the file is pylon, weapon, count. An unknown pylon is skipped without a
            // message. A short line such as "3" has count 0 and so empties pylon 3.
            scan_numbers(s, "d,d,d", v, 3);
            if (v[0] < 0 || v[0] >= PYLON_COUNT) break;
            // The allowed counts cover weapons 0..25 only: 26 and above empty the pylon.
            if (v[2] >= 1 && v[2] <= PAYLOAD_MAX_STORES && v[1] >= 0 && v[1] < PAYLOAD_WEAPONS) {
                pylon_set_count(v[0], v[2], v[1]);
                pylon_set_weapon(v[0], v[1]);
            } else {
                pylon_set_count(v[0], 0, PAYLOAD_NONE);
                pylon_set_weapon(v[0], PAYLOAD_NONE);
            }
            break;
        case T_GUN:
            mission_plan.gun_rounds = one_number(s);
            break;
        case T_WIND_DIRECTION:
            // A degree is 11930465 units, 2^32 / 360 rounded, so that the full circle fills 32
            // bits. The product is unsigned because it must be free to wrap: 180 degrees gives
            // 2147483700, which is more than a signed int32_t can hold, and -90 lands on the same
            // bearing as 270.
            wind_direction = static_cast<int32_t>(static_cast<uint32_t>(one_number(s)) * 11930465u);
            break;
        case T_WIND_SPEED:
            wind_speed = one_number(s);
            break;
        case T_WEATHER_CONDITION:
            weather_condition = one_number(s);
            break;
        case T_INFINITE_WEAPONS:
            unlimited_weapons = one_number(s);
            break;
        case T_LASER_TIMEOUT:
            laser_timeout = one_number(s);
            break;
        case T_TIME:
            scan_numbers(s, "d:d", v, 2);
            // The time changes only if both numbers pass: "7:30" gives 7 * 720000 + 30 * 12000 =
            // 5400000.
            if (check_range(r, "Hour", v[0], 0, 23) && check_range(r, "Minute", v[1], 0, 59))
                mission_start_time = v[0] * 720000 + v[1] * 12000;
            break;
        case T_GAMEPLAY:
            // The bare ":Gameplay" tag is a heading for the gameplay tags that follow, so a value
            // line directly under it is a fault.
            reader_fail(r, "Gameplay should have no data");
            break;
        case T_GAMEPLAY_SIDES:
            // A comma stands between the sector's coordinates and a blank before the side, as in
            // "12,40 1". Sectors that the file doesn't name keep the side they already had.
            scan_numbers(s, "d,d d", v, 3);
            if (check_range(r, "Sector x", v[0], 0, 63) &&
                check_range(r, "Sector y", v[1], 0, 63) &&
                check_range(r, "Sector side", v[2], 0, 3))
                mission_plan.gameplay.side[v[0]][v[1]] = static_cast<int8_t>(v[2]);
            break;
        case T_FAILURE_COUNT:
            mission_counts[COUNT_FAILURE] = one_number(s);
            break;
        case 83:
            mission_counts[COUNT_SUCCESS] = one_number(s);
            break;
        case T_OUTSTANDING_COUNT:
            mission_counts[COUNT_OUTSTANDING] = one_number(s);
            break;
        case T_HUMANS_LOADED_COUNT:
            mission_counts[COUNT_HUMANS_LOADED] = one_number(s);
            break;
        case T_HUMANS_DEPLOYED_COUNT:
            mission_counts[COUNT_HUMANS_DEPLOYED] = one_number(s);
            break;
        case T_DESTROY:
            // Each value line adds one pair to the destroy list; pairs from before the parse are
            // not removed here.
            scan_numbers(s, "d,d", v, 2);
            destroy_list_add(v[0], v[1]);
            break;
        default:
            break;  // recognised tags without effect, and unknown ones
    }
}

}  // namespace

// The only format in which a line starting with "#" is a comment. Tasks are appended to
// mission_plan.tasks, so a second parse without a clear adds to the first. The task and drone in
// hand last for this one call.
void mission_parse_dta(const char* name, const char* text, int32_t size) {
    line_reader r{name, 0, 0, false};
    dta_state st;
    split_lines(r, text, size, true, [&](line_reader& r, bool tag_line, const std::string& s) {
        if (tag_line)
            dta_tag_line(r, st);
        else
            dta_value_line(r, st, s);
    });
}

namespace {
// The whole file (read under the CD-ROM path too), or a fatal error with the message.
std::string read_mission_file(const char* path, const char* unreadable) {
    // The loaded buffer is copied by its length, so it needs no terminating zero, and is then
    // given back through mem_free. After a failed load the empty string gives the parser no lines
    // to handle.
    int32_t size = 0;
    void* data = load_variable_file(path, &size, __FILE__, __LINE__);
    if (!data) {
        fatal_error(unreadable, __FILE__, __LINE__, path);
        return std::string();
    }
    std::string text(static_cast<const char*>(data), static_cast<size_t>(size));
    mem_free(data, __FILE__, __LINE__);
    return text;
}
}  // namespace

// The path also serves as the name in fault messages. The text may go when this returns, because
// the parser copies what it keeps into the record.
void mission_read_txt(const char* path, mission* m) {
    std::string t = read_mission_file(path, "Couldn't find mission text file %s");
    mission_parse_txt(path, t.data(), static_cast<int32_t>(t.size()), m);
}
void mission_read_mis(const char* path, mission* m) {
    std::string t = read_mission_file(path, "Couldn't find mission briefing file %s");
    mission_parse_mis(path, t.data(), static_cast<int32_t>(t.size()), m);
}
std::string mission_read_dta_text(const char* path);
// Only loads the text and leaves mission_plan alone; storing it takes a separate call to
// mission_parse_dta.
std::string mission_read_dta_text(const char* path) {
    return read_mission_file(path, "Couldn't find mission data file %s");
}

// ---- Writers ----

namespace {
// The format must take exactly one int and come to at most 31 characters, since snprintf cuts off
// the rest; "%d\n" needs 12 for the longest number.
void put(std::string& s, const char* format, int32_t a) {
    char b[32];
    std::snprintf(b, sizeof b, format, a);
    s += b;
}
// The ":Drone" line must come first, because the reader applies the tags after it to the drone
// opened last.
void put_drone(std::string& s, const mission_drone& d) {
    s += ":Drone\n";
    if (d.formation != 0) {
        s += ":Formation Type\n";
        put(s, "%d\n", d.formation);
    } else {
        s += ":Drone Type\n";
        // An unset type of -1 is written as 0, since the reader rejects numbers below 0.
        put(s, "%d\n", d.object_type < 0 ? 0 : d.object_type);
    }
    if (d.kill_failure) s += ":Kill Failure\n";
    if (d.laser_designated) s += ":Laser Designated\n";
    if (d.kill_success) s += ":Kill Success\n";
    if (d.kill_outstanding) s += ":Kill Outstanding\n";
    if (d.start_waypoint != 0) {
        s += ":Start Waypoint\n";
        put(s, "%d\n", d.start_waypoint);
    }
    s += ":Waypoint\n";
    for (const mission_waypoint& w : d.waypoints) {
        // One waypoint makes one line of 18 numbers, with a comma after the first 17 and the line
        // feed after the last.
        for (int i = 0; i < 18; i++) put(s, i < 17 ? "%d," : "%d\n", w.v[i]);
    }
    const struct {
        const char* tag;
        int32_t value;
    } extras[] = {{":Drone cargo\n", d.cargo},
                  {":Drone onboard\n", d.onboard},
                  {":Drone notify\n", d.notify}};
    for (const auto& e : extras)
        if (e.value != 0) {
            s += e.tag;
            put(s, "%d\n", e.value);
        }
    if (d.explode) s += ":Drone explode\n1\n";
    if (d.unarmed) s += ":Drone unarmed\n1\n";
}
// ":User Task" must come after ":Task", as the reader marks the task opened last. A battle cell of
// 0 is left out.
void put_task(std::string& s, const mission_task& t, bool user) {
    s += ":Task\n";
    if (user) s += ":User Task\n";
    s += ":Side\n";
    put(s, "%d\n", t.side);
    s += ":Task Type\n";
    put(s, "%d\n", t.type);
    if (t.battle_cell != 0) {
        s += ":Battle Cell\n";
        put(s, "%d\n", t.battle_cell);
    }
    for (const mission_drone& d : t.drones) put_drone(s, d);
}
}  // namespace

std::string mission_write_dta() {
    std::string s;
    const mission_world& w = mission_plan;
    // The user's task goes first and the rest follow in their own order, so task numbers can
    // change over a write and a read: tasks A, B, C with user_task 1 come back as B, A, C with
    // user_task 0. An index outside the list just writes the tasks in order, none of them marked.
    if (w.user_task >= 0 && w.user_task < static_cast<int32_t>(w.tasks.size()))
        put_task(s, w.tasks[w.user_task], true);
    for (int32_t i = 0; i < static_cast<int32_t>(w.tasks.size()); i++)
        if (i != w.user_task) put_task(s, w.tasks[i], false);
    s += ":Gameplay\n:Gameplay Sides\n";
    char b[64];
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++)
            if (w.gameplay.side[x][y] != 3) {
                // Side 3 is left out of the file and the reader doesn't fill it in, so the side
                // table must already hold 3 throughout for a read to restore the same map.
                std::snprintf(b, sizeof b, "%d,%d %d\n", x, y, w.gameplay.side[x][y]);
                s += b;
            }
    for (int32_t kind = 1; kind <= GAMEPLAY_KINDS; kind++) {
        s += std::string(":Gameplay ") + GAMEPLAY_WORDS[kind] + "\n";
        // The slot is the outer loop, so within a sector lower slots are written earlier. The
        // reader fills the first free slot, which keeps the points of a sector in their order.
        for (int32_t slot = 0; slot < GAMEPLAY_SLOTS[kind]; slot++)
            for (int32_t y = 0; y < 64; y++)
                for (int32_t x = 0; x < 64; x++) {
                    const gameplay_point& p = w.gameplay.slots[x][y][kind][slot];
                    if (!p.used) continue;
                    std::snprintf(b, sizeof b, "%d,%d\n", p.x, p.y);
                    s += b;
                }
    }
    s += ":Weapon\n";
    // Each pylon gets a line, even one with count 0, which the reader empties. Reading the file
    // therefore replaces the whole load and doesn't add to it.
    for (int32_t p = 0; p < PYLON_COUNT; p++) {
        std::snprintf(b, sizeof b, "%d,%d,%d\n", p, pylon_weapon(p), pylon_count(p));
        s += b;
    }
    s += ":Gun\n";
    put(s, "%d\n", w.gun_rounds);
    s += ":Laser Timeout\n";
    put(s, "%d\n", laser_timeout);
    s += ":Wind Speed\n";
    put(s, "%d\n", wind_speed);
    // To the nearest degree, so that a direction read and written back stays the same.
    auto degrees = static_cast<int32_t>(
        ((uint64_t{static_cast<uint32_t>(wind_direction)} + 11930465 / 2) / 11930465) % 360);
    s += ":Wind Direction\n";
    // Half a degree is added in 64 bits, so that directions just below the full circle don't wrap
    // before the division; they come to 360, which the remainder turns into 0. A stored 2147483700
    // gives 180 again, and a file's -90 is written as 270.
    put(s, "%d\n", degrees);
    s += ":Weather Condition\n";
    put(s, "%d\n", weather_condition);
    // Undoes the sum made on reading: 5400000 gives "7:30". Ticks short of a full minute are
    // dropped, and minutes have no leading zero, so five past seven is "7:5", which reads back the
    // same.
    std::snprintf(b, sizeof b, ":Time\n%d:%d\n", mission_start_time / 720000,
                  (mission_start_time % 720000) / 12000);
    s += b;
    // The tags stand in index order of mission_counts, so entry i here must name the count that
    // the reader stores at index i.
    const char* const counts[5] = {":Failure Count\n", ":Success Count\n", ":Outstanding Count\n",
                                   ":Humans loaded count\n", ":Humans deployed count\n"};
    for (int i = 0; i < 5; i++) {
        s += counts[i];
        put(s, "%d\n", mission_counts[i]);
    }
    s += ":Destroy\n";
    for (int32_t i = 0; i < destroy_list_count(); i++) {
        int32_t x, y;
        destroy_list_get(i, &x, &y);
        std::snprintf(b, sizeof b, "%d,%d\n", x, y);
        s += b;
    }
    return s;
}

namespace {
// A null text leaves just the tag line, and reading that back doesn't touch the field. An empty
// text adds an empty line, which the reader skips.
void put_text(std::string& s, const char* tag, const char* text) {
    s += tag;
    s += "\n";
    if (text) {
        s += text;
        s += "\n";
    }
}
}  // namespace

std::string mission_write_txt(const mission* m) {
    std::string s;
    const struct {
        const char* tag;
        const char* text;
    } sections[] = {{":Title", m->title},       {":Description", m->description},
                    {":Briefing", m->briefing}, {":Hit X", m->hit_x},
                    {":Hit Y", m->hit_y},       {":Hit Z", m->hit_z},
                    {":Miss X", m->miss_x},     {":Miss Y", m->miss_y},
                    {":Miss Z", m->miss_z},     {":Hit Extra", m->hit_extra},
                    {":Hit Keep", m->hit_keep}, {":Success", m->success},
                    {":Failure", m->failure}};
    for (const auto& sec : sections) put_text(s, sec.tag, sec.text);
    // The line feed is needed here too, as the reader doesn't take a last line without one.
    s += ":EOF\n";
    return s;
}

// Writes one value line under each tag, the layout that mission_parse_mis reads back.
std::string mission_write_mis(const mission* m) {
    std::string s = ":Game Flow\n";
    put(s, "%d\n", m->game_flow);
    s += ":War Zone\n";
    put(s, "%d\n", m->war_zone);
    s += ":Campaign Level\n";
    put(s, "%d\n", m->campaign_level);
    s += ":EOF\n";
    return s;
}
