// The virtual clock as the end-to-end tests use it: a scripted run repeats itself exactly.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace {

struct logged_event {
    int now, type, a, b, c, time;
};

std::vector<logged_event> read_log(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::vector<logged_event> out;
    logged_event e;
    while (in >> e.now >> e.type >> e.a >> e.b >> e.c >> e.time) out.push_back(e);
    return out;
}

TEST(VirtualClock, AScriptedRunGivesTheSameEventLogTwice) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    // Without the intro pictures, which would take the input of the first seconds.
    for (const char* name : {"loader.lbm", "qz.lbm", "title.lbm"})
        std::filesystem::remove(f.data / "menuscrn" / name);
    // Space typed at 1 s, the focus lost for 2 s from 2 s on, Shift+A at 5 s, then the flight
    // ended and Ctrl+Q.
    auto script =
        f.write("script.txt",
                "200 key 0x39 down\n203 key 0x39 up\n"
                "400 focus lost\n800 focus gained\n"
                "1000 key 0x2a down\n1001 key 0x1e down\n1002 key 0x1e up\n1003 key 0x2a up\n" +
                    script_end_flight(1200) + script_ctrl_q(1300));
    std::string logs[2];
    for (int run = 0; run < 2; run++) {
        // Both runs start alike: the first writes the sample cache, which the next would read.
        std::filesystem::remove(f.data / "sound" / "maximal.blk");
        auto log = f.dir.path / ("events" + std::to_string(run) + ".txt");
        vyr_run r = f.run("VYR_SCRIPT=" + script.string() + " VYR_EVENT_LOG=" + log.string());
        ASSERT_EQ(r.status, 16) << r.stderr_text;
        logs[run] = text_of(log);
    }
    ASSERT_FALSE(logs[0].empty());
    EXPECT_EQ(logs[0], logs[1]);

    std::vector<logged_event> events = read_log(f.dir.path / "events0.txt");
    auto find_key = [&](int code) -> const logged_event* {
        for (const logged_event& e : events)
            if (e.type == 1 && e.a == code) return &e;
        return nullptr;
    };
    const logged_event* space = find_key(0x39);
    ASSERT_NE(space, nullptr);
    EXPECT_EQ(space->b, ' ');
    EXPECT_EQ(space->now, 200) << "the line is applied before the threads run on";
    const logged_event* a = find_key(0x401E);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->b, 'A');
    // The clock stood still while the focus was away: 400 units of script time are missing.
    // Lines at odd times wait for the next whole tick.
    EXPECT_EQ(a->now, 1002 - 400);
    const logged_event* quit = find_key(0x2010);
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->now, 1202 - 400);

    int last_tick = 0;
    for (const logged_event& e : events) {
        EXPECT_GE(e.now, 0);
        if (e.type == 5) {
            EXPECT_GT(e.time, last_tick) << "timer events come in order";
            last_tick = e.time;
        }
    }
    EXPECT_GT(last_tick, 0);
}


// Shift+Tab in flight: 16 times the time, said in the box at the top left, which must read
// against the world: dark letters on a light box.
TEST(TimeAcceleration, TheBoxSaysSixteenTimesInDarkLettersOnLight) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    std::string s = script_to_flight();
    s += "1000 key 0x2a down\n" + script_press(1001, "0x0f") + "1010 key 0x2a up\n";
    vyr_run r = f.run_clear_sky(s + script_end_flight(1300) + script_ctrl_q(1600));
    ASSERT_EQ(r.status, 16) << r.stderr_text;
    std::vector<std::filesystem::path> names = frame_names(f.frames());
    size_t first = first_flight_frame(names);
    ASSERT_GT(first, 0u);
    png_frame p;
    ASSERT_TRUE(png_read_indexed(names[std::min(flight_frame_at(first, 1150), names.size() - 1)], p));
    int light = 0, dark = 0;
    for (int y = 15; y < 26; y++)
        for (int x = 15; x < 34; x++) {
            rgb c = colour_at(p, x, y);
            light += c.r + c.g + c.b > 540;
            dark += c.r + c.g + c.b < 120;
        }
    EXPECT_GT(light, 60) << "the box";
    EXPECT_GT(dark, 15) << "the letters";
}

}  // namespace
