// The demo missions under "missdata\": each combat theatre's quick starts, three single
// missions and a campaign of ten levels, and Nevada's three training flights. Every theatre has
// the same airfield, road, river, bridge, town and supply column, so positions in feet are the
// same in each; only the time of day and the texts differ.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace {

// Builds the demo missions in memory as plain structures and turns them into text files of
// ":Heading" lines. A route and a mission_plan are put together in feet and knots, dta_file
// converts them to world units as it prints, and write_mission saves the result beside its ".mis"
// and ".txt" companions. The quick starts instead pass dta_file's text through mkdata_quick_world
// and save a ".dta" alone. The places below are shared by routes, objects and briefings, so moving
// one moves it in each mission that uses it. The first failed write ends the whole run with false
// and leaves the files already written.
constexpr int FT = 256;  // world units a foot
// A knot is about 1.688 feet a second, and 1.688 x 256 gives 432 when rounded, so 420 knots is
// written as 181440.
constexpr int KT = 432;  // world units a second per knot

// Places of the demo theatres' ground objects, in feet.
struct pt {
    // Whole feet, x growing to the east and y to the north. The products with FT must fit an int,
    // which holds up to about 8.3 million feet; the places here stay below 600000.
    int x, y;
};
// Both points share y 532480, the runway's centre line. The touchdown point lies 1500 ft east of
// the west end, so a landing rolls east just as the take-off does.
constexpr pt RUNWAY_WEST = {512000, 532480}, RUNWAY_TOUCHDOWN = {513500, 532480};
// On the same line, 14000 ft west of the runway's west end, so the last leg of a route that comes
// home is flown straight in, heading east.
constexpr pt APPROACH = {498000, 532480};
// Trucks and tanks alternate in one line along the runway's y: truck 0 at x 531630, tank 0 at
// 531990, truck 1 at 532185, tank 1 at 532600, truck 2 at 532950. Texts that speak of the lead or
// the last truck rely on this west to east order.
constexpr pt SUPPLY_TRUCKS[3] = {{531630, 532480}, {532185, 532480}, {532950, 532480}};
constexpr pt SUPPLY_TANKS[2] = {{531990, 532480}, {532600, 532480}};
constexpr pt BRIDGE = {544925, 528770};
// Four tanks 120 ft apart from west to east; the campaign's "first two" and "last two" are indices
// 0, 1 and 2, 3.
constexpr pt TOWN_TANKS[4] = {
    {551000, 533600}, {551120, 533600}, {551240, 533600}, {551360, 533600}};
constexpr pt CHURCH = {560300, 532300};
// The index carries meaning for the campaign texts: 0 is the office in the west of the town, 1 the
// one in the east and 2 the one in the south, which the last mission calls the headquarters.
constexpr pt OFFICES[3] = {{557350, 532160}, {563350, 532160}, {561350, 530760}};
constexpr pt LAKE = {546500, 550000};
constexpr pt TOWN = {560000, 532000};

// These values go into the waypoint lines as they stand, so they belong to the file format:
// renumbering one changes the missions, and the gap between 4 and 7 has to stay.
enum wp_type {
    DEPARTURE = 1,
    TURNING = 2,
    CAP_START = 3,
    TARGET = 4,
    LANDING = 7,
    APPROACH_WP = 8
};

// One point of a route, still in feet and knots; add_waypoint does the conversion. The routes fill
// it by position, so the order of the members matters.
struct wp {
    int type;
    pt at;
    int height_ft;
    int speed_kt;
    // An empty {} leaves both at 0, which is what the departure, turning, approach and landing
    // points use.
    int classes[2];  // target classes of a target waypoint
};

// One aircraft and its route. The object number is written unchanged after ":Drone Type".
struct drone_plan {
    int object;
    // Set for the enemy fighters, whose two kills match the success count of 2 in the fighter
    // missions.
    bool kill_success;
    std::vector<wp> route;
};
// Aircraft that share a side and a task type. The player's flight is written with side 1 and type
// 6, the fighters' task with side 2 and type 15.
struct task_plan {
    int side, type;
    std::vector<drone_plan> drones;
};

struct gameplay_plan {
    // Has to match one of the four words exactly, since dta_file prints only those kinds and
    // passes over another spelling without an error.
    const char* kind;  // "AAA", "SAM", "Keep", "Extra"
    pt at;
};

