// Copies of the game on the DeathMatch screen: their folders and names, the script that opens
// the lobby, and what their network logs say of its rows.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/demo_data.h"
#include "support/instance_rig.h"
#include "support/run_vyr.h"

// A key pressed and released (set-1 scan code) at the given time.
inline std::string script_key(int at, const char* scan) {
    std::ostringstream s;
    s << at << " key " << scan << " down\n" << at + 3 << " key " << scan << " up\n";
    return s.str();
}

// Main screen, Combat, Network: the DeathMatch screen, open from about 650.
inline std::string script_to_lobby() {
    return script_skip_intro() + script_click(550, 500, 215) + script_click(650, 500, 265);
}

// A whole number after "key": in a log line, or -1.
inline long log_number(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":");
    if (at == std::string::npos) return -1;
    return std::strtol(line.c_str() + at + key.size() + 3, nullptr, 10);
}

// The text after "key":" in a log line.
inline std::string log_text(const std::string& line, const std::string& key) {
    size_t at = line.find("\"" + key + "\":\"");
    if (at == std::string::npos) return "";
    at += key.size() + 4;
    return line.substr(at, line.find('"', at) - at);
}

inline std::vector<std::string> log_lines_with(const rig_copy& c, const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : c.log_lines())
        if (l.find(text) != std::string::npos) out.push_back(l);
    return out;
}

// One drawing of the lobby's list: each row's name, and the row holding the server mark.
struct lobby_view {
    std::vector<std::string> names;
    int server_row = -1;
    bool operator==(const lobby_view&) const = default;
};

// Every drawing of the list in the copy's log, in order (each starts again at row 0), until
// another copy said it left the game (as each does when it quits, which takes it off the list).
inline std::vector<lobby_view> lobby_views(const rig_copy& c) {
    std::vector<lobby_view> views;
    for (const std::string& l : c.log_lines()) {
        if (l.find("\"event\":\"message_received\",\"type\":19,") != std::string::npos) break;
        if (l.find("\"event\":\"lobby_row\"") == std::string::npos) continue;
        long row = log_number(l, "row");
        if (row == 0 || views.empty()) views.emplace_back();
        lobby_view& v = views.back();
        if (row != static_cast<long>(v.names.size())) continue;  // a drawing cut short
        v.names.push_back(log_text(l, "name"));
        if (log_number(l, "server") == 1) v.server_row = static_cast<int>(row);
    }
    return views;
}

// The name copy i takes to the lobby.
inline std::string pilot_name(int i) {
    return "PILOT" + std::string(i < 10 ? "0" : "") + std::to_string(i);
}

// The demo data for every copy of the rig, each with its own "Network Name".
inline bool lobby_data_write(const instance_rig& rig) {
    std::filesystem::path first = rig.copies[0].dir / "data";
    if (!demo_data_write(first)) return false;
    for (size_t i = 1; i < rig.copies.size(); i++) {
        std::error_code ec;
        std::filesystem::copy(first, rig.copies[i].dir / "data", std::filesystem::copy_options::recursive, ec);
        if (ec) return false;
    }
    for (size_t i = 0; i < rig.copies.size(); i++)
        std::ofstream(rig.copies[i].dir / "data" / "prefs.cfg", std::ios::app | std::ios::binary)
            << "Network Name=" << pilot_name(static_cast<int>(i)) << "\r\n";
    return true;
}

// Starts copy i of the rig headless on the virtual clock with the script.
inline void lobby_copy_start(instance_rig& rig, int i, const std::string& script) {
    const rig_copy& c = rig.copies[static_cast<size_t>(i)];
    std::filesystem::path file = c.dir / "script.txt";
    std::ofstream(file) << script;
    rig.start(i, VYR_BINARY, {},
              {"VYR_VIDEO=headless", "VYR_CLOCK=virtual", "VYR_AUDIO=none", "VYR_SCRIPT=" + file.string(),
               "VYR_SCRIPT_TIMEOUT=20"},
              c.dir / "data");
}
