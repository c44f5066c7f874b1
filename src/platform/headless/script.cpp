/*
 * Turns the text of an input script into a list of timed events. Each line is cut at '#', split
 * into words and checked against the form its verb requires; blank lines are skipped. The first
 * bad line stops the parse, so what reaches the list has already passed the range checks that its
 * later use as an index or a shift relies on.
 */
#include "platform/headless/script.h"

#include <cstdlib>
#include <sstream>

namespace platform {

namespace {
bool parse_number(const std::string& s, int64_t& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hexadecimal and leading-zero octal, so "010" is 8. A value too
    // large is clamped to the 64-bit limit, which the callers' range checks then refuse.
    v = strtoll(s.c_str(), &end, 0);
    return end && *end == 0;
}

bool parse_state(const std::string& s, const char* on, const char* off, int32_t& v) {
    if (s == on) v = 1;
    else if (s == off) v = 0;
    else return false;
    return true;
}
}  // namespace

bool script_parse(const std::string& text, std::vector<script_line>& out, int* error_line) {
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counts blank and comment lines too, so error_line matches the line number an editor
        // shows.
        number++;
        size_t hash = raw.find('#');
        if (hash != std::string::npos) raw.resize(hash);
        std::istringstream words(raw);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        int64_t t = 0, a = 0, b = 0;
        // The time must fit the 32-bit field it is cast to below.
        bool ok = w.size() >= 3 && parse_number(w[0], t) && t >= 0 && t <= 0xFFFFFFFFll;
        script_line line{static_cast<uint32_t>(t), script_kind::key};
        if (ok) {
            const std::string& verb = w[1];
            if (verb == "key" && w.size() == 4) {
                line.kind = script_kind::key;
                // The high byte may only be 0 or the 0xE0 prefix: 0x48 and 0xE048 pass, 0x148 does
                // not.
                ok = parse_number(w[2], a) && a > 0 && a <= 0xE0FF && ((a & 0xFF00) == 0 || (a & 0xFF00) == 0xE000) &&
                     parse_state(w[3], "down", "up", line.b);
                line.a = static_cast<int32_t>(a);
            } else if (verb == "mouse" && w.size() == 4) {
                line.kind = script_kind::mouse;
                ok = parse_number(w[2], a) && parse_number(w[3], b) && a >= 0 && b >= 0 && a < 4096 &&
                     b < 4096;
                line.a = static_cast<int32_t>(a);
                line.b = static_cast<int32_t>(b);
            } else if (verb == "button" && w.size() == 4) {
                line.kind = script_kind::button;
                ok = parse_state(w[2], "right", "left", line.a) && parse_state(w[3], "down", "up", line.b);
            } else if (verb == "joy" && w.size() == 4) {
                line.kind = script_kind::joy;
                // a indexes the four joystick axes, hence 0 to 3.
                ok = parse_number(w[2], a) && parse_number(w[3], b) && a >= 0 && a <= 3 && b >= -1000000 &&
                     b <= 1000000;
                line.a = static_cast<int32_t>(a);
                line.b = static_cast<int32_t>(b);
            } else if (verb == "joybutton" && w.size() == 4) {
                line.kind = script_kind::joybutton;
                // The button number becomes a shift of a 32-bit mask, so it stays below 32.
                ok = parse_number(w[2], a) && a >= 0 && a < 32 && parse_state(w[3], "down", "up", line.b);
                line.a = static_cast<int32_t>(a);
            } else if (verb == "hat" && w.size() == 3) {
                line.kind = script_kind::hat;
                ok = parse_number(w[2], a) && a >= 0 && a <= 4;
                line.a = static_cast<int32_t>(a);
            } else if (verb == "focus" && w.size() == 3) {
                line.kind = script_kind::focus;
                ok = parse_state(w[2], "gained", "lost", line.b);
            } else {
                ok = false;
            }
        }
        if (!ok) {
            // Lines before the bad one remain in out; a caller that wants all or nothing must
            // clear it.
            if (error_line) *error_line = number;
            return false;
        }
        // File order is kept, not sorted by time: a line for 100 placed after one for 200 is
        // applied only once the first is due.
        out.push_back(line);
    }
    return true;
}

}  // namespace platform
