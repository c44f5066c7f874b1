// The four theatres' terrain: height grids shaped like their lands, textures drawn from noise
// over the terrain colour ramps, the ramps themselves, and the common colour maps.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>

#include "tools/mkdata/mkdata.h"

namespace {

constexpr int POSTS = 257;
constexpr int TEXTURES = 97;
constexpr int SPECIALS = 31;

// Terrain ramps (palette colours, dark to bright): A earth 71..82, B grass 83..98, C fields and
// sand 99..114, D rock to snow 115..126, E water 127..134.
constexpr int RAMP_A = 71, RAMP_B = 83, RAMP_C = 99, RAMP_D = 115, RAMP_E = 127;

// Texture numbers: four variants of each land class; specials from 97.
enum land_class : int { GRASS, FIELDS, ROCK, SAND, SNOW, SCRUB, BEACH, SHALLOWS, CLASSES };
constexpr int VILLAGE = 97, ORCHARD = 103, AIRFIELD = 107;
constexpr uint8_t NONE = 127, UNDERLAY = 0x80;

// Gouraud ramp and far colour code of each class.
constexpr int CLASS_RAMP[CLASSES] = {0, 2, 4, 3, 4, 5, 3, 6};
constexpr int CLASS_COLOUR[CLASSES] = {93, 105, 121, 110, 126, 78, 112, 131};

uint32_t hash(int32_t x, int32_t y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}
double unit(int32_t x, int32_t y, uint32_t seed) {
    return (hash(x, y, seed) & 0xffffff) / 16777216.0;
}

// Smooth value noise in 0..1; a period above 0 makes it tile.
double noise(double x, double y, uint32_t seed, int period = 0) {
    int xi = static_cast<int>(std::floor(x)), yi = static_cast<int>(std::floor(y));
    double fx = x - xi, fy = y - yi;
    auto at = [&](int a, int b) {
        if (period > 0) a = ((a % period) + period) % period, b = ((b % period) + period) % period;
        return unit(a, b, seed);
    };
    double sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    double top = at(xi, yi) + (at(xi + 1, yi) - at(xi, yi)) * sx;
    double bottom = at(xi, yi + 1) + (at(xi + 1, yi + 1) - at(xi, yi + 1)) * sx;
    return top + (bottom - top) * sy;
}
double fbm(double x, double y, uint32_t seed, int octaves, int period = 0) {
    double sum = 0, amp = 0.5, norm = 0;
    for (int o = 0; o < octaves; o++) {
        sum += amp * noise(x, y, seed + o * 101, period);
        norm += amp;
        x *= 2, y *= 2, period *= 2, amp *= 0.5;
    }
    return sum / norm;
}

double smooth(double e0, double e1, double x) {
    double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}
// 1 on the segment (ax, ay)-(bx, by), falling to 0 at width w.
double along(double x, double y, double ax, double ay, double bx, double by, double w) {
    double dx = bx - ax, dy = by - ay;
    double t = std::clamp(((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    double d = std::hypot(x - (ax + t * dx), y - (ay + t * dy));
    return 1 - smooth(0, w, d);
}

// ---- Textures -----------------------------------------------------------------------------

// Ramp colour: index k (0 darkest) of a ramp, clamped to it.
uint8_t shade(int first, int length, double k) {
    return static_cast<uint8_t>(first + std::clamp(static_cast<int>(k), 0, length - 1));
}

// Texel (u, v) of a 64-texel texture of a class, variant seed s.
uint8_t class_texel(int cls, int u, int v, uint32_t s) {
    double x = u / 64.0, y = v / 64.0;
    double n = fbm(x * 4, y * 4, s, 4, 4), fine = noise(u, v, s + 7, 64);
    switch (cls) {
        case GRASS:
            return shade(RAMP_B, 16, 8 + n * 7 + fine * 1.5);
        case FIELDS: {
            // A patchwork of plots with hedges, each plot its own crop and furrows.
            int a = 18 + static_cast<int>(hash(1, 2, s) % 28),
                b = 18 + static_cast<int>(hash(3, 4, s) % 28);
            if (u == a || v == b) return shade(RAMP_B, 16, 4 + fine * 2);  // hedges
            int plot = (u > a) + 2 * (v > b);
            uint32_t h = hash(plot, 7, s);
            bool furrow = ((h & 1 ? u : v) % 3) == 0;
            switch (h % 4) {
                case 0:
                    return shade(RAMP_B, 16, 12 + fine * 2 - furrow);
                case 1:
                    return shade(RAMP_C, 16, 12 + fine * 2 - furrow * 2);
                case 2:
                    return shade(RAMP_A, 12, 8 + fine * 2 - furrow * 2);
                default:
                    return shade(RAMP_C, 16, 8 + n * 3 - furrow);
            }
        }
        case ROCK: {
            double ridge = 1 - std::fabs(2 * fbm(x * 4, y * 4, s + 3, 3, 4) - 1);
            return shade(RAMP_D, 12, 3 + n * 4 + ridge * 2 - (ridge > 0.9) * 2);
        }
        case SAND: {
            double ripple = std::sin((x * 3 + y * 8 + n * 2) * 6.2831853 * 2) * 0.5 + 0.5;
            return shade(RAMP_C, 16, 10 + ripple * 3 + fine * 2);
        }
        case SNOW:
            return shade(RAMP_D, 12, (n > 0.72 ? 7 : 10) + fine * 2);
        case SCRUB:
            if (fine > 0.82) return shade(RAMP_B, 16, 6 + n * 3);  // bushes
            return shade(RAMP_A, 12, 6 + n * 5);
        case BEACH:
            return shade(RAMP_C, 16, 12 + fine * 3 + n);
        default:  // shallows
            return shade(RAMP_E, 8, 4 + n * 3 + fine);
    }
}

uint8_t special_texel(int k, int u, int v, uint32_t s) {
    uint8_t ground = class_texel(GRASS, u, v, s);
    if (k < 6) {
        // A village: houses on plots along two streets.
        int bx = u / 8, by = v / 8, iu = u % 8, iv = v % 8;
        if (u / 2 == 16 || v / 2 == 20) return shade(RAMP_D, 12, 6);  // streets
        if (hash(bx, by, s) % 3 != 0 && iu >= 1 && iu <= 5 && iv >= 2 && iv <= 5)
            return hash(bx, by, s + 1) % 2 ? shade(RAMP_A, 12, 9) : shade(RAMP_D, 12, 8);
        return ground;
    }
    if (k < 10) {
        // An orchard: rows of trees.
        if (u % 6 < 3 && v % 6 < 3) return shade(RAMP_B, 16, 3 + noise(u, v, s, 64) * 2);
        return shade(RAMP_A, 12, 8);
    }
    // Airfield grass, mown in wide bands.
    return shade(RAMP_B, 16, ((u / 16) % 2 ? 12 : 10) + noise(u, v, s, 64));
}

using texel_fn = std::function<uint8_t(int n, int bank, int u, int v)>;

uint8_t terrain_texel(int n, int bank, int u, int v) {
    return class_texel(n / 4 % CLASSES, u, v, static_cast<uint32_t>(n * 31 + bank * 1009 + 5));
}
uint8_t special_of(int n, int bank, int u, int v) {
    return special_texel(n, u, v, static_cast<uint32_t>(n * 17 + bank * 733 + 11));
}

std::vector<uint8_t> texture_file(int count, int size, const texel_fn& fn) {
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(2) * count * size * size);
    int step = 64 / size;
    for (int bank = 0; bank < 2; bank++)
        for (int n = 0; n < count; n++)
            for (int v = 0; v < size; v++)
                for (int u = 0; u < size; u++) out.push_back(fn(n, bank, u * step, v * step));
    return out;
}

// Colour map of texture n for block b: the colour under the centre of each of the 64
// sub-triangles, in the lattice order of the near fill.
std::vector<uint8_t> colour_maps() {
    // Texture coordinates (0..1) of the corners P(0,0), P(0,1), P(1,0), P(1,1).
    const double uv[4][2] = {{0, 1}, {0, 0}, {1, 1}, {1, 0}};
    // Corner chains (first, second, third) of the four blocks.
    const int chains[4][3] = {{0, 1, 3}, {3, 2, 0}, {2, 0, 1}, {1, 3, 2}};
    std::vector<uint8_t> out;
    for (int b = 0; b < 4; b++)
        for (int n = 0; n < TEXTURES; n++) {
            const double* f = uv[chains[b][0]];
            const double* s = uv[chains[b][1]];
            const double* t = uv[chains[b][2]];
            auto lattice = [&](double r, double c, int axis) {
                return s[axis] + c * (f[axis] - s[axis]) / 8 + r * (t[axis] - s[axis]) / 8;
            };
            auto sample = [&](double r, double c) {
                int u = std::clamp(static_cast<int>(lattice(r, c, 0) * 64), 0, 63);
                int v = std::clamp(static_cast<int>(lattice(r, c, 1) * 64), 0, 63);
                return terrain_texel(n, b / 2, u, v);
            };
            for (int c = 0; c < 8; c++)
                for (int r = 0; r <= 7 - c; r++) {
                    out.push_back(sample(r + 1.0 / 3, c + 1.0 / 3));  // up triangle
                    if (r < 7 - c) out.push_back(sample(r + 2.0 / 3, c + 2.0 / 3));
                }
        }
    return out;
}

// ---- Lands ----------------------------------------------------------------------------------

struct land_point {
    double height;  // feet
    bool sea;
};

// The airfield site: tiles (31, 32) and (32, 32), in a lowland flat at sea level that also
// holds the town, the river and the lake (features lie at height 0), with a margin that blends
// into the land around it.
constexpr int LOW_I0 = 120, LOW_I1 = 140, LOW_J0 = 124, LOW_J1 = 138;
constexpr double AF_X0 = LOW_I0 / 256.0, AF_X1 = LOW_I1 / 256.0, AF_Y0 = LOW_J0 / 256.0,
                 AF_Y1 = LOW_J1 / 256.0;
bool in_airfield(int i, int j) {
    return i >= LOW_I0 && i <= LOW_I1 && j >= LOW_J0 && j <= LOW_J1;
}
double airfield_blend(double x, double y) {
    double dx = std::max({AF_X0 - x, 0.0, x - AF_X1}), dy = std::max({AF_Y0 - y, 0.0, y - AF_Y1});
    return smooth(0, 0.035, std::hypot(dx, dy));
}

struct theatre_t {
    const char* folder;
    std::function<land_point(double x, double y)> land;
    double snow_line, rock_line;
    bool desert;  // sand where it is dry
    // The ramps' brightest colours: A, B, C, D (before the snow), E.
    int ramps[5][3];
};

// Coastal plain, hills and the central ridge, a rift valley and the desert plateau beyond.
land_point israel(double x, double y) {
    double coast = 0.45 + 0.025 * std::sin(y * 9) + 0.02 * (fbm(y * 6, 1, 11, 3) - 0.5);
    if (x < coast) return {0, true};
    double inland = x - coast;
    double h = 1400 * smooth(0, 0.18, inland) * (0.4 + fbm(x * 14, y * 14, 3, 5));
    h += 2300 * along(x, y, 0.6, 0.15, 0.62, 0.85, 0.06) * (0.7 + 0.5 * fbm(x * 20, y * 20, 4, 4));
    h *= 1 - 0.85 * along(x, y, 0.72, 0.1, 0.71, 0.9, 0.04);  // the rift
    h += 1500 * smooth(0.75, 0.85, x) * fbm(x * 8, y * 8, 5, 4);
    h *= 1 - 0.7 * along(x, y, coast + 0.02, 0.36, 0.62, 0.42, 0.02);  // a valley to the coast
    return {h, false};
}

// A coastal plain on the west, mountains with snow, river valleys, the east coast.
land_point korea(double x, double y) {
    double west = 0.44 + 0.03 * std::sin(y * 13) + 0.03 * (fbm(y * 8, 2, 21, 3) - 0.5);
    double east = 0.9 + 0.02 * std::sin(y * 7 + 1);
    if (x < west || x > east) return {0, true};
    double rise = smooth(0, 0.15, x - west) * smooth(0, 0.03, east - x);
    double ridges = 1 - std::fabs(2 * fbm(x * 10, y * 10, 22, 5) - 1);
    double h = rise * (800 + 5200 * ridges * ridges * smooth(0.5, 0.62, x));
    h += 3500 * along(x, y, 0.74, 0.05, 0.8, 0.95, 0.05) * (0.6 + 0.6 * ridges);
    for (double vy : {0.3, 0.46, 0.62, 0.78})  // rivers running west
        h *= 1 - 0.8 * along(x, y, west, vy, 0.76, vy + 0.05, 0.018);
    return {h, false};
}

// An island: a mountain massif in the west, a long thin ridge along the north coast, the
// central plain, a peninsula to the north-east.
land_point cyprus(double x, double y) {
    double dx = (x - 0.5) / 0.29, dy = (y - 0.53) / 0.15;
    double r = std::hypot(dx, dy) + 0.3 * (fbm(x * 9, y * 9, 31, 4) - 0.5);
    double peninsula = along(x, y, 0.7, 0.6, 0.88, 0.68, 0.035);
    double inside = std::max(1 - r, peninsula * 0.6);
    if (inside <= 0) return {0, true};
    double h = 500 * smooth(0, 0.3, inside) * fbm(x * 16, y * 16, 32, 4);
    double massif = std::exp(-std::pow(std::hypot(x - 0.38, y - 0.5) / 0.07, 2));
    h += 6200 * massif * (0.75 + 0.4 * fbm(x * 24, y * 24, 33, 4));
    h += 2600 * along(x, y, 0.4, 0.625, 0.66, 0.64, 0.022) * (0.7 + 0.5 * fbm(x * 30, y, 34, 3));
    h *= smooth(0, 0.12, inside);
    return {h, false};
}

// Parallel ranges around a flat basin with a lake; snow on the high ranges.
land_point nevada(double x, double y) {
    if (std::hypot((x - 0.5) / 1.6, y - 0.43) < 0.035 + 0.01 * fbm(x * 30, y * 30, 41, 3))
        return {0, true};
    double h = 300 * fbm(x * 12, y * 12, 42, 4) * smooth(0.06, 0.12, std::fabs(x - 0.5));
    const double ranges[4][3] = {
        {0.28, 5200, 0.045}, {0.38, 7600, 0.05}, {0.62, 8200, 0.05}, {0.73, 5600, 0.045}};
    for (const auto& rg : ranges) {
        double centre = rg[0] + 0.02 * std::sin(y * 11 + rg[0] * 40);
        double crest =
            1 - std::fabs(2 * fbm(x * 20, y * 20, 43 + static_cast<int>(rg[0] * 100), 4) - 1);
        h += rg[1] * along(x, y, centre, 0.1, centre + 0.03, 0.9, rg[2]) * (0.55 + 0.45 * crest);
    }
    return {h, false};
}

const theatre_t THEATRES[4] = {
    {"israel.wz",
     israel,
     99999,
     2600,
     true,
     {{170, 140, 100}, {120, 140, 70}, {225, 205, 150}, {190, 180, 165}, {60, 110, 170}}},
    {"korea.wz",
     korea,
     5600,
     4600,
     false,
     {{150, 120, 80}, {80, 160, 60}, {200, 200, 110}, {200, 200, 205}, {40, 90, 150}}},
    {"cyprus.wz",
     cyprus,
     5000,
     3800,
     false,
     {{170, 130, 90}, {110, 150, 60}, {220, 190, 120}, {200, 195, 185}, {40, 120, 180}}},
    {"nevada.wz",
     nevada,
     6800,
     3500,
     true,
     {{180, 140, 100}, {140, 150, 110}, {230, 200, 150}, {175, 160, 150}, {50, 100, 150}}},
};

std::vector<uint8_t> terrain_rgb(const theatre_t& t) {
    const int lengths[5] = {12, 16, 16, 12, 8};
    std::vector<uint8_t> out;
    for (int r = 0; r < 5; r++)
        for (int k = 0; k < lengths[r]; k++) {
            double f = 0.22 + 0.78 * (k + 1) / lengths[r];
            const int* top = t.ramps[r];
            for (int c = 0; c < 3; c++) {
                double v = top[c] * f;
                // The rock ramp brightens to snow at its top.
                if (r == 3 && k >= 9) v = 215 + (k - 9) * 15;
                out.push_back(static_cast<uint8_t>(std::clamp(v, 0.0, 255.0)));
            }
        }
    return out;
}

std::vector<uint8_t> grid_file(const theatre_t& t) {
    std::vector<land_point> pts(POSTS * POSTS);
    auto at = [&](int i, int j) -> land_point& { return pts[static_cast<size_t>(i) * POSTS + j]; };
    for (int i = 0; i < POSTS; i++)
        for (int j = 0; j < POSTS; j++) {
            double x = i / 256.0, y = j / 256.0;
            land_point p = t.land(x, y);
            double blend = airfield_blend(x, y);
            if (blend < 1) p = {p.height * blend, blend > 0.5 && p.sea};
            if (in_airfield(i, j)) p = {0, false};
            p.height = std::clamp(std::round(p.height), 0.0, 30000.0);
            if (p.sea) p.height = 0;
            at(i, j) = p;
        }
    auto h = [&](int i, int j) { return at(std::clamp(i, 0, 256), std::clamp(j, 0, 256)).height; };
    std::vector<uint8_t> out;
    out.reserve(static_cast<size_t>(POSTS) * POSTS * 8);
    const double sun[3] = {-0.45, -0.55, 0.7};
    for (int i = 0; i < POSTS; i++)
        for (int j = 0; j < POSTS; j++) {
            const land_point& p = at(i, j);
            // Light from the slope under a sun in the south-west.
            double gx = (h(i + 1, j) - h(i - 1, j)) / 8192, gy = (h(i, j + 1) - h(i, j - 1)) / 8192;
            double len = std::sqrt(gx * gx + gy * gy + 1);
            double lit = (-gx * sun[0] - gy * sun[1] + sun[2]) / len;
            int light =
                p.sea ? 235 : std::clamp(static_cast<int>(235 + 300 * (lit - sun[2])), 110, 255);
            uint8_t rec[8] = {static_cast<uint8_t>(static_cast<int>(p.height)),
                              static_cast<uint8_t>(static_cast<int>(p.height) >> 8),
                              static_cast<uint8_t>(light),
                              0,
                              0,
                              0,
                              NONE,
                              NONE};
            if (i < 256 && j < 256) {
                bool sea[4] = {at(i, j).sea, at(i, j + 1).sea, at(i + 1, j).sea,
                               at(i + 1, j + 1).sea};
                int sea_corners = sea[0] + sea[1] + sea[2] + sea[3];
                double c00 = h(i, j), c01 = h(i, j + 1), c10 = h(i + 1, j), c11 = h(i + 1, j + 1);
                double top = std::max({c00, c01, c10, c11}), low = std::min({c00, c01, c10, c11});
                double slope = (top - low) / 4096;
                double x = i / 256.0, y = j / 256.0;
                double wet = fbm(x * 10, y * 10, 77 + static_cast<uint32_t>(t.snow_line), 4);
                double snow = t.snow_line + 600 * (fbm(x * 30, y * 30, 78, 3) - 0.5);
                // Split along the diagonal whose ends differ least; flat ground alternates.
                bool diagonal = std::fabs(c00 - c11) < std::fabs(c10 - c01) ||
                                (std::fabs(c00 - c11) == std::fabs(c10 - c01) && hash(i, j, 9) & 1);
                int cls;
                if (sea_corners == 4)
                    cls = -1;
                else if (sea_corners > 0)
                    cls = BEACH;
                else if (top > snow)
                    cls = SNOW;
                else if (slope > 0.3 || top > t.rock_line)
                    cls = ROCK;
                else if (t.desert && wet < 0.62 - 0.12 * (y > 0.45))
                    cls = wet < 0.42 ? SAND : (wet < 0.48 || top > 600) ? SCRUB : GRASS;
                else if (top < 900 && wet > 0.45 && hash(i, j, 300) % 5 != 0)
                    cls = FIELDS;
                else if (wet < 0.3)
                    cls = SCRUB;
                else
                    cls = GRASS;
                uint8_t tex[2];
                int ramp = cls < 0 ? 6 : CLASS_RAMP[cls];
                int colour = cls < 0 ? 130 : CLASS_COLOUR[cls];
                // Both halves of a cell show one texture, so its image is not cut in two.
                tex[0] = tex[1] =
                    cls < 0 ? NONE : static_cast<uint8_t>(cls * 4 + hash(i, j, 100) % 4);
                // Villages and orchards on low, gentle land; the airfield's grass lies under
                // everything later drawn on it.
                uint32_t pick = hash(i, j, 200);
                if ((cls == GRASS || cls == FIELDS) && slope < 0.08 && pick % 53 == 0)
                    tex[0] = tex[1] = static_cast<uint8_t>(VILLAGE + pick / 53 % 6);
                else if ((cls == GRASS || cls == FIELDS) && slope < 0.1 && pick % 61 == 1)
                    tex[0] = tex[1] = static_cast<uint8_t>(ORCHARD + pick / 61 % 4);
                if (i >= 124 && i < 132 && j >= 128 && j < 132) {
                    tex[0] = tex[1] = static_cast<uint8_t>((AIRFIELD + (i + j) % 3) | UNDERLAY);
                    ramp = CLASS_RAMP[GRASS];
                    colour = CLASS_COLOUR[GRASS];
                } else if (i >= LOW_I0 && i < LOW_I1 && j >= LOW_J0 && j < LOW_J1 && cls >= 0) {
                    // The lowland's features are drawn over its ground, so it goes first.
                    if (cls != GRASS && cls != FIELDS) {
                        cls = GRASS;
                        tex[0] = tex[1] = static_cast<uint8_t>(cls * 4 + hash(i, j, 100) % 4);
                    }
                    tex[0] |= UNDERLAY;
                    tex[1] |= UNDERLAY;
                    ramp = CLASS_RAMP[cls];
                    colour = CLASS_COLOUR[cls];
                }
                rec[3] = rec[4] = static_cast<uint8_t>(colour);
                rec[5] = static_cast<uint8_t>(ramp | ramp << 3 | (diagonal ? 0x40 : 0));
                rec[6] = tex[0];
                rec[7] = tex[1];
            }
            out.insert(out.end(), rec, rec + 8);
        }
    return out;
}

}  // namespace

const char* const mkdata_theatre_folders[4] = {"israel.wz", "korea.wz", "cyprus.wz", "nevada.wz"};

bool mkdata_theatre_sea(int theatre, int i, int j) {
    const theatre_t& t = THEATRES[theatre];
    double x = i / 256.0, y = j / 256.0;
    land_point p = t.land(x, y);
    double blend = airfield_blend(x, y);
    if (blend < 1) p.sea = blend > 0.5 && p.sea;
    return p.sea && !in_airfield(i, j);
}

bool mkdata_theatres(const fs::path& dir) {
    std::vector<uint8_t> tex32 = texture_file(TEXTURES, 32, terrain_texel);
    std::vector<uint8_t> tex64 = texture_file(TEXTURES, 64, terrain_texel);
    std::vector<uint8_t> special = texture_file(SPECIALS, 64, special_of);
    bool ok = mkdata_write(dir, "3DDATA/TERRTEXT.CMP", colour_maps());
    for (const theatre_t& t : THEATRES) {
        std::string f = t.folder;
        ok = ok && mkdata_write(dir, f + "/GRIDPOST.BIN", grid_file(t));
        ok = ok && mkdata_write(dir, f + "/TERRTEXT.BMP", tex32);
        ok = ok && mkdata_write(dir, f + "/TEXT64.RAW", tex64);
        ok = ok && mkdata_write(dir, f + "/TEXT64SP.RAW", special);
        ok = ok && mkdata_write(dir, f + "/TERRAIN.RGB", terrain_rgb(t));
        ok = ok && mkdata_write(dir, f + "/TERRCOLS.BIN", {0, 0});
    }
    return ok;
}
