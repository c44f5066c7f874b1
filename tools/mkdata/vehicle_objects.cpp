// The demo missions' fighters, armour, air-defence vehicles, train and warships, close to the
// real sizes in object units of 1/16 ft (+y forward, +z up). Each part lies beyond the plane
// that keeps it apart from the rest, so the painter's order holds from every side.
#include <utility>
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_shape.h"

namespace {

using namespace obj3d_shape;

constexpr double FT = 16;
enum : int { SAND = 44, MID_GREEN = 24, LIGHT_GREEN = 26, TAIL_RED = 14 };

using outline = std::vector<std::pair<double, double>>;

// A convex outline (x, y) stood up from z0 to z1: top, bottom and sides, lit.
faces prism(shape& s, const outline& o, double z0, double z1, int colour) {
    faces f;
    std::vector<int> bottom, top;
    double cx = 0, cy = 0;
    for (auto [x, y] : o) {
        bottom.push_back(s.point({x, y, z0}));
        top.push_back(s.point({x, y, z1}));
        cx += x / static_cast<double>(o.size());
        cy += y / static_cast<double>(o.size());
    }
    s.poly(f, LIT, colour, top, {0, 0, 1});
    s.poly(f, LIT, colour, bottom, {0, 0, -1});
    for (size_t i = 0; i < o.size(); i++) {
        size_t j = (i + 1) % o.size();
        vec out = {(o[i].first + o[j].first) / 2 - cx, (o[i].second + o[j].second) / 2 - cy, 0};
        s.poly(f, LIT, colour, {bottom[i], bottom[j], top[j], top[i]}, out);
    }
    return f;
}

faces box(shape& s, double x0, double x1, double y0, double y1, double z0, double z1, int colour) {
    return prism(s, {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}, z0, z1, colour);
}

// `upper` stands wholly above z: drawn after `lower` when seen from above the plane.
faces above(shape& s, double z, faces lower, faces upper) {
    return s.split({0, 0, z}, {0, 0, 1}, std::move(lower), std::move(upper));
}
// `ahead` lies wholly forward of y.
faces forward_of(shape& s, double y, faces rest, faces ahead) {
    return s.split({0, y, 0}, {0, 1, 0}, std::move(rest), std::move(ahead));
}
// `side` lies wholly to the right of x (left of it when `left`).
faces beside(shape& s, double x, bool left, faces rest, faces side) {
    return s.split({x, 0, 0}, {left ? -1.0 : 1.0, 0, 0}, std::move(rest), std::move(side));
}

def finish(shape& s, const char* name, const char* long_name, faces f) {
    def d = s.finish(name, long_name, std::move(f));
    d.flags = 5;
    return d;
}

// ---- Fighters -------------------------------------------------------------------------------

struct fighter_look {
    double length, radius;
    // Wing and tailplane roots from their trailing to their leading edge (fractions of the
    // length from the nose's -0.5 to 0.5), their spans and the tips' sweep back, in feet.
    double wing_rear, wing_front, wing_span, wing_sweep;
    double stab_rear, stab_front, stab_span, stab_sweep;
    double fin_rear, fin_front, fin_height, fin_sweep;
    int colour, tail_colour, nose_colour;
};

// The fuselage tail first; the wing on the forward half, the tailplane and the fin on the rear
// half, the two halves kept apart across the plane between the wing and the fin.
def fighter(const char* name, const char* long_name, const fighter_look& k) {
    shape s;
    const double L = k.length * FT, r = k.radius * FT;
    auto at = [L](double f) { return f * L; };
    const double cut = at(k.fin_front) + (at(k.wing_rear) - at(k.fin_front)) / 2;
    std::vector<station> rear = {{at(-0.5), r * 0.7, k.colour}, {at(-0.42), r, k.colour},
                                 {cut, r, k.colour}};
    std::vector<station> front = {{cut, r, k.colour},
                                  {at(0.18), r, k.colour},
                                  {at(0.36), r * 0.7, k.colour},
                                  {at(0.46), r * 0.3, k.nose_colour},
                                  {at(0.5), 0, k.nose_colour}};
    faces aft = finned(s, lathe(s, rear, 8), rear,
                       {{2, 0, at(k.stab_rear), at(k.stab_front), k.stab_span * FT,
                         k.stab_sweep * FT, k.colour},
                        {1, PI / 2, at(k.fin_rear), at(k.fin_front), k.fin_height * FT,
                         k.fin_sweep * FT, k.tail_colour}});
    faces fore = finned(s, lathe(s, front, 8), front,
                        {{2, 0, at(k.wing_rear), at(k.wing_front), k.wing_span * FT,
                          k.wing_sweep * FT, k.colour}});
    // The canopy, a bubble above the top face of the fuselage.
    const double rc = r * 0.55, top = r * 0.92388;
    const size_t first = s.p.size();
    faces glass = lathe(s,
                        {{at(0.02), 0, BLUE},
                         {at(0.08), rc, BLUE},
                         {at(0.16), rc * 0.8, BLUE},
                         {at(0.24), 0, BLUE}},
                        8);
    for (size_t i = first; i < s.p.size(); i++) s.p[i].z += top + rc * 0.93;
    fore = above(s, top, std::move(fore), std::move(glass));
    return finish(s, name, long_name,
                  s.split({0, cut, 0}, {0, -1, 0}, std::move(fore), std::move(aft)));
}

// ---- Armour and air defence -----------------------------------------------------------------

// A tracked hull: the running gear either side of the hull, which stands higher between them.
faces tracked_hull(shape& s, double w, double l, double h, int colour) {
    const double track = w * 0.28, low = h * 0.45;
    faces hull = prism(s,
                       {{-w + track, -l}, {-w + track, l * 0.85}, {-w + track * 1.3, l},
                        {w - track * 1.3, l}, {w - track, l * 0.85}, {w - track, -l}},
                       0, h, colour);
    faces left = box(s, -w, -w + track, -l * 0.95, l * 0.95, 0, low, DARK_GREY);
    faces right = box(s, w - track, w, -l * 0.95, l * 0.95, 0, low, DARK_GREY);
    hull = beside(s, -w + track, true, std::move(hull), std::move(left));
    return beside(s, w - track, false, std::move(hull), std::move(right));
}

struct tank_look {
    double width, length, height;  // hull, feet
    double turret_w, turret_l, turret_h, turret_y;
    double gun_length, gun_r;
    int colour, turret_colour;
};

def tank(const char* name, const char* long_name, const tank_look& k) {
    shape s;
    const double w = k.width * FT / 2, l = k.length * FT / 2, h = k.height * FT;
    const double tw = k.turret_w * FT / 2, tl = k.turret_l * FT / 2, th = k.turret_h * FT;
    const double ty = k.turret_y * FT;
    faces hull = tracked_hull(s, w, l, h, k.colour);
    faces turret = prism(s,
                         {{-tw, ty - tl}, {-tw, ty + tl * 0.6}, {-tw * 0.6, ty + tl},
                          {tw * 0.6, ty + tl}, {tw, ty + tl * 0.6}, {tw, ty - tl}},
                         h, h + th, k.turret_colour);
    const double gz = h + th * 0.5, gr = k.gun_r * FT;
    faces gun = box(s, -gr, gr, ty + tl, ty + tl + k.gun_length * FT, gz - gr, gz + gr, DARK_GREY);
    faces body = above(s, h, std::move(hull), std::move(turret));
    return finish(s, name, long_name, forward_of(s, ty + tl, std::move(body), std::move(gun)));
}

// A wheeled or tracked carrier with a small turret and a short gun.
def carrier(const char* name, const char* long_name, double width, double length, double height,
            int colour, bool tracked) {
    shape s;
    const double w = width * FT / 2, l = length * FT / 2, h = height * FT;
    faces hull = tracked ? tracked_hull(s, w, l, h, colour)
                         : prism(s,
                                 {{-w, -l}, {-w, l * 0.7}, {-w * 0.6, l}, {w * 0.6, l},
                                  {w, l * 0.7}, {w, -l}},
                                 FT * 1.5, h, colour);
    const double tr = w * 0.4, ty = l * 0.1, th = FT * 1.6;
    faces turret = box(s, -tr, tr, ty - tr, ty + tr, h, h + th, colour);
    faces gun = box(s, -FT * 0.2, FT * 0.2, ty + tr, ty + tr + FT * 5, h + th * 0.4,
                    h + th * 0.7, DARK_GREY);
    faces body = above(s, h, std::move(hull), std::move(turret));
    body = forward_of(s, ty + tr, std::move(body), std::move(gun));
    if (!tracked) {
        // Wheels along each side below the hull.
        faces left = box(s, -w, -w * 0.7, -l * 0.8, l * 0.6, 0, FT * 2.4, DARK_GREY);
        faces right = box(s, w * 0.7, w, -l * 0.8, l * 0.6, 0, FT * 2.4, DARK_GREY);
        body = beside(s, -w * 0.7, true, std::move(body), std::move(left));
        body = beside(s, w * 0.7, false, std::move(body), std::move(right));
    }
    return finish(s, name, long_name, std::move(body));
}

// The gun vehicle: a tracked hull, a wide turret with its four barrels in two pairs and the
// fire-control radar dish on a post behind.
def zsu() {
    shape s;
    const double w = 10 * FT / 2, l = 21 * FT / 2, h = 4.5 * FT;
    faces hull = tracked_hull(s, w, l, h, OLIVE);
    const double tw = w * 0.85, ty0 = -l * 0.4, ty1 = l * 0.45, th = 3 * FT;
    faces turret = box(s, -tw, tw, ty0, ty1, h, h + th, OLIVE);
    faces body = above(s, h, std::move(hull), std::move(turret));
    auto barrels = [&](double x) {
        faces a = box(s, x - FT * 0.25, x + FT * 0.25, ty1, ty1 + 9 * FT, h + th * 0.3,
                      h + th * 0.45, DARK_GREY);
        faces b = box(s, x - FT * 0.25, x + FT * 0.25, ty1, ty1 + 9 * FT, h + th * 0.6,
                      h + th * 0.75, DARK_GREY);
        return above(s, h + th * 0.52, std::move(a), std::move(b));
    };
    faces guns = beside(s, 0, false, barrels(-tw * 0.6), barrels(tw * 0.6));
    body = forward_of(s, ty1, std::move(body), std::move(guns));
    faces post = box(s, -FT * 0.4, FT * 0.4, ty0 + FT, ty0 + FT * 1.8, h + th, h + th + 2 * FT,
                     DARK_GREY);
    faces dish = box(s, -FT * 2.2, FT * 2.2, ty0 + FT * 0.9, ty0 + FT * 1.9, h + th + 2 * FT,
                     h + th + 4.5 * FT, GREY);
    post = above(s, h + th + 2 * FT, std::move(post), std::move(dish));
    return finish(s, "ZSU23", "ZSU23 Shilka", above(s, h + th, std::move(body), std::move(post)));
}

// The SAM vehicle: a wheeled scout car with its launcher of four missile boxes raised on top.
def sa9() {
    shape s;
    const double w = 8 * FT / 2, l = 19 * FT / 2, h = 6 * FT;
    faces hull = prism(s,
                       {{-w, -l}, {-w, l * 0.7}, {-w * 0.6, l}, {w * 0.6, l}, {w, l * 0.7},
                        {w, -l}},
                       FT * 1.5, h, OLIVE);
    faces wheels_l = box(s, -w, -w * 0.7, -l * 0.8, l * 0.6, 0, FT * 2.4, DARK_GREY);
    faces wheels_r = box(s, w * 0.7, w, -l * 0.8, l * 0.6, 0, FT * 2.4, DARK_GREY);
    hull = beside(s, -w * 0.7, true, std::move(hull), std::move(wheels_l));
    hull = beside(s, w * 0.7, false, std::move(hull), std::move(wheels_r));
    faces mount = box(s, -FT, FT, -l * 0.3, l * 0.1, h, h + FT * 1.5, DARK_GREY);
    const double z0 = h + FT * 1.5, z1 = z0 + FT * 1.4;
    faces tubes_l = box(s, -w * 0.95, -FT * 0.2, -l * 0.7, l * 0.4, z0, z1, LIGHT_GREEN);
    faces tubes_r = box(s, FT * 0.2, w * 0.95, -l * 0.7, l * 0.4, z0, z1, LIGHT_GREEN);
    faces tubes = beside(s, 0, false, std::move(tubes_l), std::move(tubes_r));
    faces body = above(s, h, std::move(hull), std::move(mount));
    return finish(s, "SA9", "SA9 Gaskin", above(s, z0, std::move(body), std::move(tubes)));
}

// The mobile radar: a truck with a tall folding mast and the antenna at its head.
def giraffe() {
    shape s;
    const double w = 8 * FT / 2, l = 26 * FT / 2;
    faces cab = box(s, -w, w, l * 0.55, l, FT * 1.5, 9 * FT, MID_GREEN);
    faces bed = box(s, -w, w, -l, l * 0.5, FT * 1.5, 8 * FT, MID_GREEN);
    faces truck = forward_of(s, l * 0.52, std::move(bed), std::move(cab));
    faces mast = box(s, -FT * 0.5, FT * 0.5, -l * 0.4, -l * 0.4 + FT, 8 * FT, 40 * FT, DARK_GREY);
    faces head = box(s, -FT * 3, FT * 3, -l * 0.4 - FT * 0.5, -l * 0.4 + FT * 1.5, 40 * FT,
                     43 * FT, GREY);
    mast = above(s, 40 * FT, std::move(mast), std::move(head));
    return finish(s, "GIRAFFE", "Giraffe mobile radar",
                  above(s, 8 * FT, std::move(truck), std::move(mast)));
}

// ---- The train --------------------------------------------------------------------------

def locomotive() {
    shape s;
    const double w = 10 * FT / 2, l = 56 * FT / 2;
    faces frame = box(s, -w, w, -l, l, FT * 1.5, FT * 4, DARK_GREY);
    faces hood = box(s, -w * 0.75, w * 0.75, -l * 0.95, l * 0.55, FT * 4, FT * 12, RED);
    faces cab = box(s, -w, w, l * 0.6, l * 0.95, FT * 4, FT * 14, RED);
    faces body = forward_of(s, l * 0.57, std::move(hood), std::move(cab));
    return finish(s, "LOCO", "Diesel locomotive",
                  above(s, FT * 4, std::move(frame), std::move(body)));
}

// A flat wagon carrying a tank.
def tank_wagon() {
    shape s;
    const double w = 10 * FT / 2, l = 48 * FT / 2;
    faces bed = box(s, -w, w, -l, l, FT * 1.5, FT * 4, DARK_GREY);
    const double th = 4 * FT;
    faces hull = box(s, -w * 0.7, w * 0.7, -l * 0.45, l * 0.45, FT * 4, FT * 4 + th, OLIVE);
    faces turret = box(s, -w * 0.45, w * 0.45, -l * 0.15, l * 0.15, FT * 4 + th,
                       FT * 4 + th + 2.5 * FT, OLIVE);
    faces gun = box(s, -FT * 0.3, FT * 0.3, l * 0.15, l * 0.6, FT * 4 + th + FT,
                    FT * 4 + th + FT * 1.6, DARK_GREY);
    faces load = above(s, FT * 4 + th, std::move(hull), std::move(turret));
    load = forward_of(s, l * 0.15, std::move(load), std::move(gun));
    return finish(s, "WAGON", "Rail tank transporter",
                  above(s, FT * 4, std::move(bed), std::move(load)));
}

// ---- Warships -----------------------------------------------------------------------------

// A hull with a pointed bow and a square stern, its deck at `deck` above the water.
faces hull(shape& s, double beam, double length, double deck, int colour) {
    const double w = beam / 2, l = length / 2;
    return prism(s,
                 {{-w * 0.8, -l}, {-w, -l * 0.6}, {-w, l * 0.35}, {0, l}, {w, l * 0.35},
                  {w, -l * 0.6}, {w * 0.8, -l}},
                 0, deck, colour);
}

// The missile boat: a low hull, the bridge amidships and two missile containers each side.
def missile_boat() {
    shape s;
    const double beam = 25 * FT, length = 127 * FT, deck = 8 * FT;
    faces body = hull(s, beam, length, deck, GREY);
    const double l = length / 2, w = beam / 2;
    faces bridge = box(s, -w * 0.4, w * 0.4, -l * 0.05, l * 0.3, deck, deck + 8 * FT, WHITE);
    faces mast = box(s, -FT * 0.6, FT * 0.6, l * 0.1, l * 0.14, deck + 8 * FT, deck + 20 * FT,
                     DARK_GREY);
    bridge = above(s, deck + 8 * FT, std::move(bridge), std::move(mast));
    auto containers = [&](double x0, double x1) {
        faces a = box(s, x0, x1, -l * 0.75, -l * 0.45, deck, deck + 4 * FT, DARK_GREY);
        faces b = box(s, x0, x1, -l * 0.42, -l * 0.12, deck, deck + 4 * FT, DARK_GREY);
        return forward_of(s, -l * 0.435, std::move(a), std::move(b));
    };
    faces port = containers(-w * 0.9, -w * 0.45), starboard = containers(w * 0.45, w * 0.9);
    faces top = beside(s, -w * 0.42, true, std::move(bridge), std::move(port));
    top = beside(s, w * 0.42, false, std::move(top), std::move(starboard));
    return finish(s, "OSA", "OSA missile boat", above(s, deck, std::move(body), std::move(top)));
}

// The frigate: a long grey hull, the superstructure block with its masts, the funnel, and the
// gun and missile launcher forward.
def frigate() {
    shape s;
    const double beam = 45 * FT, length = 445 * FT, deck = 20 * FT;
    faces body = hull(s, beam, length, deck, GREY);
    const double l = length / 2, w = beam / 2;
    faces house = box(s, -w * 0.75, w * 0.75, -l * 0.45, l * 0.25, deck, deck + 18 * FT, GREY);
    faces bridge = box(s, -w * 0.6, w * 0.6, l * 0.05, l * 0.25, deck + 18 * FT,
                       deck + 28 * FT, WHITE);
    faces funnel = box(s, -w * 0.3, w * 0.3, -l * 0.25, -l * 0.1, deck + 18 * FT,
                       deck + 32 * FT, DARK_GREY);
    faces upper = forward_of(s, l * 0.02, std::move(funnel), std::move(bridge));
    faces mast = box(s, -FT, FT, l * 0.1, l * 0.14, deck + 28 * FT, deck + 70 * FT, DARK_GREY);
    upper = above(s, deck + 28 * FT, std::move(upper), std::move(mast));
    house = above(s, deck + 18 * FT, std::move(house), std::move(upper));
    faces launcher = box(s, -FT * 4, FT * 4, l * 0.45, l * 0.52, deck, deck + 8 * FT, DARK_GREY);
    faces top = forward_of(s, l * 0.3, std::move(house), std::move(launcher));
    return finish(s, "FRIGATE", "Frigate", above(s, deck, std::move(body), std::move(top)));
}

}  // namespace

