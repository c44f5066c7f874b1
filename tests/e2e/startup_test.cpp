// The program as a player starts it: headless, on the demo data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/run_vyr.h"

TEST(Startup, CtrlQEndsWithSixteenAndWritesPrefs) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    auto script = f.write("quit.txt", script_to_flight() + script_end_flight(1300) + script_ctrl_q(1400));
    vyr_run r = f.run("VYR_SCRIPT=" + script.string());
    EXPECT_EQ(r.status, 16) << r.stderr_text;
    ASSERT_TRUE(std::filesystem::exists(f.data / "prefs.cfg"));
    std::ifstream in(f.data / "prefs.cfg");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("Key Task=6\r\n"), std::string::npos) << text.str();
}

TEST(Startup, AKeyWrittenTwiceKeepsItsValueOverRuns) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    // A line a user added under another spelling: the later one is in force.
    std::ofstream(f.data / "prefs.cfg", std::ios::binary)
        << "Sound Volume=40\r\nVisual Detail=3\r\nsound volume=50\r\n";
    auto script = f.write("quit.txt", script_skip_intro() + script_end_flight(1300) + script_ctrl_q(1400));
    for (int run = 1; run <= 3; run++) {
        vyr_run r = f.run("VYR_SCRIPT=" + script.string());
        ASSERT_EQ(r.status, 16) << "run " << run << ": " << r.stderr_text;
        std::ifstream in(f.data / "prefs.cfg", std::ios::binary);
        std::vector<std::string> volumes;
        for (std::string line; std::getline(in, line);) {
            std::string key = line.substr(0, line.find('='));
            for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
            if (key == "sound volume") volumes.push_back(line.substr(line.find('=') + 1));
        }
        EXPECT_EQ(volumes, std::vector<std::string>{"50\r"}) << "run " << run;
    }
}

TEST(Startup, MalformedCdRomPathIsFatal) {
    vyr_fixture f;
    vyr_run r = f.run("", "X");
    EXPECT_EQ(r.status, 10);
    EXPECT_NE(r.stderr_text.find("FATAL *** CD Rom Path Too Short"), std::string::npos) << r.stderr_text;
}

TEST(Startup, MissingDisplayDeviceEndsWithThirty) {
    vyr_fixture f;
    vyr_run r = f.run("VYR_DISPLAY=fail");
    EXPECT_EQ(r.status, 30);
    EXPECT_NE(r.stderr_text.find("Error - Direct draw not available"), std::string::npos) << r.stderr_text;
}

// A window asked for on a display no one serves ends the start through the failed window's
// path, instead of running on unseen in one of SDL's drivers that show nothing (until the
// time-out gives 124).
TEST(Startup, AWindowOnAnUnreachableDisplayEndsTheStart) {
    vyr_fixture f;
    // SDL's tries of its display drivers leave a block of the system's message-bus library,
    // not ours, which the sanitizer build would report at exit.
    auto supp = f.write("lsan.supp", "leak:libdbus-1.so\n");
    vyr_run r = f.run("VYR_VIDEO=sdl DISPLAY=:4711 WAYLAND_DISPLAY= SDL_AUDIODRIVER=dummy "
                      "LSAN_OPTIONS=suppressions=" + supp.string(),
                      "", 30);
    EXPECT_EQ(r.status, 0) << r.stderr_text;
    EXPECT_NE(r.stderr_text.find("SDL: no display can show a window"), std::string::npos)
        << r.stderr_text;
}

// Started with no display and no choice of backend, as on a server: one line says what goes on.
TEST(Startup, WithoutADisplayTheHeadlessRunSaysSoOnce) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    auto script = f.write("quit.txt", script_skip_intro() + script_ctrl_q(800));
    const std::string line = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set): running "
                             "headless until stopped; VYR_DUMP=<folder> writes its frames there";
    struct row {
        const char* env;
        size_t lines;
    } rows[] = {{"VYR_VIDEO= DISPLAY= WAYLAND_DISPLAY=", 1}, {"VYR_VIDEO=headless DISPLAY=", 0}};
    for (const row& w : rows) {
        vyr_run r = f.run(std::string(w.env) + " VYR_SCRIPT=" + script.string());
        EXPECT_EQ(r.status, 16) << w.env << "\n" << r.stderr_text;
        size_t n = 0;
        for (size_t at = r.stderr_text.find(line); at != std::string::npos;
             at = r.stderr_text.find(line, at + 1))
            n++;
        EXPECT_EQ(n, w.lines) << w.env << "\n" << r.stderr_text;
    }
}
