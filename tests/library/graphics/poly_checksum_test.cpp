// The rasterizer's exact output, pinned: every style and texture width draws the same random
// polygons and discs, and a hash of the rows each one touched must match the recorded value.
// Any change to the edge walk, the span steps or a pixel loop that moves one pixel shows here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "library/graphics/frame_clock.h"
#include "library/graphics/guarded_screen.h"
#include "library/graphics/palette.h"
#include "library/graphics/poly.h"
#include "library/graphics/raster_support.h"
#include "library/maths/maths.h"

namespace {

constexpr int W = 320, H = 200;
constexpr int POLYGONS = 2500;
constexpr int TEXTURE_BYTES = 512 * 256;

// 30 random bits from the program's own generator.
uint32_t random_bits() {
    uint32_t hi = static_cast<uint32_t>(lib_rand());
    return (hi << 15) | static_cast<uint32_t>(lib_rand());
}

int32_t random_in(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(random_bits() % static_cast<uint32_t>(hi - lo + 1));
}

// Mostly small, some screen-sized: 1..8, 8..64 or 64..400 pixels across.
int32_t random_size() {
    switch (random_bits() % 6) {
        case 0:
        case 1:
        case 2:
            return random_in(1, 8);
        case 3:
        case 4:
            return random_in(8, 64);
        default:
            return random_in(64, 400);
    }
}

struct fixture {
    std::vector<uint8_t> texels = std::vector<uint8_t>(TEXTURE_BYTES);
    uint8_t remap_a[256], remap_b[256];
    fixture() {
        lib_srand(0x5eed);
        // Every byte value, holes and translucent codes included.
        for (auto& t : texels) t = static_cast<uint8_t>(random_bits());
        for (int i = 0; i < 256; i++) {
            remap_a[i] = static_cast<uint8_t>(random_bits());
            remap_b[i] = static_cast<uint8_t>(random_bits());
        }
        shade_table_from([](int, int) { return static_cast<uint8_t>(random_bits()); });
        for (auto& t : colour_bright_tables) {
            for (int i = 0; i < 256 * 256; i++) (&t[0][0])[i] = static_cast<uint8_t>(random_bits());
        }
    }
};

// Convex hull (monotone chain) of a few random points, from a random vertex in a random
// direction; or, one time in four, three raw points that may repeat or line up. Vertices off the
// screen are pulled onto its border, as a clipped polygon would lie.
std::vector<pt> random_polygon(int tex_width, int tex_rows) {
    int32_t size = random_size();
    int32_t x0 = random_in(-size / 2, W - 1 - size / 2),
            y0 = random_in(-size / 2, H - 1 - size / 2);
    int count = random_in(1, 8);
    std::vector<std::pair<int32_t, int32_t>> p;
    for (int i = 0; i < count; i++)
        p.push_back({x0 + random_in(0, size - 1), y0 + random_in(0, size - 1)});
    std::vector<std::pair<int32_t, int32_t>> hull;
    if (random_bits() % 4 == 0) {
        hull = p;
        hull.resize(std::min<size_t>(hull.size(), 3));
    } else {
        std::sort(p.begin(), p.end());
        p.erase(std::unique(p.begin(), p.end()), p.end());
        auto cross = [](auto o, auto a, auto b) {
            return int64_t(a.first - o.first) * (b.second - o.second) -
                   int64_t(a.second - o.second) * (b.first - o.first);
        };
        std::vector<std::pair<int32_t, int32_t>> h(2 * p.size());
        size_t k = 0;
        for (size_t i = 0; i < p.size(); i++) {
            while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) k--;
            h[k++] = p[i];
        }
        for (size_t i = p.size() - 1, t = k + 1; i > 0; i--) {
            while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) k--;
            h[k++] = p[i - 1];
        }
        if (p.size() > 1) k--;
        h.resize(std::max<size_t>(k, 1));
        std::rotate(h.begin(), h.begin() + random_bits() % h.size(), h.end());
        if (random_bits() & 1) std::reverse(h.begin(), h.end());
        hull = h;
    }
    std::vector<pt> out;
    for (auto [x, y] : hull) {
        pt v{std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1)};
        v.u = static_cast<int32_t>(random_bits() % (static_cast<uint32_t>(tex_width) << 16));
        v.v = static_cast<int32_t>(random_bits() % (static_cast<uint32_t>(tex_rows) << 16));
        v.shade = static_cast<int32_t>(random_bits() | (random_bits() << 30)) & 0x7fffffff;
        v.depth = random_in(1, 5000);
        out.push_back(v);
    }
    return out;
}

