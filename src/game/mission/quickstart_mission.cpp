#include "game/mission/quickstart_mission.h"

#include <cctype>
#include <cstdio>
#include <cstring>

namespace {
constexpr int32_t FT = 256, KN = 432;

// Writes the demo world's lines.
struct writer {
    std::vector<std::string> lines;
    void tag(const char* word) { lines.push_back(std::string(":") + word); }
    void value(int32_t v) { lines.push_back(std::to_string(v)); }
    void task(int32_t side, int32_t type, int32_t cell = 0, bool user = false) {
        tag("Task");
        if (user) tag("User Task");
        tag("Side");
        value(side);
        tag("Task Type");
        value(type);
        if (cell) {
            tag("Battle Cell");
            value(cell);
        }
    }
    void drone(int32_t type) {
        tag("Drone");
        tag("Drone Type");
        value(type);
    }
    void formation(int32_t n) {
        tag("Drone");
        tag("Formation Type");
        value(n);
    }
    struct wp {
        int32_t type, x_ft, y_ft, z_ft, knots, wait;
    };
    void route(std::initializer_list<wp> points, int32_t dx_ft = 0, int32_t dy_ft = 0) {
        tag("Waypoint");
        for (const wp& p : points) {
            // Every aircraft of a flight lands on the runway itself.
            int32_t sx = p.type == 7 ? 0 : dx_ft, sy = p.type == 7 ? 0 : dy_ft;
            char b[160];
            snprintf(b, sizeof b, "%d,%d,%d,%d,-1,%d,-1,0,0,0,0,0,0,0,0,0,0,%d", p.type,
                     (p.x_ft + sx) * FT, (p.y_ft + sy) * FT, p.z_ft * FT, p.knots * KN, p.wait);
            lines.emplace_back(b);
        }
    }
};

// The deepest sea nearest the airfield in each theatre (feet).
struct anchor {
    int32_t x, y;
};
const anchor SEAS[5] = {{454656, 561152},   // no zone: Korea's
                        {430080, 532480},   // Israel: the coast to the west
                        {454656, 561152},   // Korea: the western sea
                        {516096, 385024},   // Cyprus: south of the island
                        {516096, 471040}};  // Nevada: the basin's lake

constexpr int32_t RW_X = 512000, RW_Y = 532480;  // the runway's west threshold
}  // namespace