// All that dta_file needs besides the time of day. Plans are filled by position, so a new member
// in the middle would shift the values of each initialiser below.
struct mission_plan {
    std::vector<wp> player_route;
    std::vector<task_plan> enemy;
    // Tested against sector columns 28 to 36. With 33, column 32 belongs to neither side; with 32
    // the two sides touch; the training flights use 99, beyond the last column, to have no enemy
    // ground.
    int first_enemy_sector;  // sectors from this x on are the enemy's
    std::vector<gameplay_plan> objects;
    std::vector<pt> destroyed;
    int failure_count, success_count, outstanding_count;
    // Only the pointer is kept. The text must end in a newline because dta_file puts the next
    // heading straight after it.
    const char* loadout;  // the eleven ":Weapon" lines
    // Has a default so that single-aircraft plans can leave it out; an empty route means no second
    // aircraft is written.
    std::vector<wp> wingman_route{};  // a second aircraft of the player's flight, when not empty
};

// Hardpoints 0..10: wingtips, outer pylons, mid racks, inner racks, pod stations, centre line.
// The air load: Sidewinders, AMRAAMs, three MK-82 on each mid rack and a rocket pod on each
// inner rack.
const char* const AIR_LOAD =
    "0,1,1\n1,2,1\n2,9,3\n3,3,1\n4,26,0\n5,1,1\n6,2,1\n7,9,3\n8,3,1\n9,26,0\n10,26,0\n";
// The air-combat quick start's: as the air load, with an IR Maverick and its navigation and
// targeting pods in place of the rocket pods, since the cockpit's quick-start set-up selects
// the AMRAAM and the Maverick. The ground load below carries them too.
const char* const QUICK_AIR_LOAD =
    "0,1,1\n1,2,1\n2,9,3\n3,6,1\n4,21,1\n5,1,1\n6,2,1\n7,9,3\n8,6,1\n9,22,1\n10,26,0\n";
// A line reads hardpoint, store, count, and 26 with count 0 marks an empty station. This differs
// from the quick start's load in its last line alone: two of store 11 on the centre line instead
// of nothing.
const char* const GROUND_LOAD =
    "0,1,1\n1,2,1\n2,9,3\n3,6,1\n4,21,1\n5,1,1\n6,2,1\n7,9,3\n8,6,1\n9,22,1\n10,11,2\n";
// Sidewinders on the wingtips and one store 24 on the centre line; the other eight stations are
// empty.
const char* const TRAINING_LOAD =
    "0,1,1\n1,26,0\n2,26,0\n3,26,0\n4,26,0\n5,1,1\n6,26,0\n7,26,0\n8,26,0\n9,26,0\n10,24,1\n";
// The air load's Sidewinders, bombs and rocket pods without its AMRAAMs on hardpoints 1 and 6, and
// with store 24 on the centre line.
const char* const RANGE_LOAD =
    "0,1,1\n1,26,0\n2,9,3\n3,3,1\n4,26,0\n5,1,1\n6,26,0\n7,9,3\n8,3,1\n9,26,0\n10,24,1\n";

// Appends one line of 18 numbers: nine from the format string, eight target classes and a closing
// 0. A turn at {526000, 532480}, 3000 ft and 420 knots becomes
// "2,134656000,136314880,768000,-1,181440,-1,0,0" followed by nine more zeros.
void add_waypoint(std::string& s, const wp& w) {
    char b[256];
    // The line has eight class places while a plan gives two at most, so the other six are padded
    // with zeros to keep the number of fields constant.
    int classes[8] = {w.classes[0], w.classes[1], 0, 0, 0, 0, 0, 0};
    std::snprintf(b, sizeof b, "%d,%d,%d,%d,-1,%d,-1,0,0", w.type, w.at.x * FT, w.at.y * FT,
                  w.height_ft * FT, w.speed_kt * KT);
    s += b;
    for (int c : classes) s += "," + std::to_string(c);
    s += ",0\n";
}

// Writes a task's heading lines, then its aircraft in the order given. Each aircraft's waypoints
// follow its own ":Drone" heading, which is what ties a route to it.
void add_task(std::string& s, bool user, int side, int type,
              const std::vector<drone_plan>& drones) {
    s += ":Task\n";
    // Marks the task the player flies; dta_file sets this for the first task alone.
    if (user) s += ":User Task\n";
    s += ":Side\n" + std::to_string(side) + "\n:Task Type\n" + std::to_string(type) + "\n";
    for (const drone_plan& d : drones) {
        s += ":Drone\n:Drone Type\n" + std::to_string(d.object) + "\n";
        if (d.kill_success) s += ":Kill Success\n";
        s += ":Waypoint\n";
        for (const wp& w : d.route) add_waypoint(s, w);
    }
}

