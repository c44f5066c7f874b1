// The network games' missions over Korea: a deathmatch and capture the flag for up to 16
// players. Each team's 16 jets stand on the demo airfield's apron and parallel taxiway; their
// routes run over the lowland around the field, and a player shot down starts again at one of
// those points. Capture the flag adds the route of its restart points, the red side's four flag
// fields, each with four objectives (Korea's ground objects hold a supply pallet at each, with a
// red flag beside it), and the blue flag in the red town beside its main street, where a player
// who lands wins the game; and the objects the games show.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_build.h"

namespace {

constexpr int FT = 256, KT = 432;
constexpr int PLAYER_JET = 231;

struct point {
    int x, y;  // feet
};

// The lowland around the field, clockwise from the west: the restart points.
const point LOWLAND[7] = {{500000, 532000}, {505000, 541000}, {516000, 545000}, {528000, 541000},
                          {532000, 532000}, {527000, 521000}, {512000, 520000}};
// Capture the flag: the four flag fields east of the river, each in a red map sector of its own.
const point FLAG_FIELDS[4] = {{565000, 516000}, {581000, 516000}, {565000, 548500}, {581000, 548500}};
// The blue flag: 80 ft north of the town's main street, which runs east and west through
// (560000, 532000) ft for 3,600 ft each way and is 40 ft wide, room for a jet to land on; between
// the cross streets, 1,000 ft east of the centre.
constexpr point BLUE_FLAG_AT = {561000, 532080};
constexpr int KOREA = 1;
constexpr int PALLETS = 473, RED_FLAG = 994, BLUE_FLAG = 995;

// Objective k (0..3) of a flag field: the corners of a square 600 ft on a side.
point objective(const point& field, int k) {
    return {field.x + 600 * (k % 2), field.y + 600 * (k / 2)};
}

void waypoint(std::string& s, int type, point p, int height_ft, int knots) {
    char b[160];
    std::snprintf(b, sizeof b, "%d,%d,%d,%d,-1,%d,-1,0,0,0,0,0,0,0,0,0,0,0\n", type, p.x * FT, p.y * FT,
                  height_ft * FT, knots * KT);
    s += b;
}

// A team's 16 jets in a row, 340 ft apart, each starting on its stand and flying the lowland
// circuit from a point of its own.
void team(std::string& s, int side, int stand_y, bool user) {
    s += ":Task\n";
    if (user) s += ":User Task\n";
    s += ":Side\n" + std::to_string(side) + "\n:Task Type\n6\n";
    for (int n = 0; n < 16; n++) {
        s += ":Drone\n:Drone Type\n" + std::to_string(PLAYER_JET) + "\n:Waypoint\n";
        waypoint(s, 1, {512900 + 340 * n, stand_y}, 0, 0);
        for (int k = 0; k < 7; k++) waypoint(s, 2, LOWLAND[(n + k) % 7], 2500, 420);
    }
}

std::string common_tail() {
    return ":Time\n12:00\n:Wind Direction\n0\n:Wind Speed\n0\n:Weather Condition\n0\n"
           ":Failure Count\n0\n:Success Count\n0\n:Outstanding Count\n0\n"
           ":Humans Loaded Count\n0\n:Humans Deployed Count\n0\n";
}

std::string deathmatch() {
    std::string s = "# Every player for himself: blue on the apron, red on the parallel taxiway.\n";
    team(s, 1, 529500, true);
    team(s, 2, 530900, false);
    return s + common_tail();
}

std::string capture_the_flag() {
    std::string s = "# Blue against red for the red side's sixteen flags east of the river.\n";
    team(s, 1, 529500, true);
    team(s, 2, 530900, false);
    // The restart points of capture the flag: a supply pallet parked at the field holds them.
    s += ":Task\n:Side\n1\n:Task Type\n21\n:Drone\n:Drone Type\n473\n:Waypoint\n";
    for (int k = 0; k < 16; k++) {
        point p = LOWLAND[k % 7];
        waypoint(s, k == 0 ? 1 : 2, {p.x + (k / 7) * 1500, p.y - (k / 7) * 1500}, 0, 0);
    }
    // The blue flag stands alone in a task of its own, the fourth.
    s += ":Task\n:Side\n2\n:Task Type\n20\n:Drone\n:Drone Type\n" + std::to_string(BLUE_FLAG) +
         "\n:Waypoint\n";
    waypoint(s, 1, BLUE_FLAG_AT, 0, 0);
    waypoint(s, 2, {BLUE_FLAG_AT.x + 100, BLUE_FLAG_AT.y}, 0, 0);
    s += ":Gameplay Sides\n";
    for (int y = 30; y <= 34; y++)
        for (int x = 28; x <= 36; x++)
            s += std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x <= 32 ? 1 : 2) + "\n";
    s += ":Gameplay Keep\n";
    for (const point& f : FLAG_FIELDS)
        for (int k = 0; k < 4; k++) {
            point o = objective(f, k);
            s += std::to_string(o.x * FT) + "," + std::to_string(o.y * FT) + "\n";
        }
    return s + common_tail();
}

bool write_text(const fs::path& dir, const std::string& name, const std::string& text) {
    return mkdata_write(dir, "missdata/" + name, std::vector<uint8_t>(text.begin(), text.end()));
}

}  // namespace

std::vector<mkdata_placed_object> mkdata_network_ground_objects(int theatre) {
    std::vector<mkdata_placed_object> g;
    if (theatre != KOREA) return g;
    // Each objective is the red side's supply pallets, a red flag planted beside them.
    for (const point& f : FLAG_FIELDS)
        for (int k = 0; k < 4; k++) {
            point o = objective(f, k);
            g.push_back({PALLETS, double(o.x), double(o.y), 90 * k, 4});
            g.push_back({RED_FLAG, double(o.x + 40), double(o.y + 40), 0, 4});
        }
    return g;
}

bool mkdata_network_missions(const fs::path& dir) {
    return write_text(dir, "KOREAM01.dta", deathmatch()) && write_text(dir, "KOREAMC2.dta", capture_the_flag());
}

void mkdata_network_objects(obj3d::object_file& f) {
    // The players' jets look like the player's own.
    for (const auto& [number, d] : f.defs)
        if (number == 606) {
            obj3d::def jet = d;
            jet.name = "VYRNET";
            jet.long_name = "Vyr (network player)";
            f.defs.push_back({PLAYER_JET, jet});
            break;
        }
    // A flag on a pole: a grey pole 20 ft high and a 8 x 5 ft cloth at its top.
    f.defs.push_back(
        {RED_FLAG, mkdata_boxes("FLAGR", "Red flag",
                                {{-8, 8, -8, 8, 0, 320, 56}, {8, 136, -4, 4, 232, 312, 16}})});
    f.defs.push_back(
        {BLUE_FLAG, mkdata_boxes("FLAGB", "Blue flag",
                                 {{-8, 8, -8, 8, 0, 320, 56}, {8, 136, -4, 4, 232, 312, 40}})});
    // A supply pallet: a low wooden base and a stack of crates.
    f.defs.push_back({PALLETS, mkdata_boxes("PALLET", "Supply pallet",
                                            {{-48, 48, -40, 40, 0, 8, 44},
                                             {-40, 0, -32, 32, 8, 56, 46},
                                             {4, 40, -32, 16, 8, 40, 46}})});
}
