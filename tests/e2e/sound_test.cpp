// The program's sound device as a player meets it: with the null device and with none.
#include <gtest/gtest.h>

#include "support/run_vyr.h"

TEST(Sound, StartsPlaysTheIntroAndQuitsWithOrWithoutASoundDevice) {
    for (const char* env : {"", "VYR_AUDIO=none"}) {
        vyr_fixture f;
        ASSERT_FALSE(f.data.empty());
        auto script = f.write("quit.txt", script_skip_intro() + script_ctrl_q(3000));
        vyr_run r = f.run(std::string(env) + " VYR_SCRIPT=" + script.string());
        EXPECT_EQ(r.status, 16) << env << ": " << r.stderr_text;
        EXPECT_EQ(r.stderr_text.find("FATAL"), std::string::npos) << env << ": " << r.stderr_text;
    }
}
