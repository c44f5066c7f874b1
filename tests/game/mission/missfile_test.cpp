/*
 * Checks the readers for mission files by parsing short texts held in the tests. A line starting
 * with a colon names a tag, and the lines after it are values for that tag. The text reader and
 * the mis reader fill a mission record, while the data reader changes globals such as
 * mission_plan, the wind, the start time and the pylon loads. Since those globals outlast a case,
 * the data tables call SetUp again before each one.
 */
#include "game/mission/missfile.h"

#include <gtest/gtest.h>

#include <string>

#include "mission_fixture.h"

namespace {

// Makes a section that was never filled visible as "(none)" and keeps a null pointer out of the
// std::string constructor.
std::string text_or(const char* s) {
    return s ? s : "(none)";
}

mission* txt(const std::string& text) {
    mission* m = mission_new();
    // The parser is handed mission_list and not m, so the results show up in m because mission_new
    // has put the new record where the parser looks.
    parse_text(
        [](const char* n, const char* t, int32_t s) { mission_parse_txt(n, t, s, mission_list); },
        text, "t.txt");
    return m;
}

TEST_F(MissionTest, TextLinesToEffects) {
    // A tag that comes twice adds to its section and does not start it afresh: "Bridge" and
    // "Strike" become one title. Title lines are joined by a blank, briefing lines by a line feed,
    // and a description gets a line feed where :Para stands.
    const struct {
        const char* what;
        const char* file;
        const char* title;
        const char* description;
        const char* briefing;
    } cases[] = {
        {"tags in any case, lines joined by a blank", ":title\nBridge\n:TiTlE  \nStrike\n",
         "Bridge Strike", "(none)", "(none)"},
        {"a double colon is a value line as it stands", ":Title\n::Alpha\n", "::Alpha", "(none)",
         "(none)"},
        {"a hash is text outside the data file", ":Title\n# One\n", "# One", "(none)", "(none)"},
        {"tabs become blanks, carriage returns go", ":Title\r\nA\tB\r\n", "A B", "(none)",
         "(none)"},
        {"the briefing joins by line feeds", ":Briefing\n{FIT}\nGo\n", "(none)", "(none)",
         "{FIT}\nGo"},
        {"a paragraph break in the description", ":Description\nOne.\n:Para\nTwo.\n", "(none)",
         "One.\nTwo.", "(none)"},
        {"a paragraph tag elsewhere leaves the section", ":Title\nA\n:Para\nB\n", "A B", "(none)",
         "(none)"},
        {"the last line needs its line feed", ":Title\nA\nB", "A", "(none)", "(none)"},
        {"nothing after EOF is read", ":Title\nA\n:EOF\n:Title\nB\nnot a tag\n", "A", "(none)",
         "(none)"},
    };
    for (const auto& c : cases) {
        mission* m = txt(c.file);
        EXPECT_EQ(text_or(m->title), c.title) << c.what;
        EXPECT_EQ(text_or(m->description), c.description) << c.what;
        EXPECT_EQ(text_or(m->briefing), c.briefing) << c.what;
    }
}

TEST_F(MissionTest, ValueLinesUnderATagTheFileDoesNotUseAreFatalNamingTheLine) {
    // Lines count from 1, and the 0 stands for no known tag. The blank in ": Title" below is
    // enough to make that tag unknown here.
    EXPECT_FATAL(txt("no tag yet\n"), "Tag Not Defined 0 in t.txt line 1");
    EXPECT_FATAL(txt(":Title\nA\n:Game Flow\n3\n"), "Tag Not Defined 17 in t.txt line 4");
    EXPECT_FATAL(txt(": Title\nA\n"), "Tag Not Defined 0 in t.txt line 2");
    mission m{};
    std::string mis = ":Game Flow\n3\n:War Zone\n2\n:Campaign Level\n\n7x\n:Title\nA\n";
    EXPECT_FATAL(mission_parse_mis("t.mis", mis.data(), static_cast<int32_t>(mis.size()), &m),
                 "Tag Not Defined 2 in t.mis line 9");
    // The values read before the fatal line stay in the record.
    EXPECT_EQ(m.game_flow, 3);
    EXPECT_EQ(m.war_zone, 2);
    EXPECT_EQ(m.campaign_level, 7);
    EXPECT_FATAL(dta(":Gameplay\n1,2 1\n"), "Gameplay should have no data in t.dta line 2");
}

TEST_F(MissionTest, DataLinesToEffects) {
    // A degree of wind is 11930465 units, about a 360th of 2 to the 32nd, so 90 gives 1073741850.
    // The start time has 12000 units to the minute, so 6:30 is 390 times 12000, or 4680000. The
    // checks capture nothing and read the globals.
    const struct {
        const char* what;
        const char* file;
        bool (*check)();
    } cases[] = {
        {"a comment and an unknown tag's values are ignored",
         "# a comment\n: Drone Type\n5\n:Objects To Destroy\n3\n",
         [] { return mission_plan.tasks.empty(); }},
        {"drone type in lower case", ":Task\n:Drone\n:drone type\n453\n",
         [] { return mission_plan.tasks[0].drones[0].object_type == 453; }},
        {"pylon 3, weapon 27, count 2 empties it", ":Weapon\n2,9,3\n2,27,2\n",
         [] { return pylon_weapon(2) == PAYLOAD_NONE && pylon_count(2) == 0; }},
        {"weapon 26 with a count of 1 empties it", ":Weapon\n2,9,3\n2,26,1\n",
         [] { return pylon_weapon(2) == PAYLOAD_NONE && pylon_count(2) == 0; }},
        {"pylon 11 is ignored", ":Weapon\n11,1,1\n",
         [] { return pylon_weapon(10) == PAYLOAD_NONE; }},
        {"a count above the allowed one becomes 0", ":Weapon\n3,15,3\n",
         [] { return pylon_weapon(3) == 15 && pylon_count(3) == 0; }},
        {"a weapon the hardpoint refuses becomes none", ":Weapon\n9,9,1\n",
         [] { return pylon_weapon(9) == PAYLOAD_NONE && pylon_count(9) == 0; }},
        {"wind 90 degrees", ":Wind Direction\n90\n", [] { return wind_direction == 1073741850; }},
        {"6:30", ":Time\n6:30\n", [] { return mission_start_time == 4680000; }},
        {"numbers a line lacks read as 0", ":Task\n:Drone\n:Waypoint\n4,100,200\n",
         [] {
             const mission_waypoint& w = mission_plan.tasks[0].drones[0].waypoints[0];
             return w.v[0] == 4 && w.v[1] == 100 && w.v[2] == 200 && w.v[3] == 0 && w.v[17] == 0;
         }},
        {"sides and objects", ":Gameplay Sides\n31,32 1\n:Gameplay AAA\n132000000,136315000\n",
         [] {
             // The file gives just a position; the sector, 31 by 32, is worked out from it. The
             // first slot index of 1 is the AAA kind, and the low eight bits of a position are
             // cleared.
             const gameplay_point& p = mission_plan.gameplay.slots[31][32][1][0];
             return mission_plan.gameplay.side[31][32] == 1 && p.used && p.x == 132000000 &&
                    p.y == (136315000 & ~255);
         }},
        {"a third AAA of a sector is dropped", ":Gameplay AAA\n1000,1000\n2000,2000\n3000,3000\n",
         [] {
             // The sector keeps two. The second, at 2000, is stored as 7 times 256, or 1792, and
             // the third leaves its slot unused.
             return mission_plan.gameplay.slots[0][0][1][1].x == 1792 &&
                    !mission_plan.gameplay.slots[0][0][1][2].used;
         }},
    };
    for (const auto& c : cases) {
        // The test framework sets up once for the whole test, so the plan and the pylons are
        // cleared here for each case.
        SetUp();
        dta(c.file);
        EXPECT_TRUE(c.check()) << c.what;
    }
}

TEST_F(MissionTest, OutOfRangeNumbersAreFatalNamingTheLine) {
    // Most numbers lie one past the last allowed value, which pins down the upper ends. The last
    // case is about order: a drone needs a task before it.
    const struct {
        const char* file;
        const char* message;
    } cases[] = {
        {":Gameplay Sides\n64,2 1\n", "Sector x 64 is outside 0..63 in t.dta line 2"},
        {":Gameplay Sides\n1,-1 1\n", "Sector y -1 is outside 0..63 in t.dta line 2"},
        {":Task\n:Drone\n:Drone Type\n1217\n",
         "Drone type 1217 is outside 0..1216 in t.dta line 4"},
        {":Task\n:Task Type\n23\n", "Task type 23 is outside 0..22 in t.dta line 3"},
        {":Task\n:Drone\n:Formation Type\n162\n", "Formation 162 is outside 0..161"},
        {":Task\n:Drone\n:Waypoint\n18,0,0\n", "Waypoint type 18 is outside 0..17"},
        {":Task\n:Drone\n:Waypoint\n2,0,0,0,0,0,0,0,0,17\n", "Target class 17 is outside 0..16"},
        {":Time\n25:00\n", "Hour 25 is outside 0..23 in t.dta line 2"},
        {":Drone\n", "No task for tag 25 in t.dta line 1"},
    };
    for (const auto& c : cases) {
        SetUp();
        EXPECT_NE(fatal_of_dta(c.file).find(c.message), std::string::npos) << c.file;
    }
}

TEST_F(MissionTest, AFullRouteDropsTheWaypointAndSaysSo) {
    std::string file = ":Task\n:Drone\n:Waypoint\n";
    for (int i = 0; i < 40; i++) file += "2," + std::to_string(i) + ",0\n";
    testing::internal::CaptureStderr();
    dta(file);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_EQ(mission_plan.tasks[0].drones[0].waypoints.size(), 39u);
    // The last waypoint kept is i = 38, so it is the new one that is dropped and not an older one.
    EXPECT_EQ(mission_plan.tasks[0].drones[0].waypoints[38].v[1], 38);
    EXPECT_NE(said.find("t.dta line 43"), std::string::npos);
}

TEST_F(MissionTest, WrittenBackTheSettingsReadTheSame) {
    dta(":Wind Direction\n90\n:Time\n6:30\n:Weather Condition\n2\n");
    std::string out = mission_write_dta();
    EXPECT_NE(out.find(":Wind Direction\n90\n"), std::string::npos);
    EXPECT_NE(out.find(":Time\n6:30\n"), std::string::npos);
    EXPECT_EQ(out.find(":EOF"), std::string::npos);
    // A negative angle must be written as its positive equal: -90 degrees becomes 270, the form in
    // which the file gives directions.
    wind_direction = -1073741850;
    EXPECT_NE(mission_write_dta().find(":Wind Direction\n270\n"), std::string::npos);
}

TEST_F(MissionTest, Names) {
    // Numbers are filled up to two digits, so 5 becomes 05, while 149 keeps all three. The zone
    // part is not fixed: zone 2 is KOREA in flow 3 but KOR in flow 2. Zone 4 has no letter for
    // flow 3, which gives USA05.
    const struct {
        int32_t zone, flow, number;
        const char* name;
    } cases[] = {{2, 3, 5, "KOREAS05"}, {4, 2, 3, "USAT03"},    {1, 5, 9, "ISRALM01"},
                 {2, 6, 0, "KOREAMC2"}, {1, 4, 12, "ISRALC12"}, {4, 3, 5, "USA05"},
                 {2, 2, 5, "KORT05"},   {3, 1, 2, "CYPUSQ02"},  {1, 4, 149, "ISRALC149"}};
    for (const auto& c : cases) EXPECT_EQ(mission_name(c.zone, c.flow, c.number), c.name);
    EXPECT_TRUE(mission_number_excluded(4));
    EXPECT_FALSE(mission_number_excluded(5));
}

TEST_F(MissionTest, TheCountsMarkTheMissionChangedWhenAbsent) {
    const char* with = ":Failure Count\n1\n:Success Count\n2\n:Outstanding Count\n3\n";
    // The failure and outstanding counts are missing here. An incomplete set is dropped whole, so
    // even the success count of 2 must read 0 afterwards.
    const char* without = ":Success Count\n2\n";
    mission m{};
    m.game_flow = 3;
    m.number = 7;
    mission_load_dta(&m, "with.dta", with, static_cast<int32_t>(std::strlen(with)));
    EXPECT_EQ(mission_dirty, 0);
    EXPECT_EQ(mission_counts[COUNT_OUTSTANDING], 3);
    EXPECT_EQ(mission_log_number, 7);
    // Loads over the counts 1, 2 and 3 of the previous file, so the zeros checked below prove that
    // they were cleared.
    mission_load_dta(&m, "without.dta", without, static_cast<int32_t>(std::strlen(without)));
    EXPECT_EQ(mission_dirty, 1);
    for (int32_t c : mission_counts) EXPECT_EQ(c, 0);
    m.game_flow = 1;
    mission_load_dta(&m, "quick.dta", with, static_cast<int32_t>(std::strlen(with)));
    EXPECT_EQ(mission_log_number, 0) << "quick starts count in no log";
}

TEST_F(MissionTest, TheDestroyListKeeps128AndRemovesTheNearest) {
    // The list is full at 128, so the last two additions change nothing.
    for (int i = 0; i < 130; i++) destroy_list_add(i * 1000, 0);
    EXPECT_EQ(destroy_list_count(), 128);
    // 2400 lies 400 from the entry at 2000 and 600 from the one at 3000. The entry at index 2
    // goes, and those after it move down to close the gap.
    destroy_list_remove_nearest(2400, 0);
    int32_t x, y;
    ASSERT_TRUE(destroy_list_get(2, &x, &y));
    EXPECT_EQ(x, 3000);
    // With 127 entries left the last index is 126, and asking for 127 must be refused.
    EXPECT_FALSE(destroy_list_get(127, &x, &y));
    destroy_list_clear();
    destroy_list_add(5, 5);
    // The point need not match an entry exactly; the nearest one goes, here the one at 5,5.
    destroy_list_remove_nearest(0, 0);
    EXPECT_EQ(destroy_list_count(), 0);
}

}  // namespace
