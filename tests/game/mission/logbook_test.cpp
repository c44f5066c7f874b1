/*
 * Checks the pilot logs from their bytes on disk to the career rules. Logs stand in a global list
 * walked with log_first and log_next, and their files lie in the log folder with the log's number
 * as extension. log_bytes builds such files by hand, so that reading is tested apart from saving.
 * The fixture empties the list, resets user and special mode and installs a fixed clock before
 * each test, then empties the list again and puts the old clock back.
 */
#include "game/mission/logbook.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/expect_fatal.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// A fixed hour count makes the ages exact: a status set at now_hours - 95 is 95 hours old on every
// run.
int32_t now_hours = 500000;
int32_t test_clock() {
    return now_hours;
}

std::string file_text(const fs::path& p) {
    // Binary mode keeps zeros and line ends as they are, which the exact comparisons and the size
    // check need.
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A log file built field by field, as the game writes it.
struct log_bytes {
    std::vector<uint8_t> b;
    log_bytes& name(const std::string& n) {
        b.insert(b.end(), n.begin(), n.end());
        b.push_back(0);
        return *this;
    }
    // Low byte first: 258 becomes 2, 1, 0, 0. Shifting the unsigned value keeps negative numbers
    // well defined, so -1 becomes four bytes of 255.
    log_bytes& i32(int32_t v) {
        for (int k = 0; k < 4; k++)
            b.push_back(static_cast<uint8_t>(static_cast<uint32_t>(v) >> (8 * k)));
        return *this;
    }
    // Call sign, rank, status, kills and losses, times, status time, default flag, medals.
    log_bytes& fields(int32_t rank, int32_t status, int32_t status_time, int32_t is_default) {
        for (int32_t v : {12, rank, status, 0, 0, 0, 0, 0, 0, status_time, is_default, 0, 0, 0})
            i32(v);
        return *this;
    }
    void write(const fs::path& p) const {
        // An output stream creates a file but no folder, so the folder is made first.
        fs::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<long>(b.size()));
    }
};

struct LogTest : ::testing::Test {
    temp_dir dir{true};
    int32_t (*saved_clock)() = nullptr;
    void SetUp() override {
        saved_clock = log_clock;
        log_release_all();
        log_user = 0;
        log_clock = test_clock;
        special_mode_level = special_mode_keys = 0;
    }
    void TearDown() override {
        log_release_all();
        log_clock = saved_clock;
    }
    static int32_t count_logs() {
        int32_t n = 0;
        for (pilot_log* l = log_first(); l; l = log_next(l)) n++;
        return n;
    }
    // Adds a further log to the global list and fills it from the file of that number. The list
    // keeps the log, and log_release_all ends its life.
    static pilot_log* read_back(int32_t number) {
        pilot_log* log = log_new();
        log->number = number;
        log_read(log, number);
        return log;
    }
};

TEST_F(LogTest, AnEmptyFolderGivesTheDefaultPilotAndItsFiles) {
    fs::create_directories("log");
    log_load_user();
    ASSERT_EQ(count_logs(), 1);
    pilot_log* log = log_current;
    ASSERT_NE(log, nullptr);
    EXPECT_STREQ(log_name(log), "de Fault");
    EXPECT_STREQ(log_rank_name(log), "Lt Colonel");
    EXPECT_STREQ(log_status_name(log), "Active");
    EXPECT_EQ(log->callsign, 12);
    EXPECT_EQ(log->number, 1);
    EXPECT_TRUE(fs::exists("log/log0.1"));
    // Loading has already written the log itself; this save is followed by checks of the two small
    // files that name the current user and that user's log.
    log_save_all();
    // The explicit length 2 takes in the closing zero, which a plain literal would leave out of
    // the comparison.
    EXPECT_EQ(file_text("log/current.log"), std::string("0", 2));
    // The log number, a blank, an empty user name and the closing zero.
    EXPECT_EQ(file_text("log/user.0"), std::string("1 ", 3));
}

