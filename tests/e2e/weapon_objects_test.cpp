// The demo data's weapon objects: every object the weapon tables and the rounds name has a
// shape of its own, takes the variable sub-objects the rounds hand it, and is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <vector>

#include "game/weapons/winfo.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "support/demo_data.h"
#include "support/expect_fatal.h"
#include "support/render3d.h"
#include "support/temp_dir.h"

namespace {

// Variable sub-objects that the rounds' stages hand to an object: {object, variable}.
struct stage_look {
    int32_t object, variable;
};
constexpr stage_look STAGES[] = {
    {1157, 1158}, {1157, 1160}, {1157, 1162}, {1164, 495},  // the CBU-15's four stages
    {1167, 1168}, {1167, 1169}, {1167, 1172},               // the CBU-87B and CBU-89B open
    {871, 873},                                             // the PG7 without its flame
};
// Objects the rounds name outside the tables: a dispenser's opened tail, the helicopter that
// infrared seekers lose and mines ignore.
constexpr int32_t ROUND_CODE_OBJECTS[] = {1125, 607};

std::vector<uint8_t> read_all(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct weapon_objects : ::testing::Test {
    temp_dir dir{true};
    std::filesystem::path frames;
    std::vector<uint8_t> file;               // as written, for its offset table
    std::vector<uint8_t> objects, textures;  // the images the loaded definitions point into

    void SetUp() override {
        ASSERT_TRUE(demo_data_enter(dir.path, frames));
        file = objects = read_all("3DDATA/3DOBJS.BIN");
        textures = read_all("3DDATA/OBJTEXT.BIN");
        ASSERT_TRUE(objects3d_install(objects.data(), static_cast<int32_t>(objects.size()),
                                      textures.data(), static_cast<int32_t>(textures.size())));
        winfo_init();
        winfo_init_pylon_types();
        winfo_init_pod_types();
    }
    void TearDown() override { objects3d_unload(); }

    uint32_t offset(int32_t n) const {
        size_t at = 4 + 4 * static_cast<size_t>(n);
        return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
    }
    // The number has a record that no other number shares (the unused numbers share one).
    bool own_record(int32_t n) const {
        uint32_t off = offset(n);
        if (!off) return false;
        for (int32_t i = 0; i < objects3d_count; i++)
            if (i != n && offset(i) == off) return false;
        return true;
    }
};

// Variable entries of an object's tree, which a creator's list must fill.
int variable_slots(int32_t object) {
    const object_3d* d = objects3d_get(object);
    int n = 0;
    for (int i = 0; d && i < d->sub_count; i++)
        n += d->subs[i].object == 0 ? 1 : variable_slots(d->subs[i].object);
    return n;
}

// Builds the object with a variable list; the object of slot 0, 0 when empty, -1 on a fatal.
int32_t slot0_with(int32_t object, const std::vector<int32_t>& list) {
    object_instance inst{};
    viewpoint vp{};
    int32_t got = -1;
    std::string fatal = fatal_text_of([&] {
        inst3d_create(object, &inst, &vp, list.data(), static_cast<int>(list.size()));
        got = inst.sub_count && inst.subs[0] ? inst.subs[0]->object : 0;
    });
    inst3d_free(&inst);
    return fatal.empty() ? got : -1;
}

TEST_F(weapon_objects, every_object_the_tables_and_rounds_name_has_its_own_shape) {
    std::map<int32_t, std::string> named;  // object: what names it
    for (int t = 0; t < WEAPON_TYPES; t++) {
        const weapon_info& w = weapon_table[t];
        const std::string type = "type " + std::to_string(t);
        for (int32_t n : {w.object, w.var_object, w.flame, w.pod_object})
            if (n) named[n] = type;
    }
    for (const pylon_type& p : pylon_types)
        if (p.object) named[p.object] = "a pylon";
    for (const pod_type& p : pod_types)
        if (p.object) named[p.object] = "a pod";
    for (const stage_look& s : STAGES) named[s.object] = named[s.variable] = "a round's stage";
    for (int32_t n : ROUND_CODE_OBJECTS) named[n] = "the rounds";
    for (auto& [n, by] : named) {
        ASSERT_LT(n, objects3d_count) << by;
        EXPECT_NE(objects3d_get(n), nullptr) << "object " << n << " of " << by;
        EXPECT_TRUE(own_record(n)) << "object " << n << " of " << by << " is a filler";
    }
}

TEST_F(weapon_objects, rounds_take_their_flames_and_stages_in_slot_0) {
    // A store takes its type's entries of the aircraft's variable list, and a round is made with
    // its variable sub-object: an object has the one slot when either asks for it.
    std::map<int32_t, int> slots;
    for (int t = 1; t < WEAPON_TYPES; t++) {
        const weapon_info& w = weapon_table[t];
        if (!w.object) continue;
        int& n = slots[w.object];
        n = std::max({n, w.pod_entries, w.var_object ? 1 : 0});
        EXPECT_EQ(variable_slots(w.var_object), 0) << "type " << t;
        EXPECT_EQ(variable_slots(w.flame), 0) << "type " << t;
    }
    for (const stage_look& s : STAGES) slots[s.object] = 1;
    for (auto& [object, n] : slots) EXPECT_EQ(variable_slots(object), n) << "object " << object;
    for (int t = 1; t < WEAPON_TYPES; t++) {
        const weapon_info& w = weapon_table[t];
        if (!w.object) continue;
        EXPECT_EQ(slot0_with(w.object, {w.var_object}), w.var_object) << "type " << t;
        // The flame shows in the slot, where there is one.
        if (w.flame) {
            EXPECT_EQ(slot0_with(w.object, {w.flame}), slots[w.object] ? w.flame : 0)
                << "type " << t;
        }
    }
    for (const stage_look& s : STAGES)
        EXPECT_EQ(slot0_with(s.object, {s.variable}), s.variable) << "object " << s.object;
}

TEST_F(weapon_objects, pylons_hold_a_store_at_every_position_and_pods_hold_none) {
    for (const pylon_type& p : pylon_types) {
        if (!p.object) continue;
        const object_3d* d = objects3d_get(p.object);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->sub_count, p.positions) << "pylon " << p.object;
        EXPECT_EQ(variable_slots(p.object), p.positions) << "pylon " << p.object;
        std::vector<int32_t> stores(static_cast<size_t>(p.positions), 1101);
        EXPECT_EQ(slot0_with(p.object, stores), 1101) << "pylon " << p.object;
    }
    for (const pod_type& p : pod_types) {
        if (!p.object) continue;
        EXPECT_EQ(variable_slots(p.object), 0) << "pod " << p.object;
    }
}

TEST_F(weapon_objects, the_targets_are_named_and_can_be_destroyed) {
    // What the theatre's ground-object file places: per tile an int16 count, then six int16
    // words an object, the first its number.
    std::vector<uint8_t> g = read_all("israel.wz/GNDOBJS.BIN");
    ASSERT_GE(g.size(), 4096u * 4);
    auto word = [&](size_t at) { return static_cast<int32_t>(g[at] | g[at + 1] << 8); };
    std::set<int32_t> placed = {222, 64, 607};  // and the helicopters the tables arm
    for (size_t tile = 0; tile < 4096; tile++) {
        size_t off = word(4 * tile) | static_cast<size_t>(word(4 * tile + 2)) << 16;
        if (!off) continue;
        for (int i = 0; i < word(off); i++) placed.insert(word(off + 2 + 12 * i));
    }
    // The runway's ILS beacons are markings flat on the runway, not targets.
    EXPECT_EQ(placed.erase(1100), 1u);
    EXPECT_GE(placed.size(), 10u);
    for (int32_t n : placed) {
        const object_3d* d = objects3d_get(n);
        ASSERT_NE(d, nullptr) << "object " << n;
        EXPECT_TRUE(own_record(n)) << "object " << n;
        EXPECT_LT(d->game[OBJ_GAME_STRENGTH], 255) << "object " << n << " " << d->long_name;
        EXPECT_EQ(std::string(d->long_name).find("Unnamed"), std::string::npos) << "object " << n;
        EXPECT_TRUE(d->flags & OBJ_COLLIDABLE) << "object " << n;
    }
}

// Draws an object three times in a row, seen from a little above: from ahead and to the
// left, side-on with the nose to the right, and from behind.
void draw_row(int32_t object, const std::vector<int32_t>& list, int32_t size) {
    int32_t distance = size * 3 / 2;
    viewpoint cam = {0x8000000, 0x8000000, 0x100000 + distance / 3, {}};
    matrix_from_angles(0, 0u - fix_atan2(distance / 3, distance), 0, cam.m);
    view3d_set_camera(cam);
    const binary_angle headings[3] = {0xa0000000u, 0x40000000u, 0x20000000u};
    for (int k = 0; k < 3; k++) {
        viewpoint vp{};
        object_instance inst{};
        ASSERT_NE(inst3d_create(object, &inst, &vp, list.data(), static_cast<int>(list.size())),
                  nullptr);
        vp = {0x8000000 + (k - 1) * size * 4 / 5, 0x8000000 + distance, 0x100000, {}};
        matrix_from_angles(headings[k], 0, 0, vp.m);
        inst.distance = distance;
        object_draw(&inst);
        inst3d_free(&inst);
    }
}

TEST_F(weapon_objects, rounds_pylons_and_pods_are_drawn_with_their_flames) {
    // Drawn against the sky, where a dark side still shows.
    constexpr uint8_t SKY = 160;
    render3d_scene scene(640, 400);
    // The demo palette, so that the pictures show the colours a player sees.
    std::ifstream pal("3DDATA/3DPAL.RGB", std::ios::binary);
    pal.read(reinterpret_cast<char*>(scene.palette), 224 * 3);
    const struct {
        int32_t object;
        std::vector<int32_t> list;
        bool burning;
    } cases[] = {
        {9, {500}, true},
        {7, {}, true},
        {24, {506}, true},
        {133, {}, false},
        {138, {}, false},
        {670, {500}, true},
        {723, {506}, true},
        {871, {495}, true},
        {871, {873}, false},
        {1074, {500}, true},
        {1110, {506}, true},
        {1115, {506}, true},
        {530, {}, false},
        {668, {}, false},
        {1101, {}, false},
        {1127, {1129}, false},
        {1157, {1162}, false},
        {1164, {495}, true},
        {1167, {1169}, false},
        {741, {}, false},
        {477, {}, true},
        {478, {}, false},
        {1108, {1101, 1101, 1101}, false},
        {1114, {24, 0, 24, 0, 24, 0}, false},
        {1109, {669, 669, 669, 669, 669, 669}, false},
        {1173, {}, false},
        {1083, {}, false},
        {222, {}, false},
        {64, {}, false},
    };
    for (auto& c : cases) {
        const object_3d* d = objects3d_get(c.object);
        ASSERT_NE(d, nullptr);
        int32_t size = std::max({d->max_y - d->min_y, d->max_x - d->min_x, d->max_z - d->min_z});
        scene.clear(SKY);
        draw_row(c.object, c.list, size);
        int fire = 0;
        for (uint8_t p : scene.pixels) fire += p >= 168 && p <= 191;
        EXPECT_GT(static_cast<int>(scene.pixels.size()) - scene.count(SKY), 400)
            << "object " << c.object;
        EXPECT_EQ(fire > 20, c.burning) << "object " << c.object;
        char name[64];
        snprintf(name, sizeof name, "weapon%04d_%d.png", c.object, c.list.empty() ? 0 : c.list[0]);
        EXPECT_TRUE(scene.write_png((frames / name).string()));
    }
}

TEST_F(weapon_objects, rounds_still_show_from_a_few_hundred_feet) {
    constexpr uint8_t SKY = 160;
    render3d_scene scene(640, 400);
    std::ifstream pal("3DDATA/3DPAL.RGB", std::ios::binary);
    pal.read(reinterpret_cast<char*>(scene.palette), 224 * 3);
    constexpr int32_t FT = 256, DISTANCE = 300 * FT;
    viewpoint cam = {0x8000000, 0x8000000, 0x100000, {}};
    matrix_identity(cam.m);
    view3d_set_camera(cam);
    // Crossing the view side-on at x feet; each must cover a few pixels.
    const struct {
        int32_t object;
        std::vector<int32_t> list;
        int x, at_least;
    } rounds[] = {{24, {506}, -100, 6},   {1074, {500}, -70, 6}, {1101, {}, -40, 4},
                  {1167, {1169}, -10, 6}, {477, {}, 20, 4},      {1083, {}, 45, 6},
                  {222, {}, 110, 200}};
    std::vector<uint8_t> picture(scene.pixels.size(), SKY);
    for (auto& r : rounds) {
        scene.clear(SKY);
        viewpoint vp{};
        object_instance inst{};
        ASSERT_NE(
            inst3d_create(r.object, &inst, &vp, r.list.data(), static_cast<int>(r.list.size())),
            nullptr);
        vp = {0x8000000 + r.x * FT, 0x8000000 + DISTANCE, 0x100000, {}};
        matrix_from_angles(0x40000000u, 0, 0, vp.m);
        inst.distance = DISTANCE;
        object_draw(&inst);
        inst3d_free(&inst);
        int shown = static_cast<int>(scene.pixels.size()) - scene.count(SKY);
        EXPECT_GE(shown, r.at_least) << "object " << r.object;
        for (size_t i = 0; i < picture.size(); i++)
            if (scene.pixels[i] != SKY) picture[i] = scene.pixels[i];
    }
    std::copy(picture.begin(), picture.end(), scene.pixels.begin());
    EXPECT_TRUE(scene.write_png((frames / "weapons_at_300ft.png").string()));
}

}  // namespace
