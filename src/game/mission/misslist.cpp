// The mission list: records named by war zone, game flow and number, built from the pack
// "missdata\missions.blk" or by probing for missions whose three files exist, and the filter
// through which the screens and the campaign walk it.
#include <cstdio>
#include <cstring>
#include <string>

#include "game/mission/missfile.h"
#include "library/debug/debug.h"
#include "library/os/cursor.h"
#include "library/os/file.h"
#include "library/system/memory.h"

// Keeps the mission records in one doubly linked list, fills it from the pack or from a probe of
// the disk, and lets callers walk the records that pass a filter. A new record goes in at the
// head, so the order is newest first until mission_list_sort relinks it by number. A walk starts
// with mission_first and continues with mission_next, and both skip what mission_filtered_out
// rejects. The selected record is a plain pointer into the same list, so removing that record or
// freeing the list also clears it.
mission* mission_list = nullptr;

namespace {
mission* selected_mission = nullptr;
// A zone or flow of 0 sets no limit. The level is compared only while the flow is 4.
struct {
    int32_t zone, flow, level;
} filter = {0, 0, 0};
// Keeps a second mission_list_build from registering the exit handler again.
bool exit_registered = false;

const char* const ZONE_WORDS[5] = {"", "ISRAL", "KOREA", "CYPUS", "USA"};
const char* const FLOW_LETTERS[9] = {"", "Q", "T", "S", "C", "M", "MC", "L", "V"};

// The record owns these texts, so each must be null or come from new[]; delete[] accepts null.
void free_texts(mission* m) {
    for (char* t :
         {m->title, m->description, m->briefing, m->hit_x, m->hit_y, m->hit_z, m->miss_x, m->miss_y,
          m->miss_z, m->hit_extra, m->hit_keep, m->outstanding, m->success, m->failure})
        delete[] t;
}
}  // namespace

// Zone 2, flow 4, number 7 gives "KOREA", then "C" at offset 5, then "07": "KOREAC07". The buffer
// starts zeroed, so strlen finds where the digits go.
std::string mission_name(int32_t zone, int32_t flow, int32_t number) {
    char name[10] = {};
    if (zone >= 1 && zone <= 4) std::snprintf(name, sizeof name, "%s", ZONE_WORDS[zone]);
    // The letters go with their terminating zero; training's "T" ends "USA".
    if (flow >= 1 && flow <= 8) {
        // Flow 2 writes over the fourth letter and ends the string there: zone 1, number 5 turns
        // "ISRAL" into "ISRT" and gives "ISRT05".
        size_t at = flow == 2 ? 3 : 5;
        std::snprintf(name + at, sizeof name - at, "%s", FLOW_LETTERS[flow]);
    }
    size_t end = std::strlen(name);
    char digits[12];
    // Flows 5 and 6 ignore the number passed in, as in "KOREAM01" and "KOREAMC2"; mission_load
    // sets the record's number to match.
    if (flow == 5) std::snprintf(digits, sizeof digits, "01");
    // The own player is never on the blue team in single play.
    else if (flow == 6)
        std::snprintf(digits, sizeof digits, "2");
    else
        std::snprintf(digits, sizeof digits, "%02d", number);
    std::snprintf(name + end, sizeof name - end, "%s", digits);
    return name;
}

bool mission_number_excluded(int32_t number) {
    return number == 4;
}

mission* mission_new() {
    mission* m = new mission{};
    m->next = mission_list;
    if (mission_list) mission_list->prev = m;
    mission_list = m;
    return m;
}

namespace {
// The head moves only if it is this record, and both links end null, so unlinking a record twice
// does no harm. A walk that steps on from an unlinked record ends at once, so fetch the next one
// first.
void unlink(mission* m) {
    if (m->prev)
        m->prev->next = m->next;
    else if (mission_list == m)
        mission_list = m->next;
    if (m->next) m->next->prev = m->prev;
    m->next = m->prev = nullptr;
}
}  // namespace

// Only the edited copy is deleted, named from the record's own zone: the shipped files stay.
void mission_delete(mission* m) {
    if (!m) return;
    unlink(m);
    // Number 0 marks a mission that has not been given a file name yet, so there is no edited copy
    // to delete.
    if (m->number != 0) {
        std::string edited =
            "missdata\\edited\\" + mission_name(m->war_zone, m->game_flow, m->number) + ".dta";
        file_delete(edited.c_str());
    }
    if (selected_mission == m) selected_mission = nullptr;
}

// Bubble sort by ascending number that relinks records instead of copying them, so pointers to
// records stay valid. Equal numbers are not swapped and keep their order.
void mission_list_sort() {
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (mission* a = mission_list; a && a->next; a = a->next) {
            mission* b = a->next;
            if (b->number >= a->number) continue;
            // This also joins a to the record after b, which leaves b free to be put in front of
            // a.
            unlink(b);
            b->prev = a->prev;
            b->next = a;
            if (a->prev)
                a->prev->next = b;
            else
                mission_list = b;
            a->prev = b;
            swapped = true;
            // Stepping on from b reaches a again, now with its new neighbour: 3,1,2 becomes 1,3,2
            // and then 1,2,3 within one pass.
            a = b;
        }
    }
}