TEST_F(LogTest, ASecondDefaultLogIsDeletedWithItsFile) {
    log_bytes()
        .name("de Fault")
        .fields(6, 2, 0, 1)
        .i32(-1)
        .i32(0)
        .i32(3)
        .i32(0)
        .i32(0)
        .i32(-1)
        .write("log/log0.2");
    log_bytes()
        .name("de Fault")
        .fields(6, 2, 0, 1)
        .i32(-1)
        .i32(0)
        .i32(3)
        .i32(0)
        .i32(0)
        .i32(-1)
        .write("log/log0.5");
    // Both files carry the default flag. The log numbered 2 is kept, and number 5 goes from the
    // list and from the disk.
    log_load_user();
    EXPECT_EQ(count_logs(), 1);
    EXPECT_EQ(log_first()->number, 2);
    EXPECT_TRUE(fs::exists("log/log0.2"));
    EXPECT_FALSE(fs::exists("log/log0.5"));
}

TEST_F(LogTest, TimedStatusesRunOutAndFilesAreReadWithBounds) {
    // A prisoner comes free at exactly 96 hours: 95 still reads as a prisoner, 96 as active. A
    // file may stop after the campaign list, but an award list must be the last thing in it;
    // name("") adds the single zero byte that breaks this.
    const struct {
        const char* what;
        log_bytes file;
        const char* corrupt;  // null: reads
        int32_t status;
    } cases[] = {
        {"prisoner 95 hours ago",
         log_bytes()
             .name("Ann")
             .fields(3, 6, now_hours - 95, 0)
             .i32(-1)
             .i32(0)
             .i32(3)
             .i32(0)
             .i32(0)
             .i32(-1),
         nullptr, STATUS_POW},
        {"prisoner 96 hours ago",
         log_bytes()
             .name("Ann")
             .fields(3, 6, now_hours - 96, 0)
             .i32(-1)
             .i32(0)
             .i32(3)
             .i32(0)
             .i32(0)
             .i32(-1),
         nullptr, STATUS_ACTIVE},
        {"ending after the campaign list",
         log_bytes().name("Ann").fields(3, 2, 0, 0).i32(-1).i32(0).i32(3).i32(0).i32(0).i32(-1),
         nullptr, STATUS_ACTIVE},
        {"a byte after the award list",
         log_bytes()
             .name("Ann")
             .fields(3, 2, 0, 0)
             .i32(-1)
             .i32(0)
             .i32(3)
             .i32(0)
             .i32(0)
             .i32(-1)
             .i32(1)
             .i32(-1)
             .name(""),
         "Log Corrupt", 0},
        {"no zero after the name", log_bytes().i32(0x41414141), "Log Corrupt", 0},
        {"a list without its end", log_bytes().name("Ann").fields(3, 2, 0, 0).i32(5).i32(3),
         "Log Corrupt", 0},
        {"a truncated counter", log_bytes().name("Ann").i32(12), "Log Corrupt", 0},
    };
    for (const auto& c : cases) {
        // All cases use the same file name, so the logs of the previous case are released first.
        log_release_all();
        log_bytes truncated = c.file;
        // The builder writes whole numbers, so the stray byte is added here: the number after the
        // call sign has one of its four bytes.
        if (std::string(c.what) == "a truncated counter") truncated.b.push_back(7);
        truncated.write("log/log0.1");
        std::string said;
        pilot_log* log = nullptr;
        // The text is empty when nothing fatal was said. After a fatal message log may still be
        // null, so it is used in the other branch alone.
        said = fatal_text_of([&] { log = read_back(1); });
        if (c.corrupt) {
            EXPECT_NE(said.find(c.corrupt), std::string::npos) << c.what;
        } else {
            EXPECT_EQ(said, "") << c.what;
            EXPECT_EQ(log->status, c.status) << c.what;
        }
    }
}

