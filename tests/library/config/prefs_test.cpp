/*
 * Exercises the preference list as a round trip: text goes from a file into memory, is looked up
 * without regard to case, changed, and written back with the newest key first. Tests write
 * prefs.cfg through the fixture's load, then check either the values found or the exact bytes that
 * a save leaves. prefs_load is given a relative name, so the temporary folder has to be the
 * working folder while the fixture lives. The list outlives a single test, which is why the
 * fixture empties it at the end.
 */
#include "library/config/prefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "library/debug/debug.h"
#include "library/os/file.h"
#include "library/system/memory.h"
#include "support/fatal_capture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Reads in binary so that \r\n is compared byte for byte. A missing file gives an empty string,
// the same as an empty file, so tests that care about the difference ask fs::exists.
std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct PrefsTest : ::testing::Test {
    temp_dir dir{true};
    fatal_capture fatal;

    void load(const std::string& text) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before prefs_load opens it.
        std::ofstream(dir.path / "prefs.cfg", std::ios::binary) << text;
        prefs_load("prefs.cfg");
    }
    std::string saved() {
        prefs_save();
        return get(dir.path / "prefs.cfg");
    }
    // Runs before the members are destroyed, so the list is dropped while the temporary folder is
    // still there.
    void TearDown() override {
        prefs_load(nullptr);  // an empty list, saved nowhere
    }
};

}  // namespace

TEST_F(PrefsTest, ParsingRules) {
    // A found of 0 goes with a null value: the call must then leave the caller's buffer as it was.
    struct {
        const char* what;
        const char* file;
        const char* key;
        int found;
        const char* value;
    } cases[] = {
        {"later line shadows, keys without case", "Sound Volume=40\r\nsound volume=50\r\n",
         "SOUND VOLUME", 1, "50"},
        {"empty value", "Key=\r\n", "Key", 1, ""},
        {"no final line end", "A=1\r\nB=2", "b", 1, "2"},
        {"LF only", "A=1\nB=2\n", "A", 1, "1"},
        {"blank lines", "A=1\r\n\r\n\r\nB=2\r\n", "B", 1, "2"},
        {"a line without '=' joins the next key", "broken\r\nKey=7\r\n", "Key", 0, nullptr},
        {"... which holds the line break", "broken\r\nKey=7\r\n", "broken\r\nKey", 1, "7"},
        {"text ending right after '='", "A=1\r\nB=", "B", 0, nullptr},
        {"text without '='", "just text", "just text", 0, nullptr},
        {"value up to the line end", "Path=C:\\vyr data\\x=y\r\n", "Path", 1, "C:\\vyr data\\x=y"},
        {"empty file", "", "A", 0, nullptr},
    };
    for (const auto& c : cases) {
        load(c.file);
        // Filled afresh for each case, so text left by the case before cannot pass for a result.
        char buffer[64] = "untouched";
        EXPECT_EQ(prefs_get_string(c.key, buffer, sizeof buffer), c.found) << c.what;
        EXPECT_STREQ(buffer, c.value ? c.value : "untouched") << c.what;
    }
}

TEST_F(PrefsTest, IntegersAndReals) {
    load(
        "A=12ab\r\nB=-1\r\nC=\r\nD=+5\r\nE=x9\r\nF=99999999999\r\nG=-99999999999\r\nH= "
        "8\r\nR=2.5\r\n");
    // Reading stops at the first character that is not part of the number, so 12ab gives 12. A
    // value without a leading number, such as x9 or an empty one, still counts as found and gives
    // 0; one out of range is held at the int32_t limit. Only the missing key Z leaves the 77 in
    // place.
    struct {
        const char* key;
        int found;
        int32_t value;
    } cases[] = {{"A", 1, 12},        {"B", 1, -1},        {"C", 1, 0}, {"D", 1, 5}, {"E", 1, 0},
                 {"F", 1, INT32_MAX}, {"G", 1, INT32_MIN}, {"H", 1, 8}, {"Z", 0, 77}};
    for (const auto& c : cases) {
        int32_t v = 77;
        EXPECT_EQ(prefs_get_int(c.key, &v), c.found) << c.key;
        EXPECT_EQ(v, c.value) << c.key;
    }
    double r = 0;
    EXPECT_EQ(prefs_get_real("r", &r), 1);
    EXPECT_EQ(r, 2.5);
    prefs_set_real("Rotor direction", -1.25);
    EXPECT_STREQ(prefs_lookup("rotor DIRECTION"), "-1.250000");
    EXPECT_EQ(prefs_lookup("nothing"), nullptr);
}

