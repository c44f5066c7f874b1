// "menuscrn\pylon.dat" and "menuscrn\wpn.dat": the aircraft's eleven hardpoints and the 26
// payload weapons, in the stores files' own tagged text.
#include <cstdio>
#include <string>

#include "tools/mkdata/mkdata.h"

namespace {

// Wingtips take the Sidewinder only; the outer pylons one missile each; the mid and inner racks
// up to three stores; hardpoints 5 and 10 the pods; the centre line the tank, the gun pod and
// up to two bombs. Three MK-84s weigh more than a rack's limit.
// ids: 0 gun pod, 1 AIM-9L, 2 AMRAAM, 3-4 rocket pods, 5-6 Maverick, 7 Durandal, 8 HARM,
// 9-17 MK-82/83/84 with retarded and laser-guided kinds, 18-19 cluster bombs, 20-23 pods,
// 24 centre-line tank, 25 wing tanks.
constexpr int WINGTIP[26] = {0, 1};
constexpr int OUTER[26] = {0, 1, 1, 0, 0, 1, 1, 0, 1};
constexpr int RACK[26] = {0, 0, 0, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3};
constexpr int INNER[26] = {0, 0, 0, 3, 3, 3, 3, 3, 0, 3, 3, 3, 3,
                           3, 3, 3, 3, 3, 3, 3, 0, 0, 0, 0, 0, 1};
constexpr int PODS[26] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1};
constexpr int CENTRE[26] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 2, 2,
                            2, 2, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1};

std::string pylon_file() {
    struct row {
        const char* comment;
        int x, y, mirror, max, limit;
        const int* allowed;
    } rows[11] = {
        {"Left wingtip rail", 47, 261, 6, 1, 300, WINGTIP},
        {"Left outer pylon", 84, 271, 7, 1, 1200, OUTER},
        {"Left mid rack", 123, 265, 8, 3, 4500, RACK},
        {"Left inner rack", 173, 263, 9, 3, 5000, INNER},
        {"Left pod station", 243, 215, 10, 1, 1000, PODS},
        {"Right wingtip rail", 424, 299, 1, 1, 300, WINGTIP},
        {"Right outer pylon", 394, 298, 2, 1, 1200, OUTER},
        {"Right mid rack", 360, 287, 3, 3, 4500, RACK},
        {"Right inner rack", 315, 277, 4, 3, 5000, INNER},
        {"Right pod station", 285, 222, 5, 1, 1000, PODS},
        {"Centre line", 245, 285, 0, 2, 4000, CENTRE},
    };
    std::string s =
        ":PylonFile\n"
        ":Comment Hardpoints of the aircraft, left wingtip to the centre line\n\n";
    char line[256];
    for (int i = 0; i < 11; i++) {
        const row& r = rows[i];
        std::snprintf(line, sizeof line,
                      ":Comment %s\n:PylonId %d\n:PylonWpnsQty 0\n:PylonX %d\n:PylonY %d\n"
                      ":PylonMaxWpns %d\n:PylonReflection %d\n:PylonWpnSet",
                      r.comment, i + 1, r.x, r.y, r.max, r.mirror);
        s += line;
        for (int w = 0; w < 26; w++) s += " " + std::to_string(r.allowed[w]);
        std::snprintf(line, sizeof line,
                      " \n:PylonWgtLmt %d\n:PylonActWgt 0\n:PylonSalvoSize 1\n\n", r.limit);
        s += line;
    }
    // One store in the middle; two side by side; three in a row; four and more in two rows.
    s += ":Comment Store layouts for one to six stores on a hardpoint\n"
         ":MultiWpnsPosns 4 3 5 3 4 5 0 2 6 8 0 2 4 6 8 0 2 3 5 6 8 \n"
         ":EndFile\n";
    return s;
}

std::string wpn_file() {
    struct weapon {
        int weight;
        const char* description;
        const char* short_desc;
        int salvo;
    } weapons[26] = {
        {1900, "GPU-5/A 30MM GUN POD", "GUN POD", 0},
        {188, "AIM-9L SIDEWINDER IR AIR TO AIR MISSILE", "AIM-9L", 0},
        {335, "AIM-120 AMRAAM RADAR AIR TO AIR MISSILE", "AMRAAM", 0},
        // The rocket pods weigh nothing, as in the weapon-type table that the flight model
        // flies with, on which the quick-start flights were tuned.
        {0, "LAU-3A ROCKET POD M151 HIGH EXPLOSIVE", "LAU-3A M151", 0},
        {0, "LAU-3A ROCKET POD M247 ANTI TANK", "LAU-3A M247", 0},
        {670, "AGM-65B MAVERICK TV GUIDED MISSILE", "AGM-65B", 0},
        {670, "AGM-65G MAVERICK INFRA RED MISSILE", "AGM-65G", 0},
        {483, "BLU-107 DURANDAL RUNWAY CRATERING BOMB", "DURANDAL", 1},
        {796, "AGM-88A HARM ANTI RADIATION MISSILE", "AGM-88A", 0},
        {531, "MK-82 500LB GENERAL PURPOSE BOMB", "MK-82", 1},
        {531, "MK-82 SNAKEYE 500LB RETARDED BOMB", "MK-82 SE", 1},
        {561, "GBU-12 PAVEWAY II 500LB LASER BOMB", "GBU-12", 1},
        {985, "MK-83 1000LB GENERAL PURPOSE BOMB", "MK-83", 1},
        {985, "MK-83 1000LB RETARDED BOMB", "MK-83 R", 1},
        {1092, "GBU-16 PAVEWAY II 1000LB LASER BOMB", "GBU-16", 1},
        {1970, "MK-84 2000LB GENERAL PURPOSE BOMB", "MK-84", 1},
        {1970, "MK-84 2000LB RETARDED BOMB", "MK-84 R", 1},
        {2052, "GBU-10 PAVEWAY II 2000LB LASER BOMB", "GBU-10", 1},
        {950, "CBU-87 COMBINED EFFECTS MUNITION", "CBU-87", 1},
        {710, "CBU-89 GATOR MINE DISPENSER", "CBU-89", 1},
        {573, "AN/ALQ-131 ECM POD", "ECM POD", 0},
        {470, "AN/AAQ-13 NAVIGATION POD", "NAV POD", 0},
        {530, "AN/AAQ-14 TARGETING POD", "TGT POD", 0},
        {900, "ORPHEUS RECONNAISSANCE POD", "RECCE POD", 0},
        {2150, "300 GAL CENTRE LINE TANK", "CL TANK", 0},
        // Exactly one line of 20 characters.
        {2600, "370 GALLON WING TANK", "WING TANKS", 0},
    };
    std::string s = ":WpnFile\n:Comment The payload weapons by id, weights in lb\n\n";
    char line[256];
    for (int i = 0; i < 26; i++) {
        const weapon& w = weapons[i];
        std::snprintf(line, sizeof line,
                      ":WpnId %d\n:WpnWeight %d\n:WpnDescription <%s>\n:WpnShortDesc <%s>\n"
                      ":WpnSalvoId %d\n\n",
                      i, w.weight, w.description, w.short_desc, w.salvo);
        s += line;
    }
    s += ":EndFile\n";
    return s;
}

bool write_text(const fs::path& dir, const std::string& name, const std::string& text) {
    return mkdata_write(dir, name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

bool mkdata_stores(const fs::path& dir) {
    return write_text(dir, "menuscrn/pylon.dat", pylon_file()) &&
           write_text(dir, "menuscrn/wpn.dat", wpn_file());
}