TEST_F(LogTest, ACampaignEntryStandsInBothListsOnceAndIsSavedInBoth) {
    // The mission list gives mission 6 state 3, while the campaign list gives 6 state 2 and 7
    // state 3. Reading must overwrite the 6 and add the 7, which leaves two missions and two
    // campaign missions. The award list holds a 2.
    log_bytes()
        .name("Ann")
        .fields(3, 2, 0, 0)
        .i32(6)
        .i32(3)
        .i32(-1)
        .i32(2)
        .i32(4)
        .i32(4)
        .i32(99)
        .i32(6)
        .i32(2)
        .i32(7)
        .i32(3)
        .i32(-1)
        .i32(2)
        .i32(-1)
        .write("log/log0.3");
    pilot_log* log = read_back(3);
    EXPECT_EQ(log->mission_count, 2);
    EXPECT_EQ(log_mission_state(log, 6), 2) << "the campaign's state stands in both";
    EXPECT_EQ(log_campaign_mission_state(log, 7), 3);
    EXPECT_EQ(log_get_award(log, 2), 1);
    log_save(log);
    pilot_log* again = read_back(3);
    EXPECT_EQ(again->mission_count, 2);
    EXPECT_EQ(again->campaign_count, 2);
    EXPECT_EQ(again->campaign_seed, 99);
    // The name takes 4 bytes and is followed by 30 numbers: 14 fields, two mission pairs and their
    // end, 4 campaign numbers, two campaign pairs and their end, one award and its end. That makes
    // 124 bytes; a mission stored twice would make the file longer.
    EXPECT_EQ(file_text("log/log0.3").size(),
              log_bytes().name("Ann").b.size() + 4 * (14 + 1 + 4 + 4 + 5 + 2));
}

TEST_F(LogTest, CareerRules) {
    pilot_log* log = log_new();
    log->rank = 2;
    // Fifty successes are worth more than one promotion, so the rank shows that an update gives a
    // single step: 3 after the first and 7 after four more.
    for (int32_t n = 10; n < 60; n++) {
        log_add_mission(log, n);
        log_set_mission_state(log, n, MISSION_SUCCESS);
    }
    log_update_career(log);
    EXPECT_EQ(log->rank, 3) << "one step per update";
    EXPECT_EQ(log_flags(log) & LOG_PROMOTED, LOG_PROMOTED);
    for (int i = 0; i < 4; i++) log_update_career(log);
    EXPECT_EQ(log->rank, 7);
    pilot_log* chief = log_new();
    log_make_default(chief);
    for (int32_t n = 10; n < 60; n++) {
        log_add_mission(chief, n);
        log_set_mission_state(chief, n, MISSION_OUTSTANDING);
    }
    // The second round shows that the promotion is reported again, since the rank it was earned
    // for is never taken.
    for (int i = 0; i < 2; i++) {
        log_update_career(chief);
        EXPECT_EQ(chief->rank, 6) << "the default log keeps its rank";
        EXPECT_TRUE(log_flags(chief) & LOG_PROMOTED);
    }
    // Three campaigns and a score of 30: all three medals; medal 3 needs both.
    pilot_log* ace = log_new();
    // Starting from rank 7 keeps LOG_PROMOTED out of the exact comparison of the flags below.
    ace->rank = 7;
    for (int z = 1; z <= 3; z++) log_set_award(ace, z);
    for (int32_t n = 10; n < 16; n++) {
        log_add_mission(ace, n);
        log_set_mission_state(ace, n, MISSION_SUCCESS);
    }
    log_update_career(ace);
    EXPECT_EQ(log_flags(ace), LOG_MEDAL_1 | LOG_MEDAL_2 | LOG_MEDAL_3);
    pilot_log* short_of = log_new();
    short_of->rank = 7;
    for (int z = 1; z <= 3; z++) log_set_award(short_of, z);
    // One success in place of six leaves the score below 30, so the three campaigns still bring
    // the first two medals but not the third.
    log_add_mission(short_of, 10);
    log_set_mission_state(short_of, 10, MISSION_SUCCESS);
    log_update_career(short_of);
    EXPECT_EQ(log_flags(short_of), LOG_MEDAL_1 | LOG_MEDAL_2);
    // Mission 4 never counts.
    pilot_log* four = log_new();
    log_add_mission(four, 4);
    log_set_mission_state(four, 4, MISSION_SUCCESS);
    log_update_career(four);
    EXPECT_EQ(log_missions(four), 0);
}

