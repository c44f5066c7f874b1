// The demo 3D objects and their textures.
#include <cmath>
#include <tuple>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_build.h"

using obj3d::def;
using obj3d::faces;

namespace {

using pts = std::vector<std::vector<int>>;

// Corners of an axis box in object units: index bit 0 x, bit 1 y, bit 2 z.
pts box(int x0, int x1, int y0, int y1, int z0, int z1) {
    pts p;
    for (int i = 0; i < 8; i++)
        p.push_back({(i & 1) ? x1 : x0, (i & 2) ? y1 : y0, (i & 4) ? z1 : z0});
    return p;
}

// The six faces of a box as corner quads, clockwise seen from outside, with their normals.
struct box_face {
    int corners[4];
    int8_t normal[3];
};
constexpr box_face BOX_FACES[6] = {
    {{4, 5, 1, 0}, {0, -127, 0}},  // -y (front)
    {{7, 6, 2, 3}, {0, 127, 0}},   // +y
    {{6, 4, 0, 2}, {-127, 0, 0}},  // -x
    {{5, 7, 3, 1}, {127, 0, 0}},   // +x
    {{6, 7, 5, 4}, {0, 0, 127}},   // top
    {{0, 1, 3, 2}, {0, 0, -127}},  // bottom
};

void box_normals(def& d) {
    for (auto& f : BOX_FACES)
        for (int8_t v : f.normal) d.normals.push_back(v);
    d.face_normals = 6;
}

// A lit box (mode 11) in one colour per face, points starting at `first`.
faces lit_box(int colour, int first = 0) {
    faces f;
    for (int i = 0; i < 6; i++) {
        auto& c = BOX_FACES[i].corners;
        f.poly({11, 4, colour, i, first + c[0], first + c[1], first + c[2], first + c[3]});
    }
    return f;
}

def cube(int half, int colour) {
    def d;
    obj3d::set_points(d, box(-half, half, -half, half, -half, half));
    box_normals(d);
    d.list = lit_box(colour).end();
    return d;
}

def lod_cube() {
    def d;
    obj3d::set_points(d, box(-256, 256, -256, 256, -256, 256));
    for (auto& f : BOX_FACES)
        d.list.poly({2, 4, 12, f.corners[0], f.corners[1], f.corners[2], f.corners[3]});
    d.list.end();
    d.name = "CUBE2";
    d.long_name = "Lit cube, far";
    return d;
}

// Textured box: mode 7 and 19 faces, with a detail decal on the front face.
def textured_box() {
    def d;
    pts p = box(-256, 256, -256, 256, -256, 256);
    // Decal on the front face, just inside its outline.
    for (auto& q : pts{{-128, -256, 128}, {128, -256, 128}, {128, -256, -128}, {-128, -256, -128}})
        p.push_back(q);
    obj3d::set_points(d, p);
    box_normals(d);
    // Vertex normals of the eight corners.
    for (int i = 0; i < 8; i++) {
        d.normals.push_back((i & 1) ? 73 : -73);
        d.normals.push_back((i & 2) ? 73 : -73);
        d.normals.push_back((i & 4) ? 73 : -73);
    }
    const int uv[4][2] = {{0, 0}, {63, 0}, {63, 63}, {0, 63}};
    for (int i = 0; i < 6; i++) {
        auto& c = BOX_FACES[i].corners;
        if (i % 2 == 0) {
            d.list.poly({7, 4, 16, 12, 14, c[0], uv[0][0], uv[0][1], c[1], uv[1][0], uv[1][1], c[2],
                         uv[2][0], uv[2][1], c[3], uv[3][0], uv[3][1]});
            if (i == 0) d.list.detail({2, 4, 40, 8, 9, 10, 11});
        } else {
            d.list.poly({19,       4,        16,   12,       i,        1,        c[0], 6 + c[0],
                         uv[0][0], uv[0][1], c[1], 6 + c[1], uv[1][0], uv[1][1], c[2], 6 + c[2],
                         uv[2][0], uv[2][1], c[3], 6 + c[3], uv[3][0], uv[3][1]});
        }
    }
    d.list.end();
    d.name = "TEXBOX";
    d.long_name = "Textured box";
    return d;
}

// A hull with a turret in slot 0 and a variable store in slot 1; the state word switches a
// hatch (bit 0), the turret (bit 1) and the colour of the deck (bits 4-5).
def parent_hull() {
    def d;
    pts p = box(-320, 320, -480, 480, -128, 64);
    for (auto& q : pts{{-96, -96, 65}, {96, -96, 65}, {96, 96, 65}, {-96, 96, 65}}) p.push_back(q);
    obj3d::set_points(d, p);
    box_normals(d);
    for (int i = 0; i < 6; i++) {
        if (i == 4) continue;
        auto& c = BOX_FACES[i].corners;
        d.list.poly({11, 4, 48, i, c[0], c[1], c[2], c[3]});
    }
    auto& top = BOX_FACES[4].corners;
    std::vector<faces> decks;
    for (int colour : {48, 56, 40, 16}) {
        faces f;
        f.poly({11, 4, colour, 4, top[0], top[1], top[2], top[3]}).end();
        decks.push_back(f);
    }
    d.list.select(3, 4, decks);
    faces hatch;
    hatch.poly({2, 4, 1, 11, 10, 9, 8}).end();
    d.list.if_set(1, hatch);
    faces turret, no_turret;
    turret.sub(0).end();
    no_turret.end();
    d.list.if_else(2, turret, no_turret);
    d.list.sub(1).end();
    obj3d::sub_entry t = {5, 0, 0, 64 * 16, {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}};
    obj3d::sub_entry v = {
        0, 0, -480 * 16, 0, {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}};
    d.subs = {t, v};
    d.name = "HULL";
    d.long_name = "Hull with turret";
    d.flags = 7;
    return d;
}

def turret() {
    def d;
    pts p = box(-128, 128, -160, 160, 0, 128);
    // The barrel, forward.
    for (auto& q : box(-24, 24, -480, -160, 40, 88)) p.push_back(q);
    obj3d::set_points(d, p);
    box_normals(d);
    d.list = lit_box(28);
    d.list.append(lit_box(24, 8)).end();
    d.name = "TURRET";
    d.long_name = "Turret";
    return d;
}

// World-aligned building: packed points, lit once per sun position; a splitting plane on
// the front wall files its two halves.
def building() {
    def d;
    d.kind = 1;
    auto packed = [](int x, int y, int z) {
        return std::vector<uint8_t>{
            static_cast<uint8_t>(x), static_cast<uint8_t>(y), static_cast<uint8_t>(z), 32, 32, 32};
    };
    for (int i = 0; i < 8; i++) {
        auto b = packed((i & 1) ? 34 : 30, (i & 2) ? 33 : 31, (i & 4) ? 35 : 32);
        d.points.insert(d.points.end(), b.begin(), b.end());
        d.bounds.insert(d.bounds.end(), b.begin(), b.end());
    }
    d.point_count = 8;
    d.box[0] = -8192;
    d.box[1] = 8192;
    d.box[2] = -4096;
    d.box[3] = 4096;
    d.box[4] = 0;
    d.box[5] = 12288;
    d.radius = 12000;
    d.height = 12288;
    box_normals(d);
    faces back, front;
    for (int i = 1; i < 6; i++) {
        auto& c = BOX_FACES[i].corners;
        back.poly({11, 4, 56, i, c[0], c[1], c[2], c[3]});
    }
    back.end();
    auto& c = BOX_FACES[0].corners;
    front.poly({11, 4, 56, 0, c[0], c[1], c[2], c[3]}).end();
    d.list.plane({c[0], c[1], c[2]}, back, front).end();
    d.name = "BUILDING";
    d.long_name = "Building";
    d.flags = 6;
    return d;
}

// A flat marker on the ground: a dithered square, a cross of lines and corner points.
def marker() {
    def d;
    obj3d::set_points(d, {{-256, -256, 0},
                          {256, -256, 0},
                          {256, 256, 0},
                          {-256, 256, 0},
                          {0, -320, 0},
                          {0, 320, 0}});
    d.list.poly({3, 4, 40, 28, 3, 2, 1, 0})
        .poly({1, 2, 16, 4, 5})
        .poly({0, 4, 56, 0, 1, 2, 3})
        .end();
    d.name = "MARKER";
    d.long_name = "Flat marker";
    return d;
}

// Every render mode on one panel facing -y: tile k is mode k.
def sampler() {
    def d;
    pts p;
    for (int k = 0; k < 22; k++) {
        int cx = (k % 6) * 160 - 400, cz = 240 - (k / 6) * 160;
        for (auto& q : pts{{cx - 64, 0, cz + 64},
                           {cx + 64, 0, cz + 64},
                           {cx + 64, 0, cz - 64},
                           {cx - 64, 0, cz - 64}})
            p.push_back(q);
    }
    obj3d::set_points(d, p);
    d.normals = {0, -127, 0, 0, -90, 90};
    d.face_normals = 1;
    for (int k = 0; k < 22; k++) {
        int a = 4 * k, b = a + 1, c = a + 2, e = a + 3;
        switch (k) {
            case 0:
            case 1:
            case 2:
            case 4:
            case 5:
                d.list.poly({k, 4, 16, a, b, c, e});
                break;
            case 3:
                d.list.poly({3, 4, 16, 40, a, b, c, e});
                break;
            case 6:
            case 21:
                d.list.poly({k, 4, a, b, c, e});
                break;
            case 7:
            case 8:
                d.list.poly({k, 4, 16, 12, 1, a, 0, 0, b, 63, 0, c, 63, 63, e, 0, 63});
                break;
            case 9:
            case 10:
            case 11:
            case 13:
            case 14:
                d.list.poly({k, 4, 16, 0, a, b, c, e});
                break;
            case 12:
                d.list.poly({12, 4, 16, 40, 0, a, b, c, e});
                break;
            case 15:
            case 16:
                d.list.poly(
                    {k, 4, 16, 40, 0, k == 16 ? 2 : 1, a, 0, 0, b, 63, 0, c, 63, 63, e, 0, 63});
                break;
            case 17:
                d.list.poly({17, 4, 16, 0, a, 1, b, 1, c, 0, e, 0});
                break;
            case 18:
                d.list.poly({18, 4, 16, 40, 0, a, 1, b, 1, c, 0, e, 0});
                break;
            default:
                d.list.poly({k,  4, 16, 40, 0, k == 20 ? 2 : 1, a, 1, 0, 0, b, 1, 63, 0, c, 0, 63,
                             63, e, 0,  0,  63});
                break;
        }
    }
    d.list.end();
    d.name = "SAMPLER";
    d.long_name = "Render mode panel";
    return d;
}

// The theatres' scenery: rotatable shapes of lit boxes in object units (1/16 ft), each box
// above the ones before it so that the face order needs no splitting planes.
using part = mkdata_box;
def boxes(const char* name, const char* long_name, const std::vector<part>& parts,
          int flags = 5) {
    def d;
    pts p;
    for (const part& b : parts)
        for (auto& q : box(b.x0, b.x1, b.y0, b.y1, b.z0, b.z1)) p.push_back(q);
    obj3d::set_points(d, p);
    box_normals(d);
    int first = 0;
    for (const part& b : parts) {
        d.list.append(lit_box(b.colour, first));
        first += 8;
    }
    d.list.end();
    // On the plan-view map: the footprint of the first box.
    const part& f = *parts.begin();
    obj3d::put16(d.map_outline, 1);
    obj3d::put16(d.map_outline, 4);
    for (int xy : {f.x0, f.y0, f.x1, f.y0, f.x1, f.y1, f.x0, f.y1}) obj3d::put16(d.map_outline, xy);
    d.name = name;
    d.long_name = long_name;
    d.flags = flags | 8;
    return d;
}

// A ring of n points of radius r at height z, clockwise seen from above.
pts ring(int n, int r, int z) {
    pts p;
    for (int i = 0; i < n; i++) {
        double a = -6.283185307 * i / n;
        p.push_back({static_cast<int>(std::lround(r * std::cos(a))),
                     static_cast<int>(std::lround(r * std::sin(a))), z});
    }
    return p;
}

// Flat rings lying on the ground, each drawn over the one before: the first is the widest.
struct disc {
    int radius, colour;
};
def ground_discs(const char* name, const char* long_name, std::initializer_list<disc> discs,
                 int height) {
    def d;
    pts p;
    for (const disc& c : discs)
        for (auto& q : ring(8, c.radius, 0)) p.push_back(q);
    obj3d::set_points(d, p);
    int first = 0;
    for (const disc& c : discs) {
        d.list.poly({2, 8, c.colour, first, first + 1, first + 2, first + 3, first + 4, first + 5,
                     first + 6, first + 7});
        first += 8;
    }
    d.list.end();
    d.name = name;
    d.long_name = long_name;
    // The hit tests take the rim's height and the outer radius, unscaled.
    d.radius = discs.begin()->radius * 16;
    d.height = height * 16;
    return d;
}

// Earth thrown out around a dark pit.
def crater(const char* name, const char* long_name, int radius) {
    return ground_discs(name, long_name,
                        {{radius, 43}, {radius * 3 / 4, 42}, {radius / 2, 41}, {radius / 4, 1}},
                        48);
}

// A scorch mark flashes bright for its first updates (state bit 0), then lies dark.
def scorch() {
    def d = ground_discs("SCORCH", "Scorch mark", {{200, 49}, {120, 1}}, 0);
    faces flash, burnt;
    for (auto [f, outer, inner] : {std::tuple{&flash, 184, 190}, std::tuple{&burnt, 49, 1}})
        f->poly({2, 8, outer, 0, 1, 2, 3, 4, 5, 6, 7})
            .poly({2, 8, inner, 8, 9, 10, 11, 12, 13, 14, 15})
            .end();
    d.list = faces();
    d.list.if_else(1, flash, burnt).end();
    return d;
}

// What is left of a vehicle: a burnt, flattened hull and a twisted plate on a black patch.
def wreck() {
    return boxes("WRECK", "Wreck",
                 {{-190, 170, -330, 350, 0, 80, 51},
                  {-120, 100, -140, 110, 80, 130, 50},
                  {40, 230, 150, 330, 80, 100, 52}});
}

obj3d::texture pattern_texture(int number, int a, int b, int cell) {
    obj3d::texture t{number, 2, 64, std::vector<uint8_t>(64 * 64)};
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            t.texels[y * 64 + x] = static_cast<uint8_t>(((x / cell + y / cell) & 1) ? a : b);
    return t;
}

// Numbers of the scenery objects the theatres place (tools/mkdata/mkdata.h names them).
std::vector<std::pair<int32_t, def>> scenery() {
    using namespace mkdata_objects;
    return {
        // Walls in grey, a dark roof, the door front in yellow.
        {HANGAR, boxes("HANGAR", "Hangar", {{-960, 960, -800, 800, 0, 560, 54},
                                            {-900, 900, -760, 760, 560, 680, 52},
                                            {-700, 700, -812, -800, 20, 500, 46}})},
        {HOUSE, boxes("HOUSE", "House", {{-400, 400, -480, 480, 0, 400, 46},
                                         {-340, 340, -420, 420, 400, 600, 14}})},
        {OFFICE, boxes("OFFICE", "Office block", {{-640, 640, -640, 640, 0, 1440, 55},
                                                  {-560, 560, -560, 560, 1440, 1520, 52}})},
        {FUEL_TANK, boxes("FUELTANK", "Fuel store", {{-320, 320, -320, 320, 0, 400, 4},
                                                     {-240, 240, -240, 240, 400, 440, 52}})},
        {RADAR, boxes("RADAR", "Radar site", {{-160, 160, -160, 160, 0, 960, 53},
                                              {-480, 480, -40, 40, 960, 1240, 4}})},
        {SAM, boxes("SAMSITE", "SAM launcher", {{-160, 160, -240, 240, 0, 96, 26},
                                                {-40, 40, -320, 320, 96, 176, 4},
                                                {-120, -60, -280, 280, 96, 176, 4}})},
        {TANK, boxes("TANK", "Tank", {{-180, 180, -340, 340, 0, 130, 24},
                                      {-110, 110, -160, 120, 130, 210, 22},
                                      {-16, 16, -480, -160, 160, 190, 20}})},
        {TRUCK, boxes("TRUCK", "Truck", {{-110, 110, -360, 80, 0, 170, 26},
                                         {-110, 110, 80, 360, 0, 150, 12}})},
        {BRIDGE, boxes("BRIDGE", "Bridge", {{-640, 640, -4800, 4800, 80, 160, 53},
                                            {-640, -600, -4800, 4800, 160, 240, 50},
                                            {600, 640, -4800, 4800, 160, 240, 50}})},
        {TOWER, boxes("TOWER", "Control tower", {{-200, 200, -200, 200, 0, 800, 55},
                                                 {-280, 280, -280, 280, 800, 1000, 38},
                                                 {-240, 240, -240, 240, 1000, 1040, 52}})},
        {CHURCH, boxes("CHURCH", "Church", {{-400, 400, -900, 600, 0, 640, 4},
                                            {-200, 200, 600, 1000, 0, 1800, 4}})},
    };
}

}  // namespace