TEST_F(PrefsTest, NegativeValuesRoundTrip) {
    load("");
    prefs_set_int("Joystick X Min", -1);
    // The magnitude of INT32_MIN does not fit in an int32_t, so a conversion that drops the sign
    // and negates would fail here.
    prefs_set_int("Big", INT32_MIN);
    prefs_save();
    // Loading replaces the list in memory, so the values checked below come from the saved text.
    prefs_load("prefs.cfg");
    int32_t a = 0, b = 0;
    EXPECT_EQ(prefs_get_int("joystick x min", &a), 1);
    EXPECT_EQ(a, -1);
    EXPECT_EQ(prefs_get_int("BIG", &b), 1);
    EXPECT_EQ(b, INT32_MIN);
}

TEST_F(PrefsTest, SaveOrderIsNewestFirst) {
    load("Sound Volume=40\r\nsound volume=50\r\nbroken\r\nKey=\r\n");
    // The last two lines form one key, broken\r\nKey, with an empty value. It came last and is
    // written first; the 40 is shadowed by the later spelling and left out.
    EXPECT_EQ(saved(), "broken\r\nKey=\r\nsound volume=50\r\n");
    load("A=1\r\nB=2\r\n");
    prefs_set_string("a", "1");  // equal: no change, no reordering
    EXPECT_EQ(saved(), "B=2\r\nA=1\r\n");
    prefs_set_int("A", 5);  // changed in place
    // A null value is stored as an empty one. A new key goes in front, while the changed A keeps
    // its place.
    prefs_set_string("New", nullptr);
    EXPECT_EQ(saved(), "New=\r\nB=2\r\nA=5\r\n");
    // The key to leave out is matched without case too: b drops B=2.
    prefs_save_except("b");
    EXPECT_EQ(get(dir.path / "prefs.cfg"), "New=\r\nA=5\r\n");
    EXPECT_FALSE(fs::exists(dir.path / "prefs.cfg.tmp"));
}

// A load puts each key in front of the earlier ones and a save writes from the front, so each
// round reverses the order. If a save kept both Sound Volume=40 and the later 50, the 40 would
// come last in the file and win at the next load. Shadowed entries are therefore dropped: A=1,
// X=9, a=2, Y=8, A=3 is saved as A=3, Y=8, X=9.
TEST_F(PrefsTest, ASaveAndAReloadNeverChangeAValue) {
    struct {
        const char* what;
        const char* file;
        const char* key;
        const char* value;
        const char* saved;
    } cases[] = {
        {"two spellings", "Sound Volume=40\r\nsound volume=50\r\n", "Sound Volume", "50",
         "sound volume=50\r\n"},
        {"three times, others between", "A=1\r\nX=9\r\na=2\r\nY=8\r\nA=3\r\n", "a", "3",
         "A=3\r\nY=8\r\nX=9\r\n"},
        {"an empty value in force", "K=5\r\nk=\r\n", "K", "", "k=\r\n"},
    };
    for (const auto& c : cases) {
        load(c.file);
        EXPECT_EQ(saved(), c.saved) << c.what;
        // However often it is read and saved again, the value stays (the order of the other
        // keys turns round at each save).
        for (int run = 0; run < 3; run++) {
            prefs_load("prefs.cfg");
            EXPECT_STREQ(prefs_lookup(c.key), c.value) << c.what << ", run " << run;
            std::string text = saved();
            // Only the length is compared: the order differs from run to run, the total of bytes
            // does not.
            EXPECT_EQ(text.size(), strlen(c.saved)) << c.what << ", run " << run << ": " << text;
        }
    }
    // A file that starts with a line end gives its first key that line end: it matches
    // nothing, and a save must not turn it into a key that does.
    load("\r\nSound Volume=40\r\nA=1\r\n");
    EXPECT_EQ(prefs_lookup("Sound Volume"), nullptr);
    // The save reverses the keys. Written after A=1, the line end in front of Sound Volume would
    // read as a blank line, which the parser skips, and the key would begin to match.
    for (int run = 0; run < 2; run++) {
        prefs_save();
        prefs_load("prefs.cfg");
        EXPECT_EQ(prefs_lookup("Sound Volume"), nullptr) << "run " << run;
        EXPECT_STREQ(prefs_lookup("A"), "1") << "run " << run;
    }
    // The key left out of a save goes whatever its spellings.
    load("B=1\r\nb=2\r\nC=3\r\n");
    prefs_save_except("B");
    EXPECT_EQ(get(dir.path / "prefs.cfg"), "C=3\r\n");
}

