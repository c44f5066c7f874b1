// The demo missions' fighters, armour, air-defence vehicles, train and warships, close to the
// real sizes in object units of 1/16 ft (+y forward, +z up). Each part lies beyond the plane
// that keeps it apart from the rest, so the painter's order holds from every side.
#include <algorithm>
#include <cmath>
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

// Raises every point made since `first` by dz, as a part built about the axis is lifted into place.
void lift_points(shape& s, size_t first, double dz) {
    for (size_t i = first; i < s.p.size(); i++) s.p[i].z += dz;
}

// A truck's cab ahead of its bed: the cab from `cab_y` forward, the bed up to `bed_y`, both
// standing on the wheels' 1.5 ft.
faces truck_body(shape& s, double w, double l, double cab_y, double bed_y, double bed_top) {
    faces cab = box(s, -w, w, cab_y, l, FT * 1.5, 9 * FT, MID_GREEN);
    faces bed = box(s, -w, w, -l, bed_y, FT * 1.5, bed_top, MID_GREEN);
    return forward_of(s, (cab_y + bed_y) / 2, std::move(bed), std::move(cab));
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

// The canopy, a bubble above the top face of a fuselage of length L and radius r.
faces with_canopy(shape& s, faces body, double L, double r) {
    const double rc = r * 0.55, top = r * 0.92388;
    const size_t first = s.p.size();
    faces glass = lathe(s,
                        {{L * 0.02, 0, BLUE},
                         {L * 0.08, rc, BLUE},
                         {L * 0.16, rc * 0.8, BLUE},
                         {L * 0.24, 0, BLUE}},
                        8);
    lift_points(s, first, top + rc * 0.93);
    return above(s, top, std::move(body), std::move(glass));
}

// The fuselage tail first; the wing on the forward half, the tailplane and the fin on the rear
// half, the two halves kept apart across the plane between the wing and the fin.
def fighter(const char* name, const char* long_name, const fighter_look& k) {
    shape s;
    const double L = k.length * FT, r = k.radius * FT;
    auto at = [L](double f) { return f * L; };
    if (k.stab_span <= 0) {
        // A tailless delta: one fuselage, the fin standing over the wing's root.
        std::vector<station> body = {{at(-0.5), r * 0.7, k.colour}, {at(-0.42), r, k.colour},
                                     {at(0.18), r, k.colour},       {at(0.36), r * 0.7, k.colour},
                                     {at(0.46), r * 0.3, k.nose_colour},
                                     {at(0.5), 0, k.nose_colour}};
        faces f = finned(s, lathe(s, body, 8), body,
                         {{2, 0, at(k.wing_rear), at(k.wing_front), k.wing_span * FT,
                           k.wing_sweep * FT, k.colour},
                          {1, PI / 2, at(k.fin_rear), at(k.fin_front), k.fin_height * FT,
                           k.fin_sweep * FT, k.tail_colour}});
        return finish(s, name, long_name, with_canopy(s, std::move(f), L, r));
    }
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
    fore = with_canopy(s, std::move(fore), L, r);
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

// A wheeled body on its two rows of wheels.
faces wheeled_hull(shape& s, double w, double l, double h, int colour) {
    faces hull = prism(s,
                       {{-w, -l}, {-w, l * 0.7}, {-w * 0.6, l}, {w * 0.6, l}, {w, l * 0.7},
                        {w, -l}},
                       FT * 1.5, h, colour);
    faces wheels_l = box(s, -w, -w * 0.7, -l * 0.8, l * 0.6, 0, FT * 2.4, DARK_GREY);
    faces wheels_r = box(s, w * 0.7, w, -l * 0.8, l * 0.6, 0, FT * 2.4, DARK_GREY);
    hull = beside(s, -w * 0.7, true, std::move(hull), std::move(wheels_l));
    return beside(s, w * 0.7, false, std::move(hull), std::move(wheels_r));
}

// A wheeled or tracked carrier with a small turret and a short gun.
def carrier(const char* name, const char* long_name, double width, double length, double height,
            int colour, bool tracked) {
    shape s;
    const double w = width * FT / 2, l = length * FT / 2, h = height * FT;
    faces hull = tracked ? tracked_hull(s, w, l, h, colour) : wheeled_hull(s, w, l, h, colour);
    const double tr = w * 0.4, ty = l * 0.1, th = FT * 1.6;
    faces turret = box(s, -tr, tr, ty - tr, ty + tr, h, h + th, colour);
    faces gun = box(s, -FT * 0.2, FT * 0.2, ty + tr, ty + tr + FT * 5, h + th * 0.4,
                    h + th * 0.7, DARK_GREY);
    faces body = above(s, h, std::move(hull), std::move(turret));
    body = forward_of(s, ty + tr, std::move(body), std::move(gun));
    return finish(s, name, long_name, std::move(body));
}

// A gun vehicle: a tracked hull, a wide turret with its four barrels in two pairs and the
// fire-control radar dish on a post behind.
def spaag(const char* name, const char* long_name, int colour) {
    shape s;
    const double w = 10 * FT / 2, l = 21 * FT / 2, h = 4.5 * FT;
    faces hull = tracked_hull(s, w, l, h, colour);
    const double tw = w * 0.85, ty0 = -l * 0.4, ty1 = l * 0.45, th = 3 * FT;
    faces turret = box(s, -tw, tw, ty0, ty1, h, h + th, colour);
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
    return finish(s, name, long_name, above(s, h + th, std::move(body), std::move(post)));
}

// A missile vehicle: its launcher of missile boxes or tubes raised on top, in two banks.
def launcher(const char* name, const char* long_name, double width, double length, bool tracked,
             int colour, int tubes_colour) {
    shape s;
    const double w = width * FT / 2, l = length * FT / 2, h = 6 * FT;
    faces hull = tracked ? tracked_hull(s, w, l, h, colour) : wheeled_hull(s, w, l, h, colour);
    faces mount = box(s, -FT, FT, -l * 0.3, l * 0.1, h, h + FT * 1.5, DARK_GREY);
    const double z0 = h + FT * 1.5, z1 = z0 + FT * 1.4;
    faces tubes_l = box(s, -w * 0.95, -FT * 0.2, -l * 0.7, l * 0.4, z0, z1, tubes_colour);
    faces tubes_r = box(s, FT * 0.2, w * 0.95, -l * 0.7, l * 0.4, z0, z1, tubes_colour);
    faces tubes = beside(s, 0, false, std::move(tubes_l), std::move(tubes_r));
    faces body = above(s, h, std::move(hull), std::move(mount));
    return finish(s, name, long_name, above(s, z0, std::move(body), std::move(tubes)));
}

// A mobile radar: a truck with a tall folding mast and the antenna at its head.
def radar_truck(const char* name, const char* long_name, double mast_ft) {
    shape s;
    const double m = mast_ft * FT;
    const double w = 8 * FT / 2, l = 26 * FT / 2;
    faces truck = truck_body(s, w, l, l * 0.55, l * 0.5, 8 * FT);
    faces mast = box(s, -FT * 0.5, FT * 0.5, -l * 0.4, -l * 0.4 + FT, 8 * FT, m, DARK_GREY);
    faces head = box(s, -FT * 3, FT * 3, -l * 0.4 - FT * 0.5, -l * 0.4 + FT * 1.5, m,
                     m + 3 * FT, GREY);
    mast = above(s, m, std::move(mast), std::move(head));
    return finish(s, name, long_name, above(s, 8 * FT, std::move(truck), std::move(mast)));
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

// A fast boat: a low hull, the bridge amidships and two missile containers each side.
def fast_boat(const char* name, const char* long_name, double beam_ft, double length_ft) {
    shape s;
    const double beam = beam_ft * FT, length = length_ft * FT, deck = 8 * FT;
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
    return finish(s, name, long_name, above(s, deck, std::move(body), std::move(top)));
}

// A frigate: a long grey hull, the superstructure block with its masts, the funnel, and the
// gun and missile launcher forward.
def frigate(const char* name, const char* long_name, double beam_ft, double length_ft) {
    shape s;
    const double beam = beam_ft * FT, length = length_ft * FT, deck = 20 * FT;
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
    return finish(s, name, long_name, above(s, deck, std::move(body), std::move(top)));
}


// A transport or airliner: a long, thick fuselage, a wide wing and the tail, and for the radar
// pickets the rotating dome on its strut above the rear fuselage.
def transport(const char* name, const char* long_name, double length_ft, double span_ft,
              double sweep_ft, int colour, bool dome) {
    shape s;
    const double L = length_ft * FT, r = L * 0.055;
    auto at = [L](double f) { return f * L; };
    const double cut = at(-0.2);
    std::vector<station> rear = {{at(-0.5), r * 0.35, colour}, {at(-0.3), r, colour},
                                 {cut, r, colour}};
    std::vector<station> front = {{cut, r, colour},
                                  {at(0.38), r, colour},
                                  {at(0.47), r * 0.6, colour},
                                  {at(0.5), 0, DARK_GREY}};
    faces aft = finned(s, lathe(s, rear, 8), rear,
                       {{2, 0, at(-0.49), at(-0.36), L * 0.16, L * 0.05, colour},
                        {1, PI / 2, at(-0.49), at(-0.3), L * 0.17, L * 0.1, colour}});
    faces fore = finned(s, lathe(s, front, 8), front,
                        {{2, 0, at(-0.08), at(0.1), span_ft * FT / 2 - r, sweep_ft * FT, colour}});
    faces body = s.split({0, cut, 0}, {0, -1, 0}, std::move(fore), std::move(aft));
    if (dome) {
        // Above the top face of the fuselage, so the tail fin (behind it) needs no plane.
        const double top = r * 0.92388, z0 = top + r * 0.9, dr = L * 0.16, y = at(-0.17);
        faces strut = box(s, -FT * 0.8, FT * 0.8, y - FT * 2, y + FT * 2, top, z0, colour);
        outline disc;
        for (int k = 0; k < 8; k++)
            disc.push_back({dr * std::cos(PI / 8 + k * PI / 4), y + dr * std::sin(PI / 8 + k * PI / 4)});
        std::reverse(disc.begin(), disc.end());
        faces rotodome = prism(s, disc, z0, z0 + FT * 5, DARK_GREY);
        strut = above(s, z0, std::move(strut), std::move(rotodome));
        body = above(s, top, std::move(body), std::move(strut));
    }
    return finish(s, name, long_name, std::move(body));
}

// A submarine on the surface: the long round hull and the sail standing up from it.
def submarine(const char* name, const char* long_name, double length_ft, double beam_ft) {
    shape s;
    const double L = length_ft * FT, r = beam_ft * FT / 2;
    auto at = [L](double f) { return f * L; };
    std::vector<station> st = {{at(-0.5), 0, DARK_GREY},  {at(-0.38), r * 0.7, DARK_GREY},
                               {at(-0.1), r, DARK_GREY},  {at(0.38), r, DARK_GREY},
                               {at(0.48), r * 0.55, DARK_GREY}, {at(0.5), 0, DARK_GREY}};
    faces hull = finned(s, lathe(s, st, 8), st,
                        {{4, PI / 4, at(-0.49), at(-0.42), r * 0.9, r * 0.2, DARK_GREY}});
    const double top = r * 0.92388;
    faces sail = box(s, -r * 0.25, r * 0.25, at(0.08), at(0.2), top, top + r * 1.5, DARK_GREY);
    return finish(s, name, long_name, above(s, top, std::move(hull), std::move(sail)));
}

// A towed howitzer: the split trail on the ground, the shield and the long barrel.
def towed_gun(const char* name, const char* long_name) {
    shape s;
    faces trail = box(s, -FT * 3, FT * 3, -12 * FT, 0, 0, FT * 1.2, OLIVE);
    faces shield = box(s, -FT * 3.5, FT * 3.5, 0, FT * 0.6, 0, FT * 5, OLIVE);
    faces gun = box(s, -FT * 0.4, FT * 0.4, FT * 0.6, FT * 17, FT * 3, FT * 3.8, DARK_GREY);
    faces body = forward_of(s, 0, std::move(trail), std::move(shield));
    return finish(s, name, long_name, forward_of(s, FT * 0.6, std::move(body), std::move(gun)));
}

// A truck carrying rockets or a ballistic missile on its bed: the cab ahead, the load behind.
def rocket_truck(const char* name, const char* long_name, double length_ft, bool missile) {
    shape s;
    const double w = 9 * FT / 2, l = length_ft * FT / 2;
    faces truck = truck_body(s, w, l, l * 0.62, l * 0.58, 5 * FT);
    faces load;
    if (missile) {
        const size_t first = s.p.size();
        std::vector<station> m = {{-l * 0.95, FT * 1.6, WHITE}, {l * 0.35, FT * 1.6, WHITE},
                                  {l * 0.55, 0, GREY}};
        load = lathe(s, m, 8);
        lift_points(s, first, 5 * FT + FT * 1.6);
    } else {
        load = box(s, -w * 0.9, w * 0.9, -l * 0.9, l * 0.4, 5 * FT, 9 * FT, DARK_GREY);
    }
    return finish(s, name, long_name, above(s, 5 * FT, std::move(truck), std::move(load)));
}

// A light car: the bonnet ahead of the cab.
def light_car(const char* name, const char* long_name, double width, double length, int colour) {
    shape s;
    const double w = width * FT / 2, l = length * FT / 2;
    faces body = box(s, -w, w, -l, l, FT * 1.2, FT * 3.5, colour);
    faces cab = box(s, -w * 0.9, w * 0.9, -l * 0.7, l * 0.15, FT * 3.5, FT * 6, colour);
    return finish(s, name, long_name, above(s, FT * 3.5, std::move(body), std::move(cab)));
}

}  // namespace

// The player's aircraft: a tailless delta with its fin, as long and as wide as the places of its
// stores and gear set it (nose 40 ft ahead of the centre, the wing tips 25 ft out, 28 ft back).
obj3d::def mkdata_player_aircraft() {
    return fighter("JET", "Player aircraft",
                   {70, 3, -0.44, 0.08, 22, 33.5, 0, 0, 0, 0, -0.5, -0.3, 11, 9, GREY, DARK_GREY,
                    DARK_GREY});
}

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
    add(99, spaag("ZSU23", "ZSU23 Shilka", OLIVE));
    add(203, launcher("SA9", "SA9 Gaskin", 8, 19, false, OLIVE, LIGHT_GREEN));
    add(77, radar_truck("GIRAFFE", "Giraffe mobile radar", 40));
    add(523, locomotive());
    add(559, tank_wagon());
    add(316, fast_boat("OSA", "OSA missile boat", 25, 127));
    add(320, frigate("FRIGATE", "Frigate", 45, 445));

    // The rest of the recognition screen's lists.
    // Straight wings set low, the tail far back: the ground-attack jet.
    add(3, fighter("A10", "A10 Thunderbolt",
                   {53, 2.6, -0.12, 0.12, 26, 1, -0.5, -0.4, 9, 1, -0.49, -0.33, 8, 3, OLIVE,
                    OLIVE, DARK_GREY}));
    add(225, fighter("F15", "F15 Eagle",
                     {64, 3, -0.14, 0.12, 18, 8, -0.5, -0.38, 8, 3, -0.49, -0.26, 10, 8, GREY,
                      GREY, DARK_GREY}));
    add(228, fighter("MIG27", "MIG 27 Flogger",
                     {56, 2.6, -0.14, 0.1, 14, 9, -0.5, -0.38, 7, 4, -0.49, -0.24, 10, 9,
                      MID_GREEN, TAIL_RED, MID_GREEN}));
    add(237, fighter("SU25", "SU 25 Frogfoot",
                     {50, 2.8, -0.08, 0.12, 22, 3, -0.5, -0.36, 7, 2, -0.49, -0.2, 9, 6,
                      OLIVE, OLIVE, GREY}));
    add(1066, fighter("SU24", "SU 24 Fencer",
                      {74, 3.2, -0.12, 0.12, 24, 10, -0.5, -0.36, 9, 4, -0.49, -0.22, 12, 10,
                       GREY, TAIL_RED, DARK_GREY}));
    add(34, transport("C130", "C130 Hercules", 98, 132, 2, OLIVE, false));
    add(932, transport("AN12", "Antonov AN 12", 109, 124, 4, GREY, false));
    add(1038, transport("B707", "Boeing 707", 145, 145, 22, WHITE, false));
    add(1085, transport("E3", "E3 Sentry AWACS", 153, 145, 22, GREY, true));
    add(1145, transport("A50", "A50 Mainstay", 152, 165, 18, WHITE, true));
    add(456, tank("LEOPARD", "Leopard", {11, 23, 4.5, 8, 10, 2.6, 0, 17, 0.4, MID_GREEN, MID_GREEN}));
    add(1050, tank("MERKAVA", "Merkava Mk3", {12, 25, 4.5, 8.5, 13, 2.4, -2, 18, 0.4, SAND, SAND}));
    add(460, carrier("BIBER", "Leopard bridgelayer", 11, 36, 8, MID_GREEN, true));
    add(464, carrier("ARV", "Leopard recovery tank", 11, 25, 7.5, MID_GREEN, true));
    add(299, tank("M109", "M109 howitzer", {10.5, 20, 5, 10, 13, 4, -2, 14, 0.5, SAND, SAND}));
    add(96, carrier("WARRIOR", "Warrior carrier", 10, 21, 6.5, SAND, true));
    add(208, carrier("M113", "M113 carrier", 9, 16, 6, OLIVE, true));
    add(496, carrier("MTLB", "MT LB jamming vehicle", 9.5, 21, 6, OLIVE, true));
    add(256, carrier("BRDMS", "BRDM2 with Sagger", 7.8, 19, 6.5, OLIVE, false));
    add(450, spaag("GDF", "GDF anti-aircraft gun", SAND));
    add(211, spaag("M163", "M163 Vulcan", OLIVE));
    add(87, launcher("SA13", "SA13 Strela", 9.5, 21, true, OLIVE, LIGHT_GREEN));
    add(469, launcher("RAPIER", "Tracked Rapier", 9, 20, true, SAND, WHITE));
    add(80, launcher("PATRIOT", "Patriot launcher", 9, 34, false, SAND, SAND));
    add(74, launcher("MLRS", "MLRS", 10, 23, true, SAND, DARK_GREY));
    add(1045, rocket_truck("BM21", "BM21 rocket launcher", 24, false));
    add(71, rocket_truck("SCUD", "MAZ543 with SCUD", 44, true));
    add(204, towed_gun("D30", "D30 howitzer"));
    add(526, radar_truck("LONGTRK", "Long Track radar", 14));
    add(912, light_car("UAZ", "UAZ jeep", 6, 13, OLIVE));
    add(924, light_car("HMMWV", "HMMWV", 7, 15, SAND));
    add(253, submarine("ROMEO", "Romeo class submarine", 252, 22));
    add(484, submarine("TYPE209", "Type 209 submarine", 183, 21));
    add(489, frigate("MEKO", "Meko 200 frigate", 48, 384));
    add(514, fast_boat("PATROL", "Patrol boat", 20, 100));
}
