// The stores files and the loadout. Both files are tagged text: a tag is a word that begins with
// ":", its numbers follow it, each after the next blank and then at the next digit or "-", and
// its texts stand between "<" and ">".
#include "game/mission/stores.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/weapons/weapons.h"
#include "library/debug/debug.h"
#include "library/os/cursor.h"
#include "library/os/file.h"
#include "library/system/memory.h"

// Reads the hardpoint and weapon files into shared tables, lets callers change what each hardpoint
// carries, and passes the result to the aircraft's weapon stations. Both parsers work through one
// stores_reader, which stops at the first fault; entries read before it stay in the tables. The
// setters keep each hardpoint's weight equal to weapon weight times quantity, so the weapon file
// must be loaded before they are used. payload_apply_loadout then translates payload ids into
// station, weapon and sensor numbers.
payload_hardpoint pylon_table[PYLON_COUNT];
payload_weapon payload_weapons[PAYLOAD_WEAPONS];
int32_t multi_store_positions[PAYLOAD_MAX_STORES][PAYLOAD_MAX_STORES];

namespace {

// A fault stops the reader: fatal_error has been called (it returns only under test).
struct stores_reader {
    const char* name;
    byte_cursor c;
    // Counts newlines as advance passes them, so every character must be consumed through advance
    // or the messages name the wrong line.
    int32_t line = 1;
    bool failed = false;