// A value is cut at its first \r or \n; otherwise evil\r\nInjected=1 would come back from the file
// as two keys. An '=' in a value can stay, because a line is split at its first one.
TEST_F(PrefsTest, ValuesNeverInjectLines) {
    load("");
    struct {
        const char* given;
        const char* kept;
    } cases[] = {{"evil\r\nInjected=1", "evil"},
                 {"ATS0=1", "ATS0=1"},
                 {"line\nend", "line"},
                 {"\r", ""},
                 {"plain", "plain"}};
    for (const auto& c : cases) {
        prefs_set_string("Name", c.given);
        EXPECT_STREQ(prefs_lookup("Name"), c.kept) << c.given;
    }
    prefs_set_string("Name", "evil\r\nInjected=1");
    prefs_set_string("MODEM0", "Hayes|AT&F|ATS0=0|");
    prefs_save();
    prefs_load("prefs.cfg");
    EXPECT_EQ(prefs_lookup("Injected"), nullptr);
    EXPECT_STREQ(prefs_lookup("MODEM0"), "Hayes|AT&F|ATS0=0|") << "an '=' in a value reads back";
    EXPECT_EQ(get(dir.path / "prefs.cfg"), "MODEM0=Hayes|AT&F|ATS0=0|\r\nName=evil\r\n");
}

TEST_F(PrefsTest, GetStringCutsToTheBuffer) {
    load("Name=abcdef\r\n");
    char small[4] = "xyz";
    // Four bytes hold three characters and the terminator. A value that had to be cut still counts
    // as found.
    EXPECT_EQ(prefs_get_string("name", small, sizeof small), 1);
    EXPECT_STREQ(small, "abc");
}

TEST_F(PrefsTest, AnEmptyListDeletesTheFile) {
    load("");
    EXPECT_TRUE(fs::exists(dir.path / "prefs.cfg"));
    prefs_save();
    EXPECT_FALSE(fs::exists(dir.path / "prefs.cfg"));
}

TEST_F(PrefsTest, SavedAtExitOnceAndReadFromTheCdRom) {
    fs::create_directories(dir.path / "cd");
    std::ofstream(dir.path / "cd" / "prefs.cfg", std::ios::binary) << "Visual Detail=3\r\n";
    // Makes the folder cd answer for drive D:. The working folder has no prefs.cfg yet, so the
    // load has to take the one on the CD path.
    setenv("VYR_DRIVE_D", (dir.path / "cd").c_str(), 1);
    cd_set_path("D:\\");
    prefs_load("prefs.cfg");
    prefs_load("prefs.cfg");  // loading again does not register a second save
    int32_t v = 0;
    EXPECT_EQ(prefs_get_int("Visual Detail", &v), 1);
    EXPECT_EQ(v, 3);
    prefs_set_int("Sound Volume", 63);
    // Loading registered the save that runs here. A second one would meet the emptied list, and
    // saving an empty list deletes the file, so the comparison below would fail.
    exit_run_handlers();
    // Written in the working folder, never on the CD-ROM.
    EXPECT_EQ(get(dir.path / "prefs.cfg"), "Sound Volume=63\r\nVisual Detail=3\r\n");
    EXPECT_EQ(get(dir.path / "cd" / "prefs.cfg"), "Visual Detail=3\r\n");
    EXPECT_EQ(prefs_lookup("Sound Volume"), nullptr);  // the list is gone after the exit save
    // The path is a global that outlives the test, so it is freed and cleared before the next one
    // loads anything.
    mem_free(global_cd_path, __FILE__, __LINE__);
    global_cd_path = nullptr;
    unsetenv("VYR_DRIVE_D");
}

TEST_F(PrefsTest, FailureToWriteIsFatal) {
    load("A=1\r\n");
    fs::create_directories(dir.path / "prefs.cfg.tmp");  // the temporary file cannot be created
    // The new text goes to the temporary file first, so a failure there has not yet touched
    // prefs.cfg. The capture lets the call return after the fatal error.
    prefs_save();
    EXPECT_EQ(fatal_capture::count, 1);
    EXPECT_TRUE(fatal_capture::said("Cannot Open file prefs.cfg")) << fatal_capture::text;
    EXPECT_EQ(get(dir.path / "prefs.cfg"), "A=1\r\n");  // the old file is intact
    fs::remove(dir.path / "prefs.cfg.tmp");
}