uint64_t hash_rows(guarded_screen& g, int y1, int y2, uint64_t h) {
    for (int y = std::max(y1, 0); y <= std::min(y2, H - 1); y++) {
        for (int x = 0; x < W; x++) h = (h ^ g.at(x, y)) * 0x100000001b3ull;
    }
    return h;
}

struct style_case {
    const char* name;
    std::function<void(poly_vertex*, const poly_texture*, const fixture&)> draw;
    std::vector<int> codes;  // texture width codes drawn
};

const std::vector<int> WIDTHS = {0, 1, 2, 3, 4, 5};
const std::vector<int> GOURAUD_WIDTHS = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

const style_case STYLES[] = {
    {"flat colour", [](poly_vertex* p, auto, auto&) { poly_flat(p, 0x2a2a2a2au); }, {2}},
    {"flat dither", [](poly_vertex* p, auto, auto&) { poly_flat(p, 0x9d139d13u); }, {2}},
    {"gouraud", [](poly_vertex* p, auto, auto&) { poly_gouraud(p, 0x9d139d13u); }, {2}},
    {"stipple 50", [](poly_vertex* p, auto, auto&) { poly_stipple_50(p, 0x31); }, {2}},
    {"stipple mesh", [](poly_vertex* p, auto, auto&) { poly_stipple_mesh(p, 0x32); }, {2}},
    {"stipple 25", [](poly_vertex* p, auto, auto&) { poly_stipple_25(p, 0x33); }, {2}},
    {"translucent", [](poly_vertex* p, auto, auto& f) { poly_translucent(p, f.remap_a); }, {2}},
    {"smear", [](poly_vertex* p, auto, auto&) { poly_smear(p); }, {2}},
    {"textured", [](poly_vertex* p, auto t, auto&) { poly_textured(p, t); }, WIDTHS},
    {"textured raw", [](poly_vertex* p, auto t, auto&) { poly_textured_raw(p, t); }, WIDTHS},
    {"textured flat", [](poly_vertex* p, auto t, auto&) { poly_textured_flat(p, t, 0x5a5a5a5a); },
     WIDTHS},
    {"textured transparent",
     [](poly_vertex* p, auto t, auto&) { poly_textured_transparent(p, t, 0x23456789); }, WIDTHS},
    {"textured gouraud", [](poly_vertex* p, auto t, auto&) { poly_textured_gouraud(p, t); },
     GOURAUD_WIDTHS},
    {"textured gouraud transparent",
     [](poly_vertex* p, auto t, auto&) { poly_textured_gouraud_transparent(p, t); },
     GOURAUD_WIDTHS},
    {"textured translucent",
     [](poly_vertex* p, auto t, auto& f) { poly_textured_translucent(p, t, f.remap_a, f.remap_b); },
     WIDTHS},
    {"perspective", [](poly_vertex* p, auto t, auto&) { poly_textured_perspective(p, t); }, {2}},
};

struct disc_case {
    const char* name;
    std::function<void(const fixture&, int32_t r, int32_t cx, int32_t cy)> draw;
};

const disc_case DISCS[] = {
    {"disc flat",
     [](auto&, int32_t r, int32_t x, int32_t y) { disc_fill_flat(0x7c0e7c0eu, r, x, y); }},
    {"disc checker",
     [](auto&, int32_t r, int32_t x, int32_t y) { disc_fill_checker(0x41, r, x, y); }},
    {"disc quarter",
     [](auto&, int32_t r, int32_t x, int32_t y) { disc_fill_quarter(0x42, r, x, y); }},
    {"disc remap",
     [](auto& f, int32_t r, int32_t x, int32_t y) { disc_fill_remap(f.remap_b, r, x, y); }},
};