void mission_list_free() {
    while (mission_list) {
        mission* m = mission_list;
        mission_list = m->next;
        free_texts(m);
        delete m;
    }
    selected_mission = nullptr;
}

// The pack repeats a number, a text length, the text, a second length and the second text, until a
// number of -1. Running out of bytes before the -1 counts as corrupt. Records read before a fault
// stay in the list.
void mission_list_from_pack(const char* name, const uint8_t* bytes, int32_t size) {
    byte_cursor c(bytes, size);
    auto corrupt = [&] { fatal_error("missions.blk corrupt: %s", __FILE__, __LINE__, name); };
    for (;;) {
        int32_t number = c.le32s();
        if (!c.ok) return corrupt();
        if (number == -1) return;
        if (number < 0 || number > MISSION_NUMBER_MAX) return corrupt();
        int32_t txt_length = c.le32s();
        const uint8_t* txt = c.take(txt_length);
        int32_t mis_length = c.le32s();
        const uint8_t* mis = c.take(mis_length);
        // Checked before mission_new, so a truncated entry adds no record.
        if (!c.ok) return corrupt();
        mission* m = mission_new();
        m->number = number;
        mission_parse_txt(name, reinterpret_cast<const char*>(txt), txt_length, m);
        mission_parse_mis(name, reinterpret_cast<const char*>(mis), mis_length, m);
    }
}

// Adds to whatever the list already holds; a rebuild needs mission_list_free first, or the
// missions appear twice.
void mission_list_build() {
    const char* pack = "missdata\\missions.blk";
    if (file_exists(pack)) {
        int32_t size = 0;
        void* data = load_variable_file(pack, &size, __FILE__, __LINE__);
        if (data) {
            mission_list_from_pack(pack, static_cast<const uint8_t*>(data), size);
            mem_free(data, __FILE__, __LINE__);
        } else {
            fatal_error("missions.blk corrupt: %s", __FILE__, __LINE__, pack);
        }
    } else {
        for (int32_t zone = 1; zone <= 4; zone++)
            for (int32_t flow = 1; flow <= 8; flow++) {
                int32_t last = flow == 1 || flow == 5 || flow == 6 ? 2 : 30;
                for (int32_t n = 0; n <= last; n++) {
                    std::string base = "missdata\\" + mission_name(zone, flow, n);
                    std::string txt = base + ".txt", mis = base + ".mis", dta = base + ".dta";
                    if (!file_exists(txt.c_str()) || !file_exists(mis.c_str()) ||
                        !file_exists(dta.c_str()))
                        continue;
                    mission* m = mission_new();
                    m->number = n;
                    mission_read_txt(txt.c_str(), m);
                    mission_read_mis(mis.c_str(), m);
                }
            }
    }
    if (!exit_registered) {
        exit_add_handler(mission_list_free);
        exit_registered = true;
    }
}

void mission_filter_clear() {
    filter.zone = 0;
    filter.flow = 0;
}
void mission_filter_set_zone(int32_t zone) {
    filter.zone = zone;
}
void mission_filter_flow_t() {
    filter.flow = 2;
}
void mission_filter_flow_s() {
    filter.flow = 3;
}
void mission_filter_campaign() {
    filter.flow = 4;
}
void mission_filter_flow_v() {
    filter.flow = 8;
}
void mission_filter_set_level(int32_t level) {
    filter.level = level;
}
int32_t mission_filter_zone() {
    return filter.zone;
}
int32_t mission_filter_flow() {
    return filter.flow;
}
int32_t mission_filter_level() {
    return filter.level;
}

// With zone 2, flow 4 and level 3 set, a zone 2 campaign mission of level 2 is skipped. Flows 5, 6
// and 7 hide every mission.
bool mission_filtered_out(const mission* m) {
    if (filter.zone != 0 && filter.zone != m->war_zone) return true;
    switch (filter.flow) {
        case 0:
            return false;
        case 1:
        case 2:
        case 3:
        case 8:
            return m->game_flow != filter.flow;
        case 4:
            return m->game_flow != 4 || m->campaign_level != filter.level;
        default:
            return true;
    }
}

mission* mission_first() {
    mission* m = mission_list;
    while (m && mission_filtered_out(m)) m = m->next;
    return m;
}
// Null in gives null out. The record passed in need not pass the filter itself.
mission* mission_next(mission* m) {
    m = m ? m->next : nullptr;
    while (m && mission_filtered_out(m)) m = m->next;
    return m;
}
mission* mission_selected() {
    return selected_mission;
}
void mission_set_selected(mission* m) {
    selected_mission = m;
}