void mkdata_vehicle_objects(obj3d::object_file& f) {
    auto add = [&f](int32_t n, def d) { f.defs.push_back({n, std::move(d)}); };
    // The allied fighters in navy grey; the enemy's in camouflage or bare metal, red tails.
    add(453, fighter("F18", "F18 Hornet",
                     {56, 2.6, -0.12, 0.1, 17, 5, -0.5, -0.37, 7, 3, -0.49, -0.25, 9, 7, GREY,
                      DARK_GREY, DARK_GREY}));
    add(234, fighter("MIG29", "MIG 29 Fulcrum",
                     {57, 2.8, -0.16, 0.12, 16, 9, -0.5, -0.38, 8, 4, -0.49, -0.27, 10, 8,
                      MID_GREEN, TAIL_RED, DARK_GREY}));
    add(1056, fighter("MIG21", "MIG 21 Bis",
                      {48, 2.3, -0.3, 0.06, 11, 16.5, -0.5, -0.42, 5, 2.5, -0.49, -0.33, 8, 6,
                       WHITE, TAIL_RED, GREY}));
    // Tanks, carriers and the guns of the air defence.
    add(244, tank("M1A1", "M1A1 Abrams",
                  {12, 26, 4.5, 8, 12, 2.8, -1, 18, 0.4, SAND, SAND}));
    add(93, tank("T80", "T80", {11.5, 23, 4, 7, 9, 2.4, 0.5, 18, 0.4, OLIVE, OLIVE}));
    add(90, tank("T62", "T62", {11, 21, 4, 6.5, 8, 2.6, 1, 17, 0.4, MID_GREEN, MID_GREEN}));
    add(54, carrier("BMP2", "BMP2 carrier", 10.5, 22, 6.5, OLIVE, true));
    add(201, carrier("BRDM2", "BRDM2 scout car", 7.8, 19, 6.5, MID_GREEN, false));
    add(99, zsu());
    add(203, sa9());
    add(77, giraffe());
    add(523, locomotive());
    add(559, tank_wagon());
    add(316, missile_boat());
    add(320, frigate());
}