// Prints the sections in a fixed order: tasks, sector sides, ground objects, loadout, time and
// weather, counts, then destroyed objects. The time is copied as text, such as "10:00", without a
// check.
std::string dta_file(const mission_plan& m, const char* time) {
    std::string s = "# The player's flight first, then the forces it meets.\n";
    // The lead comes first and a wingman second, both as object 606 in the same user task, so they
    // share its side and type.
    std::vector<drone_plan> flight = {{606, false, m.player_route}};
    if (!m.wingman_route.empty()) flight.push_back({606, false, m.wingman_route});
    add_task(s, true, 1, 6, flight);
    // An empty list adds no task, which is the case for the strikes and the training flights.
    for (const task_plan& t : m.enemy) add_task(s, false, t.side, t.type, t.drones);
    // Allied over the airfield, the enemy east of the front, in a band around the road.
    s += ":Gameplay Sides\n";
    // Five rows by nine columns. With first_enemy_sector 33, columns 28 to 31 are side 1 and 33 to
    // 36 side 2, which makes 40 lines.
    for (int y = 30; y <= 34; y++)
        for (int x = 28; x <= 36; x++) {
            // Side 3 stands for ground held by neither and gets no line. Columns up to 31 stay
            // allied whatever first_enemy_sector says, because that test comes first.
            int side = x <= 31 ? 1 : x >= m.first_enemy_sector ? 2 : 3;
            if (side != 3)
                s +=
                    std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(side) + "\n";
        }
    // The outer loop runs over the kinds so that objects of one kind end up under one heading,
    // even when a plan lists them mixed.
    for (const char* kind : {"AAA", "SAM", "Keep", "Extra"}) {
        bool any = false;
        for (const gameplay_plan& g : m.objects) {
            // One side is made a std::string so that the words are compared; two char pointers
            // would compare addresses.
            if (std::string(g.kind) != kind) continue;
            // The heading waits for the first match, so a kind with no objects leaves no empty
            // section.
            if (!any) s += std::string(":Gameplay ") + kind + "\n";
            any = true;
            s += std::to_string(g.at.x * FT) + "," + std::to_string(g.at.y * FT) + "\n";
        }
    }
    s += ":Weapon\n";
    s += m.loadout;
    s += ":Time\n" + std::string(time) + "\n";
    s += ":Wind Direction\n270\n:Wind Speed\n8\n:Weather Condition\n0\n";
    // The three counts come straight from the plan. Strikes leave them at 0, while the fighter
    // missions give a success count of 2.
    s += ":Failure Count\n" + std::to_string(m.failure_count) + "\n";
    s += ":Success Count\n" + std::to_string(m.success_count) + "\n";
    s += ":Outstanding Count\n" + std::to_string(m.outstanding_count) + "\n";
    s += ":Humans Loaded Count\n0\n:Humans Deployed Count\n0\n";
    // Left out when nothing is destroyed beforehand; the campaign fills it from level 6 on, with
    // the bridge.
    if (!m.destroyed.empty()) {
        s += ":Destroy\n";
        for (pt p : m.destroyed)
            s += std::to_string(p.x * FT) + "," + std::to_string(p.y * FT) + "\n";
    }
    return s;
}

// Flow is 2 for training, 3 for single missions and 4 for the campaign. Level is 0 outside the
// campaign, and zone counts from 1.
std::string mis_file(int flow, int zone, int level) {
    return ":Game Flow\n" + std::to_string(flow) + "\n:War Zone\n" + std::to_string(zone) +
           "\n:Campaign Level\n" + std::to_string(level) + "\n:EOF\n";
}

// Holds pointers only, so the strings behind them must live until txt_file has run. All but the
// outstanding text must be non-null, because they are turned into std::string unchecked.
struct texts {
    const char* title;
    std::vector<const char*> description;  // paragraphs
    const char* briefing;
    const char* success;
    const char* failure;
    // Null when the mission has no outstanding result; its section is then left out.
    const char* outstanding;
};

std::string txt_file(const texts& t) {
    std::string s = ":Title\n" + std::string(t.title) + "\n:Description\n";
    for (size_t i = 0; i < t.description.size(); i++) {
        // Separates paragraphs instead of ending them, so two paragraphs give one ":Para" and a
        // single one gives none.
        if (i > 0) s += ":Para\n";
        s += std::string(t.description[i]) + "\n";
    }
    s += ":Briefing\n" + std::string(t.briefing) + "\n";
    s += ":Success\n" + std::string(t.success) + "\n";
    s += ":Failure\n" + std::string(t.failure) + "\n";
    if (t.outstanding) s += ":Outstanding\n" + std::string(t.outstanding) + "\n";
    s += ":EOF\n";
    return s;
}

// ---- Routes ----

