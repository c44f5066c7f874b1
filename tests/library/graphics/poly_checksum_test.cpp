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

// The screen size, the polygon count and the texture size all shape the random sequence or the
// hashed pixels, so changing one invalidates recorded sums.
constexpr int W = 320, H = 200;
constexpr int POLYGONS = 2500;
constexpr int TEXTURE_BYTES = 512 * 256;

// 30 random bits from the program's own generator.
uint32_t random_bits() {
    // The two calls are separate statements so that the first always supplies the high half.
    // Inside one expression their order would be unspecified.
    uint32_t hi = static_cast<uint32_t>(lib_rand());
    return (hi << 15) | static_cast<uint32_t>(lib_rand());
}

// Both ends are included and hi must not be below lo. For 1 and 8 the remainder 0 to 7 becomes 1
// to 8.
int32_t random_in(int32_t lo, int32_t hi) {
    return lo + static_cast<int32_t>(random_bits() % static_cast<uint32_t>(hi - lo + 1));
}

// Mostly small, some screen-sized: 1..8, 8..64 or 64..400 pixels across.
int32_t random_size() {
    // Three cases in six are small, two medium and one large. A size uses two values from
    // random_bits, one for the class and one for the length.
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

// Random texels and lookup tables shared by the styles. The order of filling is part of the
// recorded results, because each table continues the same random sequence.
struct fixture {
    std::vector<uint8_t> texels = std::vector<uint8_t>(TEXTURE_BYTES);
    uint8_t remap_a[256], remap_b[256];
    fixture() {
        // Seeding here gives both tests identical tables, whichever runs first.
        lib_srand(0x5eed);
        // Every byte value, holes and translucent codes included.
        for (auto& t : texels) t = static_cast<uint8_t>(random_bits());
        for (int i = 0; i < 256; i++) {
            remap_a[i] = static_cast<uint8_t>(random_bits());
            remap_b[i] = static_cast<uint8_t>(random_bits());
        }
        // The arguments are ignored: each call just takes the next random value, so the contents
        // follow the order in which shade_table_from visits its entries.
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
    // The box may hang off an edge by about half its size. For size 64, x0 runs from -32 to 287
    // and a point can reach 350, which is later clamped to 319.
    int32_t x0 = random_in(-size / 2, W - 1 - size / 2),
            y0 = random_in(-size / 2, H - 1 - size / 2);
    int count = random_in(1, 8);
    std::vector<std::pair<int32_t, int32_t>> p;
    // The braces matter: list elements are evaluated left to right, so x is always drawn before y.
    for (int i = 0; i < count; i++)
        p.push_back({x0 + random_in(0, size - 1), y0 + random_in(0, size - 1)});
    std::vector<std::pair<int32_t, int32_t>> hull;
    // Raw points skip the hull, so duplicates and collinear vertices reach the rasterizer. Fewer
    // than three are kept as they are.
    if (random_bits() % 4 == 0) {
        hull = p;
        hull.resize(std::min<size_t>(hull.size(), 3));
    } else {
        // The hull walk needs its points ordered by x and then y, and without duplicates.
        std::sort(p.begin(), p.end());
        p.erase(std::unique(p.begin(), p.end()), p.end());
        // Positive when o, a, b turn one way and zero when they lie on one line. Both walks below
        // drop the middle point at zero or less, so no collinear vertex stays. The products are 64
        // bits wide.
        auto cross = [](auto o, auto a, auto b) {
            return int64_t(a.first - o.first) * (b.second - o.second) -
                   int64_t(a.second - o.second) * (b.first - o.first);
        };
        // Twice the point count leaves room for both chains before the repeated first point is
        // dropped.
        std::vector<std::pair<int32_t, int32_t>> h(2 * p.size());
        size_t k = 0;
        for (size_t i = 0; i < p.size(); i++) {
            while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) k--;
            h[k++] = p[i];
        }
        // Walks back from the last point to build the other chain. The limit t keeps this loop
        // from removing vertices of the finished first chain.
        for (size_t i = p.size() - 1, t = k + 1; i > 0; i--) {
            while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) k--;
            h[k++] = p[i - 1];
        }
        // The second chain ends on the first point again, so that copy is dropped. A single point
        // never enters the second loop and has no copy.
        if (p.size() > 1) k--;
        h.resize(std::max<size_t>(k, 1));
        // The starting vertex and the winding decide which edge is walked first, so both are
        // varied.
        std::rotate(h.begin(), h.begin() + random_bits() % h.size(), h.end());
        if (random_bits() & 1) std::reverse(h.begin(), h.end());
        hull = h;
    }
    std::vector<pt> out;
    for (auto [x, y] : hull) {
        // Clamping can merge vertices or bend the outline out of convex shape, so the styles meet
        // such lists too.
        pt v{std::clamp(x, 0, W - 1), std::clamp(y, 0, H - 1)};
        // Texture positions have 16 fraction bits. For a width of 64, u stays below 0x400000, so a
        // vertex never lies past the last texel; v is limited by the row count in the same way.
        v.u = static_cast<int32_t>(random_bits() % (static_cast<uint32_t>(tex_width) << 16));
        v.v = static_cast<int32_t>(random_bits() % (static_cast<uint32_t>(tex_rows) << 16));
        // The mask clears bit 31, so shades here are never negative.
        v.shade = static_cast<int32_t>(random_bits() | (random_bits() << 30)) & 0x7fffffff;
        v.depth = random_in(1, 5000);
        out.push_back(v);
    }
    return out;
}

