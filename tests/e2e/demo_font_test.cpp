// The front end's font as the demo data draws it: the labels that the screens give a box of a
// fixed width fit in it, and no two letters run into each other.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/menus/fonts.h"
#include "library/graphics/font.h"
#include "library/graphics/picture.h"
#include "library/system/memory.h"
#include "support/demo_data.h"
#include "support/temp_dir.h"

namespace {

TEST(DemoFont, TheScreensLabelsFitTheirBoxes) {
    temp_dir dir{true};
    std::filesystem::path frames;
    ASSERT_TRUE(demo_data_enter(dir.path, frames));
    font_load();
    font_select(&front_menu_font);
    const struct {
        const char* where;
        int width;  // of the text box the label stands in
        std::vector<const char*> labels;
    } boxes[] = {
        {"the log screen's career headings", 115,
         {"Status:", "Total time:", "Combat time:", "Total missions:", "Outstanding missions:",
          "Successful missions:", "Failed missions:", "Current Campaign:", "Campaigns Won:",
          "Enemy aircraft kills:", "Enemy ground kills:", "Friendly kills:", "Aircraft lost:"}},
        {"the preferences' devices", 120,
         {"Keyboard", "Joystick", "Thrustmaster FCS", "Flightstick Pro", "Virtual Pilot Pro",
          "Pedals", "Throttle Stick"}},
        {"the log screen's career values", 155, {"Israel level 10", "Cyprus, Korea, Israel"}},
    };
    for (const auto& box : boxes)
        for (const char* label : box.labels)
            EXPECT_LE(font_string_width(label), box.width) << label << " in " << box.where;
    // The glyphs are drawn from their cell's left edge and advance by their ink: a letter's
    // first column is blank, so that it never runs into the one before it.
    uint8_t* sheet = nullptr;
    int32_t w = 0, h = 0;
    ASSERT_TRUE(load_picture("fonts\\11x15.lbm", &sheet, &w, &h, 0, nullptr) && sheet);
    for (int c = 33; c < 127; c++) {
        int gx = (17 * c) % 544, gy = 17 * (c / 32), ink = 0;
        for (int y = 0; y < 16; y++) {
            EXPECT_LE(sheet[static_cast<size_t>(gy + y) * w + gx], 1) << static_cast<char>(c);
            for (int x = 1; x < 16; x++) ink += sheet[static_cast<size_t>(gy + y) * w + gx + x] > 1;
        }
        EXPECT_GT(ink, 0) << static_cast<char>(c);
    }
    MEM_FREE(sheet);
}

// The rows of a button picture that hold its label: those whose inside, within the bevel,
// differs anywhere from the face colour (the picture's most common one).
int label_rows(const char* file) {
    uint8_t* px = nullptr;
    int32_t w = 0, h = 0;
    if (!load_picture(file, &px, &w, &h, 0, nullptr) || !px) return -1;
    int count[256] = {};
    for (int32_t i = 0; i < w * h; i++) count[px[i]]++;
    int face = 0;
    for (int c = 1; c < 256; c++) face = count[c] > count[face] ? c : face;
    int rows = 0;
    for (int32_t y = 3; y < h - 3; y++) {
        bool ink = false;
        for (int32_t x = 3; x < w - 3; x++) ink = ink || px[static_cast<size_t>(y) * w + x] != face;
        rows += ink;
    }
    MEM_FREE(px);
    return rows;
}

// The Missions Select screen's two training toggles side by side: their labels in one size.
TEST(DemoFont, TheTrainingTogglesLabelsAreOneSize) {
    temp_dir dir{true};
    std::filesystem::path frames;
    ASSERT_TRUE(demo_data_enter(dir.path, frames));
    int crash = label_rows("menuscrn\\tr_nocr1.bbm"), arms = label_rows("menuscrn\\tr_free1.bbm");
    EXPECT_GT(crash, 9);
    EXPECT_EQ(arms, crash);
}

}  // namespace