std::vector<wp> strike_route(std::vector<pt> targets, int target_classes) {
    // Take-off and a first turn at 3000 ft, then the targets. The briefings' letters follow this
    // order: A is the runway, B this turn, X, Y and Z the targets, and C the turn after them.
    // Adding or removing a point means changing the {FLY ..} tags too.
    std::vector<wp> r = {{DEPARTURE, RUNWAY_WEST, 0, 0, {}},
                         {TURNING, {526000, 532480}, 3000, 420, {}}};
    // Targets are flown in the order given and placed at height 0, on the ground. One class serves
    // the whole list.
    for (pt t : targets) r.push_back({TARGET, t, 0, 450, {target_classes, 0}});
    // Leads north of the road after the attack, 7520 ft off the runway's line, before the route
    // turns back west for the approach.
    r.push_back({TURNING, {536000, 540000}, 5000, 450, {}});
    r.push_back({APPROACH_WP, APPROACH, 1500, 200, {}});
    r.push_back({LANDING, RUNWAY_TOUCHDOWN, 0, 150, {}});
    return r;
}

// Six points, A to F in the briefings. The middle two form a north to south leg of 16000 ft just
// west of the town, across the fighters' path. two_ship_patrol shifts points by index and relies
// on two points before that leg and two after it.
std::vector<wp> patrol_route() {
    return {
        {DEPARTURE, RUNWAY_WEST, 0, 0, {}},          {TURNING, {530000, 532480}, 8000, 450, {}},
        {TURNING, {556000, 540000}, 12000, 480, {}}, {TURNING, {556000, 524000}, 12000, 480, {}},
        {APPROACH_WP, APPROACH, 1500, 200, {}},      {LANDING, RUNWAY_TOUCHDOWN, 0, 150, {}}};
}

// Two aircraft that start over the town, fly 12000 ft west of it and then pass to its south-east.
// The caller picks the object number: 1056 in the single missions, 234 in the campaign.
std::vector<drone_plan> enemy_fighters(int object) {
    std::vector<drone_plan> d;
    // The second aircraft keeps 1500 ft further north throughout and starts 1000 ft higher:
    // {560000, 536000} at 9000 ft for the first, {560000, 537500} at 10000 ft for the second.
    for (int k = 0; k < 2; k++)
        d.push_back({object,
                     true,
                     {{CAP_START, {TOWN.x, TOWN.y + 4000 + k * 1500}, 9000 + k * 1000, 420, {}},
                      {TURNING, {TOWN.x - 12000, TOWN.y + k * 1500}, 9000 + k * 1000, 420, {}},
                      {TURNING, {TOWN.x + 6000, TOWN.y - 6000 + k * 1500}, 9000, 420, {}}}});
    return d;
}

// Classes of target waypoints: trucks and trains 11, tanks 5, bridges 12, government buildings 13.
enum { TRUCKS = 11, TANKS = 5, BRIDGES = 12, OFFICES_CLASS = 13 };

// Words that tell one theatre from another. Entries are read as ZONES[zone - 1], so their order
// must agree with the war zone numbers that mis_file prints.
struct zone_words {
    const char* word;     // file names
    const char* country;  // what the texts call the theatre
    const char* time;     // the quick starts' time of day
    const char* enemy;
};
const zone_words ZONES[4] = {{"ISRAL", "the Galilee front", "10:00", "the northern army"},
                             {"KOREA", "the Han valley", "12:00", "the northern corps"},
                             {"CYPUS", "the Mesaoria plain", "19:30", "the invasion force"},
                             {"USA", "the Nevada ranges", "09:00", "the aggressor squadron"}};

// The one way out to disk for mission text: the characters are copied as bytes, with no
// terminating zero and the newlines unchanged.
bool write_text(const fs::path& dir, const std::string& name, const std::string& text) {
    return mkdata_write(dir, "missdata/" + name, std::vector<uint8_t>(text.begin(), text.end()));
}

// Saves a mission's three files under one base name. They are written in turn and the first
// failure skips the rest, so a false result can leave a mission with only some of its files.
bool write_mission(const fs::path& dir, const std::string& name, int flow, int zone, int level,
                   const texts& t, const mission_plan& m, const char* time) {
    return write_text(dir, name + ".txt", txt_file(t)) &&
           write_text(dir, name + ".mis", mis_file(flow, zone, level)) &&
           write_text(dir, name + ".dta", dta_file(m, time));
}