// The pixels of a box (what one polygon or disc may touch), clamped to the screen.
uint64_t hash_box(guarded_screen& g, int x1, int y1, int x2, int y2, uint64_t h) {
    // Multiplying after each xor makes the sum depend on the order of the pixels as well as their
    // values. A box wholly off the screen returns h unchanged.
    for (int y = std::max(y1, 0); y <= std::min(y2, H - 1); y++) {
        for (int x = std::max(x1, 0); x <= std::min(x2, W - 1); x++)
            h = (h ^ g.at(x, y)) * 0x100000001b3ull;
    }
    return h;
}

// Wraps each drawing call in one signature, so a style ignores the texture or fixture when it
// needs neither. The name and code together select the recorded sum.
struct style_case {
    const char* name;
    std::function<void(poly_vertex*, const poly_texture*, const fixture&)> draw;
    std::vector<int> codes;  // texture width codes drawn
};

const std::vector<int> WIDTHS = {0, 1, 2, 3, 4, 5};
// Codes 6 to 9 go only to the two Gouraud texture styles, where they select the brightness tables.
const std::vector<int> GOURAUD_WIDTHS = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

// Styles without a texture still list one code, because it seeds their polygons and bounds the
// random texture values. A new style or code needs its own row in RECORDED.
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

// The radius comes before the centre, as in the disc calls themselves.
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

// Discs have no texture width and use code 0.
struct recorded {
    const char* name;
    int code;
    uint64_t sum;
};