struct recorded {
    const char* name;
    int code;
    uint64_t sum;
};

// Recorded from the rasterizer as it stood before its speed work.
const recorded RECORDED[] = {
    {"flat colour", 2, 0x880b30a62affe13aull},
    {"flat dither", 2, 0x69789c76ea755a8full},
    {"gouraud", 2, 0xe8735823a146298aull},
    {"stipple 50", 2, 0xfef4057f881db84full},
    {"stipple mesh", 2, 0x5b059f0ef47751f5ull},
    {"stipple 25", 2, 0x7283c2b11a5e24cull},
    {"translucent", 2, 0x34f03a1a59ad1b83ull},
    {"smear", 2, 0x33ed1bae5e915ddfull},
    {"textured", 0, 0xa0874d8c4fe692aaull},
    {"textured", 1, 0x19fbdfd222a0c681ull},
    {"textured", 2, 0x344f617e99c57b71ull},
    {"textured", 3, 0x4320749ec5a41b07ull},
    {"textured", 4, 0x34a49e5ca72006b7ull},
    {"textured", 5, 0xcb7e7a23fa31a7feull},
    {"textured raw", 0, 0x24fac51f6871720ull},
    {"textured raw", 1, 0x5177a8f0acb33a42ull},
    {"textured raw", 2, 0x2f3805f6ba2cea21ull},
    {"textured raw", 3, 0x23069cf428351056ull},
    {"textured raw", 4, 0xb3b224a427a223aull},
    {"textured raw", 5, 0x2219a532ab61601full},
    {"textured flat", 0, 0x15002687caa9dae7ull},
    {"textured flat", 1, 0xa781f829f6155f72ull},
    {"textured flat", 2, 0xda194ff350a509aeull},
    {"textured flat", 3, 0x2c275e86663eabedull},
    {"textured flat", 4, 0xb852e7a78964ea6dull},
    {"textured flat", 5, 0x684e47a21a8b360full},
    {"textured transparent", 0, 0xbfe01ed58533afe2ull},
    {"textured transparent", 1, 0x2ec22b09fa1580e3ull},
    {"textured transparent", 2, 0xed343ba77c59d524ull},
    {"textured transparent", 3, 0x9510ee977635d382ull},
    {"textured transparent", 4, 0x18d0679376c5d579ull},
    {"textured transparent", 5, 0x44ecde3beda3a008ull},
    {"textured gouraud", 0, 0xb3dff853c6cdab23ull},
    {"textured gouraud", 1, 0x5dbe66541db9f148ull},
    {"textured gouraud", 2, 0xcb03867015bd7feaull},
    {"textured gouraud", 3, 0xe5903feca9e8cb0ull},
    {"textured gouraud", 4, 0xd904f70c0dd71a72ull},
    {"textured gouraud", 5, 0x883f2583415ff965ull},
    {"textured gouraud", 6, 0x5e9ae5aa44d14918ull},
    {"textured gouraud", 7, 0x63a5e31a89044999ull},
    {"textured gouraud", 8, 0xd1d2262c25bbd019ull},
    {"textured gouraud", 9, 0x1086a66f53c6a10eull},
    {"textured gouraud transparent", 0, 0x41add1e6a9bdafa2ull},
    {"textured gouraud transparent", 1, 0x780947118c97b391ull},
    {"textured gouraud transparent", 2, 0x8d419156bbb5c2a0ull},
    {"textured gouraud transparent", 3, 0x999a3305a4435cf0ull},
    {"textured gouraud transparent", 4, 0x45121548f9f5fb9full},
    {"textured gouraud transparent", 5, 0xaa9ba4b414ea4111ull},
    {"textured gouraud transparent", 6, 0x54d6093b0dbcac83ull},
    {"textured gouraud transparent", 7, 0xfc61a26bc48e63d0ull},
    {"textured gouraud transparent", 8, 0x3446044c42c547e2ull},
    {"textured gouraud transparent", 9, 0x74bc5fb00c2cdbd9ull},
    {"textured translucent", 0, 0xe7724818a5ed45f2ull},
    {"textured translucent", 1, 0x2e8caac5f316b7bfull},
    {"textured translucent", 2, 0xbd460f88fa200669ull},
    {"textured translucent", 3, 0x48210d31e8e93da8ull},
    {"textured translucent", 4, 0x564c028ba087a2a0ull},
    {"textured translucent", 5, 0x2f56edad6a5c3de3ull},
    {"perspective", 2, 0x922c243989ece8cdull},
    {"disc flat", 0, 0x1696bf03bf1bc34ull},
    {"disc checker", 0, 0x1477b6738bb0bffull},
    {"disc quarter", 0, 0xff9797dbea5e1f66ull},
    {"disc remap", 0, 0xe1736fdcbe6461dbull},
};

