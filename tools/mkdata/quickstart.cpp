// The quick starts' world: the demo mission's tasks, drones and gameplay map around the
// airfield, with the player's route, load, time and counts that each quick start gives.
#include <sstream>
#include <string>
#include <vector>

#include "game/mission/quickstart_mission.h"
#include "tools/mkdata/mkdata.h"

std::string mkdata_quick_world(int zone, const std::string& plain) {
    // The player's route: the value lines under the file's first ":Waypoint".
    std::vector<std::string> route;
    std::istringstream in(plain);
    std::string line;
    bool in_route = false, done = false;
    while (!done && std::getline(in, line)) {
        if (line == ":Waypoint") {
            in_route = true;
            continue;
        }
        if (!in_route) continue;
        if (!line.empty() && line[0] == ':') {
            done = true;
            continue;
        }
        route.push_back(line);
    }
    std::string s = "# The player's flight first, then the forces it meets.\n";
    for (const std::string& l : quickstart_dta_lines(zone, route)) s += l + "\n";
    size_t tail = plain.find(":Weapon\n");
    if (tail != std::string::npos) s += plain.substr(tail);
    return s;
}
