/*
 * Checks how the palette module loads its colour files, builds its lookup tables from them and
 * then changes colours and effect levels frame by frame. The fixture writes a small set of colour
 * files whose bytes tell where they came from, and points the world record at them. A test then
 * loads, sets the view and camera, runs the per-frame update and reads the shared globals: the
 * master palette, the tables and the effect levels. Those globals outlive a test, so they are
 * reset both before and after it. Loading must come before any update, and the view must be set
 * before the update that is to see it.
 */
#include "library/3dvisual/pal3d.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/palette.h"
#include "library/os/file.h"
#include "support/expect_fatal.h"
#include "support/temp_dir.h"

namespace {

// Every file's colour n is (n, base, 255 - n), so a colour tells which file it came from.
std::vector<char> colours(int count, int base) {
    // Three bytes a colour, so a count of 13 gives the 39 bytes of a sky file and 20 the 60 of a
    // fog file. Values above 127 become negative chars but keep their bits, and the palette reads
    // them back as unsigned.
    std::vector<char> b;
    for (int n = 0; n < count; n++) {
        b.push_back(static_cast<char>(n));
        b.push_back(static_cast<char>(base));
        b.push_back(static_cast<char>(255 - n));
    }
    return b;
}

// Replaces a file that exists already, which is how a test overrides one that the set-up wrote.
// The stream is a temporary, so it is closed at the end of the statement and the bytes are on disk
// before the loader runs.
void write(const std::string& name, const std::vector<char>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(name).parent_path());
    std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

struct Pal3d : ::testing::Test {
    temp_dir dir{true};
    world3d_setup_t rec = {WORLD3D_LOAD_PALETTE, "common\\", "zone.wz\\", nullptr};
    std::vector<char> glass;

    void SetUp() override {
        pal_reset_for_tests();
        pal3d_reset_for_tests();
        // The palette: colour c has luminance c / 2 except where a test sets it.
        std::vector<char> pal;
        // 224 colours of three bytes make the 672 bytes the loader wants. Later files cover parts
        // of this ramp: terrain from colour 71, fog from 135 and sky from 155.
        for (int c = 0; c < 224; c++)
            for (int k = 0; k < 3; k++) pal.push_back(static_cast<char>(c / 2));
        write("common/3DPAL.RGB", pal);
        write("common/CLEAR.RGB", colours(13, 10));
        write("common/OVERCAST.RGB", colours(13, 20));
        write("common/ABOVE.RGB", colours(13, 30));
        write("common/FOG.RGB", colours(20, 40));
        write("common/FOGDULL.RGB", colours(20, 50));
        // The reversed table makes an entry taken from the file (c gives 255 - c) differ from one
        // the loader patched.
        for (int c = 0; c < 256; c++) glass.push_back(static_cast<char>(255 - c));
        write("zone.wz/GLASS.CMP", glass);
        write("zone.wz/TERRAIN.RGB", colours(64, 60));
        write("zone.wz/TERRCOLS.BIN", {0, 0});
        world3d_setup_ptr = &rec;
        // The edge tests compare heights to the unit, so nothing may shift the cloud base and top
        // they set.
        view3d.cloud_offset = 0;
        view3d_set_params(view3d_default_params);
    }
    // The record pointer refers to a member of the fixture, so it must be cleared before the
    // fixture is destroyed. The two remap tables go back to identity so that later tests in the
    // same program draw with unchanged colours.
    void TearDown() override {
        world3d_setup_ptr = nullptr;
        pal_reset_for_tests();
        pal3d_reset_for_tests();
        for (int i = 0; i < 256; i++) pal3d_remap[i] = pal3d_glass[i] = static_cast<uint8_t>(i);
    }

