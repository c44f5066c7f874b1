// The weapons' 3D objects: rounds in flight and on the pylons, their flames and dispenser
// parts, the pylons and pods. Sizes are close to the real stores, in object units of 1/16 ft;
// +y is forward and +z up. A round's sub-object slot 0 is the one its variable list fills (the
// flame, or the tail of a dispenser), so that taking the flame off frees that slot.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_build.h"
#include "tools/mkdata/obj3d_shape.h"

using obj3d::def;
using obj3d::faces;

namespace {

using namespace obj3d_shape;

constexpr int32_t WU = 16;  // world units per object unit

obj3d::sub_entry placed(vec at) {
    return {0,
            static_cast<int32_t>(std::lround(at.x * WU)),
            static_cast<int32_t>(std::lround(at.y * WU)),
            static_cast<int32_t>(std::lround(at.z * WU)),
            {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}};
}

// `f` with the variable sub-object of slot 0 behind the tail at y.
faces with_tail_slot(shape& s, faces f, double tail) {
    return s.split({0, tail, 0}, {0, -1, 0}, f, faces().sub(0));
}

// A round: a body of eight sides with its fins and, when `slot`, the variable sub-object
// (flame or tail) behind it.
def round_object(const char* name, const char* long_name, const std::vector<station>& body,
                 const std::vector<fin_set>& fins, bool slot) {
    shape s;
    faces f = finned(s, lathe(s, body, 8), body, fins);
    if (slot) f = with_tail_slot(s, f, body.front().y);
    def d = s.finish(name, long_name, f);
    if (slot) d.subs = {placed({0, body.front().y, 0})};
    return d;
}

// A missile: tail at -len/2, a cylinder of radius r, a nose of length `nose` in its own colour.
std::vector<station> missile_body(double len, double r, double nose, int colour, int nose_colour) {
    double t = -len / 2, n = len / 2;
    return {{t, r * 0.8, colour},
            {t + r * 0.6, r, colour},
            {n - nose, r, nose_colour},
            {n - nose * 0.4, r * 0.6, nose_colour},
            {n, r * 0.15, nose_colour}};
}
// Four fins of the given span from y0 back to y1 ahead, in an X.
fin_set fins4(double y0, double y1, double span, double sweep, int colour) {
    return {4, PI / 4, y0, y1, span, sweep, colour};
}

// A low-drag bomb: tapered tail cone, the body with a band, an ogive nose; fins on the cone.
def bomb(const char* name, const char* long_name, double len, double r, int colour, int band) {
    double t = -len / 2;
    std::vector<station> b = {{t, r * 0.35, colour},
                              {t + len * 0.25, r, colour},
                              {t + len * 0.62, r, band},
                              {t + len * 0.66, r, colour},
                              {t + len * 0.86, r * 0.75, colour},
                              {len / 2, r * 0.15, colour}};
    return round_object(name, long_name, b, {fins4(t, t + len * 0.2, r * 0.8, len * 0.06, colour)},
                        false);
}

// A flame: a bright cone from the nozzle (y 0) back to its tip, hotter at the core.
def flame(const char* name, const char* long_name, double len, double r) {
    shape s;
    faces f =
        lathe(s, {{-len, 0, FLAME_OUTER}, {-len * 0.35, r, FLAME_INNER}, {0, r * 0.7, FLAME_INNER}},
              6, FLAT);
    return s.finish(name, long_name, f);
}

// A dispenser's tail closing the canister: a cone with fins folded flat against it or opened
// out, and with wings spread.
def dispenser_tail(const char* name, const char* long_name, double r, double span, bool wings) {
    shape s;
    std::vector<station> cone = {{-24, r * 0.4, DARK_GREY}, {0, r, OLIVE}};
    std::vector<fin_set> fins = {{4, PI / 4, -24, -4, span, 6, DARK_GREY}};
    if (wings) fins.push_back({2, 0, -20, -6, span * 2.2, 8, GREY});
    return s.finish(name, long_name, finned(s, lathe(s, cone, 8), cone, fins));
}

// The store positions of a rack drawn in the painter's order from every side: split in two
// across the axis on which they lie furthest apart, halfway between the halves.
faces arrange(shape& s, std::vector<std::pair<vec, int>> stores) {
    if (stores.size() == 1) return faces().sub(stores[0].second);
    auto coord = [](const vec& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    int axis = 0;
    double spread = -1;
    for (int k = 0; k < 3; k++) {
        auto [lo, hi] = std::minmax_element(stores.begin(), stores.end(), [&](auto& a, auto& b) {
            return coord(a.first, k) < coord(b.first, k);
        });
        double d = coord(hi->first, k) - coord(lo->first, k);
        if (d > spread) spread = d, axis = k;
    }
    std::sort(stores.begin(), stores.end(),
              [&](auto& a, auto& b) { return coord(a.first, axis) < coord(b.first, axis); });
    size_t half = stores.size() / 2;
    while (half > 1 && coord(stores[half - 1].first, axis) == coord(stores[half].first, axis))
        half--;
    double mid = (coord(stores[half - 1].first, axis) + coord(stores[half].first, axis)) / 2;
    vec at = {0, 0, 0}, out = {axis == 0 ? 1.0 : 0, axis == 1 ? 1.0 : 0, axis == 2 ? 1.0 : 0};
    at = out * mid;
    std::vector<std::pair<vec, int>> low(stores.begin(), stores.begin() + half),
        high(stores.begin() + half, stores.end());
    return s.split(at, out, arrange(s, low), arrange(s, high));
}

// A pylon: a streamlined blade under the wing, its store positions below it.
def pylon(const char* name, const char* long_name, double len, double depth,
          const std::vector<vec>& positions) {
    shape s;
    double h = len / 2;
    auto outline = [&](double z, double w) {
        return std::vector<int>{s.point({0, h, z}),         s.point({w, h * 0.4, z}),
                                s.point({w, -h * 0.8, z}),  s.point({0, -h, z}),
                                s.point({-w, -h * 0.8, z}), s.point({-w, h * 0.4, z})};
    };
    std::vector<int> top = outline(0, 3), bottom = outline(-depth, 4);
    faces blade;
    for (int j = 0; j < 6; j++) {
        int j1 = (j + 1) % 6;
        vec out = (s.p[top[j]] + s.p[top[j1]]) * 0.5;
        out.z = 0;
        s.poly(blade, LIT, GREY, {top[j], top[j1], bottom[j1], bottom[j]}, out);
    }
    s.poly(blade, LIT, DARK_GREY, bottom, {0, 0, -1});
    s.poly(blade, LIT, GREY, top, {0, 0, 1});
    // The stores hang below the blade.
    std::vector<std::pair<vec, int>> stores;
    for (size_t i = 0; i < positions.size(); i++)
        stores.push_back({positions[i], static_cast<int>(i)});
    def d =
        s.finish(name, long_name, s.split({0, 0, -depth}, {0, 0, 1}, arrange(s, stores), blade));
    for (const vec& p : positions) d.subs.push_back(placed(p));
    return d;
}

// A pod or tank: a body of revolution with small fins.
def pod(const char* name, const char* long_name, const std::vector<station>& body,
        const std::vector<fin_set>& fins) {
    shape s;
    return s.finish(name, long_name, finned(s, lathe(s, body, 8), body, fins));
}

// Chaff: strips of foil scattered through a small cloud, seen from either side.
def chaff() {
    shape s;
    faces f;
    for (int k = 0; k < 12; k++) {
        double a = k * 2.4, e = k * 1.7;
        vec c = {24 * std::cos(a) * std::cos(e), 24 * std::sin(a) * std::cos(e), 16 * std::sin(e)};
        vec along = {std::cos(a + 1), std::sin(a + 1), 0.3}, side = {0, 0.2, 1};
        std::vector<int> idx = {s.point(c + along * 6), s.point(c + along * 6 + side * 2),
                                s.point(c - along * 6 + side * 2), s.point(c - along * 6)};
        s.plate(f, FLAT, k % 2 ? 56 : 53, idx, cross(along, side));
    }
    return s.finish("CHAFF", "Chaff cloud", f);
}

// A flare burning: a white-hot core drawn over its yellow glow.
def flare() {
    shape s;
    faces f = lathe(s, {{-14, 0, 184}, {0, 12, 184}, {14, 0, 184}}, 6, FLAT);
    f.append(lathe(s, {{-7, 0, 191}, {0, 6, 191}, {7, 0, 191}}, 6, FLAT));
    return s.finish("FLARE", "Flare", f);
}

// A tracer: a short streak of light along the line of flight.
def tracer(const char* name, const char* long_name, double len, double w, int colour) {
    shape s;
    faces f =
        lathe(s, {{-len / 2, 0, colour}, {-len / 3, w, colour}, {len / 2, 0, colour}}, 4, FLAT);
    return s.finish(name, long_name, f);
}

// A butterfly mine: a small body with one broad wing, dropped in scores.
def butterfly_mine() {
    shape s;
    std::vector<station> b = {{-5, 2.5, DARK_GREEN}, {5, 2.5, DARK_GREEN}};
    faces body = lathe(s, b, 8);
    std::vector<int> wing = {s.point({2.3, -5, 0}), s.point({2.3, 6, 0}), s.point({14, 4, 0}),
                             s.point({14, -5, 0})};
    faces w;
    s.plate(w, LIT, OLIVE, wing, {0, 0, 1});
    return s.finish("PFM1", "Butterfly mine", s.split({2.3, 0, 0}, {1, 0, 0}, body, w));
}

// A land mine lying in the grass: a low drum with its pressure plate on top.
def land_mine() {
    shape s;
    faces f = lathe(s,
                    {{0, 0, DARK_GREEN},
                     {0, 9, DARK_GREEN},
                     {3, 9, OLIVE},
                     {4.5, 4, DARK_GREY},
                     {5, 0, DARK_GREY}},
                    8);
    s.turn_up();
    return s.finish("MINE", "Land mine", f);
}

// A helicopter gunship: the cabin ahead of a tail boom, stub wings, a fin with the tail rotor
// beside it and the main rotor above. Each part lies beyond the plane that keeps it apart.
struct helicopter_look {
    double length, r, boom_r, rotor_r, wing_span;
    int colour, glass;
};
def helicopter(const char* name, const char* long_name, const helicopter_look& h) {
    shape s;
    double tail = -h.length / 2, cabin = tail + h.length * 0.36, nose = h.length / 2;
    std::vector<station> body = {{cabin, h.r * 0.75, h.colour},
                                 {cabin + h.length * 0.07, h.r, h.colour},
                                 {nose - h.length * 0.3, h.r, h.colour},
                                 {nose - h.length * 0.15, h.r * 0.75, h.glass},
                                 {nose - h.length * 0.04, h.r * 0.4, h.glass},
                                 {nose, 0, h.glass}};
    std::vector<station> boom = {{tail, h.boom_r * 0.5, h.colour}, {cabin, h.boom_r, h.colour}};
    double wing0 = cabin + h.length * 0.1;
    faces f =
        finned(s, lathe(s, body, 8), body,
               {{2, 0, wing0, wing0 + h.length * 0.12, h.wing_span, h.length * 0.02, h.colour}});
    faces b =
        finned(s, lathe(s, boom, 8), boom,
               {{1, PI / 2, tail, tail + h.length * 0.08, h.r * 1.1, h.length * 0.05, h.colour}});
    double beside = h.boom_r * 1.2;
    b = s.split({beside, 0, 0}, {1, 0, 0}, b,
                rotor(s, {beside, tail + h.length * 0.04, h.r * 0.3}, {1, 0, 0}, h.rotor_r * 0.12));
    f = s.split({0, cabin, 0}, {0, -1, 0}, f, b);
    double top = h.r * 1.5;
    f = s.split({0, 0, top}, {0, 0, 1}, f,
                rotor(s, {0, h.length * 0.06, top}, {0, 0, 1}, h.rotor_r));
    def d = s.finish(name, long_name, f);
    d.flags = 5;
    return d;
}

}  // namespace

void mkdata_weapon_objects(obj3d::object_file& f) {
    auto add = [&f](int32_t n, def d) { f.defs.push_back({n, d}); };
    // Missiles and rockets. The stores whose types take an entry of the aircraft's variable
    // list have a slot for it, in which their flames show in flight; the others have none.
    add(24, round_object("AGM114", "Hellfire missile", missile_body(88, 5, 14, OLIVE, GREY),
                         {fins4(-4, 10, 6, 4, OLIVE), fins4(-44, -34, 5, 3, OLIVE)}, true));
    add(9, round_object("AIM9L", "AIM-9L Sidewinder", missile_body(114, 2.5, 14, WHITE, GREY),
                        {fins4(36, 44, 5, 2, GREY), fins4(-57, -47, 6, 3, GREY)}, true));
    add(133, round_object("STINGER", "Stinger missile", missile_body(80, 3, 12, GREY, WHITE),
                          {fins4(22, 27, 3, 1, GREY), fins4(-40, -32, 5, 3, GREY)}, false));
    add(138, round_object("HYDRA", "Hydra rocket", missile_body(84, 2.5, 14, OLIVE, WHITE),
                          {fins4(-42, -34, 4, 2, DARK_GREY)}, false));
    add(670, round_object("R60", "R60 missile", missile_body(110, 3.5, 16, WHITE, GREY),
                          {fins4(30, 38, 5, 3, GREY), fins4(-55, -45, 7, 4, GREY)}, true));
    add(675, round_object("S5", "S5 rocket", missile_body(48, 2, 8, OLIVE, GREY),
                          {fins4(-24, -18, 3, 1, DARK_GREY)}, true));
    add(676, round_object("S8", "S8 rocket", missile_body(84, 3, 12, OLIVE, GREY),
                          {fins4(-42, -34, 5, 2, DARK_GREY)}, true));
    add(723, round_object("SPIRAL", "Spiral missile", missile_body(96, 4, 14, DARK_GREEN, GREY),
                          {fins4(-48, -36, 7, 4, DARK_GREEN)}, true));
    add(1074, round_object("AMRAAM", "AMRAAM missile", missile_body(192, 5, 26, WHITE, GREY),
                           {fins4(4, 24, 7, 6, GREY), fins4(-96, -80, 9, 5, GREY)}, true));
    add(1110, round_object("AGM65", "Maverick missile", missile_body(130, 8, 16, OLIVE, BLUE),
                           {fins4(-50, 0, 9, 14, OLIVE), fins4(-65, -54, 7, 4, OLIVE)}, true));
    add(1115, round_object("AGM88", "HARM missile", missile_body(220, 7, 30, WHITE, GREY),
                           {fins4(10, 40, 10, 12, GREY), fins4(-110, -94, 9, 6, GREY)}, true));
    // Surface-to-air missiles: the tables give them no flame.
    add(530, round_object("SAMMSL", "SAM missile", missile_body(160, 5, 22, WHITE, GREY),
                          {fins4(46, 56, 5, 3, GREY), fins4(-80, -66, 10, 6, GREY)}, false));
    add(790, round_object("SA7", "SA7 missile", missile_body(75, 2.5, 10, DARK_GREEN, GREY),
                          {fins4(-37, -31, 3, 2, DARK_GREEN)}, false));
    // The PG7: a fat warhead ahead of a thin motor tube, which the warhead's plane keeps apart.
    {
        shape s;
        std::vector<station> tube = {{-24, 1.6, DARK_GREY}, {6, 1.6, DARK_GREY}};
        faces f = finned(s, lathe(s, tube, 8), tube, {fins4(-24, -19, 2.5, 1, DARK_GREY)});
        faces head = lathe(s, {{6, 2.5, OLIVE}, {12, 5, OLIVE}, {18, 5, OLIVE}, {24, 1, GREY}}, 8);
        f = with_tail_slot(s, s.split({0, 6, 0}, {0, 1, 0}, f, head), -24);
        def d = s.finish("PG7", "PG7 rocket grenade", f);
        d.subs = {placed({0, -24, 0})};
        add(871, d);
    }
    add(873, [] {
        // The PG7's fins sprung out once its motor has burnt.
        shape s;
        fin_set fs = {6, 0, -6, 0, 4, 2, DARK_GREY};
        faces f;
        for (int k = 0; k < 6; k++) f.append(fin(s, fs, k, 1.5, 1.5));
        return s.finish("PG7FINS", "PG7 tail fins", f);
    }());
    add(495, flame("FLAME1", "Rocket flame", 72, 5));
    add(500, flame("FLAME2", "Missile flame", 96, 6));
    add(506, flame("FLAME3", "Missile flame, large", 88, 8));

    // Free-fall bombs, and the store that a jettison drops.
    add(668, bomb("FAB500", "FAB500 bomb", 120, 10, DARK_GREY, RED));
    add(669, bomb("FAB250", "FAB250 bomb", 80, 8, DARK_GREY, RED));
    add(673, bomb("ZAB500", "ZAB500 fire bomb", 120, 10, DARK_GREY, YELLOW));
    add(674, bomb("OFAB250", "OFAB250 bomb", 80, 8, OLIVE, RED));
    add(1101, bomb("MK82", "MK-82 bomb", 117, 7, OLIVE, YELLOW));
    add(1117, bomb("STORE", "Jettisoned store", 110, 8, GREY, DARK_GREY));
    // The laser-guided bomb: the seeker and its canards ahead of the body, kept apart by the
    // plane between them; its wings are the variable tail (slot 0).
    {
        shape s;
        std::vector<station> body = {
            {-40, 4, OLIVE}, {-30, 7, OLIVE}, {20, 7, YELLOW}, {24, 7, OLIVE}, {40, 5, OLIVE}};
        std::vector<station> seeker = {{40, 3, DARK_GREY}, {64, 3, DARK_GREY}, {70, 1.5, BLUE}};
        faces head = finned(s, lathe(s, seeker, 8), seeker, {fins4(44, 54, 5, 3, DARK_GREY)});
        faces f = with_tail_slot(s, s.split({0, 40, 0}, {0, 1, 0}, lathe(s, body, 8), head), -40);
        def d = s.finish("GBU12", "Laser-guided bomb", f);
        d.subs = {placed({0, -40, 0})};
        add(1127, d);
    }
    add(1129, dispenser_tail("GBU12T", "Laser-guided bomb's wings", 4, 12, false));
    // Dispensers: canisters whose tails (slot 0) change as they open.
    const std::vector<station> canister = {{-40, 8, OLIVE},   {30, 10.5, OLIVE}, {50, 10.5, YELLOW},
                                           {56, 10.5, OLIVE}, {70, 5, OLIVE},    {74, 1, OLIVE}};
    add(1157, round_object("CBU15", "CBU-15 dispenser", canister, {}, true));
    add(1158, dispenser_tail("CBU15T1", "Dispenser tail, fins folded", 8, 1, false));
    add(1160, dispenser_tail("CBU15T2", "Dispenser tail, fins out", 8, 10, false));
    add(1162, dispenser_tail("CBU15T3", "Dispenser tail, wings out", 8, 10, true));
    // Its fourth stage flies on wings and a motor, the flame in slot 0.
    add(1164, round_object("CBU15M", "CBU-15 under power", canister,
                           {{2, 0, -20, 20, 28, 12, GREY}, fins4(-40, -26, 10, 4, OLIVE)}, true));
    add(1167, round_object("CBU87", "Cluster bomb canister", canister, {}, true));
    add(1168, dispenser_tail("CBU87T1", "Cluster bomb tail, folded", 8, 1, false));
    add(1169, dispenser_tail("CBU87T2", "Cluster bomb tail, opened", 8, 9, false));
    add(1172, dispenser_tail("CBU89T2", "Mine dispenser tail, opened", 8, 11, false));
    add(1125, dispenser_tail("DISPT", "Dispenser tail, opened", 8, 9, false));

    // Submunitions, mines, decoys and tracers.
    add(741, butterfly_mine());
    add(1201, land_mine());
    add(477, flare());
    add(478, chaff());
    add(345, tracer("AAATRACE", "AAA tracer", 64, 2, 186));
    add(7, tracer("TRACER", "Tracer round", 48, 1.5, 184));

    // Pylons and racks, their store positions below them.
    add(639, pylon("PYLON", "Wing pylon", 60, 10, {{0, 0, -22}}));
    add(1073, pylon("PYLON2", "Stub-wing pylon", 44, 8, {{0, 0, -18}}));
    add(1082, pylon("PYLON3", "Long pylon", 80, 10, {{0, 0, -24}}));
    add(1107, pylon("RAIL", "Wing-tip rail", 70, 4, {{0, 0, -10}}));
    add(1108,
        pylon("TER", "Triple ejector rack", 80, 14, {{0, 0, -34}, {-14, 0, -22}, {14, 0, -22}}));
    add(1109, pylon("MER", "Multiple ejector rack", 140, 14,
                    {{0, 36, -34},
                     {-14, 36, -22},
                     {14, 36, -22},
                     {0, -36, -34},
                     {-14, -36, -22},
                     {14, -36, -22}}));
    add(1114,
        pylon("LAUNCHER", "Missile launcher", 90, 14, {{-10, 0, -20}, {10, 0, -20}, {0, 0, -32}}));

    // The helicopters the object table gives strength and armour.
    const helicopter_look mi24 = {900, 72, 24, 450, 100, OLIVE, BLUE};
    add(222, helicopter("MI24", "MI 24 gunship", mi24));
    // The one whose engines the infrared seekers lose, and that sets off no mines.
    add(607, helicopter("MI24", "MI 24 gunship", mi24));
    add(64, helicopter("AH64", "AH64 gunship", {800, 60, 20, 380, 90, DARK_GREEN, BLUE}));
    add(307, helicopter("UH60", "UH60 Blackhawk", {800, 70, 22, 430, 60, DARK_GREY, BLUE}));
    add(507, helicopter("AH1W", "AH1W SuperCobra", {720, 40, 18, 380, 70, OLIVE, BLUE}));

    // Pods and tanks.
    add(1173, pod("ECMPOD", "ECM pod",
                  {{-56, 2, GREY}, {-46, 6, GREY}, {46, 6, GREY}, {56, 2, DARK_GREY}},
                  {{2, PI / 2, -30, 30, 3, 0, DARK_GREY}}));
    add(1181,
        pod("SENSPOD", "Sensor pod",
            {{-50, 2, GREY}, {-40, 7, GREY}, {40, 7, GREY}, {46, 6, BLUE}, {50, 3, BLUE}}, {}));
    add(1083, pod("FUELTANK", "Fuel tank",
                  {{-90, 2, GREY}, {-60, 13, GREY}, {40, 14, GREY}, {80, 6, GREY}, {90, 1, GREY}},
                  {fins4(-90, -76, 8, 4, GREY)}));
    add(1179, pod("WINGTANK", "Wing tank",
                  {{-75, 2, GREY}, {-50, 11, GREY}, {30, 11, GREY}, {65, 5, GREY}, {75, 1, GREY}},
                  {fins4(-75, -63, 7, 3, GREY)}));
}
