// The soldiers' movement files of the demo data: all 74 ship, in each of the three formats,
// and each reads as the game reads it.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "game/drone/manmanip.h"
#include "support/movement_text.h"
#include "support/demo_data.h"
#include "support/temp_dir.h"

namespace {

TEST(MovementFiles, TheDemoDataShipsAllSeventyFourAndEachReads) {
    temp_dir dir{true};
    std::filesystem::path frames;
    ASSERT_TRUE(demo_data_enter(dir.path, frames));
    int formats[3] = {0, 0, 0};
    for (int i = 0; i < MOVEMENT_FILES; i++) {
        std::string name = movement_names[i];
        for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
        std::ifstream in(dir.path / "3DDATA" / (name + ".ROT"), std::ios::binary);
        ASSERT_TRUE(in) << name;
        std::string text((std::istreambuf_iterator<char>(in)), {});
        movement_file f = movement_parsed(text);
        formats[text[0] == 'G' ? 0 : text[0] == 'H' ? 1 : 2]++;
        // The holds keep the aim as their time: a sweep over 10 s (the guns' over 1 s).
        if (name == "SHOOTUP" || name == "KNEELUP" || name == "R_SU" || name == "R_KU" ||
            name == "S_SU") {
            EXPECT_EQ(f.cycle, 10000) << name;
        }
        if (name == "DSHK" || name == "HMG") {
            EXPECT_EQ(f.cycle, 1000) << name;
        }
        if (name.rfind("DIE_", 0) == 0 || name == "WAVE" || name == "GET_IN") {
            EXPECT_EQ(f.kind, 'I') << name;
        }
    }
    for (int n : formats) EXPECT_GT(n, 0) << "each format ships";
}

}  // namespace