uint64_t recorded_sum(const std::string& name, int code, bool* found) {
    for (const auto& r : RECORDED) {
        if (name == r.name && code == r.code) {
            *found = true;
            return r.sum;
        }
    }
    *found = false;
    return 0;
}

void background(guarded_screen& g) {
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) g.at(x, y) = static_cast<uint8_t>(x * 3 + y * 7);
    }
}

void expect_recorded(const std::string& name, int code, uint64_t sum) {
    bool found = false;
    uint64_t want = recorded_sum(name, code, &found);
    EXPECT_TRUE(found && want == sum)
        << "    {\"" << name << "\", " << code << ", 0x" << std::hex << sum << "ull},";
}

}  // namespace

TEST(PolyChecksums, EveryStyleAndWidthDrawsTheRecordedPixels) {
    fixture f;
    for (const auto& s : STYLES) {
        for (int code : s.codes) {
            lib_srand(static_cast<uint32_t>(code * 7919 + 1));
            int tw = poly_texture_width(code);
            poly_texture tex{code, TEXTURE_BYTES, f.texels.data()};
            guarded_screen g(W, H);
            background(g);
            uint64_t sum = 0xcbf29ce484222325ull;
            for (int n = 0; n < POLYGONS; n++) {
                frame_clock_counter = n & 3;
                std::vector<pt> pts = random_polygon(tw, TEXTURE_BYTES / tw);
                poly_list l(pts);
                s.draw(l.head(), &tex, f);
                int y1 = H, y2 = -1;
                for (const auto& p : pts) y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
                sum = hash_rows(g, y1, y2, sum);
            }
            ASSERT_TRUE(g.guards_intact()) << s.name << " " << code;
            expect_recorded(s.name, code, sum);
        }
    }
    frame_clock_counter = 0;
    identity_shades();
}

TEST(PolyChecksums, DiscsDrawTheRecordedPixels) {
    fixture f;
    for (const auto& d : DISCS) {
        lib_srand(0xd15c);
        guarded_screen g(W, H);
        background(g);
        uint64_t sum = 0xcbf29ce484222325ull;
        for (int n = 0; n < POLYGONS; n++) {
            int32_t r = random_size() / 2;
            int32_t cx = random_in(-r - 4, W + r + 4), cy = random_in(-r - 4, H + r + 4);
            // Half of them inside a clip rectangle smaller than the screen.
            if (n & 1) {
                int32_t x1 = random_in(0, W - 1), y1 = random_in(0, H - 1);
                screen_set_clip(x1, y1, random_in(x1, W - 1), random_in(y1, H - 1));
            } else {
                screen_set_clip(0, 0, W - 1, H - 1);
            }
            d.draw(f, r, cx, cy);
            sum = hash_rows(g, cy - r, cy + r, sum);
        }
        ASSERT_TRUE(g.guards_intact()) << d.name;
        expect_recorded(d.name, 0, sum);
    }
    identity_shades();
}
