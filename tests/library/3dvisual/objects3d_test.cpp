/*
 * Tests the 3D object loader and the drawing of the objects it installs. Loader tests build an
 * object file in memory, damage one thing in it and check the fatal error text that install() or
 * install_bytes() returns, which is empty on success. Drawing tests install small definitions,
 * place one instance, call object_draw and read the recorded polygon calls, mostly telling
 * polygons apart by colour. Installing has to come before placing, since an instance refers to its
 * object by number.
 */
#include "library/3dvisual/objects3d.h"

#include <gtest/gtest.h>

#include <cstring>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/world3d.h"
#include "support/obj3d_fixture.h"

namespace {

using obj3d::def;
using obj3d::faces;

// A square in front of the camera in one colour (mode 2).
def coloured_square(int colour) {
    // The polygon bytes are mode, point count, colour, then the point indices.
    def d = facing_square();
    d.list.poly({2, 4, colour, 0, 1, 2, 3}).end();
    return d;
}

// One viewpoint and one instance serve a whole test, so a second place() overwrites the first.
struct Objects : obj3d_fixture {
    viewpoint vp{};
    object_instance inst{};

    // Puts the object the given distance along y from 0x8000000 and records the same number as
    // inst.distance. The two can be changed apart afterwards: a test may overwrite inst.distance
    // to choose a level of detail while the object stays where it can be seen.
    object_instance* place(int32_t object, int32_t distance = 0x4000) {
        vp = {0x8000000, 0x8000000 + distance, 0x100000, {}};
        matrix_identity(vp.m);
        inst = {};
        EXPECT_NE(inst3d_create(object, &inst, &vp, nullptr, 0), nullptr);
        inst.distance = distance;
        return &inst;
    }
    // Gives the low byte of the recorded patterns, in drawing order, so a test can check both
    // which polygons were drawn and in what order.
    std::vector<uint32_t> colours() const {
        std::vector<uint32_t> c;
        for (auto& d : drawn_calls()) c.push_back(d.pattern & 255);
        return c;
    }
};

// ---- the loader ---------------------------------------------------------------------------

obj3d::object_file valid_file() {
    obj3d::object_file f;
    // Slots 0, 2 and 3 get no definition, which lets the cases below refer to a number that is in
    // range and still names nothing.
    f.count = 4;
    def d = facing_square();
    d.name = "SQUARE";
    // In this textured mode the fifth value is the texture number, followed by a triple for each
    // point: its index and two texel coordinates.
    d.list.poly({7, 4, 9, 9, 1, 0, 0, 0, 1, 15, 0, 2, 15, 15, 3, 0, 15}).end();
    f.defs = {{1, d}};
    return f;
}

TEST_F(Objects, ValidFileLoads) {
    EXPECT_EQ(install(valid_file()), "");
    EXPECT_EQ(objects3d_count, 4);
    EXPECT_NE(objects3d_get(1), nullptr);
    EXPECT_EQ(objects3d_get(0), nullptr);
    // With four slots, 4 is the first number past the end.
    EXPECT_EQ(objects3d_get(4), nullptr);
    EXPECT_EQ(objects3d_get(-1), nullptr);
    EXPECT_STREQ(objects3d_get(1)->name, "SQUARE");
    EXPECT_GE(objects3d_texture_count, OBJ_MIN_TEXTURES);
}

// Each fault of an outside file ends in a fatal error that names it and the object.
TEST_F(Objects, BadFilesAreRefusedWithTheirFault) {
    const struct {
        const char* what;
        void (*spoil)(obj3d::object_file& f);
        const char* message;
    } cases[] = {
        {"too many points",
         [](obj3d::object_file& f) {
             // The count and the bytes grow together, at six bytes a point, so it is the count
             // itself that is refused and not a mismatch between them.
             def& d = f.defs[0].second;
             d.point_count = 300;
             d.points.resize(300 * 6);
         },
         "bad point count"},
        {"point index",
         [](obj3d::object_file& f) {
             f.defs[0].second.list = faces().poly({2, 3, 1, 0, 1, 9}).end();
         },
         "polygon point out of range"},
        {"render mode",
         [](obj3d::object_file& f) {
             f.defs[0].second.list = faces().poly({22, 3, 1, 0, 1, 2}).end();
         },
         "Illegal render mode encountered in 3D object data."},
        {"opcode", [](obj3d::object_file& f) { f.defs[0].second.list.b = {9}; },
         "Illegal face type encountered in 3D object data."},
        {"no end",
         [](obj3d::object_file& f) {
             // Without the end marker, reading goes on past the polygon and off the end of the
             // file.
             f.defs[0].second.list = faces().poly({2, 3, 1, 0, 1, 2});
         },
         "face list outside the file"},
        {"jump out of the file",
         [](obj3d::object_file& f) {
             // Bytes 5 and 6 hold a little-endian 16-bit jump, here 0x7000, which is 28672 bytes
             // ahead and far beyond this small file.
             f.defs[0].second.list.b = {3, 1, 0, 0, 0, 0x00, 0x70, 0, 0, 7};
         },
         "outside the file"},
        {"jump cycle",
         [](obj3d::object_file& f) {
             // next of op 3 jumps back onto the op itself
             f.defs[0].second.list.b = {3, 1, 0, 0, 0, 0xf9, 0xff, 0, 0, 7};
         },
         "cycle"},
        {"branch shift",
         [](obj3d::object_file& f) {
             faces a;
             a.end();
             // The state word has 32 bits, and C++ leaves a shift by 40 undefined for that width,
             // so the loader has to refuse it before drawing.
             f.defs[0].second.list = faces().select(1, 40, {a, a}).end();
         },
         "shift"},
        {"missing texture",
         [](obj3d::object_file& f) {
             f.defs[0].second.list =
                 faces().poly({7, 3, 1, 1, 77, 0, 0, 0, 1, 1, 1, 2, 2, 2}).end();
         },
         "missing texture"},
        {"texel outside a narrow texture",
         [](obj3d::object_file& f) {
             f.defs[0].second.list =
                 faces().poly({7, 3, 1, 1, 1, 0, 0, 0, 1, 40, 0, 2, 0, 3}).end();
         },
         "texture coordinate outside"},
        {"normal index",
         [](obj3d::object_file& f) {
             f.defs[0].second.list = faces().poly({11, 3, 1, 5, 0, 1, 2}).end();
         },
         "normal out of range"},
        {"detail length",
         [](obj3d::object_file& f) {
             faces l;
             // The second byte declares a length of 9, while the triangle that follows it takes
             // six bytes: mode, count, colour and three indices.
             l.b = {1, 9, 2, 3, 1, 0, 1, 2, 7};
             f.defs[0].second.list = l;
         },
         "detail polygon length"},
        {"level of detail to nothing",
         [](obj3d::object_file& f) {
             f.defs[0].second.lod_distance = 100;
             // Slot 3 is below the count of 4 but empty, so checking the number's range alone
             // would let this through.
             f.defs[0].second.lod_next = 3;
         },
         "level of detail"},
        {"level-of-detail cycle",
         [](obj3d::object_file& f) {
             f.defs[0].second.lod_distance = 100;
             f.defs[0].second.lod_next = 1;
         },
         "cycle"},
        {"sub-object to nothing",
         [](obj3d::object_file& f) {
             f.defs[0].second.subs = {{3, 0, 0, 0, {}}};
         },
         "missing object"},
        {"sub-object contains itself",
         [](obj3d::object_file& f) {
             f.defs[0].second.subs = {{1, 0, 0, 0, {}}};
         },
         "contain themselves"},
        {"face lists nested too deep",
         [](obj3d::object_file& f) {
             faces inner;
             inner.poly({2, 3, 1, 0, 1, 2}).end();
             // Each pass wraps the previous list in one more conditional, giving 40 nested lists.
             for (int i = 0; i < 40; i++) {
                 faces outer;
                 outer.if_set(1, inner).end();
                 inner = outer;
             }
             f.defs[0].second.list = inner;
         },
         "nest too deep"},
        {"normal counts",
         [](obj3d::object_file& f) {
             // Three bytes make one normal, fewer than the two face normals declared next.
             f.defs[0].second.normals = {0, 0, 127};
             f.defs[0].second.face_normals = 2;
         },
         "bad normal counts"},
    };
    for (auto& c : cases) {
        // Starts from a fresh valid file for each case, so the fault reported is the one just put
        // in.
        obj3d::object_file f = valid_file();
        c.spoil(f);
        std::string text = install(f);
        EXPECT_NE(text, "") << c.what;
        EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        EXPECT_NE(text.find("SQUARE"), std::string::npos) << c.what << ": " << text;
        // A refused file must leave no objects installed, not a partly loaded set.
        EXPECT_EQ(objects3d_count, 0) << c.what;
    }
}

TEST_F(Objects, TruncatedFilesAreRefused) {
    obj3d::object_file f = valid_file();
    std::vector<uint8_t> whole = f.bytes();
    // The cuts fall before the count, inside its four bytes, inside the offset table (which runs
    // from byte 4 to 20 for four slots), and one byte short of the end.
    for (size_t cut : {size_t(0), size_t(3), size_t(10), whole.size() - 1}) {
        objects.assign(whole.begin(), whole.begin() + static_cast<long>(cut));
        EXPECT_NE(install_bytes(), "") << cut;
    }
    // A count larger than the file, and a record that starts past its end.
    objects = whole;
    obj3d::set32(objects, 0, 0x7fffffff);
    EXPECT_NE(install_bytes().find("object count does not fit"), std::string::npos);
    objects = whole;
    // Byte 8 is the table entry of object 1, at 4 + 4 * 1. The record now starts eight bytes
    // before the end, too few for its header, whose face list field alone sits at 0x3c.
    obj3d::set32(objects, 8, static_cast<int64_t>(whole.size()) - 8);
    EXPECT_NE(install_bytes().find("record lies outside"), std::string::npos);
}

// Two records may share the bytes of one face list; its indices are checked against each
// record's own points and normals, not only the first one's.
TEST_F(Objects, AFaceListSharedByAnotherRecordIsCheckedForItToo) {
    const struct {
        const char* what;
        std::initializer_list<int> polygon;  // drawn by object 1 (four points, one normal)
        const char* message;                 // for object 2 (three points, no normals)
    } cases[] = {
        {"point", {2, 4, 9, 0, 1, 2, 3}, "polygon point out of range"},
        {"normal", {11, 3, 9, 0, 0, 1, 2}, "polygon normal out of range"},
        {"fits both", {2, 3, 9, 0, 1, 2}, nullptr},
    };
    for (auto& c : cases) {
        obj3d::object_file f;
        f.count = 3;
        def small;
        obj3d::set_points(small, {{-64, 0, 64}, {64, 0, 64}, {64, 0, -64}});
        small.name = "SMALL";
        small.list.end();
        def big = facing_square();
        big.list.poly(c.polygon).end();
        f.defs = {{2, small}, {1, big}};  // the small record lies first in the file
        objects = f.bytes();
        // The top byte is widened to unsigned before the shift so that it cannot overflow an int.
        // The result is therefore never negative, which suits the forward offsets read here.
        auto le32 = [&](size_t at) {
            return static_cast<int64_t>(objects[at] | objects[at + 1] << 8 | objects[at + 2] << 16 |
                                        static_cast<uint32_t>(objects[at + 3]) << 24);
        };
        int64_t rec1 = le32(4 + 4 * 1), rec2 = le32(4 + 4 * 2);
        // The field at 0x3c gives the face list's offset from the start of its own record.
        // Pointing object 2 at the same list therefore takes the list's file position less rec2,
        // not a copy of object 1's value.
        int64_t list1 = rec1 + le32(static_cast<size_t>(rec1) + 0x3c);
        obj3d::set32(objects, static_cast<size_t>(rec2) + 0x3c, list1 - rec2);
        // Installs the patched bytes as they stand; install(f) would build them again from f and
        // lose the shared list.
        std::string text = install_bytes();
        if (!c.message) {
            EXPECT_EQ(text, "") << c.what;
            continue;
        }
        EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
        // The error must name the record the indices do not fit, not the one the list was written
        // for.
        EXPECT_NE(text.find("SMALL"), std::string::npos) << c.what << ": " << text;
    }
}

// Sub-objects nest at most five levels below the top.
TEST_F(Objects, SixLevelsOfSubObjectsAreRefused) {
    for (int levels : {5, 6}) {
        obj3d::object_file f;
        f.count = 10;
        // Builds a chain in which object n contains n + 1 and the last contains nothing. For
        // levels = 5 that is objects 1 to 6, five below the top and still allowed; for 6 it is one
        // more.
        for (int n = 1; n <= levels + 1; n++) {
            def d = coloured_square(n);
            if (n <= levels)
                d.subs = {{n + 1, 0, 0, 0, {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}}};
            f.defs.push_back({n, d});
        }
        std::string text = install(f);
        if (levels == 5)
            EXPECT_EQ(text, "");
        else
            EXPECT_NE(text.find("nest more than five levels"), std::string::npos) << text;
    }
}

// ---- drawing ------------------------------------------------------------------------------

TEST_F(Objects, LevelOfDetailPicksTheFirstDefinitionInRange) {
    obj3d::object_file f;
    f.count = 4;
    def a = coloured_square(10), b = coloured_square(20), c = coloured_square(30);
    a.lod_distance = 1000;
    a.lod_next = 2;
    b.lod_distance = 4000;
    b.lod_next = 3;
    f.defs = {{1, a}, {2, b}, {3, c}};
    ASSERT_EQ(install(f), "");
    // Static so that the lambda needs no capture and can be passed as a plain function pointer.
    // The counter is set to zero by hand because statics keep their value if the test runs again
    // in the same process.
    static int32_t steps_seen;
    static int calls;
    calls = 0;
    world3d_set_object_callback([](object_instance*, int32_t steps) {
        steps_seen = steps;
        calls++;
    });
    const struct {
        int32_t distance, colour, steps;
    } cases[] = {{500, 10, 0}, {1000, 10, 0}, {1001, 20, 1}, {4000, 20, 1}, {4001, 30, 2}};
    // The limits are inclusive: 1000 still draws object 1, and 1001 moves on to object 2. Object 3
    // has no limit of its own and serves whatever lies beyond 4000. The callback's steps value is
    // the number of lod_next links followed.
    for (auto& k : cases) {
        drawn_calls().clear();
        object_instance* i = place(1, 0x4000);
        // Changes only the number the level is chosen by; the position stays at 0x4000.
        i->distance = k.distance;
        object_draw(i);
        EXPECT_EQ(colours(), std::vector<uint32_t>{static_cast<uint32_t>(k.colour)}) << k.distance;
        EXPECT_EQ(steps_seen, k.steps) << k.distance;
    }
    EXPECT_EQ(calls, 5);
    // The callback is global, so it is removed here to keep it from running in later tests.
    world3d_set_object_callback(nullptr);
}

TEST_F(Objects, DetailPolygonsFollowTheLastFacing) {
    obj3d::object_file f;
    f.count = 2;
    def d = facing_square();
    // Front face (colour 1), then a detail that itself faces away (colour 2, reversed);
    // back face (colour 3), then a detail (colour 4) that must be skipped unread.
    d.list.poly({2, 4, 1, 0, 1, 2, 3})
        .detail({2, 4, 2, 3, 2, 1, 0})
        .poly({2, 4, 3, 3, 2, 1, 0})
        .detail({2, 4, 4, 0, 1, 2, 3})
        .end();
    f.defs = {{1, d}};
    ASSERT_EQ(install(f), "");
    object_draw(place(1));
    // Detail 2 is drawn despite its reversed points, because the polygon before it faced the
    // camera.
    EXPECT_EQ(colours(), (std::vector<uint32_t>{1, 2}));
}

TEST_F(Objects, BranchesFollowTheStateWord) {
    obj3d::object_file f;
    f.count = 2;
    def d = facing_square();
    std::vector<faces> entries;
    for (int k = 0; k < 4; k++) {
        faces e;
        e.poly({2, 4, 10 + k, 0, 1, 2, 3}).end();
        entries.push_back(e);
    }
    faces set, clear, body;
    set.poly({2, 4, 20, 0, 1, 2, 3}).end();
    clear.poly({2, 4, 21, 0, 1, 2, 3}).end();
    body.poly({2, 4, 30, 0, 1, 2, 3}).end();
    // The select shifts the state right by 4 and masks it with 3 to pick an entry. State 0x230
    // gives 0x23 & 3 = 3, so colour 13; bit 0x100 is clear, so the else branch draws 21; bit 0x200
    // is set, so the last body draws 30. With 0x25 the entry is 2, and the final body is skipped.
    d.list.select(3, 4, entries).if_else(0x100, set, clear).if_set(0x200, body).end();
    f.defs = {{1, d}};
    ASSERT_EQ(install(f), "");
    const struct {
        uint32_t state;
        std::vector<uint32_t> drawn;
    } cases[] = {{0x25, {12, 21}}, {0x100, {10, 20}}, {0x230, {13, 21, 30}}};
    for (auto& c : cases) {
        drawn_calls().clear();
        object_instance* i = place(1);
        i->state = c.state;
        object_draw(i);
        EXPECT_EQ(colours(), c.drawn) << std::hex << c.state;
    }
}

TEST_F(Objects, SplittingPlaneDrawsTheFarSideFirst) {
    obj3d::object_file f;
    f.count = 2;
    def d = facing_square();
    faces back, front;
    // Single-point polygons have no front or back, so both sides are drawn and only their order is
    // tested.
    back.poly({0, 1, 5, 0}).end();
    front.poly({0, 1, 6, 0}).end();
    // Plane on the camera's side first, then reversed.
    d.list.plane({0, 1, 2}, back, front).plane({2, 1, 0}, back, front).end();
    f.defs = {{1, d}};
    ASSERT_EQ(install(f), "");
    object_draw(place(1));
    EXPECT_EQ(colours(), (std::vector<uint32_t>{5, 6, 6, 5}));
}

TEST_F(Objects, SubObjectsAndTheirSlots) {
    obj3d::object_file f;
    f.count = 4;
    def parent = coloured_square(1), child = coloured_square(2);
    parent.list = faces().poly({2, 4, 1, 0, 1, 2, 3}).sub(0).sub(1).sub(7).end();
    parent.subs = {{2, 0, 0, 0, {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}},
                   {0, 0, 0, 0, {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}}};
    f.defs = {{1, parent}, {2, child}};
    ASSERT_EQ(install(f), "");
    vp = {0x8000000, 0x8004000, 0x100000, {}};
    matrix_identity(vp.m);
    const int32_t none[] = {0};
    ASSERT_NE(inst3d_create(1, &inst, &vp, none, 1), nullptr);
    // Set on the parent only, after creation. Finding 1234 in the sub-instance below shows that
    // drawing passes the distance down.
    inst.distance = 1234;
    object_draw(&inst);
    // Slot 1 is null and slot 7 does not exist: both are skipped.
    EXPECT_EQ(colours(), (std::vector<uint32_t>{1, 2}));
    EXPECT_EQ(inst.subs[0]->distance, 1234);
    // Drawing must pop as often as it pushed, or the stack would fill up over successive objects.
    EXPECT_EQ(objstack_depth(), 0);
    inst3d_free(&inst);
}

TEST_F(Objects, TheObjectStackHoldsFiveLevels) {
    // Tries both ends of the stack: one push beyond the limit, then one pop beyond empty.
    for (int i = 0; i < OBJ_MAX_NESTING; i++) ASSERT_TRUE(objstack_push());
    EXPECT_FATAL(
        objstack_push(),
        "Error - object complexity exceeded normal limits. (\\library\\3dvisual\\3dobjs1:");
    for (int i = 0; i < OBJ_MAX_NESTING; i++) ASSERT_TRUE(objstack_pop());
    EXPECT_FATAL(objstack_pop(),
                 "Error - attempted to recurse back past start of object stack. "
                 "(\\library\\3dvisual\\3dobjs1:");
}

TEST_F(Objects, AlternateMarkingsAreSwappedOnlyWhileDrawing) {
    obj3d::object_file f;
    f.count = 2;
    def d = facing_square();
    d.list.poly({2, 4, 17, 0, 1, 2, 3})
        .poly({7, 4, 1, 1, 14, 0, 0, 0, 1, 9, 0, 2, 9, 9, 3, 0, 9})
        .end();
    f.defs = {{1, d}};
    ASSERT_EQ(install(f), "");
    // Copies of both tables, taken before drawing, show afterwards that the swap was undone. An
    // entry left swapped would change the look of objects drawn later without the flag.
    uint8_t remap_before[256];
    memcpy(remap_before, pal3d_remap, 256);
    std::vector<poly_texture*> tex_before(objects3d_textures,
                                          objects3d_textures + objects3d_texture_count);
    object_instance* i = place(1);
    i->flags = INST_ALT_MARKINGS;
    object_draw(i);
    ASSERT_EQ(drawn_calls().size(), 2u);
    // Under the flag, colour 17 is drawn through remap entry 29, and texture 14 gives way to
    // texture 56.
    EXPECT_EQ(drawn_calls()[0].pattern & 255, pal3d_remap[29]);
    EXPECT_EQ(drawn_calls()[1].tex, tex_before[56]);
    EXPECT_EQ(memcmp(remap_before, pal3d_remap, 256), 0);
    EXPECT_EQ(std::vector<poly_texture*>(objects3d_textures,
                                         objects3d_textures + objects3d_texture_count),
              tex_before);
    drawn_calls().clear();
    // The same instance without the flag gets texture 14 back.
    i->flags = 0;
    object_draw(i);
    EXPECT_EQ(drawn_calls()[1].tex, tex_before[14]);
}

TEST_F(Objects, WorldAlignedObjectsAreNeverScaled) {
    obj3d::object_file f;
    f.count = 3;
    auto make = [](int kind) {
        def d;
        d.kind = kind;
        if (kind == 1) {
            // packed corners (coarse 31..33 on x and z, 32 on y)
            const uint8_t c[4][3] = {{31, 32, 33}, {33, 32, 33}, {33, 32, 31}, {31, 32, 31}};
            // Three coarse bytes are followed by three fine ones, the fine ones held at 32, so the
            // corners differ only in their coarse part.
            for (auto& p : c) d.points.insert(d.points.end(), {p[0], p[1], p[2], 32, 32, 32});
            d.point_count = 4;
        } else {
            obj3d::set_points(d, {{-256, 0, 256}, {256, 0, 256}, {256, 0, -256}, {-256, 0, -256}});
            d.bounds.clear();
        }
        // Mode 0 plots a pixel for each point, which lets the test read the projected corners
        // straight from the pixel filler.
        d.list.poly({0, 4, 9, 0, 1, 2, 3}).end();
        return d;
    };
    f.defs = {{1, make(0)}, {2, make(1)}};
    ASSERT_EQ(install(f), "");
    static std::vector<int> xs;
    static const polydraw_fillers* base = recording_fillers();
    static polydraw_fillers probe;
    // Copies the recording fillers and replaces only the pixel one, so that it stores x. The table
    // and xs are static because the lambda cannot capture and the pointer is handed to the drawing
    // code.
    probe = *base;
    probe.pixel = [](int x, int, uint8_t) { xs.push_back(x); };
    polydraw_set_fillers(&probe);
    for (int object : {1, 2}) {
        std::vector<int> spans;
        for (double s : {1.0, 0.5}) {
            xs.clear();
            object_instance* i = place(object, 0x8000);
            inst3d_set_scale(i, s, s, s);
            object_draw(i);
            ASSERT_EQ(xs.size(), 4u);
            // Corners 0 and 1 are the two ends of one horizontal edge, so their difference in x is
            // the object's width on screen.
            spans.push_back(xs[1] - xs[0]);
        }
        if (object == 1)
            EXPECT_NEAR(spans[1] * 2, spans[0], 2);
        else
            EXPECT_EQ(spans[1], spans[0]);
    }
}

TEST_F(Objects, ObjectsBeyondOneSidePlaneDrawNothingButStillCallBack) {
    obj3d::object_file f;
    f.count = 2;
    f.defs = {{1, coloured_square(3)}};
    ASSERT_EQ(install(f), "");
    static int calls;
    calls = 0;
    world3d_set_object_callback([](object_instance*, int32_t) { calls++; });
    object_instance* i = place(1);
    // The instance refers to vp, so moving vp moves the object. It now lies 0x100000 to the side
    // but only 0x4000 ahead, 64 times as far across as forward.
    vp.x -= 0x100000;  // far to the left
    object_draw(i);
    EXPECT_TRUE(drawn_calls().empty());
    // The callback must run even when nothing is drawn, so it cannot be taken as a sign that the
    // object was visible.
    EXPECT_EQ(calls, 1);
    world3d_set_object_callback(nullptr);
}

}  // namespace
