// The program as a player starts it: headless, on the demo data.
#include <gtest/gtest.h>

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