// Pads to two digits, so 5 gives "05" and 10 gives "10", and the file names keep one length.
std::string two(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

// ---- The combat theatres ----

bool quick_starts(const fs::path& dir, int zone) {
    // Zones count from 1 and the array from 0.
    const zone_words& z = ZONES[zone - 1];
    // No enemy task, objects or counts of its own: the plan holds just the patrol, the front at
    // column 32 and the load.
    mission_plan air{patrol_route(), {}, 32, {}, {}, 0, 0, 0, QUICK_AIR_LOAD};
    mission_plan ground{
        strike_route({SUPPLY_TRUCKS[1]}, TRUCKS), {}, 32, {}, {}, 0, 0, 0, GROUND_LOAD};
    return write_text(dir, std::string(z.word) + "Q01.dta",
                      mkdata_quick_world(zone, dta_file(air, z.time))) &&
           write_text(dir, std::string(z.word) + "Q02.dta",
                      mkdata_quick_world(zone, dta_file(ground, z.time)));
}

// Korea's two-ship patrol, which two players fly together (one on each machine) and one
// player flies with a wingman: the patrol's route and fighters, the wingman 1500 ft to the
// right of the lead and each on its own side of the runway at the start, both rolling along it
// (each faces its first leg, so the wingman's first point stays in the runway's line).
bool two_ship_patrol(const fs::path& dir) {
    // Two copies of the same route, which the next lines move apart. The take-off points end up
    // 120 ft from each other, at y 532420 and 532540.
    std::vector<wp> lead = patrol_route(), wing = patrol_route();
    lead.front().at.y -= 60;
    // For six points this reaches i = 2 and 3, the patrol leg. The first turn, the approach and
    // the landing are not moved by 1500 ft.
    for (size_t i = 2; i + 2 < wing.size(); i++) wing[i].at.y += 1500;
    wing.front().at.y += 60;
    // The same 60 ft as the wingman's start, so that his first leg runs parallel to the runway and
    // he does not roll towards the lead.
    wing[1].at.y += 60;
    mission_plan pair{lead, {{2, 15, enemy_fighters(1056)}}, 33, {}, {}, 0, 2, 2, AIR_LOAD, wing};
    texts t{"Two-Ship Patrol",
            {"Two enemy fighters cover the ground forces over the town, beyond the river.",
             "Take off as a pair, fly the patrol line east of the field together and shoot both "
             "down. The leader calls the turns; the wingman keeps to his right."},
            "{TRACK Take-off}Take off side by side and climb east.{FIT}\n"
            "{TRACK Patrol}{FLY AB}Climb to 12000 feet over the river.{FLY BC}{FLY CD}"
            "Expect the fighters over the town.\n"
            "{TRACK Home}{FLY DE}{ZOOM}Land one after the other when both are down.\n"
            "{TRACK Loadout}{PAY}",
            "Both fighters are down and the pair came home.",
            "The enemy still holds the sky over the town.",
            "Both fighters are down and neither of you was touched."};
    return write_mission(dir, "KOREAS04", 3, 2, 0, t, pair, ZONES[1].time);
}

bool singles(const fs::path& dir, int zone) {
    const zone_words& z = ZONES[zone - 1];
    std::string base = z.word;
    // 1: the bridge, with the tank column as a bonus and the church to be spared.
    mission_plan bridge{strike_route({BRIDGE}, BRIDGES), {}, 33, {}, {}, 0, 0, 0, GROUND_LOAD};
    // The tanks are no waypoints of this route. They enter as "Extra" points, each 20 ft east of
    // its tank, and belong to the bonus that the outstanding text describes.
    for (pt t : TOWN_TANKS) bridge.objects.push_back({"Extra", {t.x + 20, t.y}});
    // The church to be spared, given as a point 30 ft north of its place.
    bridge.objects.push_back({"Keep", {CHURCH.x, CHURCH.y + 30}});
    texts bridge_text{
        "Bridge Strike",
        {"The road bridge over the river carries every convoy that feeds the enemy's front.",
         "Drop the bridge. The tank column waiting by the town is a bonus, but the church beside "
         "it stands in the town square and must not be touched."},
        "{TRACK Take-off}Take off to the east and climb to 3000 feet.{FIT}\n"
        "{TRACK Ingress}{FLY AB}Turn north-east and follow the road to the river.\n"
        "{TRACK Target}{FLY BX}The bridge is marked X. Bomb from the south-west, along the road.\n"
        "{TRACK Egress}{FLY XC}{ZOOM}Climb away to the north and come home over the lake.\n"
        "{TRACK Loadout}{PAY}Bombs on the racks, Mavericks for the tanks.",
        "The bridge is down and the convoys have stopped.",
        "The bridge still stands.",
        "The bridge is down and the tank column burns beside it."};
    // 2: the supply column, under guns and missiles.
    mission_plan column{strike_route({SUPPLY_TRUCKS[0], SUPPLY_TANKS[0], SUPPLY_TRUCKS[2]}, TRUCKS),
                        {},
                        32,
                        {},
                        {},
                        0,
                        0,
                        0,
                        GROUND_LOAD};
    // One gun 60 ft north of the lead truck, another 60 ft south of the last, and the missile
    // launcher 70 ft north of the second tank, so both sides of the line are covered.
    column.objects = {{"AAA", {SUPPLY_TRUCKS[0].x, SUPPLY_TRUCKS[0].y + 60}},
                      {"AAA", {SUPPLY_TRUCKS[2].x, SUPPLY_TRUCKS[2].y - 60}},
                      {"SAM", {SUPPLY_TANKS[1].x, SUPPLY_TANKS[1].y + 70}}};
    texts column_text{
        "Supply Column",
        {"An enemy supply column has halted on open ground two miles east of the runway.",
         "Its escort has brought anti-aircraft guns and a missile launcher. Destroy the lead "
         "truck, the tank and the last truck before the column moves on."},
        "{TRACK Take-off}Take off and hold 3000 feet.{FIT}\n"
        "{TRACK Attack}{FLY AB}The column lies along the runway's centre line.{FLY BX}"
        "Hit X, Y and Z in one pass from the west.\n"
        "{TRACK Home}{FLY ZC}{ZOOM}Break north, out of the guns' reach, and land.\n"
        "{TRACK Loadout}{PAY}",
        "The column is wrecked and the front goes short of fuel.",
        "The column got away.",
        nullptr};
    // 3: a patrol over the town against two fighters.
    mission_plan patrol{patrol_route(), {{2, 15, enemy_fighters(1056)}}, 33, {}, {}, 0, 2, 2,
                        AIR_LOAD};
    texts patrol_text{
        "Air Patrol",
        {"Two enemy fighters patrol over the town, covering the ground forces beyond the river.",
         "Fly a patrol line east of the field and shoot both down."},
        "{TRACK Take-off}Take off and climb east.{FIT}\n"
        "{TRACK Patrol}{FLY AB}Climb to 12000 feet over the river.{FLY BC}{FLY CD}"
        "Expect the fighters over the town.\n"
        "{TRACK Home}{FLY DE}{ZOOM}Land when both are down.\n"
        "{TRACK Loadout}{PAY}",
        "Both fighters are down and the sky over the town is ours.",
        "The enemy still holds the sky over the town.",
        "Both fighters are down and you came home without a scratch."};
    // The test on the zone comes before the call, so the two-ship patrol is written for zone 2
    // alone and the other zones count as done.
    return write_mission(dir, base + "S01", 3, zone, 0, bridge_text, bridge, z.time) &&
           write_mission(dir, base + "S02", 3, zone, 0, column_text, column, z.time) &&
           write_mission(dir, base + "S03", 3, zone, 0, patrol_text, patrol, z.time) &&
           (zone != 2 || two_ship_patrol(dir));
}

// One campaign mission: number goes into the file name, as in "C05", and level into the ".mis"
// file. Several missions may share a level.
struct campaign_step {
    int number, level;
    const char* title;
    const char* target_text;
    std::vector<pt> targets;
    int classes;
    // Chooses a patrol with fighters instead of a strike; targets and classes are then not read
    // and stay empty and 0.
    bool fighters;
};

bool campaign(const fs::path& dir, int zone) {
    const zone_words& z = ZONES[zone - 1];
    std::string base = z.word;
    std::string l00 =
        ":Description\nThe war in " + std::string(z.country) +
        " has begun. Your squadron flies from the forward airfield west of the river. Each "
        "mission you win pushes " +
        z.enemy +
        " back; each one you lose lets it forward.\n"
        ":Failure\nThe front has collapsed and the squadron has been withdrawn. The campaign "
        "is lost.\n"
        ":Success\nThe enemy has fallen back beyond the hills. The campaign is won and the "
        "squadron stands down.\n";
    // The text for the campaign as a whole, saved as level 00 ahead of the ten level texts.
    if (!write_text(dir, base + "L00.txt", l00)) return false;
    // Indexed by level - 1, so the order is that of the levels. The texts follow the missions: the
    // bridge is the target on level 5 and already down in the text for level 6.
    const char* situations[10] = {
        "The enemy is at the gates of the airfield. One more failure and the squadron leaves.",
        "The enemy holds the ground east of the runway and shells the field by night.",
        "Both sides are gathering their strength along the river.",
        "The enemy brings fuel and ammunition forward along the road.",
        "Enemy armour is massing by the town for an attack across the river.",
        "The bridge is down and the enemy's armour is cut off east of the river.",
        "The enemy's headquarters in the town is directing the defence.",
        "The enemy has brought fighters forward to cover the town.",
        "The enemy tries once more to supply its troops across open ground.",
        "One last blow at the enemy's headquarters will end the campaign."};
    for (int level = 1; level <= 10; level++) {
        std::string t = ":Situation\n" + std::string(situations[level - 1]) +
                        "\n:Failure\nThe last mission failed and the enemy has pushed forward "
                        "again.\n";
        if (!write_text(dir, base + "L" + two(level) + ".txt", t)) return false;
    }
    // Twelve missions, numbered 5 to 16, over ten levels: levels 3 and 4 have two each, the others
    // one.
    const campaign_step steps[12] = {
        {5,
         1,
         "Clear the Approach",
         "the lead truck of the supply column",
         {SUPPLY_TRUCKS[0]},
         TRUCKS,
         false},
        {6,
         2,
         "Armour on the Road",
         "the two tanks of the supply column",
         {SUPPLY_TANKS[0], SUPPLY_TANKS[1]},
         TANKS,
         false},
        {7,
         3,
         "Fuel Trucks",
         "the two fuel trucks of the supply column",
         {SUPPLY_TRUCKS[1], SUPPLY_TRUCKS[2]},
         TRUCKS,
         false},
        {8,
         3,
         "Armour by the Town",
         "the first two tanks of the column by the town",
         {TOWN_TANKS[0], TOWN_TANKS[1]},
         TANKS,
         false},
        {9,
         4,
         "Tank Column",
         "the last two tanks of the column by the town",
         {TOWN_TANKS[2], TOWN_TANKS[3]},
         TANKS,
         false},
        {10,
         4,
         "Signals Office",
         "the signals office in the west of the town",
         {OFFICES[0]},
         OFFICES_CLASS,
         false},
        {11, 5, "The River Bridge", "the road bridge over the river", {BRIDGE}, BRIDGES, false},
        {12,
         6,
         "Cut Off",
         "the whole tank column by the town",
         {TOWN_TANKS[0], TOWN_TANKS[1], TOWN_TANKS[2], TOWN_TANKS[3]},
         TANKS,
         false},
        {13,
         7,
         "Command Posts",
         "the two command offices of the town",
         {OFFICES[0], OFFICES[1]},
         OFFICES_CLASS,
         false},
        {14, 8, "Fighter Sweep", "both enemy fighters over the town", {}, 0, true},
        {15,
         9,
         "Last Convoy",
         "the supply column, trucks and tanks",
         {SUPPLY_TRUCKS[0], SUPPLY_TANKS[0], SUPPLY_TRUCKS[1], SUPPLY_TANKS[1], SUPPLY_TRUCKS[2]},
         TRUCKS,
         false},
        {16,
         10,
         "Headquarters",
         "the headquarters office in the south of the town",
         {OFFICES[2]},
         OFFICES_CLASS,
         false},
    };
    for (const campaign_step& c : steps) {
        // The fighters flag decides the route, the success count and the load together, so a sweep
        // gets the patrol, 2 and the air load, and a strike gets its targets, 0 and the ground
        // load.
        mission_plan m{c.fighters ? patrol_route() : strike_route(c.targets, c.classes),
                       {},
                       33,
                       {},
                       {},
                       0,
                       c.fighters ? 2 : 0,
                       0,
                       c.fighters ? AIR_LOAD : GROUND_LOAD};
        if (c.fighters) m.enemy = {{2, 15, enemy_fighters(234)}};
        // From level 6 on the bridge is already down.
        if (c.level >= 6) m.destroyed.push_back(BRIDGE);
        // Kept in a named string, like the briefing after it, because the texts below store only
        // c_str() pointers; a temporary would be gone before write_mission reads them.
        std::string description = "Your target is " + std::string(c.target_text) + ".";
        std::string briefing =
            c.fighters ? "{TRACK Take-off}Climb east.{FIT}\n{TRACK Sweep}{FLY AB}{FLY BC}"
                         "Find the fighters over the town and shoot both down.\n"
                         "{TRACK Home}{FLY DE}{ZOOM}Come home and land.\n{TRACK Loadout}{PAY}"
                       : "{TRACK Take-off}Take off and hold 3000 feet.{FIT}\n"
                         "{TRACK Attack}{FLY AB}{FLY BX}Your targets are marked from X "
                         "on. Attack from the west.\n{TRACK Home}{ZOOM}Break north and "
                         "come home.\n{TRACK Loadout}{PAY}";
        texts t{c.title,
                {description.c_str(), "Every mission that succeeds pushes the front back."},
                briefing.c_str(),
                "The target is destroyed.",
                "The target survived.",
                nullptr};
        if (!write_mission(dir, base + "C" + two(c.number), 4, zone, c.level, t, m, z.time))
            return false;
    }
    return true;
}

// ---- Nevada's training ----

bool training(const fs::path& dir) {
    // A rectangle south of the field: out to the east, 12480 ft south, back west past the runway's
    // end, then the approach from the west. Its six points are A to F in the briefing.
    std::vector<wp> circuit = {
        {DEPARTURE, RUNWAY_WEST, 0, 0, {}},         {TURNING, {524000, 532480}, 1500, 250, {}},
        {TURNING, {524000, 520000}, 2000, 250, {}}, {TURNING, {496000, 520000}, 2000, 250, {}},
        {APPROACH_WP, APPROACH, 1500, 200, {}},     {LANDING, RUNWAY_TOUCHDOWN, 0, 150, {}}};
    mission_plan t21{circuit, {}, 99, {}, {}, 0, 0, 0, TRAINING_LOAD};
    texts t21_text{"Take-off and Landing",
                   {"Your first flight in the Vyr: a circuit of the field.",
                    "Take off, fly the circuit at 2000 feet and land back on the runway."},
                   "{TRACK Take-off}Full power, lift off at 150 knots.{FIT}\n"
                   "{TRACK Circuit}{FLY AB}{FLY BC}{FLY CD}Hold 2000 feet around the field.\n"
                   "{TRACK Landing}{FLY DE}{FLY EF}{ZOOM}Gear down and land gently.",
                   "A clean circuit and a good landing.",
                   "Try the circuit again.",
                   nullptr};
    // The only training flight with targets and with enemy sectors; the other two use 99 for the
    // front.
    mission_plan t22{strike_route({SUPPLY_TRUCKS[0], SUPPLY_TANKS[0]}, TRUCKS),
                     {},
                     32,
                     {},
                     {},
                     0,
                     0,
                     0,
                     RANGE_LOAD};
    texts t22_text{"Weapons Range",
                   {"The range east of the field holds a line of old trucks and tanks.",
                    "Destroy the marked truck and tank with bombs or rockets, then land."},
                   "{TRACK Take-off}Take off and hold 3000 feet.{FIT}\n"
                   "{TRACK Range}{FLY AB}{FLY BX}Targets X and Y lie along the centre line.\n"
                   "{TRACK Home}{ZOOM}Land when both are down.\n{TRACK Loadout}{PAY}",
                   "Both targets destroyed.",
                   "The targets still stand.",
                   nullptr};
    // Eight points, A to H in the briefing. The first three turns pass the lake on its south-west,
    // north and east sides, set as offsets from LAKE, and the next two pass the town on the east
    // and south.
    std::vector<wp> tour = {{DEPARTURE, RUNWAY_WEST, 0, 0, {}},
                            {TURNING, {LAKE.x - 8000, LAKE.y - 6000}, 4000, 350, {}},
                            {TURNING, {LAKE.x, LAKE.y + 5000}, 4000, 350, {}},
                            {TURNING, {LAKE.x + 9000, LAKE.y}, 4000, 350, {}},
                            {TURNING, {TOWN.x + 4000, TOWN.y}, 3000, 350, {}},
                            {TURNING, {TOWN.x, TOWN.y - 5000}, 3000, 350, {}},
                            {APPROACH_WP, APPROACH, 1500, 200, {}},
                            {LANDING, RUNWAY_TOUCHDOWN, 0, 150, {}}};
    mission_plan t23{tour, {}, 99, {}, {}, 0, 0, 0, TRAINING_LOAD};
    texts t23_text{"Navigation",
                   {"A tour of the lake and the town by the waypoints alone.",
                    "Fly every turn of the route, then find your way back to the runway."},
                   "{TRACK Take-off}Take off and turn north-east.{FIT}\n"
                   "{TRACK Lake}{FLY AB}{FLY BC}{FLY CD}Round the lake at 4000 feet.\n"
                   "{TRACK Town}{FLY DE}{FLY EF}Over the town and south.\n"
                   "{TRACK Home}{FLY FG}{FLY GH}{ZOOM}Back to the field and land.",
                   "Every turn flown and home safe.",
                   "You lost the route.",
                   nullptr};
    // Training uses flow 2, zone 4 and level 0, with the names and the time written out here.
    return write_mission(dir, "USAT21", 2, 4, 0, t21_text, t21, "09:00") &&
           write_mission(dir, "USAT22", 2, 4, 0, t22_text, t22, "09:00") &&
           write_mission(dir, "USAT23", 2, 4, 0, t23_text, t23, "09:00");
}

}  // namespace

// Zones 1 to 3 get the full combat set and Nevada, zone 4, gets training alone. The log directory
// is made last, once all missions are on disk.
bool mkdata_missions(const fs::path& dir) {
    for (int zone = 1; zone <= 3; zone++)
        if (!quick_starts(dir, zone) || !singles(dir, zone) || !campaign(dir, zone)) return false;
    if (!training(dir)) return false;
    // The pilot log book starts empty.
    std::error_code ec;
    // The result is judged by ec and not by the return value, which is also false when the
    // directory already exists; a second run therefore still succeeds.
    fs::create_directories(dir / "log", ec);
    return !ec;
}