obj3d::def mkdata_boxes(const char* name, const char* long_name,
                        const std::vector<mkdata_box>& parts, int flags) {
    return boxes(name, long_name, parts, flags);
}

std::vector<uint8_t> mkdata_objects3d_file() {
    obj3d::object_file f;
    f.count = 1216;
    def c1 = cube(256, 16);
    c1.lod_distance = 0x300000;
    c1.lod_next = 2;
    c1.name = "CUBE";
    c1.long_name = "Lit cube";
    c1.flags = 5;
    def small = cube(64, 44);
    small.name = "BLOCK";
    small.long_name = "Block";
    f.defs = {{1, c1},       {2, lod_cube()},  {14, textured_box()}, {4, parent_hull()},
              {5, turret()}, {6, building()},  {12, marker()},      {8, sampler()},
              {10, small},   {606, mkdata_player_aircraft()}};
    for (auto& s : scenery()) f.defs.push_back(s);
    mkdata_scoring_objects(f);
    mkdata_aircraft_stations(f);
    // The ground marks: craters (the large one for big blasts), scorch mark and wreck.
    f.defs.push_back({11, crater("CRATER", "Crater", 320)});
    f.defs.push_back({257, crater("CRATER2", "Small crater", 200)});
    f.defs.push_back({385, crater("CRATERL", "Large crater", 640)});
    f.defs.push_back({384, scorch()});
    f.defs.push_back({62, wreck()});
    mkdata_weapon_objects(f);
    mkdata_ils_objects(f);
    mkdata_drone_objects(f);
    mkdata_vehicle_objects(f);
    mkdata_network_objects(f);
    // Every number nothing defines shares the small block.
    f.shared = 10;
    for (int n = 1; n < f.count; n++) {
        bool own = false;
        for (auto& [number, d] : f.defs) own = own || number == n;
        if (!own) f.same.push_back(n);
    }
    return f.bytes();
}

std::vector<uint8_t> mkdata_objtext_file() {
    std::vector<obj3d::texture> t = {pattern_texture(1, 16, 10, 8), pattern_texture(14, 28, 20, 16),
                                     pattern_texture(56, 40, 32, 16)};
    for (int n : {92, 206, 98, 200}) {
        obj3d::texture s{
            n, 0, 16,
            std::vector<uint8_t>(256, static_cast<uint8_t>(n == 92 || n == 98 ? 24 : 36))};
        t.push_back(s);
    }
    // Texel 0 shows what lies behind in the transparent modes.
    obj3d::texture holes = pattern_texture(2, 16, 0, 8);
    t.push_back(holes);
    return obj3d::texture_file(207, t);
}

bool mkdata_objects3d(const fs::path& dir) {
    return mkdata_write(dir, "3DDATA/3DOBJS.BIN", mkdata_objects3d_file()) &&
           mkdata_write(dir, "3DDATA/OBJTEXT.BIN", mkdata_objtext_file());
}
