// The program's sound device as a player meets it: with the null device and with none, and
// across a switch away from the program and back (which pauses and resumes the channels).
#include <gtest/gtest.h>

#include "support/run_vyr.h"

TEST(Sound, StartsPlaysTheIntroAndQuitsWithOrWithoutASoundDevice) {
    struct row {
        const char* env;
        const char* extra;
    } rows[] = {
        {"", ""},
        {"VYR_AUDIO=none", ""},
        {"", "2000 focus lost\n2200 focus gained\n"},
        {"VYR_AUDIO=none", "2000 focus lost\n2200 focus gained\n"},
    };
    for (const row& r : rows) {
        vyr_fixture f;
        ASSERT_FALSE(f.data.empty());
        auto script = f.write("quit.txt", script_skip_intro() + r.extra + script_end_flight(2800) + script_ctrl_q(3000));
        vyr_run run = f.run(std::string(r.env) + " VYR_SCRIPT=" + script.string());
        EXPECT_EQ(run.status, 16) << r.env << " " << r.extra << ": " << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos)
            << r.env << ": " << run.stderr_text;
    }
}
