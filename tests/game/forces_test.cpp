/*
 * Checks the difficulty setting forces_type and the functions that turn it into delays,
 * percentages and a divisor. The setting runs from -2 to 9 and selects a table row;
 * forces_set_type and the reading of the prefs file both clamp into that range, so the readers
 * themselves only assert it. The setting is global, and the fixture puts it back to 0 after each
 * test.
 */
#include "game/core/forces.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "game/startup.h"
#include "library/config/prefs.h"
#include "support/temp_dir.h"

namespace {

struct Forces : ::testing::Test {
    void TearDown() override { forces_type = 0; }
};

}  // namespace

TEST_F(Forces, RowsOfEveryReader) {
    struct row {
        int32_t type;
        int32_t fire_delay, damage, attention, decoy, reload, skill, hit_divisor;
    } rows[] = {
        {-2, 1400, 40, 40, 110, 118, 55, 12},
        {0, 1000, 60, 55, 90, 114, 65, 10},
        {4, 400, 80, 75, 40, 106, 85, 6},
        {5, 500, 85, 80, 35, 104, 90, 5},  // a longer delay than row 4
        {9, 0, 110, 120, 15, 80, 120, 1},
    };
    for (const row& r : rows) {
        // Written directly and not through the setter, so a wrong clamp cannot hide a wrong row.
        forces_type = r.type;
        EXPECT_EQ(forces_fire_delay(), r.fire_delay) << r.type;
        EXPECT_EQ(forces_damage_percent(), r.damage) << r.type;
        EXPECT_EQ(forces_attention_percent(), r.attention) << r.type;
        EXPECT_EQ(forces_decoy_interval(), r.decoy) << r.type;
        EXPECT_EQ(forces_reload_percent(), r.reload) << r.type;
        EXPECT_EQ(forces_skill_percent(), r.skill) << r.type;
        EXPECT_EQ(forces_hit_divisor(), r.hit_divisor) << r.type;
    }
}

TEST_F(Forces, SettingClampsIntoTheTable) {
    struct row {
        int32_t set, kept;
    } rows[] = {{-3, -2}, {INT32_MIN, -2}, {-2, -2}, {9, 9}, {10, 9}, {INT32_MAX, 9}, {3, 3}};
    for (const row& r : rows) {
        forces_set_type(r.set);
        EXPECT_EQ(forces_type, r.kept) << r.set;
        // Whatever was asked for, the divisor stays at 1 or more, so a division by it cannot fail.
        EXPECT_GE(forces_hit_divisor(), 1) << r.set;
    }
}

TEST_F(Forces, AnEditedPrefsFileIsClampedWhenRead) {
    struct row {
        const char* line;
        int32_t kept;
    } rows[] = {{"Forces Type=57\n", 9}, {"Forces Type=-40\n", -2}, {"Forces Type=6\n", 6}};
    for (const row& r : rows) {
        temp_dir dir{true};
        std::ofstream(dir.path / "prefs.cfg") << r.line;
        prefs_load("prefs.cfg");
        // Set to 0 between the two calls, so the value checked below must have come from
        // prefs_load_all.
        forces_type = 0;
        prefs_load_all();
        EXPECT_EQ(forces_type, r.kept) << r.line;
        // Lets go of the file's contents before dir goes out of scope, so the next row starts from
        // its own file.
        prefs_load(nullptr);
    }
}

#ifndef NDEBUG
TEST_F(Forces, ReadersAssertTheRangeInADebugBuild) {
    // In this style the child process runs the test program again from its start, which does not
    // depend on what other threads were doing at the fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            forces_type = 10;
            forces_fire_delay();
        },
        "forces_type");
}
#endif