// Recorded from the rasterizer as it stood before its speed work.
const recorded RECORDED[] = {
    {"flat colour", 2, 0xe3893c6f75edebc6ull},
    {"flat dither", 2, 0xf5aeedc4e3eeb63cull},
    {"gouraud", 2, 0x77e9ed8ef313f820ull},
    {"stipple 50", 2, 0x6d6ae1c41d914286ull},
    {"stipple mesh", 2, 0xfda15872394c043bull},
    {"stipple 25", 2, 0x5d97ada4ab39a42full},
    {"translucent", 2, 0xb5779bab8f73b77cull},
    {"smear", 2, 0xfc9b7f80f4c2762aull},
    {"textured", 0, 0x1ffe7f3064ae4bb0ull},
    {"textured", 1, 0xd7a6bbc81798bd6eull},
    {"textured", 2, 0x74ae75e5d406123eull},
    {"textured", 3, 0x6dd31745ad34e25cull},
    {"textured", 4, 0x902bf85f2df47595ull},
    {"textured", 5, 0xcf9d39cb44ab61dfull},
    {"textured raw", 0, 0xbac05d1ed32f9a86ull},
    {"textured raw", 1, 0xf3bc128d7a96dd3ull},
    {"textured raw", 2, 0x27672f4bb0959873ull},
    {"textured raw", 3, 0x76c7db75d5fd05aeull},
    {"textured raw", 4, 0x15b8e1283cd82e4bull},
    {"textured raw", 5, 0xb6bbeddb816d4dd5ull},
    {"textured flat", 0, 0x5c7c6de684118516ull},
    {"textured flat", 1, 0x50388f5bf9f2ade8ull},
    {"textured flat", 2, 0x374f734b6d0aa304ull},
    {"textured flat", 3, 0x7aefcfd7d8fdbf15ull},
    {"textured flat", 4, 0xe82e913fa728662cull},
    {"textured flat", 5, 0xfe23a39b83ba412cull},
    {"textured transparent", 0, 0x52876faa5e01231bull},
    {"textured transparent", 1, 0xca8f0f7dfa87987aull},
    {"textured transparent", 2, 0x756a56def903bb20ull},
    {"textured transparent", 3, 0x4beb39b5f5201cdcull},
    {"textured transparent", 4, 0x3c2216a990f28507ull},
    {"textured transparent", 5, 0x67f22888beb09339ull},
    {"textured gouraud", 0, 0x82b76fe77eec0811ull},
    {"textured gouraud", 1, 0xf8e44cc0f7f07b4aull},
    {"textured gouraud", 2, 0x81fc9dee52438978ull},
    {"textured gouraud", 3, 0xa4803b2c908acb52ull},
    {"textured gouraud", 4, 0x73b2197f567cf27eull},
    {"textured gouraud", 5, 0xffef0bfebc5a5687ull},
    {"textured gouraud", 6, 0xd09d59988553595aull},
    {"textured gouraud", 7, 0xa39a10ebc0ac6c39ull},
    {"textured gouraud", 8, 0xb02e813d5255abadull},
    {"textured gouraud", 9, 0x858e4751ee041ad6ull},
    {"textured gouraud transparent", 0, 0x280b82c101a21de7ull},
    {"textured gouraud transparent", 1, 0xda6ceecbf359b43eull},
    {"textured gouraud transparent", 2, 0x60615efe70a2e65aull},
    {"textured gouraud transparent", 3, 0x5b7cb2f9bf2f8348ull},
    {"textured gouraud transparent", 4, 0xcb827916ab1670afull},
    {"textured gouraud transparent", 5, 0xb58b9ee1f83945a9ull},
    {"textured gouraud transparent", 6, 0x42e406c9c674f3e9ull},
    {"textured gouraud transparent", 7, 0x2316483a7ac4ed3eull},
    {"textured gouraud transparent", 8, 0xa026b31a13eb1703ull},
    {"textured gouraud transparent", 9, 0x8be21c5ed6c937ddull},
    {"textured translucent", 0, 0xa2058a10c181d49dull},
    {"textured translucent", 1, 0x72b3a0a877e27422ull},
    {"textured translucent", 2, 0x30d632c05d22c70eull},
    {"textured translucent", 3, 0xb7c562084d62803aull},
    {"textured translucent", 4, 0xa7eff18ca49abd18ull},
    {"textured translucent", 5, 0x4bac3f83626acd53ull},
    {"perspective", 2, 0xdbdbb1dc8ff49bedull},
    {"disc flat", 0, 0xc3ecdbd58558e37bull},
    {"disc checker", 0, 0xff79ac2983a7ab9eull},
    {"disc quarter", 0, 0x4d141cd9f0391df4ull},
    {"disc remap", 0, 0xea5a9a1ef57a1ec1ull},
};

// The first matching row wins. The found flag tells a missing row from a sum that happens to be 0.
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

// A pattern that varies with position makes holes, remapped pixels and smeared pixels show in the
// hash. Values wrap at 256: x = 100 on row 0 gives 300, stored as 44.
void background(guarded_screen& g) {
    for (int y = 0; y < H; y++) {
        for (int x = 0; x < W; x++) g.at(x, y) = static_cast<uint8_t>(x * 3 + y * 7);
    }
}

// A missing row fails like a wrong sum. The message is a complete table row, and the check is not
// fatal, so one run lists every mismatch.
void expect_recorded(const std::string& name, int code, uint64_t sum) {
    bool found = false;
    uint64_t want = recorded_sum(name, code, &found);
    EXPECT_TRUE(found && want == sum)
        << "    {\"" << name << "\", " << code << ", 0x" << std::hex << sum << "ull},";
}

}  // namespace

