// Focus, the ways out of the program, and the SDL backend's start-up frames and missing sound.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/png_read.h"
#include "support/run_vyr.h"

namespace {

// Alt held into a task switch: the regain releases it, so Space still skips and Ctrl+Q quits.
TEST(Leaving, RegainedFocusReleasesTheAltOfTheTaskSwitch) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    auto log = f.dir.path / "events.log";
    auto script = f.write("alt.txt", "60 key 0x38 down\n70 focus lost\n90 focus gained\n" +
                                         script_skip_intro(100, 1200) + script_end_flight(1300) + script_ctrl_q(1400));
    vyr_run r = f.run("VYR_SCRIPT=" + script.string() + " VYR_EVENT_LOG=" + log.string(), "", 20);
    EXPECT_EQ(r.status, 16) << r.stderr_text;
    // The release of Alt (0x38 + 0x80), posted with no modifier left held.
    EXPECT_NE(text_of(log).find(" 1 184 0 0 "), std::string::npos);
}

TEST(Leaving, AScriptWithoutQuitEndsAfterItsTimeOut) {
    vyr_fixture f;
    auto script = f.write("noquit.txt", "100 key 0x39 down\n105 key 0x39 up\n");
    vyr_run r = f.run("VYR_SCRIPT=" + script.string() + " VYR_SCRIPT_TIMEOUT=5", "", 30);
    EXPECT_EQ(r.status, 124) << r.stderr_text;
    EXPECT_TRUE(std::filesystem::exists(f.data / "prefs.cfg"));
}

TEST(Leaving, SignalsEndTheProgramThroughTheQuitPath) {
    struct row {
        const char* signal;
        int status;
        int after_s;
    } rows[] = {{"INT", 130, 1}, {"TERM", 143, 1}, {"TERM", 143, 8}};  // in the intro and after it
    for (const row& r : rows) {
        vyr_fixture f;
        auto sh = f.write("signal.sh", "cd '" + f.data.string() + "'\nVYR_VIDEO=headless " + VYR_BINARY +
                                           " >/dev/null 2>&1 & p=$!\nsleep " + std::to_string(r.after_s) +
                                           "\nkill -" + r.signal + " $p\nwait $p\n");
        int raw = std::system(("timeout 30 sh '" + sh.string() + "'").c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), r.status) << r.signal << " after " << r.after_s << " s";
        EXPECT_TRUE(std::filesystem::exists(f.data / "prefs.cfg")) << r.signal;
    }
}

// The clock stands still while the focus is away, but a signal still ends the program at once.
TEST(Leaving, SignalsEndTheProgramWithoutTheFocus) {
    struct row {
        const char* where;
        std::string script;
    } rows[] = {
        {"in the intro", "100 focus lost\n"},
        {"on the Main screen", script_skip_intro(100, 700) + "900 focus lost\n"},
    };
    for (const row& r : rows) {
        vyr_fixture f;
        ASSERT_FALSE(f.data.empty());
        auto script = f.write("focus.txt", r.script);
        auto took = f.dir.path / "took.txt";
        // The signal comes well after the focus went; the time from it to the end is measured.
        auto sh = f.write("signal.sh", "cd '" + f.data.string() + "'\nVYR_VIDEO=headless VYR_SCRIPT='" +
                                           script.string() + "' " + VYR_BINARY +
                                           " >/dev/null 2>&1 & p=$!\nsleep 6\n"
                                           "a=$(date +%s%N)\nkill -TERM $p\nwait $p\ns=$?\n"
                                           "echo $((($(date +%s%N) - a) / 1000000)) >'" +
                                           took.string() + "'\nexit $s\n");
        int raw = std::system(("timeout 30 sh '" + sh.string() + "'").c_str());
        ASSERT_TRUE(WIFEXITED(raw)) << r.where;
        EXPECT_EQ(WEXITSTATUS(raw), 143) << r.where;
        EXPECT_LT(std::stoi("0" + text_of(took)), 1000) << r.where << ": ms from the signal to the end";
        EXPECT_TRUE(std::filesystem::exists(f.data / "prefs.cfg")) << r.where;
    }
}

TEST(Leaving, SdlDumpsTheStartupWindowAndSaysOnceThatThereIsNoSound) {
    vyr_fixture f;
    auto dump = f.dir.path / "frames";
    std::filesystem::create_directories(dump);
    vyr_run r = f.run("VYR_VIDEO=sdl SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=alsa VYR_DUMP=" + dump.string(), "", 2);
    png_frame first;
    ASSERT_TRUE(png_read_indexed(dump / "frame000000.png", first));
    EXPECT_EQ(first.width, 320);
    EXPECT_EQ(first.height, 200);
    EXPECT_EQ(r.stderr_text.find("ALSA lib"), std::string::npos) << r.stderr_text;
    size_t lines = 0;
    for (size_t at = 0; (at = r.stderr_text.find("SDL audio", at)) != std::string::npos; at++) lines++;
    EXPECT_LE(lines, 1u) << r.stderr_text;
}

}  // namespace