std::vector<std::string> quickstart_dta_lines(int32_t zone,
                                              const std::vector<std::string>& player_route) {
    writer w;
    // The player on the runway, east over the town and back to the approach and landing.
    w.task(1, 6, 0, true);
    w.drone(606);
    if (!player_route.empty()) {
        w.tag("Waypoint");
        w.lines.insert(w.lines.end(), player_route.begin(), player_route.end());
    } else {
        w.route({{1, RW_X, RW_Y, 0, 150, 0},
                 {2, 527000, RW_Y, 3000, 420, 0},
                 {2, 560000, RW_Y, 5000, 450, 0},
                 {2, 552000, 545000, 4000, 420, 0},
                 {8, 498000, RW_Y, 1500, 220, 0},
                 {7, RW_X, RW_Y, 0, 150, 0}});
    }
    // Two wingmen already up at 3000 ft, patrolling over the field for half an hour before
    // they come home to the runway (Ctrl+1 sends them at once).
    for (int32_t k = 0; k < 2; k++) {
        w.drone(453);
        w.route({{1, 514000, 529000, 3000, 300, 0},
                 {3, 521000, 529000, 3000, 300, 180000},
                 {2, 521000, 537000, 3000, 300, 0},
                 {2, 506000, 537000, 3000, 300, 0},
                 {8, 498000, RW_Y, 1500, 250, 0},
                 {7, RW_X, RW_Y, 0, 150, 0},
                 {7, RW_X + 8000, RW_Y, 0, 20, 0}},
                -900 * (k + 1), -1200 * (k + 1));
    }
    // An enemy sweep of two MIG 29 from the east at 8000 ft across the airfield.
    w.task(2, 6);
    for (int32_t k = 0; k < 2; k++) {
        w.drone(234);
        w.route({{1, 600000, 534000, 8000, 450, 0},
                 {2, 560000, 533000, 8000, 450, 0},
                 {2, 500000, RW_Y, 8000, 450, 0},
                 {2, 470000, 531000, 8000, 450, 0}},
                1500 * k, 2500 * k);
    }
    // Two MIG 21 patrolling over the town.
    w.task(2, 15);
    for (int32_t k = 0; k < 2; k++) {
        w.drone(1056);
        w.route({{1, 566000, 526000, 10000, 350, 0},
                 {3, 560000, 532000, 10000, 350, 0},
                 {2, 552000, 540000, 10000, 350, 0},
                 {2, 568000, 540000, 10000, 350, 0}},
                2000 * k, 0);
    }
    // Two MI 24 low along the river.
    w.task(2, 1);
    for (int32_t k = 0; k < 2; k++) {
        w.drone(222);
        w.route({{1, 546000, 546000, 150, 100, 0},
                 {2, 545000, 535000, 150, 100, 0},
                 {2, 545400, 520000, 150, 100, 0},
                 {2, 543000, 511000, 150, 100, 0}},
                800 * k, -600 * k);
    }
    // The armoured column on the road from the town over the bridge, closing into a block on
    // the open ground beyond.
    w.task(2, 9);
    w.formation(3);
    w.route({{1, 553000, 531200, 0, 25, 0},
             {2, 548000, 529400, 0, 25, 0},
             {2, 544925, 528770, 0, 25, 0},
             {2, 540000, 527800, 0, 25, 0},
             {2, 536000, 523000, 0, 20, 0}});
    // Two military trucks going round along the road.
    w.task(2, 21);
    w.drone(219);
    w.route({{1, 553000, 531200, 0, 30, 0},
             {2, 558500, 531850, 0, 30, 0},
             {2, 548000, 529400, 0, 30, 0}});
    w.drone(219);
    w.route({{1, 548000, 529400, 0, 30, 0},
             {2, 553000, 531200, 0, 30, 0},
             {2, 558500, 531850, 0, 30, 0}});
    // Battle cell 1: the T80 diamond east of the river against four M1A1 west of it.
    w.task(2, 8, 1);
    w.formation(1);
    w.route({{1, 552000, 524000, 0, 12, 0},
             {2, 549500, 524500, 0, 12, 0},
             {4, 547000, 525000, 0, 12, 0}});
    w.task(1, 8, 1);
    for (int32_t k = 0; k < 4; k++) {
        w.drone(244);
        w.route({{1, 537000, 523400, 0, 12, 0},
                 {2, 540000, 523800, 0, 12, 0},
                 {4, 543000, 524400, 0, 12, 0}},
                0, 400 * k);
    }
    // Air defence by the town: the gun and its radar.
    w.task(2, 19);
    w.drone(99);
    w.route({{1, 561500, 535200, 0, 0, 0}, {2, 561500, 535300, 0, 0, 0}});
    w.drone(77);
    w.route({{1, 562200, 535600, 0, 0, 0}, {2, 562200, 535700, 0, 0, 0}});
    // A train of tank transporters on the railway from the town to the south-west.
    w.task(2, 9);
    w.formation(58);
    w.route({{1, 556000, 528000, 0, 30, 0},
             {2, 548000, 520000, 0, 30, 0},
             {2, 540000, 512000, 0, 30, 0},
             {2, 532000, 504000, 0, 30, 0}});
    // A transport helicopter brings four soldiers from the town and sets them down west of it;
    // they walk on toward the bridge, ready to fight. A machine-gun crew holds the bridge and
    // townsfolk go about the town.
    w.task(2, 1);
    w.drone(686);
    w.route({{1, 566000, 534000, 400, 100, 0},
             {2, 559000, 533000, 400, 100, 0},
             {7, 554500, 531600, 0, 60, 0}});
    w.tag("Drone cargo");
    w.value(1);
    w.task(2, 9);
    w.formation(90);
    w.route({{1, 554500, 531700, 0, 3, 0},
             {12, 551000, 530900, 0, 3, 3000},
             {12, 548200, 529700, 0, 3, 3000},
             {12, 546600, 529200, 0, 2, 6000}});
    w.tag("Drone onboard");
    w.value(1);
    w.tag("Drone notify");
    w.value(3);
    w.task(2, 19);
    w.formation(133);
    w.route({{1, 545900, 529300, 0, 0, 0}, {2, 545900, 529400, 0, 0, 0}});
    w.task(2, 9);
    w.formation(89);
    w.route({{1, 559600, 531700, 0, 2, 200},
             {10, 560400, 532300, 0, 2, 2000},
             {10, 559200, 532600, 0, 2, 2000}});
    // The ships on the theatre's sea: the LHA on a long loop with an AH64 on its deck, and two
    // enemy ships farther out.
    const anchor a = SEAS[zone >= 1 && zone <= 4 ? zone : 0];
    w.task(1, 17);
    w.drone(130);
    w.route({{1, a.x, a.y - 8000, 0, 15, 0},
             {2, a.x + 8000, a.y, 0, 15, 0},
             {2, a.x, a.y + 8000, 0, 15, 0},
             {2, a.x - 8000, a.y, 0, 15, 0}});
    w.task(1, 1);
    w.drone(64);
    w.route({{1, a.x, a.y - 8000, 0, 0, 0},
             {2, a.x, a.y - 3000, 500, 100, 0},
             {2, (a.x + RW_X) / 2, (a.y + RW_Y) / 2, 500, 120, 0},
             {2, a.x, a.y, 500, 100, 0}});
    // Farther out: away from the airfield by 12,000 ft.
    int64_t ox = a.x - RW_X, oy = a.y - RW_Y;
    int64_t len = ox * ox + oy * oy;
    int32_t fx = a.x, fy = a.y;
    if (len > 0) {
        double d = __builtin_sqrt(static_cast<double>(len));
        fx = a.x + static_cast<int32_t>(12000 * ox / d);
        fy = a.y + static_cast<int32_t>(12000 * oy / d);
    }
    w.task(2, 17);
    w.drone(316);
    w.route({{1, fx, fy, 0, 25, 0}, {2, fx + 5000, fy + 5000, 0, 25, 0}});
    w.drone(320);
    w.route({{1, fx - 3000, fy + 2000, 0, 20, 0}, {2, fx - 8000, fy - 3000, 0, 20, 0}});
    // The gameplay map: allied over the airfield and on to the river, enemy beyond it over a
    // band around the road, with guns and a missile site in two sectors along it; the nearest
    // missile site stands out of reach of the airfield and its patrol.
    w.tag("Gameplay");
    w.tag("Gameplay Sides");
    for (int32_t y = 31; y <= 33; y++) {
        for (int32_t x = 30; x <= 35; x++) {
            char b[32];
            snprintf(b, sizeof b, "%d,%d %d", x, y, x <= 32 ? 1 : 2);
            w.lines.emplace_back(b);
        }
    }
    const struct {
        const char* tag;
        int32_t x, y;
    } SITES[] = {
        {"Gameplay AAA", 547000, 531500}, {"Gameplay AAA", 551000, 528000},
        {"Gameplay SAM", 549000, 534000}, {"Gameplay AAA", 558000, 535000},
        {"Gameplay AAA", 565000, 529000}, {"Gameplay SAM", 561000, 537000},
    };
    for (const auto& s : SITES) {
        w.tag(s.tag);
        char b[32];
        snprintf(b, sizeof b, "%d,%d", s.x * FT, s.y * FT);
        w.lines.emplace_back(b);
    }
    return w.lines;
}
