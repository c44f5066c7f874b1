// What a player sees at start-up: the start-up lines, then the intro pictures.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "library/graphics/font.h"
#include "library/graphics/picture.h"
#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

struct picture {
    std::vector<uint8_t> pixels;
    uint8_t palette[768];
};

picture decode(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    picture p{};
    p.pixels.resize(640 * 480);
    uint8_t* px = p.pixels.data();
    EXPECT_EQ(
        picture_decode(file.data(), file.size(), &px, 640, 480, 0, p.palette, nullptr, nullptr), 1)
        << path;
    return p;
}

}  // namespace

TEST(Graphics, TheDumpedFramesShowTheStartupLinesAndTheIntroPictures) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    auto dump = f.dir.path / "frames";
    std::filesystem::create_directories(dump);
    // One Space once the loader has faded in: it ends the loader and cuts the logo short after
    // its fade-in; the title holds until 4 s after the logo came.
    auto script =
        f.write("script.txt", "500 key 0x39 down\n505 key 0x39 up\n" + script_end_flight(2300) + script_ctrl_q(2400));
    vyr_run r = f.run("VYR_SCRIPT=" + script.string() + " VYR_DUMP=" + dump.string());
    ASSERT_EQ(r.status, 16) << r.stderr_text;

    std::vector<std::filesystem::path> frames;
    for (const auto& e : std::filesystem::directory_iterator(dump)) frames.push_back(e.path());
    std::sort(frames.begin(), frames.end());
    ASSERT_FALSE(frames.empty());

    // The start-up window's last picture holds every line, in the 5 x 9 font.
    const char* lines[] = {"", "Vyr - combat flight simulator"};
    std::vector<uint8_t> want(320 * 200, 0);
    png_frame last_text;
    for (const auto& p : frames) {
        png_frame fr;
        ASSERT_TRUE(png_read_indexed(p, fr)) << p;
        if (fr.width == 320 && fr.height == 200) last_text = fr;
    }
    ASSERT_EQ(last_text.width, 320);
    font_5x9_text_into(want.data(), 320, 200, 320, 6, 14, lines[1], 1);
    for (int y = 14; y < 24; y++)
        for (int x = 6; x < 200; x++)
            ASSERT_EQ(last_text.pixels[y * 320 + x], want[y * 320 + x]) << x << "," << y;
    EXPECT_EQ(last_text.palette[0], 255);
    EXPECT_EQ(last_text.palette[3], 0);

    // Each intro picture is shown whole at its own palette at least once.
    for (const char* name : {"loader.lbm", "qz.lbm", "title.lbm"}) {
        picture pic = decode(f.data / "menuscrn" / name);
        bool seen = false;
        for (const auto& p : frames) {
            png_frame fr;
            if (!png_read_indexed(p, fr) || fr.width != 640) continue;
            if (fr.pixels == pic.pixels && fr.palette.size() == 768 &&
                !memcmp(fr.palette.data(), pic.palette, 768)) {
                seen = true;
                break;
            }
        }
        EXPECT_TRUE(seen) << name;
    }
}