TEST_F(LogTest, MissionListsAndTheirFatalMessages) {
    pilot_log* log = log_new();
    log_add_mission(log, 5);
    // Adding a mission that is already listed must not take a second slot.
    log_add_mission(log, 5);
    EXPECT_EQ(log->mission_count, 1);
    // Setting the state of a mission that was never added is fatal; it does not add the mission.
    EXPECT_FATAL(log_set_mission_state(log, 6, 3), "Mission not found to log state");
    // Numbers from 100 up cannot meet the 5 already listed, so each call fills a new slot and the
    // loop ends at the limit.
    for (int32_t n = 100; log->mission_count < LOG_MISSION_SLOTS; n++) log_add_mission(log, n);
    EXPECT_FATAL(log_add_mission(log, 9999), "Too many missions to log");
    pilot_log* c = log_new();
    for (int32_t n = 0; n < LOG_CAMPAIGN_SLOTS; n++) log_add_campaign_mission(c, n);
    EXPECT_FATAL(log_add_campaign_mission(c, 999), "Too many current campaign missions to log");
}

TEST_F(LogTest, ACampaignHandedOverStandsInTheNewPilotsBothLists) {
    pilot_log* lost = log_new();
    lost->campaign_zone = 2;
    lost->campaign_level = 5;
    lost->campaign_seed = 77;
    log_add_campaign_mission(lost, 9);
    log_set_campaign_mission_state(lost, 9, MISSION_SUCCESS);
    // The stash carries the campaign from one log to the other, so it has to be filled before the
    // restore.
    log_campaign_stash(lost);
    pilot_log* next = log_new();
    // This also enters mission 30 in the new pilot's mission list, where it must remain after the
    // campaign list has been replaced.
    log_add_campaign_mission(next, 30);
    log_campaign_restore(next);
    EXPECT_EQ(next->campaign_level, 5);
    EXPECT_EQ(next->campaign_seed, 77);
    EXPECT_EQ(next->campaign_count, 1) << "its own campaign is replaced";
    EXPECT_EQ(log_campaign_mission_state(next, 9), MISSION_SUCCESS);
    EXPECT_EQ(log_mission_state(next, 9), MISSION_SUCCESS);
    EXPECT_EQ(log_mission_state(next, 30), MISSION_TRIED) << "the mission list keeps its entries";
}

TEST_F(LogTest, TheSpecialNameChoosesTheModeAndAnOrdinaryNameClearsIt) {
    pilot_log* log = log_new();
    // Set by hand, so that the test can tell a name that leaves the keys alone from one that
    // clears them.
    special_mode_keys = 1;
    log_set_name(log, special_names[7].name);
    log_set_current(log);
    EXPECT_EQ(special_mode_level, 2);
    EXPECT_EQ(special_mode_keys, 1) << "level 2 leaves the keys";
    log_set_name(log, "Jones");
    log_set_current(log);
    EXPECT_EQ(special_mode_level, 0);
    EXPECT_EQ(special_mode_keys, 0);
    log_set_name(log, "J");
    log_set_current(log);
    EXPECT_EQ(special_mode_level, 0) << "a one-letter name is no special name";
}

TEST_F(LogTest, AnInterruptedSaveLeavesTheOldLogReadable) {
    fs::create_directories("log");
    log_load_user();
    log_set_name(log_current, "Ann");
    log_save(log_current);
    std::string before = file_text("log/log0.1");
    // A save stopped before its rename leaves its temporary file beside the old log.
    std::ofstream("log/log0.1.tmp", std::ios::binary) << "half";
    // Dropping the logs and loading again stands for a new start of the game. The leftover
    // temporary file must neither replace the old log nor be read in its place.
    log_release_all();
    log_load_user();
    EXPECT_EQ(file_text("log/log0.1"), before);
    EXPECT_STREQ(log_name(log_current), "Ann");
}

TEST_F(LogTest, UserNamesAreCutAt15AndAUserOutsideTheSlotsIsUserZero) {
    fs::create_directories("log");
    // 42 lies outside the user slots, so log_init falls back to user 0.
    std::ofstream("log/current.log", std::ios::binary) << "42";
    // The log number, a blank and a name of 26 letters, of which the first 15, up to the o, are
    // kept.
    std::ofstream("log/user.3", std::ios::binary) << "1 Abcdefghijklmnopqrstuvwxyz";
    log_init();
    EXPECT_EQ(log_user, 0);
    EXPECT_STREQ(log_user_names[3], "Abcdefghijklmno");
    EXPECT_NE(log_current, nullptr);
}

}  // namespace
