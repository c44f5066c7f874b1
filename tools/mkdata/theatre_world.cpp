// What lies on each theatre's ground: the airfield with its runway, taxiways and buildings, a
// road to a town across a river that runs from a lake, defences and vehicles, and the sea.
#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace {

using namespace mkdata_objects;

constexpr double TILE_FT = 16384;
constexpr double SECTOR_FT = TILE_FT * 16;

struct pt {
    double x, y;  // feet
};
using poly = std::vector<pt>;

enum kind : int { RIVER = 1, LAKE = 2, OCEAN = 3, ROAD = 4, RUNWAY = 6, TAXIWAY = 7 };

struct shape {
    int mode, kind, colour;
    poly p;
    bool far;  // also in the far list
};

void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void set32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

double shoelace(const poly& p) {
    double a = 0;
    for (size_t i = 0; i < p.size(); i++) {
        const pt &u = p[i], &v = p[(i + 1) % p.size()];
        a += u.x * v.y - v.x * u.y;
    }
    return a;
}
// The point test takes polygons clockwise seen from above (negative shoelace area).
poly clockwise(poly p) {
    if (shoelace(p) > 0) std::reverse(p.begin(), p.end());
    return p;
}

// A quad of width w along a-b.
poly strip(pt a, pt b, double w) {
    double dx = b.x - a.x, dy = b.y - a.y, l = std::hypot(dx, dy);
    double nx = -dy / l * w / 2, ny = dx / l * w / 2;
    return clockwise(
        {{a.x + nx, a.y + ny}, {b.x + nx, b.y + ny}, {b.x - nx, b.y - ny}, {a.x - nx, a.y - ny}});
}
poly rect(double x0, double y0, double x1, double y1) {
    return clockwise({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
}
poly ring(pt c, double rx, double ry, int n) {
    poly p;
    for (int k = 0; k < n; k++) {
        double a = 6.2831853 * k / n;
        p.push_back({c.x + rx * std::cos(a), c.y + ry * std::sin(a)});
    }
    return clockwise(p);
}

// Convex polygon cut to the box x0..x1, y0..y1.
poly clip(const poly& in, double x0, double y0, double x1, double y1) {
    poly p = in;
    auto cut = [&](auto inside, auto cross) {
        poly out;
        for (size_t i = 0; i < p.size(); i++) {
            pt a = p[i], b = p[(i + 1) % p.size()];
            bool ia = inside(a), ib = inside(b);
            if (ia) out.push_back(a);
            if (ia != ib) out.push_back(cross(a, b));
        }
        p = out;
    };
    auto at_x = [](double x) {
        return [x](pt a, pt b) { return pt{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto at_y = [](double y) {
        return [y](pt a, pt b) { return pt{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    cut([&](pt a) { return a.x >= x0; }, at_x(x0));
    if (p.size() >= 3) cut([&](pt a) { return a.x <= x1; }, at_x(x1));
    if (p.size() >= 3) cut([&](pt a) { return a.y >= y0; }, at_y(y0));
    if (p.size() >= 3) cut([&](pt a) { return a.y <= y1; }, at_y(y1));
    return p.size() >= 3 && std::fabs(shoelace(p)) > 1 ? p : poly{};
}

// ---- Feature records ------------------------------------------------------------------------

// One tile's or super-tile's record: vertices shared by its polygons.
struct packed_vertex {
    uint8_t flags, xc, yc, xf, yf, xff, yff;  // super: xc, yc the sector, xf, yf the coarse
    bool operator==(const packed_vertex& o) const {
        return xc == o.xc && yc == o.yc && xf == o.xf && yf == o.yf && xff == o.xff && yff == o.yff;
    }
};
struct record_builder {
    explicit record_builder(bool is_super) : super(is_super) {}
    bool super;
    std::vector<packed_vertex> verts;
    std::vector<uint8_t> near_list, far_list;
    int near_count = 0, far_count = 0;

    int vertex(double units_x, double units_y, bool far) {
        packed_vertex v{};
        if (super) {
            // Sector and coarse steps of 2^26 and 2^18 units.
            auto split = [](double u, uint8_t& s, uint8_t& c) {
                int64_t q = std::clamp<int64_t>(std::llround(u / (1 << 18)), 0, 256);
                // The coarse byte reaches -128..127 steps, so the sector rounds.
                int64_t sector = (q + 128) / 256;
                s = static_cast<uint8_t>(8 + sector);
                c = static_cast<uint8_t>(128 + q - 256 * sector);
            };
            split(units_x, v.xc, v.xf);
            split(units_y, v.yc, v.yf);
        } else {
            // Steps of 2^18, 2^12 and 2^6 units from the tile corner.
            auto split = [](double u, uint8_t& c, uint8_t& f, uint8_t& ff) {
                int64_t q = std::clamp<int64_t>(std::llround(u / 64), 0, 1 << 16);
                c = static_cast<uint8_t>(128 + q / 4096);
                f = static_cast<uint8_t>(32 + q / 64 % 64);
                ff = static_cast<uint8_t>(32 + q % 64);
            };
            split(units_x, v.xc, v.xf, v.xff);
            split(units_y, v.yc, v.yf, v.yff);
            bool finest = v.xff != 32 || v.yff != 32;
            bool fine = finest || v.xf != 32 || v.yf != 32;
            v.flags = static_cast<uint8_t>((fine ? 4 : 0) | (finest ? 8 : 0));
        }
        for (size_t i = 0; i < verts.size(); i++)
            if (verts[i] == v) {
                if (far) verts[i].flags |= 16;
                return static_cast<int>(i);
            }
        if (far) v.flags |= 16;
        verts.push_back(v);
        return static_cast<int>(verts.size()) - 1;
    }

    void add(const shape& s, const poly& p, double ox, double oy) {
        std::vector<int> idx;
        for (const pt& q : p) idx.push_back(vertex((q.x - ox) * 256, (q.y - oy) * 256, s.far));
        if (verts.size() > 256) return;
        auto entry = [&](std::vector<uint8_t>& list, int& count) {
            list.push_back(static_cast<uint8_t>(s.mode));
            list.push_back(static_cast<uint8_t>(s.kind));
            list.push_back(static_cast<uint8_t>(idx.size()));
            list.push_back(static_cast<uint8_t>(s.colour));
            if (s.mode == 3) list.push_back(static_cast<uint8_t>(s.colour + 1));
            for (int i : idx) list.push_back(static_cast<uint8_t>(i));
            count++;
        };
        entry(near_list, near_count);
        if (s.far) entry(far_list, far_count);
    }

    std::vector<uint8_t> bytes() const {
        std::vector<uint8_t> r(12, 0), block;
        put16(block, static_cast<int>(verts.size()));
        for (const packed_vertex& v : verts) {
            if (super) {
                block.insert(block.end(), {0, v.xc, v.yc, v.xf, v.yf});
                continue;
            }
            block.insert(block.end(), {v.flags, v.xc, v.yc});
            if (v.flags & 4) block.insert(block.end(), {v.xf, v.yf});
            if (v.flags & 8) block.insert(block.end(), {v.xff, v.yff});
        }
        set32(r, 0, static_cast<uint32_t>(r.size()));
        r.insert(r.end(), block.begin(), block.end());
        auto list = [&](int field, const std::vector<uint8_t>& l, int count) {
            if (!count) return;
            set32(r, field, static_cast<uint32_t>(r.size()));
            put16(r, count);
            r.insert(r.end(), l.begin(), l.end());
        };
        list(4, near_list, near_count);
        list(8, far_list, far_count);
        if (r.size() % 2) r.push_back(0);
        return r;
    }
};

// A .BIN file and its layer from records by cell.
void feature_files(const std::map<int, record_builder>& cells, int layer_cells,
                   std::vector<uint8_t>& bin, std::vector<uint8_t>& layer) {
    bin.clear();
    put32(bin, static_cast<uint32_t>(cells.size()));
    bin.resize(4 + 4 * cells.size(), 0);
    layer.assign(static_cast<size_t>(layer_cells) * 4, 0);
    uint32_t number = 1;
    for (const auto& [cell, rec] : cells) {
        set32(bin, 4 * number, static_cast<uint32_t>(bin.size()));
        std::vector<uint8_t> r = rec.bytes();
        bin.insert(bin.end(), r.begin(), r.end());
        set32(layer, 4 * static_cast<size_t>(cell), number);
        number++;
    }
}

// ---- One theatre ----------------------------------------------------------------------------

// Feet of the airfield's features; the site is tiles (31, 32) and (32, 32), and the flight
// starts on the runway 1000 ft from its west end, at (512000, 532480) ft, heading east.
constexpr double RW_Y = 532480, RW_X0 = 511000, RW_X1 = 521000, RW_W = 150;
// Water of the lake, the river and the sea: the bright end of the water ramp, which the
// plan-view map shows as water.
constexpr int WATER = 134;
constexpr double TW_Y = 531200;
constexpr pt TOWN = {560000, 532000};

struct ground_object {
    int object;
    double x, y;
    int heading_deg;
    int flags;
};

std::vector<shape> theatre_shapes(std::vector<pt>& road_points) {
    std::vector<shape> s;
    // The lake in the north and the river from it to the south, widening.
    s.push_back({2, LAKE, WATER, ring({546500, 550000}, 4200, 2600, 10), false});
    poly river = {{546000, 547600}, {545200, 540000}, {544200, 533000},
                  {545400, 526000}, {544000, 518000}, {542500, 510000}};
    for (size_t i = 0; i + 1 < river.size(); i++)
        s.push_back({2, RIVER, WATER, strip(river[i], river[i + 1], 260 + 40 * i), true});
    // The road from the apron to the town, over the river.
    road_points = {{517800, 529600}, {526000, 528400}, {540000, 527800},
                   {548000, 529400}, {553000, 531200}, TOWN};
    for (size_t i = 0; i + 1 < road_points.size(); i++)
        s.push_back({2, ROAD, 53, strip(road_points[i], road_points[i + 1], 60), false});
    // Town streets.
    for (int k = -1; k <= 1; k++) {
        s.push_back(
            {2, ROAD, 53,
             strip({TOWN.x - 3600, TOWN.y + k * 1400}, {TOWN.x + 3600, TOWN.y + k * 1400}, 40),
             false});
        s.push_back(
            {2, ROAD, 53,
             strip({TOWN.x + k * 1800, TOWN.y - 2400}, {TOWN.x + k * 1800, TOWN.y + 2400}, 40),
             false});
    }
    // Apron, parallel taxiway and its links, then the runway with its markings on top.
    s.push_back({2, TAXIWAY, 52, rect(512800, 529200, 518200, 530400), false});
    s.push_back({2, TAXIWAY, 52, rect(RW_X0 + 200, TW_Y - 40, RW_X1 - 200, TW_Y + 40), false});
    for (double x : {RW_X0 + 250, 516000.0, RW_X1 - 250}) {
        s.push_back({2, TAXIWAY, 52, rect(x - 40, TW_Y, x + 40, RW_Y - RW_W / 2), false});
    }
    s.push_back({2, TAXIWAY, 52, rect(515500, 530400, 515580, TW_Y), false});
    s.push_back({2, RUNWAY, 51, rect(RW_X0, RW_Y - RW_W / 2, RW_X1, RW_Y + RW_W / 2), true});
    for (double x0 : {RW_X0 + 40, RW_X1 - 190})
        for (int k = -3; k <= 3; k++)
            s.push_back(
                {2, RUNWAY, 4, rect(x0, RW_Y + k * 18 - 6, x0 + 150, RW_Y + k * 18 + 6), false});
    for (double x = RW_X0 + 400; x + 120 < RW_X1 - 300; x += 400)
        s.push_back({2, RUNWAY, 4, rect(x, RW_Y - 2, x + 120, RW_Y + 2), false});
    return s;
}

// Flags hold the side in bits 1-2: 1 own (the airfield, the road's vehicles), 2 the enemy's,
// 3 the town, which the plan-view map shows in its own colour.
std::vector<ground_object> theatre_objects(const std::vector<pt>& road) {
    std::vector<ground_object> g;
    // Airfield: hangars on the apron's south edge, the tower, fuel stores and a radar.
    for (int k = 0; k < 4; k++) g.push_back({HANGAR, 513600.0 + k * 1300, 528500, 0, 2});
    g.push_back({TOWER, 518800, 529800, 0, 2});
    g.push_back({OFFICE, 519600, 529000, 0, 2});
    for (int k = 0; k < 3; k++) g.push_back({FUEL_TANK, 510600.0 + k * 90, 528400, 0, 2});
    g.push_back({FUEL_TANK, 510640, 528520, 0, 2});
    g.push_back({RADAR, 522500, 528600, 0, 2});
    // SAM sites either side of the field, with their vehicles.
    for (pt c : {pt{508500, 535800}, pt{525500, 536400}})
        for (int k = 0; k < 3; k++) {
            g.push_back(
                {SAM, c.x + 160 * std::cos(k * 2.09), c.y + 160 * std::sin(k * 2.09), k * 120, 4});
            g.push_back({TRUCK, c.x + 300 * std::cos(k * 2.09 + 1),
                         c.y + 300 * std::sin(k * 2.09 + 1), k * 120 + 60, 4});
        }
    // The bridge where the road crosses the river, heading along the road.
    g.push_back({BRIDGE, 544925, 528770, 79, 6});
    // Vehicles along the road and a tank column by the town.
    for (size_t i = 1; i + 1 < road.size(); i++)
        g.push_back(
            {TRUCK, (road[i].x + road[i + 1].x) / 2, (road[i].y + road[i + 1].y) / 2, 80, 2});
    for (int k = 0; k < 4; k++) g.push_back({TANK, 551000.0 + k * 120, 533600, 90, 4});
    // An enemy supply column halted on open ground under the runway's extended centre line,
    // tanks among the trucks: the quick start's first target.
    for (double x : {531630.0, 532185.0, 532950.0}) g.push_back({TRUCK, x, RW_Y, 270, 4});
    for (double x : {531990.0, 532600.0}) g.push_back({TANK, x, RW_Y, 270, 4});
    // The town: houses along the streets, a church and offices at the centre.
    for (int a = -3; a <= 3; a++)
        for (int b = -1; b <= 1; b++) {
            if (a == 0 && b == 0) continue;
            double x = TOWN.x + a * 1000 + 350, y = TOWN.y + b * 1400 + 160;
            g.push_back({(a + b) % 3 == 0 ? OFFICE : HOUSE, x, y, 0, 6});
            g.push_back({HOUSE, x + 400, y - 330, 0, 6});
        }
    g.push_back({CHURCH, TOWN.x + 300, TOWN.y + 300, 0, 6});
    // The ILS beacons on the centre line, 500 ft in from each threshold: runways 09 and 27.
    g.push_back({mkdata_objects::ILS_BEACON, RW_X0 + 500, RW_Y, 90, 0});
    g.push_back({mkdata_objects::ILS_BEACON, RW_X1 - 500, RW_Y, 270, 0});
    return g;
}

std::vector<uint8_t> gndobjs_file(const std::vector<ground_object>& objects) {
    std::map<int, std::vector<const ground_object*>> tiles;
    for (const auto& o : objects)
        tiles[static_cast<int>(o.x / TILE_FT) * 64 + static_cast<int>(o.y / TILE_FT)].push_back(&o);
    std::vector<uint8_t> f(4096 * 4, 0);
    for (const auto& [tile, list] : tiles) {
        set32(f, 4 * static_cast<size_t>(tile), static_cast<uint32_t>(f.size()));
        put16(f, static_cast<int>(list.size()));
        for (const ground_object* o : list) {
            put16(f, o->object);
            put16(f, static_cast<int>(o->x - (tile / 64) * TILE_FT));
            put16(f, static_cast<int>(o->y - (tile % 64) * TILE_FT));
            put16(f, static_cast<int>(std::lround(o->heading_deg / 360.0 * 65536)) & 0xffff);
            put16(f, 0);
            put16(f, o->flags);
        }
    }
    return f;
}

}  // namespace

bool mkdata_theatre_world(const fs::path& dir) {
    bool ok = true;
    for (int t = 0; t < 4; t++) {
        std::string folder = mkdata_theatre_folders[t];
        std::vector<pt> road;
        std::vector<shape> shapes = theatre_shapes(road);
        std::map<int, record_builder> cells;
        for (const shape& s : shapes) {
            int tx0 = static_cast<int>(std::floor(
                    std::min_element(s.p.begin(), s.p.end(), [](pt a, pt b) { return a.x < b.x; })
                        ->x /
                    TILE_FT)),
                tx1 = static_cast<int>(
                    std::max_element(s.p.begin(), s.p.end(), [](pt a, pt b) { return a.x < b.x; })
                        ->x /
                    TILE_FT),
                ty0 = static_cast<int>(
                    std::min_element(s.p.begin(), s.p.end(), [](pt a, pt b) { return a.y < b.y; })
                        ->y /
                    TILE_FT),
                ty1 = static_cast<int>(
                    std::max_element(s.p.begin(), s.p.end(), [](pt a, pt b) { return a.y < b.y; })
                        ->y /
                    TILE_FT);
            for (int tx = tx0; tx <= tx1; tx++)
                for (int ty = ty0; ty <= ty1; ty++) {
                    double ox = tx * TILE_FT, oy = ty * TILE_FT;
                    poly p = clip(s.p, ox, oy, ox + TILE_FT, oy + TILE_FT);
                    if (p.empty()) continue;
                    auto it = cells.try_emplace(tx * 64 + ty, false).first;
                    it->second.add(s, p, ox, oy);
                }
        }
        std::vector<uint8_t> bin, layer;
        feature_files(cells, 64 * 64, bin, layer);
        ok = ok && mkdata_write(dir, folder + "/FEATURES.BIN", bin);
        ok = ok && mkdata_write(dir, folder + "/FEATURE1.LYR", layer);

        // Sea: squares of two tiles wherever the theatre's posts are sea, and the whole of
        // every super-tile beyond the world.
        std::map<int, record_builder> supers;
        for (int sx = 0; sx < 16; sx++)
            for (int sy = 0; sy < 16; sy++) {
                double ox = (sx - 6) * SECTOR_FT, oy = (sy - 6) * SECTOR_FT;
                record_builder rec(true);
                shape sea{2, OCEAN, WATER, {}, false};
                if (sx < 6 || sx > 9 || sy < 6 || sy > 9) {
                    rec.add(sea, rect(ox, oy, ox + SECTOR_FT, oy + SECTOR_FT), ox, oy);
                } else {
                    // Squares of two tiles by their centre post; beyond the world is sea.
                    auto sea_at = [t](int gx, int gy) {
                        if (gx < 0 || gx >= 32 || gy < 0 || gy >= 32) return true;
                        return mkdata_theatre_sea(t, gx * 8 + 4, gy * 8 + 4);
                    };
                    shape coast{1, OCEAN, 112, {}, false};
                    for (int a = 0; a < 8; a++)
                        for (int b = 0; b < 8; b++) {
                            int gx = (sx - 6) * 8 + a, gy = (sy - 6) * 8 + b;
                            if (!sea_at(gx, gy)) continue;
                            double x0 = ox + a * 2 * TILE_FT, y0 = oy + b * 2 * TILE_FT;
                            double x1 = x0 + 2 * TILE_FT, y1 = y0 + 2 * TILE_FT;
                            rec.add(sea, rect(x0, y0, x1, y1), ox, oy);
                            // The coast: each edge the square shares with land.
                            if (!sea_at(gx - 1, gy)) rec.add(coast, {{x0, y0}, {x0, y1}}, ox, oy);
                            if (!sea_at(gx + 1, gy)) rec.add(coast, {{x1, y0}, {x1, y1}}, ox, oy);
                            if (!sea_at(gx, gy - 1)) rec.add(coast, {{x0, y0}, {x1, y0}}, ox, oy);
                            if (!sea_at(gx, gy + 1)) rec.add(coast, {{x0, y1}, {x1, y1}}, ox, oy);
                        }
                    if (!rec.near_count) continue;
                }
                supers.emplace(sx * 16 + sy, rec);
            }
        feature_files(supers, 16 * 16, bin, layer);
        ok = ok && mkdata_write(dir, folder + "/SUPER.BIN", bin);
        ok = ok && mkdata_write(dir, folder + "/SUPER1.LYR", layer);
        std::vector<ground_object> objects = theatre_objects(road);
        double ex, ey;
        if (mkdata_enemy_radar_site(t, &ex, &ey)) objects.push_back({RADAR, ex, ey, 0, 4});
        for (const mkdata_placed_object& o : mkdata_network_ground_objects(t))
            objects.push_back({o.object, o.x, o.y, o.heading_deg, o.flags});
        ok = ok && mkdata_write(dir, folder + "/GNDOBJS.BIN", gndobjs_file(objects));
    }
    return ok;
}
