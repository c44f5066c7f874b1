/*
 * Covers the ground objects of the world: loading them from a file, finding them by point, segment
 * or sphere, filing them for drawing and refusing damaged files. The tests build the file as bytes
 * and install it, which fills one static list per tile. A second set of lists, the dynamic ones,
 * is reached through a pointer in the world setup. A sphere search keeps its place in a global
 * state between calls, so the order of start and continue calls matters. Object heights and flags
 * come from a small object file that the fixture installs first.
 */
#include "library/3dvisual/gndobjs.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/viewgrid.h"
#include "library/3dvisual/world3d.h"
#include "support/obj3d_fixture.h"

namespace {

constexpr int32_t TILE = 1 << 22, FT = 256;
// Heights are in units of 1/256 ft. LOW and TALL are far enough apart that a point just above the
// low objects is still well under the tall one.
constexpr int32_t RADIUS = 100 * FT, LOW = 30 * FT, TALL = 200 * FT;

// Appends the low byte first, and bits above the sixteenth are dropped.
void put16(std::vector<uint8_t>& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A file from lists by tile index; entries {object, x ft, y ft, flags}.
struct entry {
    // Positions are whole feet from the tile's low corner. A tile is 16384 ft wide, so they fit a
    // 16-bit word.
    int object, x, y, flags;
};
std::vector<uint8_t> gndobjs_file(const std::map<int, std::vector<entry>>& tiles) {
    // The file opens with 4096 four-byte offsets, one for each tile. A tile that is not in the map
    // keeps offset 0, which the loader reads as an empty list.
    std::vector<uint8_t> f(4096 * 4, 0);
    for (const auto& [tile, list] : tiles) {
        // A list starts where the file ends so far, so the first one is at 16384.
        uint32_t off = static_cast<uint32_t>(f.size());
        for (int i = 0; i < 4; i++) f[4 * tile + i] = static_cast<uint8_t>(off >> (8 * i));
        put16(f, static_cast<int>(list.size()));
        for (const entry& e : list) {
            put16(f, e.object);
            put16(f, e.x);
            put16(f, e.y);
            // The two zero words are the heading and the state. An entry is six words, 12 bytes,
            // after the 2-byte count of its list.
            put16(f, 0);
            put16(f, 0);
            put16(f, e.flags);
        }
    }
    return f;
}

// Objects: 1 low and collidable, 2 tall and collidable, 3 not collidable, 387 a wreck; 1's
// damaged form is 2, 2 has none.
struct GroundObjects : obj3d_fixture {
    // The bytes and the dynamic lists are members because the installed data and the world setup
    // are given pointers to them.
    std::vector<uint8_t> file;
    gndobj_list dyn_list{};
    std::vector<gndobj_entry> dyn_entries;
    gndobj_list* dyn_grid[GNDOBJ_TILES] = {};

    void SetUp() override {
        obj3d_fixture::SetUp();
        obj3d::object_file f;
        f.count = 400;
        // The height is also written to the top of the box, so both give a query the same answer.
        auto make = [](int32_t height, int32_t flags) {
            obj3d::def d = facing_square();
            d.list.end();
            d.radius = RADIUS;
            d.height = height;
            d.flags = flags;
            d.box[5] = height;
            return d;
        };
        f.defs = {{1, make(LOW, OBJ_COLLIDABLE)},
                  {2, make(TALL, OBJ_COLLIDABLE)},
                  {3, make(LOW, 0)},
                  {387, make(LOW, OBJ_COLLIDABLE)}};
        // The next-state words are patched into the finished bytes, so this has to come before
        // those calls and the install after them.
        objects = f.bytes();
        // The damaged forms live in the last game word of each record.
        set_next_state(1, 2);
        set_next_state(2, -1);
        ASSERT_EQ(install_bytes(), "");
        // These are globals that an earlier test may have set, so each test starts with no dynamic
        // lists.
        world3d_setup.dynamic_gndobjs = nullptr;
        world3d_setup_ptr = nullptr;
    }
    void set_next_state(int number, int32_t next) {
        // Finds the record through the offset table, low byte first. The offset of object 1 is in
        // bytes 8 to 11.
        uint32_t rec = objects[4 + 4 * number] | objects[5 + 4 * number] << 8 |
                       objects[6 + 4 * number] << 16 | objects[7 + 4 * number] << 24;
        for (int i = 0; i < 4; i++)
            objects[rec + 0x9c + 4 * OBJ_GAME_NEXT_STATE + i] =
                static_cast<uint8_t>(next >> (8 * i));
    }
    void TearDown() override {
        // The pointer leads into this fixture, which is about to be destroyed.
        world3d_setup.dynamic_gndobjs = nullptr;
        obj3d_fixture::TearDown();
    }
    // Returns the text of the fatal error, or an empty string when the file loads.
    std::string load(const std::vector<uint8_t>& bytes) {
        file = bytes;
        return fatal_text_of([&] {
            gndobjs_install(file.data(), static_cast<int32_t>(file.size()), "ZONE\\GNDOBJS.BIN");
        });
    }
    // One dynamic list at a tile.
    void dynamic(int tile, std::vector<gndobj_entry> entries) {
        // There is a single list to share, so a second call replaces the entries for every tile
        // set before.
        dyn_entries = std::move(entries);
        dyn_list = {static_cast<int32_t>(dyn_entries.size()), dyn_entries.data()};
        dyn_grid[tile] = &dyn_list;
        world3d_setup.dynamic_gndobjs = dyn_grid;
    }
};

int tile(int tx, int ty) {
    // x is the major index, so tile (3, 4) is entry 196.
    return tx * 64 + ty;
}

TEST_F(GroundObjects, loading_marks_the_wrecks_and_keeps_the_rest_as_filed) {
    ASSERT_EQ(load(gndobjs_file({{tile(3, 4), {{387, 10, 20, 0}, {1, 30, 40, 4}}}})), "");
    const gndobj_list& l = gndobjs_grid[tile(3, 4)];
    ASSERT_EQ(l.count, 2);
    // The file gives the wreck no flags; loading adds the destroyed flag because of its object
    // number. The other entry keeps its 4.
    EXPECT_EQ(l.entries[0].flags, GNDOBJ_DESTROYED);
    EXPECT_EQ(l.entries[1].flags, 4);
    EXPECT_EQ(l.entries[1].x, 30);
    EXPECT_EQ(gndobjs_grid[tile(3, 5)].count, 0);
    // The damaged form, then removed.
    gndobj_next_state(&l.entries[1]);
    EXPECT_EQ(l.entries[1].object, 2);
    // Object 2 has -1 as its next state, so the entry becomes object 0, which the queries pass
    // over.
    gndobj_next_state(&l.entries[1]);
    EXPECT_EQ(l.entries[1].object, 0);
}

TEST_F(GroundObjects, queries_find_live_objects_in_the_static_then_the_dynamic_list) {
    // Tile (5, 5): a removed entry and a low object; tile (6, 5) has no static list but a
    // dynamic one with a tall object.
    ASSERT_EQ(load(gndobjs_file({{tile(5, 5), {{0, 1000, 1000, 0}, {1, 3000, 1000, 0}}}})), "");
    dynamic(tile(6, 5), {{2, 1000, 1000, 0, 0, 0}});
    int32_t out[3];
    struct point_case {
        const char* name;
        int32_t x, y, z;
        int want_object;  // 0: nothing
    };
    // The low object is probed 50 units off its exact x, which is still within the same foot. LOW
    // + 1 is just over the low object but under the tall one, so the same height misses the first
    // and finds the second.
    const point_case cases[] = {
        {"removed entry", 5 * TILE + 1000 * FT, 5 * TILE + 1000 * FT, 0, 0},
        {"low object", 5 * TILE + 3000 * FT + 50, 5 * TILE + 1000 * FT, 0, 1},
        {"above the low object", 5 * TILE + 3000 * FT, 5 * TILE + 1000 * FT, LOW + 1, 0},
        {"dynamic list, no static", 6 * TILE + 1000 * FT, 5 * TILE + 1000 * FT, LOW + 1, 2},
        {"1 ft above the tallest", 6 * TILE + 1000 * FT, 5 * TILE + 1000 * FT, TALL + FT, 0},
        {"outside the world", -1, 5 * TILE, 0, 0},
    };
    for (const point_case& c : cases) {
        int32_t p[3] = {c.x, c.y, c.z};
        gndobj_entry* e = gndobj_near_point(p, out, nullptr);
        EXPECT_EQ(e ? e->object : 0, c.want_object) << c.name;
        if (e) {
            EXPECT_EQ(out[2], 0) << c.name;
        }
        // The exact place, in whole feet.
        gndobj_entry* at = gndobj_find_at(p);
        // Limited to points on the ground, since those above an object also test its height, which
        // an exact lookup is not asked about here.
        if (c.want_object && c.z == 0) {
            EXPECT_EQ(at, e) << c.name;
        }
    }
    // The extra 0xff units stay within foot 1000, so the place does match the entry; it is passed
    // over because its object is 0.
    int32_t removed[3] = {5 * TILE + 1000 * FT + 0xff, 5 * TILE + 1000 * FT, 0};
    EXPECT_EQ(gndobj_find_at(removed), nullptr);
    int32_t low_bits[3] = {6 * TILE + 1000 * FT + 0xff, 5 * TILE + 1000 * FT + 0x80, 0};
    ASSERT_NE(gndobj_find_at(low_bits), nullptr);
    // 0xff and 0x80 are both less than a foot and do not affect the match.
    EXPECT_EQ(gndobj_find_at(low_bits)->object, 2);

    // A segment along y over both tiles' objects: the nearer, first met on a tie.
    int32_t a[3] = {5 * TILE + 3000 * FT, 4 * TILE, 10},
            b[3] = {5 * TILE + 3000 * FT, 6 * TILE, 10};
    // The segment keeps to the x of the low object, 10 units above the ground, so it meets that
    // object at y = 1000 ft in tile (5, 5).
    gndobj_entry* hit = gndobj_segment_hit(a, b, out, nullptr);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->object, 1);
    EXPECT_EQ(out[0], 5 * TILE + 3000 * FT);
    // The last argument is an entry to ignore. With the low object left out, nothing else is on
    // the way.
    EXPECT_EQ(gndobj_segment_hit(a, b, out, hit), nullptr);
    // Through the removed entry's place only: nothing.
    int32_t ra[3] = {5 * TILE + 1000 * FT, 4 * TILE, 10},
            rb[3] = {5 * TILE + 1000 * FT, 6 * TILE - 1, 10};
    EXPECT_EQ(gndobj_segment_hit(ra, rb, out, nullptr), nullptr);
    // Both ends are raised to 1 ft above the tallest object, so the whole segment passes over.
    int32_t high_a[3] = {a[0], a[1], TALL + FT}, high_b[3] = {b[0], b[1], TALL + FT};
    EXPECT_EQ(gndobj_segment_hit(high_a, high_b, out, nullptr), nullptr);
}

TEST_F(GroundObjects, the_search_runs_static_then_dynamic_and_its_misuse_is_fatal) {
    ASSERT_EQ(load(gndobjs_file({{tile(5, 5), {{0, 1000, 1000, 0}, {3, 1200, 1000, 0}}}})), "");
    // Continuing is fatal here because no search has been started yet.
    EXPECT_FATAL(gndobj_search(nullptr, 0, nullptr, 1), "Attempted to continue invalid search.");
    dynamic(tile(5, 5), {{1, 1100, 1000, 0, 0, 0}, {0, 1000, 1000, 0, 0, 0}});
    // The centre is 50 ft up with a radius of 500 ft. Object 3 is 200 ft away and object 1 is 100
    // ft away, and both lists also hold a removed entry at the centre itself.
    int32_t centre[3] = {5 * TILE + 1000 * FT, 5 * TILE + 1000 * FT, 50 * FT}, out[3];
    gndobj_entry* e = gndobj_search(centre, 500 * FT, out, 0);
    ASSERT_NE(e, nullptr);
    // The search returns an object that is not collidable, unlike a removed one, which it skips.
    EXPECT_EQ(e->object, 3);
    EXPECT_EQ(gndobj_search_state.state, GNDOBJ_SEARCH_STATIC);
    // A start whose sphere does not reach the ground keeps the search under way.
    int32_t high[3] = {centre[0], centre[1], 600 * FT};
    // At 600 ft up a radius of 500 ft falls short of the ground. The call finds nothing and leaves
    // the saved search alone, so the continue below goes on from object 3.
    EXPECT_EQ(gndobj_search(high, 500 * FT, out, 0), nullptr);
    e = gndobj_search(nullptr, 0, out, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->object, 1);
    EXPECT_EQ(gndobj_search_state.state, GNDOBJ_SEARCH_DYNAMIC);
    // The dynamic list shrinks between two calls: the search reads it again.
    dyn_list.count = 1;
    EXPECT_EQ(gndobj_search(nullptr, 0, out, 1), nullptr);
    // The call before reached the end of the dynamic list and closed the search, so one more is an
    // error and not another null.
    EXPECT_FATAL(gndobj_search(nullptr, 0, out, 1), "Attempted to continue completed search.");
    gndobj_search_state.state = 7;
    EXPECT_FATAL(gndobj_search(nullptr, 0, out, 1), "Invalid search type.");
}

// Global because the drawer is a plain function pointer and cannot carry a reference to the test's
// own vector.
std::vector<display_entry> filed_objects;
void record_object(const display_entry* e) {
    // Stores a copy, so the entries can be examined after the drawing is over.
    filed_objects.push_back(*e);
}

TEST_F(GroundObjects, collection_files_both_lists_within_the_depth_window) {
    // The scene's camera stands at the low corner of tile (32, 32), looking along +y.
    std::vector<uint8_t> f =
        gndobjs_file({{tile(32, 32), {{1, 10, 1000, 0x2000}, {0, 20, 1000, 0}, {2, 30, 8000, 0}}}});
    // The first list starts at 16384. Past its 2-byte count, the heading is at byte 6 of the
    // entry, so these bytes store 0x1234.
    f[4 * 4096 + 2 + 6] = 0x34, f[4 * 4096 + 2 + 7] = 0x12;  // heading of the first
    f[4 * 4096 + 2 + 8] = 5;                                 // its state word
    ASSERT_EQ(load(f), "");
    dynamic(tile(32, 32), {{1, 40, 2000, 0, 0, 0}});
    view3d_params p = view3d_default_params;
    // The window ends at 4096 ft, which takes in the objects at 1000 and 2000 ft and leaves out
    // the one at 8000 ft.
    p.farthest_depth = 4096 * FT;
    view3d_set_params(p);
    scene.camera_at(32 * TILE, 32 * TILE, 100 * FT);
    objbuf_set_drawer(DISPLAY_GROUND_OBJECT, record_object);
    objbuf_reset();
    // The collection works on the tile named by this global, so it has to be set before the call.
    viewgrid_tile.x = viewgrid_tile.y = 32;
    gndobj_collect();
    filed_objects.clear();
    objbuf_draw();
    // The drawer and the view parameters are global, so both are put back before the checks, where
    // a failed assertion would leave the test early.
    objbuf_set_drawer(DISPLAY_GROUND_OBJECT, nullptr);
    view3d_set_params(view3d_default_params);
    // The removed entry and the one beyond the window are left out; far to near.
    ASSERT_EQ(filed_objects.size(), 2u);
    // Drawing goes from far to near, so the dynamic object at 2000 ft comes before the static one
    // at 1000 ft.
    const display_entry& dyn = filed_objects[0];
    const display_entry& first = filed_objects[1];
    EXPECT_EQ(dyn.data[1], 32 * TILE + 40 * FT);
    EXPECT_EQ(dyn.data[2], 32 * TILE + 2000 * FT);
    EXPECT_EQ(first.data[0], 1);
    // The 16-bit heading of the file becomes the upper half of a 32-bit angle: 0x1234 turns into
    // 0x12340000.
    EXPECT_EQ(first.data[3], static_cast<int32_t>(0x12340000));
    EXPECT_EQ(first.data[4], 1);  // alternate markings
    EXPECT_EQ(first.data[5], 5);
    EXPECT_GT(first.depth, 0);
}

TEST_F(GroundObjects, damaged_files_are_fatal_naming_the_file) {
    std::vector<uint8_t> good = gndobjs_file({{tile(1, 1), {{1, 10, 10, 0}}}});
    // Each case damages its own copy of a valid file, so one change cannot affect another case.
    auto with = [&](auto change) {
        std::vector<uint8_t> f = good;
        change(f);
        return f;
    };
    auto set32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
        for (int i = 0; i < 4; i++) f[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    // The valid file has a single list right behind the table and is 16384 + 2 + 12 = 16398 bytes
    // long.
    const size_t list = 4 * 4096;
    struct bad {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* says;
    };
    // A count of 2 needs 24 bytes of entries where 12 are left. Setting the high byte to 0x80
    // makes the count 0x8001, which is -32767 as a signed word. Object 5 is within the object
    // table but has no definition.
    const bad cases[] = {
        {"short", std::vector<uint8_t>(100, 0), "shorter than its tile table"},
        {"offset past the end", with([&](auto& f) { set32(f, 4 * tile(2, 2), 1u << 30); }),
         "lies outside the file"},
        {"offset into the table", with([&](auto& f) { set32(f, 4 * tile(2, 2), 8); }),
         "lies outside the file"},
        {"count past the end", with([&](auto& f) { f[list] = 2; }), "runs past the end"},
        {"negative count", with([&](auto& f) { f[list + 1] = 0x80; }), "runs past the end"},
        {"undefined object", with([&](auto& f) { f[list + 2] = 5; }),
         "which the object file lacks"},
        {"cut short", with([&](auto& f) { f.pop_back(); }), "runs past the end"},
    };
    for (const bad& c : cases) {
        std::string text = load(c.bytes);
        EXPECT_NE(text.find("ZONE\\GNDOBJS.BIN"), std::string::npos) << c.name << ": " << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << c.name << ": " << text;
    }
    // The valid file must still load after the failed attempts, so a refusal leaves nothing behind
    // that blocks the next install.
    EXPECT_EQ(load(good), "");
}

}  // namespace
