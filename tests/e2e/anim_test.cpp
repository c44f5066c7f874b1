// The ANIM player on a headless display: whole films of every frame kind written into the demo
// data's folder, and the demo's own campaign title cards.
#include "library/animplay/anim.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/menus/campaign.h"
#include "library/graphics/display.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/system/timer.h"
#include "platform/headless/headless_backend.h"
#include "support/anim_scenes.h"
#include "support/run_vyr.h"

namespace {

struct image {
    std::vector<uint8_t> pixels;
    uint8_t palette[768];
};
std::vector<image> images;

// Keeps each new image once, with the last palette it was shown with.
void record(const platform::headless_frame& f) {
    if (f.pixels == std::vector<uint8_t>(f.pixels.size(), 0)) return;
    if (images.empty() || images.back().pixels != f.pixels) images.push_back({f.pixels, {}});
    memcpy(images.back().palette, f.palette, 768);
}

struct DemoAnimations : ::testing::Test {
    vyr_fixture data;
    std::filesystem::path previous = std::filesystem::current_path();
    void SetUp() override {
        ASSERT_FALSE(data.data.empty());
        for (auto& [name, film] : {std::pair{"kinds.q3", anim_scenes::anim_every_frame_kind()},
                                   std::pair{"long.q3", anim_scenes::anim_forty_frames()}}) {
            std::ofstream out(data.data / "anims" / name, std::ios::binary);
            out.write(reinterpret_cast<const char*>(film.data()),
                      static_cast<std::streamsize>(film.size()));
            ASSERT_TRUE(out.good());
        }
        std::filesystem::current_path(data.data);
        timer_set_virtual(true, nullptr);
        timer_start();
        display_reset_for_tests();
        screen_reset_for_tests();
        pal_reset_for_tests();
        ASSERT_EQ(ddraw_create(), 1);
        images.clear();
        platform::headless_set_present_hook(record);
    }
    void TearDown() override {
        platform::headless_set_present_hook(nullptr);
        timer_stop();
        timer_set_virtual(false, nullptr);
        std::filesystem::current_path(previous);
    }
};

}  // namespace

TEST_F(DemoAnimations, EveryFrameKindShowsAndThePaletteOnlyFrameDoesNot) {
    EXPECT_EQ(anim_play("ANIMS\\KINDS.Q3"), 0);
    ASSERT_EQ(images.size(), 3u);  // raw, change mask, blocks; the last frame has no image
    const std::vector<uint8_t>& land = images[0].pixels;
    const std::vector<uint8_t>& flying = images[1].pixels;
    const std::vector<uint8_t>& blocks = images[2].pixels;
    ASSERT_EQ(land.size(), 320u * 200u);
    int changed = 0;
    for (size_t i = 0; i < land.size(); i++)
        if (flying[i] != land[i]) {
            EXPECT_EQ(flying[i], 1) << "only the aircraft is drawn in";
            changed++;
        }
    EXPECT_GT(changed, 50);
    for (size_t i = 0; i < 104 * 320; i++)
        ASSERT_EQ(blocks[i], flying[i]) << "unchanged blocks at " << i;
    EXPECT_NE(std::vector<uint8_t>(blocks.begin() + 104 * 320, blocks.end()),
              std::vector<uint8_t>(flying.begin() + 104 * 320, flying.end()));
    // The sun's colours from the block frame's run list, not the dusk of the last frame.
    EXPECT_EQ(images[2].palette[200 * 3], 63 * 4);
    EXPECT_EQ(images[2].palette[200 * 3 + 1], 50 * 4);
    EXPECT_NE(images[2].palette[16 * 3], (30) * 4);
}

TEST_F(DemoAnimations, TheLongAnimationShowsEveryFrameWithItsOwnPalette) {
    EXPECT_EQ(anim_play("anims\\long.q3"), 0);
    ASSERT_EQ(images.size(), 40u);
    for (int i = 0; i < 40; i++) {
        const image& im = images[static_cast<size_t>(i)];
        for (int y : {0, 99, 199}) {
            EXPECT_EQ(im.pixels[static_cast<size_t>(y) * 320 + 8 * i], 255) << "frame " << i;
            EXPECT_EQ(im.pixels[static_cast<size_t>(y) * 320 + 8 * i + 7], 255) << "frame " << i;
        }
        EXPECT_EQ(im.palette[255 * 3], 4 * i) << "frame " << i;
    }
}

// Every campaign level from 3 to 10 of each war zone has a card: one picture, held, whose title
// stands out of the background in its own colours.
TEST_F(DemoAnimations, EachCampaignLevelsCardShowsItsTitle) {
    for (const auto& zone : campaign_anims)
        for (const char* card : zone) {
            images.clear();
            EXPECT_EQ(anim_play((std::string("anims\\") + card + ".q3").c_str()), 0) << card;
            ASSERT_EQ(images.size(), 1u) << card;
            int title = 0;
            for (uint8_t p : images[0].pixels) title += p == 200;
            EXPECT_GT(title, 500) << card;
            EXPECT_EQ(images[0].palette[200 * 3], 63 * 4) << card;
        }
}