// The pixel loops the processor chooses and the portable ones must draw the same pixels.
TEST(PolyChecksums, EveryStyleAndWidthDrawsTheRecordedPixels) {
    // Built once outside the loop, so both pixel-loop passes read the same tables.
    fixture f;
    for (bool portable : {false, true}) {
        SCOPED_TRACE(portable ? "portable pixel loops" : "pixel loops chosen at run time");
        poly_portable_pixels(portable);
        for (const auto& s : STYLES) {
            for (int code : s.codes) {
                // Reseeding makes each style and width independent of those before it and gives
                // both passes the same polygons. Code 2 seeds with 15839.
                lib_srand(static_cast<uint32_t>(code * 7919 + 1));
                int tw = poly_texture_width(code);
                poly_texture tex{code, TEXTURE_BYTES, f.texels.data()};
                // One screen serves all polygons of a style, so later ones draw over earlier ones
                // and a misplaced pixel can affect later sums too.
                guarded_screen g(W, H);
                background(g);
                uint64_t sum = 0xcbf29ce484222325ull;
                for (int n = 0; n < POLYGONS; n++) {
                    // The smear takes its direction from this counter, so cycling 0 to 3 covers
                    // its four row patterns.
                    frame_clock_counter = n & 3;
                    std::vector<pt> pts = random_polygon(tw, TEXTURE_BYTES / tw);
                    poly_list l(pts);
                    s.draw(l.head(), &tex, f);
                    // Starts inverted so that the first vertex sets all four sides. random_polygon
                    // returns at least one vertex.
                    int x1 = W, y1 = H, x2 = -1, y2 = -1;
                    for (const auto& p : pts) {
                        x1 = std::min(x1, p.x), x2 = std::max(x2, p.x);
                        y1 = std::min(y1, p.y), y2 = std::max(y2, p.y);
                    }
                    sum = hash_box(g, x1, y1, x2, y2, sum);
                }
                // Checked before the sum, since the hash covers only screen pixels and cannot show
                // a write beyond them.
                ASSERT_TRUE(g.guards_intact()) << s.name << " " << code;
                expect_recorded(s.name, code, sum);
            }
        }
    }
    // The loop choice, the frame counter and the shade table are global, so they are reset for
    // tests that run afterwards.
    poly_portable_pixels(false);
    frame_clock_counter = 0;
    identity_shades();
}

TEST(PolyChecksums, DiscsDrawTheRecordedPixels) {
    fixture f;
    for (const auto& d : DISCS) {
        // The same seed for each style means all four draw the same discs and clip rectangles.
        lib_srand(0xd15c);
        guarded_screen g(W, H);
        background(g);
        uint64_t sum = 0xcbf29ce484222325ull;
        for (int n = 0; n < POLYGONS; n++) {
            // Halving a size of 1 gives radius 0, so empty discs are included; the largest radius
            // is 200.
            int32_t r = random_size() / 2;
            // The centre may lie up to 4 pixels beyond the radius outside the screen, so some
            // discs miss it entirely.
            int32_t cx = random_in(-r - 4, W + r + 4), cy = random_in(-r - 4, H + r + 4);
            // Half of them inside a clip rectangle smaller than the screen.
            if (n & 1) {
                // One draw after another: arguments' order of evaluation is the compiler's.
                // The bottom is drawn before the right, as the recorded sums were.
                int32_t x1 = random_in(0, W - 1), y1 = random_in(0, H - 1);
                // Starting at y1, and at x1 below, keeps the inclusive rectangle at least one
                // pixel in size.
                const int32_t y2 = random_in(y1, H - 1);
                const int32_t x2 = random_in(x1, W - 1);
                screen_set_clip(x1, y1, x2, y2);
            } else {
                // The clip persists between calls, so the rectangle of the previous odd disc has
                // to be undone.
                screen_set_clip(0, 0, W - 1, H - 1);
            }
            d.draw(f, r, cx, cy);
            // Hashes the disc's whole bounding square, not just the clip rectangle, so a pixel
            // drawn outside the clip changes the sum.
            sum = hash_box(g, cx - r, cy - r, cx + r, cy + r, sum);
        }
        ASSERT_TRUE(g.guards_intact()) << d.name;
        expect_recorded(d.name, 0, sum);
    }
    identity_shades();
}
