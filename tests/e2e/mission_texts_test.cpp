// The demo missions' texts as the briefing reads them: every directive of every briefing is one
// the briefing knows, and every briefing has its tracks.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "game/menus/brief.h"
#include "game/mission/missfile.h"
#include "support/demo_data.h"
#include "support/expect_fatal.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

TEST(DemoMissionTexts, EveryBriefingParses) {
    temp_dir dir(true);
    fs::path frames;
    ASSERT_TRUE(demo_data_enter(dir.path, frames));
    int briefings = 0;
    for (const auto& e : fs::directory_iterator(dir.path / "missdata")) {
        // The campaign's situation texts ("...L00.txt" on) hold no briefing.
        std::string name = e.path().filename().string();
        if (e.path().extension() != ".txt" || name.size() < 6 || name[5] == 'L') continue;
        std::ifstream in(e.path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        mission& m = *mission_new();
        EXPECT_EQ(fatal_text_of([&] {
                      mission_parse_txt(name.c_str(), text.data(),
                                        static_cast<int32_t>(text.size()), &m);
                  }),
                  "")
            << name;
        if (!m.briefing) continue;
        briefings++;
        std::string fatal = fatal_text_of([&] {
            brief_reset();
            brief_load_text(m.briefing);
        });
        EXPECT_EQ(fatal, "") << name;
        EXPECT_GT(brief_track_count, 1) << name;
        EXPECT_FALSE(brief_subtitles.empty()) << name;
    }
    brief_reset();
    mission_list_free();
    EXPECT_GT(briefings, 20);
}