    // The text is empty when no fatal error was raised. A failed ASSERT leaves only this helper,
    // so the test goes on and its own checks fail as well.
    void load() {
        ASSERT_EQ(fatal_text_of([] { pal3d_load(); }), "");
    }
    void set_grey(int c, int y) {
        pal_master[c * 3] = pal_master[c * 3 + 1] = pal_master[c * 3 + 2] = static_cast<uint8_t>(y);
    }
    // The view and the camera as a frame sets them up.
    void frame(int32_t cloud_layer, bool clouds, int32_t z, int32_t palette_mode = 0) {
        // Starting from the defaults keeps a setting from an earlier frame, such as the light
        // level, from leaking into this one.
        view3d_params p = view3d_default_params;
        p.cloud_layer = cloud_layer;
        p.palette_mode = palette_mode;
        p.flags = clouds ? VIEW_CLOUDS : 0;
        p.cloud_base = 0x300000;
        p.cloud_top = 0x500000;
        view3d_set_params(p);
        viewpoint cam = {0x8000000, 0x8000000, z, {}};
        // The braces above leave the matrix all zeros, which is no orientation, so it has to be
        // filled before the camera is set.
        matrix_identity(cam.m);
        view3d_set_camera(cam);
    }
    // Colour 155 is the first of the sky band and its green byte is the base given to colours(),
    // so 10, 20 or 30 names the sky file in use.
    int sky_file_base() const { return pal_master[155 * 3 + 1]; }
};

TEST_F(Pal3d, PaletteRampsAndBandsComeFromTheirFiles) {
    load();
    EXPECT_EQ(pal_master[60 * 3], 30);
    EXPECT_EQ(pal_master[223 * 3 + 2], 111);
    // The ramp alone would give colour 203 the value 101 in all three bytes, so the load must have
    // set this one itself.
    const uint8_t dusk[3] = {64, 64, 128};
    EXPECT_EQ(memcmp(pal_master + 203 * 3, dusk, 3), 0);
    // Without a cloud layer the clear fog; the sky band waits for the first frame.
    EXPECT_EQ(pal_master[135 * 3 + 1], 40);
    EXPECT_EQ(pal_master[154 * 3], 19);
    // The expected values fit start + level * (colour - start + 1) / 256, where start is the
    // darkest colour of the ramp. For colour 167 the start is 156: level 21 gives 252 / 256 = 0
    // and so 156, level 22 gives 264 / 256 = 1 and so 157.
    const struct {
        int colour, level, expected;
    } shades[] = {{2, 255, 2},     {4, 255, 4},     {4, 0, 2},      {4, 128, 3},
                  {8, 255, 8},     {8, 63, 5},      {8, 64, 6},     {16, 255, 16},
                  {16, 20, 5},     {70, 255, 70},   {64, 0, 64},    {155, 255, 155},
                  {156, 255, 156}, {167, 255, 167}, {167, 21, 156}, {167, 22, 157}};
    for (const auto& s : shades)
        EXPECT_EQ(shade_table[s.colour][s.level], s.expected) << s.colour << "/" << s.level;
}

TEST_F(Pal3d, FogBandFollowsTheCloudLayerOfTheCurrentView) {
    // The layer is set before the load because the load itself picks the fog file; no update runs
    // here.
    view3d_params p = view3d_default_params;
    p.cloud_layer = 2;
    view3d_set_params(p);
    load();
    EXPECT_EQ(pal_master[135 * 3 + 1], 50);
}

TEST_F(Pal3d, GlassIsTheTheatresTablePatchedForSkyAndTopColours) {
    load();
    // Colours 100, 154, 168 and 223 keep the file's 255 - c. The sky band steps down one colour
    // and stops at its first, so 156 gives 155 and 155 stays. From 224 up a colour maps to itself.
    const struct {
        int colour, expected;
    } cases[] = {{0, 255},   {100, 155}, {154, 101}, {155, 155}, {156, 155},
                 {167, 166}, {168, 87},  {223, 32},  {224, 224}, {255, 255}};
    for (const auto& c : cases) EXPECT_EQ(pal3d_glass[c.colour], c.expected) << c.colour;
}

TEST_F(Pal3d, RemapTables) {
    load();
    for (int c = 0; c < 256; c++) EXPECT_EQ(pal3d_remap_normal[c], c);
    const struct {
        int colour, expected;
    } plan[] = {{0, 2}, {10, 2}, {11, 202}, {12, 2}, {111, 200}, {134, 200}, {255, 2}};
    for (const auto& c : plan) EXPECT_EQ(pal3d_remap_map[c.colour], c.expected) << c.colour;

    // Luminances set on chosen colours, then the tables built again from them. Colour 71 is
    // the terrain's, so its file says the same.
    const struct {
        // After the offset for its range, a luminance is limited to 32..223 and becomes 208 + (v -
        // 32) / 12, one of sixteen greys. Colour 169 shows it: 100 - 24 = 76, then 44 / 12 = 3, so
        // 211. Colours 0, 1 and those from 192 give 0 whatever their luminance.
        int colour, luminance, expected;
    } mono[] = {
        {0, 200, 0},     {1, 200, 0},    {2, 0, 219},  // 0 + 90 is below 170
        {71, 200, 219},                                // 200 + 90 wraps to 34, raised to 170
        {50, 100, 221},                                // 190, then 208 + 158 / 12
        {136, 200, 222}, {140, 10, 208}, {150, 250, 223}, {155, 100, 223},  // 226 is limited to 223
        {168, 140, 208},                  // 140 + 126 wraps to 10, limited to 32
        {169, 100, 211}, {191, 10, 223},  // 10 - 24 wraps to 242, limited to 223
        {192, 200, 0},   {223, 200, 0},
    };
    pal_reset_for_tests();
    pal3d_reset_for_tests();
    // Colours 136, 140 and 150 lie in the fog band, yet their expected greys follow the luminance
    // written here and not the fog file's. The tables must therefore be built from the palette
    // before the fog is copied over it, but after the terrain.
    std::vector<char> pal(224 * 3, 0);
    for (const auto& m : mono)
        for (int k = 0; k < 3; k++) pal[m.colour * 3 + k] = static_cast<char>(m.luminance);
    write("common/3DPAL.RGB", pal);
    std::vector<char> terrain(64 * 3, 0);
    terrain[0] = terrain[1] = terrain[2] = static_cast<char>(200);
    write("zone.wz/TERRAIN.RGB", terrain);
    load();
    for (const auto& m : mono) {
        EXPECT_EQ(pal3d_remap_mono[m.colour], m.expected) << m.colour;
        EXPECT_EQ(pal3d_remap_sensor[m.colour], m.expected) << m.colour;
    }
}

TEST_F(Pal3d, MonochromeLuminanceIsRoundedNotTruncated) {
    // (44, 44, 43) weighs 43.89 and (44, 43, 44) 43.41: greys 209 and 208.
    std::vector<char> pal(224 * 3, 0);
    // Rounding gives 44 and 43, and the step to the next grey lies between them: (44 - 32) / 12 =
    // 1 but (43 - 32) / 12 = 0. Truncating would make both 43 and both greys 208.
    const char a[3] = {44, 44, 43}, b[3] = {44, 43, 44};
    memcpy(&pal[140 * 3], a, 3);
    memcpy(&pal[141 * 3], b, 3);
    write("common/3DPAL.RGB", pal);
    load();
    EXPECT_EQ(pal3d_remap_mono[140], 209);
    EXPECT_EQ(pal3d_remap_mono[141], 208);
}

TEST_F(Pal3d, EveryFileMustHaveItsExactSize) {
    const struct {
        const char* file;
        size_t size;
    } files[] = {{"common/3DPAL.RGB", 672}, {"common/CLEAR.RGB", 39}, {"common/OVERCAST.RGB", 39},
                 {"common/ABOVE.RGB", 39},  {"common/FOG.RGB", 60},   {"common/FOGDULL.RGB", 60},
                 {"zone.wz/GLASS.CMP", 256}};
    for (const auto& f : files) {
        // One byte short, one byte over and empty: a longer file is refused too, not cut to size.
        for (size_t size : {f.size - 1, f.size + 1, size_t(0)}) {
            SetUp();
            write(f.file, std::vector<char>(size, 1));
            std::string text = fatal_text_of([] { pal3d_load(); });
            std::string name = f.file;
            // The error text carries the path as the loader joins it from the record's directory,
            // which ends in a backslash.
            name.replace(name.find('/'), 1, "\\");
            EXPECT_NE(text.find(name), std::string::npos) << f.file << " " << size << ": " << text;
        }
    }
    // Glass refused whole: the table is not half replaced.
    SetUp();
    // Filled with sevens, so a table copied before the size check would show 7 at its first entry.
    write("zone.wz/GLASS.CMP", std::vector<char>(255, 7));
    fatal_text_of([] { pal3d_load(); });
    EXPECT_NE(pal3d_glass[0], 7);
}

TEST_F(Pal3d, SkySetByLayerCloudsAndCameraPlace) {
    load();
    const int CLEAR = 10, OVERCAST = 20, ABOVE = 30;
    // Base 0x300000, top 0x500000.
    const struct {
        // The top itself counts as above: 0x500000 already gives ABOVE. Without the cloud flag,
        // layers 2 and 3 stay OVERCAST at any height tried, while layer 1 still changes to ABOVE.
        // The rows run on one load, so going back from ABOVE is tested as well.
        int32_t layer;
        bool clouds;
        int32_t z;
        int expected;
    } cases[] = {
        {0, false, 0x100000, CLEAR},    {0, false, 0x600000, CLEAR},
        {0, true, 0x100000, CLEAR},     {0, true, 0x400000, CLEAR},
        {0, true, 0x500000, ABOVE},     {0, true, 0x600000, ABOVE},
        {1, false, 0x100000, OVERCAST}, {2, false, 0x100000, OVERCAST},
        {2, false, 0x600000, OVERCAST}, {3, false, 0x600000, OVERCAST},
        {2, true, 0x400000, OVERCAST},  {2, true, 0x600000, ABOVE},
        {1, false, 0x1000000, ABOVE},
    };
    for (const auto& c : cases) {
        // Layer 1 puts the layer at 13000..15000 ft whatever the record says.
        frame(c.layer, c.clouds, c.z);
        pal3d_update();
        EXPECT_EQ(sky_file_base(), c.expected) << c.layer << " " << c.clouds << " " << c.z;
        // The last colour of the band has red 12 in each sky file, which shows that the copy
        // reaches its end.
        EXPECT_EQ(pal_master[167 * 3], 12);
    }
}

TEST_F(Pal3d, CloudFadeAtTheBandEdges) {
    load();
    const int32_t base = 0x300000, top = 0x500000;
    // Below the base the level is the height above base - 0x1ffff, shifted by 14. One unit under
    // the base that is 0x1fffe << 14; a full 0x20000 << 14 would not fit in an int32_t. Layer 2
    // halves this and adds 0x40000000. In the last 0xffff units under the top the target turns to
    // 255 and the shift is 15, and above the top the level falls back to 0 over 0x1ffff units.
    const struct {
        int32_t layer;
        int32_t z;
        int32_t level;
        int colour;  // the fade's target byte
    } cases[] = {
        {0, base - 0x20000, 0, 187},
        {0, base - 0x1ffff, 0, 187},
        {0, base - 0x1fffe, 1 << 14, 187},
        {0, base - 1, 0x1fffe << 14, 187},
        {2, base - 0x200000, 0x40000000, 187},
        {2, base - 1, (0x1fffe << 14) / 2 + 0x40000000, 187},
        {3, base - 0x200000, 0x70000000, 187},
        {0, base, PAL_LEVEL_FULL, 187},
        {0, top - 0x10000, PAL_LEVEL_FULL, 187},
        {0, top - 0xffff, 0, 255},
        {0, top - 1, 0xfffe << 15, 255},
        {0, top, 0x1ffff << 14, 255},
        {0, top + 0x1ffff, 0, 255},
        {0, top + 0x20000, 0, 255},
    };
    for (const auto& c : cases) {
        frame(c.layer, true, c.z);
        pal3d_update();
        EXPECT_EQ(pal3d_state.fade->level, c.level) << c.layer << " " << std::hex << c.z;
        EXPECT_EQ(pal3d_state.fade->red, c.colour << 16) << std::hex << c.z;
    }
    // Clouds off and no layer: nothing, whatever the height.
    frame(0, false, top - 1);
    pal3d_update();
    EXPECT_EQ(pal3d_state.fade->level, 0);
    // Being inside the layer is noted even though the fade is off.
    EXPECT_EQ(pal3d_state.in_cloud, 1);
}

TEST_F(Pal3d, LeavingTheLayerCopiesTheSkySetAgain) {
    load();
    frame(2, true, 0x400000);  // inside
    pal3d_update();
    EXPECT_EQ(pal3d_state.in_cloud, 1);
    EXPECT_EQ(sky_file_base(), 20);
    // Something else wrote the band meanwhile. Below the layer the choice is the same, but
    // leaving the layer copies it again.
    pal_master[155 * 3 + 1] = 99;
    frame(2, true, 0x100000);
    pal3d_update();
    EXPECT_EQ(pal3d_state.in_cloud, 0);
    EXPECT_EQ(sky_file_base(), 20);
    // Otherwise an unchanged choice copies nothing.
    pal_master[155 * 3 + 1] = 99;
    // The view has not changed since the last update, so the 99, which is no file's base, must
    // survive.
    pal3d_update();
    EXPECT_EQ(sky_file_base(), 99);
}

TEST_F(Pal3d, GlareLastsExactlyOneFrame) {
    load();
    frame(0, false, 0x100000);
    pal3d_glare_request = 0x30000000;
    pal3d_update();
    EXPECT_EQ(pal3d_state.glare->level, 0x30000000);
    EXPECT_EQ(pal3d_glare_request, 0);
    // No new request was made, and the first update used up the old one, so the level drops to 0.
    pal3d_update();
    EXPECT_EQ(pal3d_state.glare->level, 0);
}

TEST_F(Pal3d, PaletteModesChooseRemapTintAndNight) {
    load();
    const struct {
        // The last row goes back to mode 0 to show that the monochrome table and the tint are
        // undone, not just set.
        int32_t mode;
        bool mono;
        int32_t tint, night;
    } cases[] = {{0, false, 0, 0x20000000},
                 {1, false, 1, 0},
                 {2, true, 0, 0x20000000},
                 {0, false, 0, 0x20000000}};
    for (const auto& c : cases) {
        view3d_params p = view3d_default_params;
        p.palette_mode = c.mode;
        p.light_level = 0x20000000;
        view3d_set_params(p);
        // Choosing the table and setting the levels are separate calls, and the update alone is
        // not what the table check relies on.
        pal3d_select_remap();
        pal3d_update();
        EXPECT_EQ(memcmp(pal3d_remap, c.mono ? pal3d_remap_mono : pal3d_remap_normal, 256), 0)
            << c.mode;
        EXPECT_EQ(pal3d_state.tint->level, c.tint) << c.mode;
        EXPECT_EQ(pal3d_state.night->level, c.night) << c.mode;
    }
    // The tint keeps green and blue.
    EXPECT_EQ(pal3d_state.tint->red, 0);
    EXPECT_NE(pal3d_state.tint->green, 0);
    EXPECT_NE(pal3d_state.tint->blue, 0);
}

// Each setter moves its own effect alone, as the frame's end would, and leaves the sky set and
// the cloud fade where they were.
TEST_F(Pal3d, EachLevelSetterMovesOneEffect) {
    load();
    constexpr int32_t KEEP = 0x7654321;
    const struct {
        const char* name;
        void (*set)();
        int32_t mode, tint, night, glare, request_after;
    } cases[] = {
        {"tint, normal", pal3d_set_tint_level, 0, 0, KEEP, KEEP, 0x30000000},
        {"tint, night vision", pal3d_set_tint_level, 1, 1, KEEP, KEEP, 0x30000000},
        {"night, normal", pal3d_set_night_level, 0, KEEP, 0x20000000, KEEP, 0x30000000},
        {"night, night vision", pal3d_set_night_level, 1, KEEP, 0, KEEP, 0x30000000},
        {"glare", pal3d_set_glare_level, 1, KEEP, KEEP, 0x30000000, 0},
    };
    for (const auto& c : cases) {
        view3d_params p = view3d_default_params;
        p.palette_mode = c.mode;
        p.light_level = 0x20000000;
        view3d_set_params(p);
        // All four effects start from a value that no setter produces, so any effect a setter
        // touches by mistake shows up.
        for (pal_effect* e :
             {pal3d_state.tint, pal3d_state.night, pal3d_state.glare, pal3d_state.fade})
            pal_effect_set_level(e, KEEP, 0);
        int32_t sky = pal3d_state.sky_set;
        // The request is pending in every row, but only the glare setter may use it up.
        pal3d_glare_request = 0x30000000;
        c.set();
        EXPECT_EQ(pal3d_state.tint->level, c.tint) << c.name;
        EXPECT_EQ(pal3d_state.night->level, c.night) << c.name;
        EXPECT_EQ(pal3d_state.glare->level, c.glare) << c.name;
        EXPECT_EQ(pal3d_state.fade->level, KEEP) << c.name;
        EXPECT_EQ(pal3d_glare_request, c.request_after) << c.name;
        EXPECT_EQ(pal3d_state.sky_set, sky) << c.name;
    }
}

TEST_F(Pal3d, EffectsAreMadeOnceInTheirOrderAndClearedInPlace) {
    load();
    pal_effect* made[4] = {pal3d_state.tint, pal3d_state.night, pal3d_state.glare,
                           pal3d_state.fade};
    const int32_t orders[4] = {4000, 3000, 2000, 1000};
    // All start at colour 2, so 190 colours reach 191, while the night effect's 166 stop at 167,
    // the end of the sky band.
    const int32_t counts[4] = {190, 166, 190, 190};
    for (int i = 0; i < 4; i++) {
        ASSERT_NE(made[i], nullptr);
        EXPECT_EQ(made[i]->order, orders[i]);
        EXPECT_EQ(made[i]->first, 2);
        EXPECT_EQ(made[i]->count, counts[i]);
    }
    view3d_params p = view3d_default_params;
    p.light_level = 0x10000000;
    view3d_set_params(p);
    // Gives the glare a level other than 0, so that the clearing below has something to clear.
    pal3d_glare_request = 5;
    pal3d_update();
    // A second load must keep the effects and their levels: the night effect is the same object
    // and still at 0x10000000.
    load();
    EXPECT_EQ(pal3d_state.night, made[1]);
    EXPECT_EQ(pal3d_state.night->level, 0x10000000);
    pal3d_clear_effects();
    pal_effect* now[4] = {pal3d_state.tint, pal3d_state.night, pal3d_state.glare, pal3d_state.fade};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(now[i], made[i]);
        EXPECT_EQ(now[i]->level, 0);
    }
}

}  // namespace