    // Negative at the end of the text, which is why the loops test for >= 0.
    int peek() const { return c.peek(); }
    void advance() {
        if (c.u8() == '\n') line++;
    }
    static bool blank(int ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r'; }

    template <class... A>
    void fail(const char* format, A... args) {
        // Later faults are usually results of the first, so only the first is reported.
        if (failed) return;
        failed = true;
        fatal_error(format, __FILE__, __LINE__, args...);
    }

    // Reads up to the next blank and keeps the leading ":", so the tag tables hold it too. On a
    // blank or at the end the word is empty.
    std::string word() {
        std::string w;
        while (peek() >= 0 && !blank(peek())) {
            w += static_cast<char>(peek());
            advance();
        }
        return w;
    }
    void skip_blanks() {
        while (peek() >= 0 && blank(peek())) advance();
    }
    // On the next ":", or false at the end.
    bool next_tag() {
        while (peek() >= 0 && peek() != ':') advance();
        return peek() == ':';
    }
    // Skips the rest of the current word, then up to the next digit or "-"; a tag in between
    // means the number is missing.
    bool number(const std::string& tag, int32_t* out) {
        while (peek() >= 0 && !blank(peek())) advance();
        // Numbers must be separated by blanks. In "3,4 5" the first call gives 3, and the next
        // skips ",4" as the rest of that word and gives 5.
        while (peek() >= 0 && peek() != '-' && (peek() < '0' || peek() > '9')) {
            // Stopping at the colon leaves the next tag unread, so the digit test below reports a
            // missing number instead of taking one from another tag.
            if (peek() == ':') break;
            advance();
        }
        int sign = 1;
        if (peek() == '-') {
            sign = -1;
            advance();
        }
        // Also catches a "-" with no digit after it.
        if (peek() < '0' || peek() > '9') {
            fail("A number is missing after %s in %s line %d", tag.c_str(), name, line);
            return false;
        }
        int64_t v = 0;
        while (peek() >= '0' && peek() <= '9') {
            v = v * 10 + (peek() - '0');
            // Tested after each digit, so the 64-bit value cannot overflow. The same limit applies
            // to negative numbers, so -2147483647 is the lowest accepted.
            if (v > INT32_MAX) {
                fail("The number after %s is too large in %s line %d", tag.c_str(), name, line);
                return false;
            }
            advance();
        }
        *out = static_cast<int32_t>(sign * v);
        return true;
    }
    // A value outside the range has already been stored in out, so callers may use it only when
    // this returns true.
    bool number_in(const std::string& tag, int32_t lo, int32_t hi, int32_t* out) {
        if (!number(tag, out)) return false;
        if (*out >= lo && *out <= hi) return true;
        fail("%s %d is outside %d..%d in %s line %d", tag.c_str(), *out, lo, hi, name, line);
        return false;
    }
    // The text between "<" and ">", at most PAYLOAD_TEXT_MAX characters.
    bool text(const std::string& tag, std::string* out) {
        while (peek() >= 0 && peek() != '<' && peek() != ':') advance();
        // Reaching a colon or the end before "<" means the text is missing. Inside the brackets
        // colons and line breaks are ordinary characters.
        if (peek() != '<') {
            fail("The text after %s is missing in %s line %d", tag.c_str(), name, line);
            return false;
        }
        advance();
        out->clear();
        while (peek() >= 0 && peek() != '>') {
            *out += static_cast<char>(peek());
            advance();
        }
        if (peek() != '>') {
            fail("The text after %s has no end in %s line %d", tag.c_str(), name, line);
            return false;
        }
        advance();
        // Longer text is refused, not cut short.
        if (out->size() > PAYLOAD_TEXT_MAX) {
            fail("The text after %s is longer than %d characters in %s line %d", tag.c_str(),
                 PAYLOAD_TEXT_MAX, name, line);
            return false;
        }
        return true;
    }
};

// Matches the whole word, case included. The index returned is used as the enum value, and the
// list must end with a null.
int32_t tag_code(const char* const* tags, const std::string& w) {
    for (int32_t i = 0; tags[i]; i++)
        if (w == tags[i]) return i;
    return -1;
}

// The order must match PYLON_TAGS. P_QUANTITY to P_SALVO must also stay together, because
// pylon_data_parse tests that range for tags that need a current hardpoint.
enum pylon_tag : int32_t {
    P_COMMENT,
    P_ID,
    P_QUANTITY,
    P_X,
    P_Y,
    P_MAX,
    P_MIRROR,
    P_SET,
    P_LIMIT,
    P_WEIGHT,
    P_SALVO,
    P_FILE,
    P_END,
    P_POSITIONS
};
const char* const PYLON_TAGS[] = {
    ":Comment",        ":PylonId",         ":PylonWpnsQty", ":PylonX",         ":PylonY",
    ":PylonMaxWpns",   ":PylonReflection", ":PylonWpnSet",  ":PylonWgtLmt",    ":PylonActWgt",
    ":PylonSalvoSize", ":PylonFile",       ":EndFile",      ":MultiWpnsPosns", nullptr};

// The order must match WPN_TAGS, since tag_code returns a position in that list.
enum wpn_tag : int32_t { W_COMMENT, W_ID, W_WEIGHT, W_DESC, W_SHORT, W_SALVO, W_END, W_FILE };
const char* const WPN_TAGS[] = {":Comment",        ":WpnId",        ":WpnWeight",
                                ":WpnDescription", ":WpnShortDesc", ":WpnSalvoId",
                                ":EndFile",        ":WpnFile",      nullptr};

// Text that does not fit is cut, and the result always ends with a zero.
void copy_text(char* to, size_t size, const std::string& from) {
    std::snprintf(to, size, "%s", from.c_str());
}

// Every allowed count within what the screen can place.
void check_allowed_counts(stores_reader& r) {
    // Runs after the whole file is read, since a hardpoint's maximum may come before or after its
    // allowed counts. The message adds 1 to the index because the file numbers hardpoints from 1.
    for (int32_t h = 0; h < PYLON_COUNT && !r.failed; h++)
        for (int32_t w = 0; w < PAYLOAD_WEAPONS; w++) {
            int32_t n = pylon_table[h].allowed[w];
            if (n > PAYLOAD_MAX_STORES || n > pylon_table[h].max_stores || n < 0) {
                r.fail("Hardpoint %d of %s allows %d of weapon %d, more than it can hold", h + 1,
                       r.name, n, w);
                break;
            }
        }
}

// An id outside the table weighs nothing, so an empty hardpoint needs no special case.
int32_t weapon_weight(int32_t weapon) {
    return weapon >= 0 && weapon < PAYLOAD_WEAPONS ? payload_weapons[weapon].weight : 0;
}
void reweigh(payload_hardpoint& h) {
    h.actual_weight = weapon_weight(h.weapon) * h.quantity;
}

}  // namespace

void pylon_data_parse(const char* name, const char* text, int32_t size) {
    stores_reader r{name, byte_cursor(text, size)};
    r.skip_blanks();
    if (r.word() != ":PylonFile") {
        r.fail("%s is not a pylon data file", name);
        return;
    }
    // Stays null until the first :PylonId; the range test in the loop keeps the cases below from
    // using it before then.
    payload_hardpoint* h = nullptr;
    bool ended = false;
    while (!r.failed && !ended && r.next_tag()) {
        std::string tag = r.word();
        int32_t code = tag_code(PYLON_TAGS, tag), v = 0;
        if (code < 0) {
            r.fail("Unknown pylon tag type %s in %s line %d", tag.c_str(), name, r.line);
            break;
        }
        // The opening word was consumed before the loop, so finding it here means it occurs twice.
        if (code == P_FILE) {
            r.fail("tag type %s is not valid for payload data in %s line %d", tag.c_str(), name,
                   r.line);
            break;
        }
        if (code >= P_QUANTITY && code <= P_SALVO && !h) {
            r.fail("Hardpoint tag %s before the first :PylonId in %s line %d", tag.c_str(), name,
                   r.line);
            break;
        }
        switch (code) {
            case P_COMMENT:
                // The comment's words are skipped by next_tag. A colon in them would be taken for
                // a new tag.
                break;
            case P_ID:
                if (r.number_in(tag, 1, PYLON_COUNT, &v)) {
                    // File ids run from 1 and the table from 0, so id 1 is entry 0. The weapon is
                    // cleared here; the other fields keep their values until their own tags are
                    // read.
                    h = &pylon_table[v - 1];
                    h->weapon = PAYLOAD_NONE;
                }
                break;
            case P_QUANTITY:
                if (r.number_in(tag, 0, PAYLOAD_MAX_STORES, &v)) h->quantity = v;
                break;
            case P_X:
                if (r.number(tag, &v)) h->x = v;
                break;
            case P_Y:
                if (r.number(tag, &v)) h->y = v;
                break;
            case P_MAX:
                if (r.number_in(tag, 0, PAYLOAD_MAX_STORES, &v)) h->max_stores = v;
                break;
            case P_MIRROR:
                if (r.number_in(tag, 0, PYLON_COUNT, &v)) h->mirror = v;
                break;
            case P_SET:
                // One number for each weapon id, in order. Too few are reported as a missing
                // number; their range is checked at the end by check_allowed_counts.
                for (int32_t w = 0; w < PAYLOAD_WEAPONS && r.number(tag, &v); w++)
                    h->allowed[w] = v;
                break;
            case P_LIMIT:
                if (r.number(tag, &v)) h->weight_limit = v;
                break;
            case P_WEIGHT:
                // Holds until a setter changes the hardpoint, which computes the weight afresh.
                if (r.number(tag, &v)) h->actual_weight = v;
                break;
            case P_SALVO:
                if (r.number(tag, &v)) h->salvo_size = v;
                break;
            case P_END:
                ended = true;
                break;
            case P_POSITIONS:
                // The numbers form a triangle: one position for a single store, two for two, and
                // so on. Three stores fill columns 0 to 2 of row 2, and the rest of that row is
                // left alone.
                for (int32_t n = 1; n <= PAYLOAD_MAX_STORES && !r.failed; n++)
                    for (int32_t k = 0; k < n && r.number_in(tag, 0, 8, &v); k++)
                        multi_store_positions[n - 1][k] = v;
                break;
        }
    }
    if (r.failed) return;
    // A file cut short is reported even if each tag in it was read correctly.
    if (!ended) {
        r.fail("%s has no :EndFile", name);
        return;
    }
    check_allowed_counts(r);
}

void wpn_data_parse(const char* name, const char* text, int32_t size) {
    stores_reader r{name, byte_cursor(text, size)};
    r.skip_blanks();
    if (r.word() != ":WpnFile") {
        r.fail("%s is not a weapon data file", name);
        return;
    }
    // Tags before the first :WpnId apply to weapon 0.
    payload_weapon* w = &payload_weapons[0];
    bool ended = false;
    std::string s;
    while (!r.failed && !ended && r.next_tag()) {
        std::string tag = r.word();
        int32_t code = tag_code(WPN_TAGS, tag), v = 0;
        if (code < 0) {
            r.fail("Unknown wpn tag type %s in %s line %d", tag.c_str(), name, r.line);
            break;
        }
        switch (code) {
            case W_COMMENT:
                break;
            case W_ID:
                // Weapon ids count from 0, unlike hardpoint ids.
                if (r.number_in(tag, 0, PAYLOAD_WEAPONS - 1, &v)) w = &payload_weapons[v];
                break;
            case W_WEIGHT:
                if (r.number(tag, &v)) w->weight = v;
                break;
            case W_DESC:
                if (r.text(tag, &s)) {
                    // The first 20 characters go on line one and the rest on line two, with no
                    // regard for word breaks: 26 characters split into 20 and 6.
                    copy_text(w->line1, sizeof w->line1, s.substr(0, 20));
                    copy_text(w->line2, sizeof w->line2, s.size() > 20 ? s.substr(20) : "");
                }
                break;
            case W_SHORT:
                if (r.text(tag, &s)) copy_text(w->short_desc, sizeof w->short_desc, s);
                break;
            case W_SALVO:
                if (r.number(tag, &v)) w->salvo_id = v;
                break;
            case W_END:
                ended = true;
                break;
            // Reached only by a second :WpnFile, as every other tag has its own case.
            default:
                r.fail("tag type %s is not valid for payload data in %s line %d", tag.c_str(), name,
                       r.line);
                break;
        }
    }
    if (!r.failed && !ended) r.fail("%s has no :EndFile", name);
}

namespace {
// The text is released right after the parse, so a parser must copy whatever it keeps. The
// unreadable message must take one string, the file name.
void load_stores_file(const char* path, const char* name, const char* unreadable,
                      void (*parse)(const char*, const char*, int32_t)) {
    int32_t size = 0;
    void* text = load_variable_file(path, &size, __FILE__, __LINE__);
    if (!text) {
        fatal_error(unreadable, __FILE__, __LINE__, name);
        return;
    }
    parse(name, static_cast<const char*>(text), size);
    mem_free(text, __FILE__, __LINE__);
}
}  // namespace

void pylon_data_load() {
    load_stores_file("menuscrn\\pylon.dat", "pylon.dat", "error loading pylon data file %s",
                     pylon_data_parse);
}
void wpn_data_load() {
    load_stores_file("menuscrn\\wpn.dat", "wpn.dat", "error loading weapon data file %s",
                     wpn_data_parse);
}

// A weapon the hardpoint does not allow leaves it empty. The quantity is kept and weighed with the
// new weapon, so set the weapon first and the count after it.
void pylon_set_weapon(int32_t hardpoint, int32_t weapon) {
    if (hardpoint < 0 || hardpoint >= PYLON_COUNT) return;
    payload_hardpoint& h = pylon_table[hardpoint];
    bool allowed = weapon >= 0 && weapon < PAYLOAD_WEAPONS && h.allowed[weapon] > 0;
    h.weapon = allowed ? weapon : PAYLOAD_NONE;
    reweigh(h);
}
// Too high a count becomes 0, not the maximum: with 4 allowed, asking for 5 gives none. The weapon
// passed in sets the limit, while the weight comes from the weapon already on the hardpoint, so
// the two should agree.
void pylon_set_count(int32_t hardpoint, int32_t count, int32_t weapon) {
    if (hardpoint < 0 || hardpoint >= PYLON_COUNT) return;
    payload_hardpoint& h = pylon_table[hardpoint];
    int32_t most = weapon >= 0 && weapon < PAYLOAD_WEAPONS ? h.allowed[weapon] : 0;
    h.quantity = count <= most ? count : 0;
    reweigh(h);
}
int32_t pylon_weapon(int32_t hardpoint) {
    return hardpoint >= 0 && hardpoint < PYLON_COUNT ? pylon_table[hardpoint].weapon : PAYLOAD_NONE;
}
int32_t pylon_count(int32_t hardpoint) {
    return hardpoint >= 0 && hardpoint < PYLON_COUNT ? pylon_table[hardpoint].quantity : 0;
}

namespace {
int32_t stores_weight() {
    int32_t total = 0;
    for (const payload_hardpoint& h : pylon_table) total += h.actual_weight;
    return total;
}
}  // namespace

// Includes the aircraft itself, whereas payload_apply_loadout hands over the weight of the stores
// alone.
int32_t payload_total_weight() {
    return stores_weight() + PAYLOAD_AIRCRAFT_WEIGHT;
}

namespace {
// Payload hardpoint to aircraft station (-1: pods only) and to pod slot (-1: none).
constexpr int32_t STATION_OF[PYLON_COUNT] = {7, 5, 3, 1, -1, 8, 6, 4, 2, -1, 0};
// Read together with STATION_OF: hardpoint 7 is station 4 and pod slot 4, hardpoint 9 has no
// station but pod slot 2, and hardpoint 5 has station 8 and no slot.
constexpr int32_t SLOT_OF[PYLON_COUNT] = {-1, -1, 3, 5, 1, -1, -1, 4, 6, 2, 0};
// Payload weapon ids 0..19 to weapon types; ids 20..25 to sensor types (-1: none).
constexpr int32_t WEAPON_TYPE_OF[20] = {22, 23, 24, 25, 26, 27, 28, 29, 41, 30,
                                        33, 36, 31, 34, 37, 32, 35, 38, 39, 40};
// Indexed by weapon id minus 20: id 22 is sensor 2, and id 21 has none and is refused.
constexpr int32_t SENSOR_OF[6] = {1, -1, 2, 3, 4, 5};

// Reports and carries on; the other hardpoints are still applied.
void refuse(int32_t p, const char* why) {
    std::fprintf(stderr, "Loadout: payload hardpoint %d refused: %s\n", p, why);
}

// One store gives type 0 for weapon 1 or 2 on hardpoint 5, and elsewhere 1, 2 or 4 by weapon. Two
// or three stores give 7 for weapons 5 and 6 and 5 for the others; more than three give 6.
int32_t pylon_type_for(int32_t p, int32_t w, int32_t q) {
    if (q == 1) {
        if ((w == 1 || w == 2) && p == 5) return 0;
        return w == 1 ? 1 : w == 2 ? 2 : 4;
    }
    return q <= 3 ? (w == 5 || w == 6 ? 7 : 5) : 6;
}
}  // namespace

// Only the right-hand hardpoints 5..10 are applied: the aircraft repeats every setting on the
// mirror station.
void payload_apply_loadout() {
    weapons_set_stores_weight(stores_weight());
    // The gun is fitted on every call, whatever the payload tables hold.
    wpn_set_hardpoint(STATION_GUN, 0);
    wpn_set_weapon(STATION_GUN, WEAPON_GUN, 1, 1);
    for (int32_t p = 5; p < PYLON_COUNT; p++) {
        int32_t w = pylon_table[p].weapon, q = pylon_table[p].quantity;
        if (w == PAYLOAD_NONE) continue;
        if (w < 0 || w > PAYLOAD_NONE) {
            refuse(p, "no such weapon id");
            continue;
        }
        // Ids from 20 up are pods, which have no quantity and go to a sensor slot. Taking them out
        // here keeps the WEAPON_TYPE_OF index below 20. SENSOR_OF ends at id 25, so PAYLOAD_NONE
        // must directly follow the last pod id.
        if (w >= 20) {
            if (SLOT_OF[p] < 0 || SENSOR_OF[w - 20] < 0) {
                refuse(p, "no such pod or slot");
                continue;
            }
            wpn_set_sensor(SLOT_OF[p], SENSOR_OF[w - 20]);
            continue;
        }
        int32_t h = STATION_OF[p];
        if (h < 0) {
            refuse(p, "the hardpoint carries pods only");
            continue;
        }
        // Stops the whole loadout, not just this hardpoint; stations set earlier in the loop keep
        // their stores.
        if (q > PAYLOAD_MAX_STORES) {
            fatal_error("Error - Illegal number of weapons on pylon : %d", __FILE__, __LINE__, p);
            return;
        }
        if (q <= 0) continue;
        // More than one store also needs the sub-hardpoint setting. Weapon 5 in quantity 3 on
        // hardpoint 6 sets station 6 to sub type 4 and type 7, then loads three of weapon type 27.
        if (q > 1) wpn_set_hardpoint_sub(h, 4);
        wpn_set_hardpoint(h, pylon_type_for(p, w, q));
        wpn_set_weapon(h, WEAPON_TYPE_OF[w], 2, q);
    }
}
