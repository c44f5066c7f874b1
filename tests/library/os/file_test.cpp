/*
 * Runs the file layer against real folders: DOS-style names matched without regard to case, drive
 * letters mapped through environment variables, the fallback to the CD-ROM path, open records,
 * whole-file loads and directory lists. The fixture builds a temporary tree, makes its work folder
 * the current one and installs a counter for read pieces; TearDown puts the shared state back.
 * Files are prepared and inspected through the standard library, so that the layer is not checked
 * against itself. Fatal errors are captured and execution goes on after them, so tests look at the
 * captured count and text, resetting them where several cases share a test.
 */
#include "library/os/file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "library/debug/debug.h"
#include "library/system/memory.h"
#include "support/fatal_capture.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

int pieces = 0;
// The hook is a plain function without a context argument, so the count has to live outside the
// fixture. Tests zero it just before the transfer they measure.
void count_piece() {
    pieces++;
}

// The path is a global that outlives a single test. Setting it to null after the release makes a
// second call harmless and lets the next test start without a CD-ROM.
void clear_cd_path() {
    if (global_cd_path) mem_free(global_cd_path, __FILE__, __LINE__);
    global_cd_path = nullptr;
}

// Creates missing parent folders and replaces the content of an existing file. Binary mode keeps
// the byte count equal to the length of the text.
void put(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string get(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool starts_with(const std::string& s, const std::string& prefix) {
    // Searching backwards from position 0 can only match at the very start, so the rest of the
    // string is not scanned.
    return s.rfind(prefix, 0) == 0;
}

// The test works in <tmp>/work; drives C: and D: are <tmp>/c and <tmp>/d.
struct FileTest : ::testing::Test {
    temp_dir root;
    fatal_capture fatal;
    fs::path work, drive_c, drive_d;
    fs::path previous;

    void SetUp() override {
        work = root.path / "work";
        drive_c = root.path / "c";
        drive_d = root.path / "d";
        for (const fs::path& p : {work, drive_c, drive_d}) fs::create_directories(p);
        // Saved before the change, so that TearDown can leave the temporary tree before root is
        // destroyed.
        previous = fs::current_path();
        fs::current_path(work);
        // Mappings inherited from the environment would add drives to the marker search and make
        // its result depend on the machine.
        for (char c = 'C'; c <= 'Z'; c++) unsetenv((std::string("VYR_DRIVE_") + c).c_str());
        setenv("VYR_DRIVE_C", drive_c.c_str(), 1);
        setenv("VYR_DRIVE_D", drive_d.c_str(), 1);
        clear_cd_path();
        pieces = 0;
        file_set_piece_hook_for_tests(count_piece);
    }
    void TearDown() override {
        file_set_piece_hook_for_tests(nullptr);
        clear_cd_path();
        unsetenv("VYR_DRIVE_C");
        unsetenv("VYR_DRIVE_D");
        fs::current_path(previous);
    }
};

}  // namespace

TEST_F(FileTest, CdPathIsCheckedAndNormalised) {
    // A stored path is in upper case, uses backslashes and ends in exactly one: "d:/games" becomes
    // "D:\GAMES\", while "D:\" gains nothing. The refusals differ by what is missing: "d" is too
    // short, "dd\games" has no colon in second place, and "d:games" has the colon but no separator
    // after it.
    struct {
        const char* given;
        const char* stored;  // null: fatal with the message
        const char* message;
    } cases[] = {
        {"d:/games", "D:\\GAMES\\", nullptr},
        {"e:/vyr/data", "E:\\VYR\\DATA\\", nullptr},
        {"D:\\", "D:\\", nullptr},
        {"f:\\Vyr\\", "F:\\VYR\\", nullptr},
        {"d:", nullptr, "CD Rom Path has no directory separator after drive component"},
        {"d:games", nullptr, "CD Rom Path has no directory separator after drive component"},
        {"d", nullptr, "CD Rom Path Too Short"},
        {"", nullptr, "CD Rom Path Too Short"},
        {"dd\\games", nullptr, "CD Rom Path has no drive specified"},
    };
    for (const auto& c : cases) {
        // A valid path goes in first, so that a refused one is seen to clear the old path and not
        // merely leave it. The count is zeroed afterwards, so that it covers only the call under
        // test.
        cd_set_path("Z:\\OLD");
        fatal_capture::count = 0;
        cd_set_path(c.given);
        if (c.stored) {
            EXPECT_EQ(fatal_capture::count, 0) << c.given;
            ASSERT_NE(global_cd_path, nullptr) << c.given;
            EXPECT_STREQ(global_cd_path, c.stored);
        } else {
            EXPECT_EQ(fatal_capture::count, 1) << c.given;
            // Only the start of the text is compared; what follows the opening bracket is left
            // open.
            EXPECT_TRUE(
                starts_with(fatal_capture::text, std::string("FATAL *** ") + c.message + " ("))
                << fatal_capture::text;
            EXPECT_EQ(global_cd_path, nullptr) << c.given;
        }
    }
}

TEST_F(FileTest, MarkerFindsTheCdRomDrive) {
    // C: wins when both drives hold the marker. A path set beforehand survives only if the marker
    // lies under it; otherwise the drive roots decide, and with no marker there either the path
    // ends up null.
    struct {
        bool on_c, on_d;
        const char* kept;  // a path set before the search
        bool marker_under_kept;
        const char* want;  // null: no CD-ROM path
    } cases[] = {
        {false, true, nullptr, false, "D:\\"},
        {true, true, nullptr, false, "C:\\"},
        {true, false, nullptr, false, "C:\\"},
        {false, false, nullptr, false, nullptr},
        {false, true, "D:\\GAMES\\VYR", true, "D:\\GAMES\\VYR\\"},  // kept: the marker is under it
        {false, true, "D:\\GAMES\\VYR", false, "D:\\"},  // not there: the roots are searched
        {false, false, "D:\\GAMES\\VYR", false, nullptr},
    };
    for (const auto& c : cases) {
        // Both drives are emptied for each case, or a marker from the case before would still be
        // found.
        fs::remove_all(drive_c);
        fs::remove_all(drive_d);
        fs::create_directories(drive_c);
        fs::create_directories(drive_d);
        if (c.on_c) put(drive_c / "vyr.rop", "x");
        if (c.on_d) put(drive_d / "VYR.ROP", "x");  // found without regard to case
        if (c.marker_under_kept) put(drive_d / "games" / "Vyr" / "vyr.rop", "x");
        clear_cd_path();
        // Has to come after the clearing and before file_system_init, which takes an already set
        // path as its first candidate.
        if (c.kept) cd_set_path(c.kept);
        file_system_init("vyr.rop");
        if (c.want) {
            ASSERT_NE(global_cd_path, nullptr);
            EXPECT_STREQ(global_cd_path, c.want);
        } else {
            EXPECT_EQ(global_cd_path, nullptr);
        }
    }
    // An unmapped drive holds nothing.
    unsetenv("VYR_DRIVE_C");
    unsetenv("VYR_DRIVE_D");
    // The marker does lie in the folder, so only the missing mapping can account for the null
    // path.
    put(drive_d / "vyr.rop", "x");
    file_system_init("vyr.rop");
    EXPECT_EQ(global_cd_path, nullptr);
    EXPECT_EQ(fatal_capture::count, 0);
}

TEST_F(FileTest, ComponentsMatchWithoutRegardToCase) {
    put(work / "3ddata" / "3dobjs.bin", "objects");
    EXPECT_EQ(file_exists("3DDATA\\3DOBJS.BIN"), 1);
    EXPECT_EQ(file_size_by_name("3DData/3dObjs.Bin"), 7);
    // One byte longer than the load and zeroed, so that the seven bytes read end as a string.
    char buffer[8] = {};
    EXPECT_EQ(load_file("3DDATA\\3DOBJS.BIN", buffer, 7, __FILE__, __LINE__), 1);
    EXPECT_STREQ(buffer, "objects");
    // A file added later in a listed folder is found (the listing follows the folder).
    put(work / "3ddata" / "objtext.bin", "t");
    EXPECT_EQ(file_exists("3DDATA\\OBJTEXT.BIN"), 1);
    EXPECT_EQ(file_exists("3DDATA\\MISSING.BIN"), 0);
    // A path cannot go on through something that is a file.
    EXPECT_EQ(file_exists("3DDATA\\3DOBJS.BIN\\X"), 0);
    EXPECT_EQ(file_exists("3DDATA"), 0);  // a folder is no file
    EXPECT_EQ(file_size_by_name("3ddata\\"), 0);
    // New files go into the existing folder, under the name as given; existing ones are replaced.
    EXPECT_EQ(save_file("3DDATA\\NEW.BIN", "abc", 3, __FILE__, __LINE__), 1);
    EXPECT_EQ(get(work / "3ddata" / "NEW.BIN"), "abc");
    EXPECT_EQ(save_file("3ddata\\new.bin", "de", 2, __FILE__, __LINE__), 1);
    EXPECT_EQ(get(work / "3ddata" / "NEW.BIN"), "de");
    // The second save reached the existing file through another spelling. A separate "new.bin"
    // would mean that the name had been taken literally.
    EXPECT_FALSE(fs::exists(work / "3ddata" / "new.bin"));
    // Saving does not create a missing folder. It returns 0 and is not fatal, as the count at the
    // end of the test confirms.
    EXPECT_EQ(save_file("NOFOLDER\\X.BIN", "a", 1, __FILE__, __LINE__), 0);
    file_delete("3DDATA\\new.BIN");
    EXPECT_FALSE(fs::exists(work / "3ddata" / "NEW.BIN"));
    // Drive letters go through their folders.
    put(drive_d / "Maps" / "Korea.map", "k");
    EXPECT_EQ(file_exists("d:\\MAPS\\KOREA.MAP"), 1);
    // SetUp removed the mappings of the other drives, so Q: leads nowhere.
    EXPECT_EQ(file_exists("Q:\\MAPS\\KOREA.MAP"), 0);
    EXPECT_EQ(fatal_capture::count, 0);
}

// Folder times are coarse on many systems: a file added in the same tick as an earlier listing
// leaves the folder's time as it was. The test puts the time back to force that case.
TEST_F(FileTest, FilesAddedWithinOneFolderTimeTickAreFound) {
    put(work / "logs" / "log0.0", "a");
    EXPECT_EQ(file_exists("LOGS\\LOG0.0"), 1);  // the folder is listed now
    // The list itself is not needed; the call makes sure that the folder has been listed as well
    // as searched before its content changes.
    dir_list_free(dir_list("LOGS", "*.*"));
    // Taken after the first listing, so that restoring it makes the folder look untouched since
    // then.
    fs::file_time_type stamp = fs::last_write_time(work / "logs");
    put(work / "logs" / "log1.0", "b");
    fs::last_write_time(work / "logs", stamp);
    EXPECT_EQ(file_exists("LOGS\\LOG1.0"), 1);
    put(work / "logs" / "log2.0", "c");
    fs::last_write_time(work / "logs", stamp);
    std::vector<std::string> names;
    dir_entry* list = dir_list("LOGS", "LOG*.*");
    for (dir_entry* e = list; e; e = dir_entry_next(e)) names.push_back(dir_entry_name(e));
    dir_list_free(list);
    EXPECT_EQ(names, (std::vector<std::string>{"log0.0", "log1.0", "log2.0"}));
    // A name replaced by another spelling within the tick is found under its new one.
    fs::remove(work / "logs" / "log1.0");
    // One file goes and one comes, so the number of entries stays the same along with the folder's
    // time. Neither can reveal the change.
    put(work / "logs" / "LOG1.0", "d");
    fs::last_write_time(work / "logs", stamp);
    char c = 0;
    EXPECT_EQ(load_file("logs\\Log1.0", &c, 1, __FILE__, __LINE__), 1);
    // The removed file held 'b', so 'd' proves that the new one was read.
    EXPECT_EQ(c, 'd');
    EXPECT_EQ(fatal_capture::count, 0);
}

TEST_F(FileTest, ReadsFallBackToTheCdRomPath) {
    put(drive_d / "vyr" / "3ddata" / "3dobjs.bin", "from the cd");
    // The two copies differ in content, and an open record's name also tells which place it came
    // from.
    put(drive_d / "vyr" / "both.txt", "cd copy");
    put(work / "both.txt", "local");
    cd_set_path("D:\\VYR");

    file_handle* h = file_open("3DDATA\\3DOBJS.BIN", FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
    ASSERT_NE(h, nullptr);
    // The record's name is the stored CD-ROM path followed by the name as given, not the spelling
    // found on disk.
    EXPECT_STREQ(file_name(h), "D:\\VYR\\3DDATA\\3DOBJS.BIN");
    char buffer[32] = {};
    EXPECT_EQ(file_read(h, buffer, 11, __FILE__, __LINE__), 11);
    EXPECT_STREQ(buffer, "from the cd");
    file_close(h);

    h = file_open("both.txt", FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
    EXPECT_STREQ(file_name(h), "both.txt");  // the working folder comes first
    file_close(h);

    EXPECT_EQ(file_exists("3ddata\\3dobjs.bin"), 1);
    EXPECT_EQ(file_size_by_name("3ddata\\3dobjs.bin"), 11);
    int32_t size = -1;
    // The loader allocates the block and the caller releases it with mem_free. The zero after the
    // end is not counted in size, which stays 11.
    char* text =
        static_cast<char*>(load_variable_file("3DDATA\\3DOBJS.BIN", &size, __FILE__, __LINE__));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(size, 11);
    EXPECT_STREQ(text, "from the cd");  // zero after the end
    mem_free(text, __FILE__, __LINE__);
    // Writing never falls back.
    EXPECT_EQ(fatal_capture::count, 0);
    // The file exists only under the CD-ROM path, so opening it for writing fails: a null handle
    // and one fatal error.
    EXPECT_EQ(file_open("3DDATA\\3DOBJS.BIN", FILE_WRITE, FILE_EXISTING, "caller.cpp", 3), nullptr);
    EXPECT_EQ(fatal_capture::count, 1);
}

TEST_F(FileTest, MissingFilesAreFatalWhereTheSystemNeedsThem) {
    // No such folder exists on D: in this test, so the fallback finds nothing either.
    cd_set_path("D:\\VYR");
    struct {
        const char* what;
        // Plain function pointers, so the lambdas capture nothing and check their own results
        // inside.
        void (*call)();
        const char* message;
    } cases[] = {
        {"file_open", [] { file_open("NONE.BIN", FILE_READ, FILE_EXISTING, "caller.cpp", 9); },
         "FATAL *** Cannot Open file NONE.BIN (caller.cpp:9) ("},
        {"load_file",
         [] {
             char b[4];
             load_file("NONE.BIN", b, 4, "caller.cpp", 9);
         },
         "FATAL *** Cannot open : Load File NONE.BIN (caller.cpp:9)"},
        {"load_variable_file",
         [] {
             // Starts at a value other than 0, so that the check shows the failed load setting the
             // size itself.
             int32_t n = 5;
             EXPECT_EQ(load_variable_file("NONE.BIN", &n, "caller.cpp", 9), nullptr);
             EXPECT_EQ(n, 0);
         },
         "FATAL *** Cannot open : Load Variable Length File NONE.BIN (caller.cpp:9)"},
    };
    for (const auto& c : cases) {
        fatal_capture::count = 0;
        c.call();
        EXPECT_EQ(fatal_capture::count, 1) << c.what;
        EXPECT_TRUE(starts_with(fatal_capture::text, c.message)) << fatal_capture::text;
    }
    EXPECT_EQ(file_exists("NONE.BIN"), 0);
    EXPECT_EQ(file_size_by_name("NONE.BIN"), 0);
}

TEST_F(FileTest, ReadsGoInPiecesWithAPointerUpdateEach) {
    // Reads go in pieces of at most 8192 bytes: 20000 is 8192 + 8192 + 3616, so three, and 8193
    // needs a second piece for its last byte. An exact 8192 does not cause an extra empty piece.
    struct {
        int32_t size;
        int pieces;
    } cases[] = {{20000, 3}, {8192, 1}, {8193, 2}, {1, 1}};
    for (const auto& c : cases) {
        std::string bytes(static_cast<size_t>(c.size), 0);
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<char>(i * 7);
        put(work / "big.bin", bytes);
        std::vector<char> buffer(static_cast<size_t>(c.size));
        file_handle* h = file_open("BIG.BIN", FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
        // Zeroed after the open, so that only the pieces of file_read are counted.
        pieces = 0;
        EXPECT_EQ(file_read(h, buffer.data(), c.size, __FILE__, __LINE__), c.size);
        EXPECT_EQ(pieces, c.pieces) << c.size;
        EXPECT_EQ(std::string(buffer.begin(), buffer.end()), bytes);
        EXPECT_EQ(file_tell(h), c.size);
        file_close(h);
        pieces = 0;
        EXPECT_EQ(load_file("big.bin", buffer.data(), c.size, __FILE__, __LINE__), 1);
        EXPECT_EQ(pieces, c.pieces) << c.size;
    }
}

TEST_F(FileTest, ShortReadsKeepThePositionAndAreFatalWhenStrict) {
    put(work / "short.bin", "0123456789");
    file_handle* h = file_open("short.bin", FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
    char buffer[32] = {};
    EXPECT_EQ(file_read(h, buffer, 4, __FILE__, __LINE__), 4);
    // Twenty bytes are asked for with six left. The six are delivered and reported, but the record
    // stays at 4, so a caller cannot work out the position by adding up the returned counts.
    EXPECT_EQ(file_read(h, buffer, 20, __FILE__, __LINE__), 6);
    EXPECT_EQ(file_tell(h), 4);
    // The stream went back with the record: the next read starts at the record's position.
    EXPECT_EQ(file_read(h, buffer, 3, __FILE__, __LINE__), 3);
    // Position 4 holds the digit '4', so the three bytes are "456" and the record moves on to 7.
    EXPECT_EQ(std::string(buffer, 3), "456");
    EXPECT_EQ(fatal_capture::count, 0);
    file_set_strict(h);
    // Three bytes remain after position 7, so this read falls short like the earlier one; the
    // strict setting is what makes it fatal.
    file_read(h, buffer, 20, "caller.cpp", 4);
    EXPECT_EQ(fatal_capture::count, 1);
    EXPECT_TRUE(starts_with(fatal_capture::text,
                            "FATAL *** Read failed on file short.bin (caller.cpp:4) ("))
        << fatal_capture::text;
    file_close(h);

    char big[16];
    EXPECT_EQ(load_file("short.bin", big, 16, __FILE__, __LINE__), 0);
    // Still the one from the strict read: load_file reports a file that is too short by returning
    // 0, without a fatal error.
    EXPECT_EQ(fatal_capture::count, 1);
}

TEST_F(FileTest, ExactLoadsRefuseEveryOtherLengthAndKeepTheBuffer) {
    // The wanted length is 4, so the cases are an exact fit, one byte short, one byte over and an
    // empty file. A longer file is refused too, not cut to fit.
    const struct {
        const char* bytes;
        int ok;
    } cases[] = {{"0123", 1}, {"012", 0}, {"01234", 0}, {"", 0}};
    for (const auto& c : cases) {
        put(work / "Exact.BIN", c.bytes);
        fatal_capture::count = 0;
        // The filler shows whether a refused load touched the buffer; it must still read "xxxx"
        // afterwards.
        char buffer[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(load_file_exact("exact.bin", buffer, 4, "caller.cpp", 3), c.ok) << c.bytes;
        // One fatal error for a refusal, none for a success.
        EXPECT_EQ(fatal_capture::count, 1 - c.ok) << c.bytes;
        if (c.ok) {
            EXPECT_EQ(std::string(buffer, 4), "0123");
        } else {
            EXPECT_EQ(std::string(buffer, 4), "xxxx") << c.bytes;
            // The message gives the real length: for "012" it says 3 bytes long, not 4.
            EXPECT_TRUE(starts_with(fatal_capture::text, "FATAL *** File exact.bin is " +
                                                             std::to_string(strlen(c.bytes)) +
                                                             " bytes long, not 4 (caller.cpp:3)"))
                << fatal_capture::text;
        }
    }
    fatal_capture::count = 0;
    char b[4];
    EXPECT_EQ(load_file_exact("missing.bin", b, 4, "caller.cpp", 5), 0);
    EXPECT_TRUE(starts_with(fatal_capture::text, "FATAL *** Cannot open : Load File missing.bin"));
}

// Positions are 31-bit: a file may be longer, but nothing moves the record past 2 GB or before
// the start (a sparse file stands for a long one).
TEST_F(FileTest, TransfersStopAtTheEndsOfTheRecordsRange) {
    put(work / "huge.bin", "");
    // At 4 GiB the file reaches well beyond the largest position, so a transfer that stops short
    // was stopped by the record's range and not by the end of the file.
    fs::resize_file(work / "huge.bin", uint64_t{1} << 32);
    // From INT32_MAX - 4 only four of sixteen bytes fit, and from INT32_MAX none do. From
    // INT32_MAX - 16 all sixteen fit and end exactly on the limit, while a start at -8 moves
    // nothing.
    struct {
        int32_t position;
        int32_t count, done;
    } cases[] = {{INT32_MAX - 4, 16, 4}, {INT32_MAX, 1, 0}, {INT32_MAX - 16, 16, 16}, {-8, 4, 0}};
    for (const auto& c : cases) {
        for (int access : {FILE_READ, FILE_READ_WRITE}) {
            file_handle* h = file_open("huge.bin", access, FILE_EXISTING, __FILE__, __LINE__);
            std::vector<char> buffer(static_cast<size_t>(c.count), 'w');
            file_seek(h, c.position);
            EXPECT_EQ(file_read(h, buffer.data(), c.count, __FILE__, __LINE__), c.done)
                << c.position;
            if (access == FILE_READ_WRITE) {
                // A complete read has moved the record on, so it must go back for the write to
                // start at the same place.
                file_seek(h, c.position);
                EXPECT_EQ(file_write(h, buffer.data(), c.count, __FILE__, __LINE__), c.done)
                    << c.position;
            }
            // Only a complete transfer moves the record. After a partial one it stays at the
            // starting position, even at -8, which file_seek therefore keeps as given.
            EXPECT_EQ(file_tell(h), c.done == c.count ? c.position + c.count : c.position)
                << c.position;
            file_close(h);
        }
    }
    EXPECT_EQ(fatal_capture::count, 0);
}

TEST_F(FileTest, AccessAndDispositions) {
    put(work / "rec.bin", "abcdef");
    // With read access the append disposition only chooses the starting position.
    file_handle* r = file_open("rec.bin", FILE_READ, FILE_APPEND, __FILE__, __LINE__);
    EXPECT_EQ(file_tell(r), 6);  // positioned at the end
    file_seek(r, 2);
    EXPECT_EQ(file_length(r), 6);
    EXPECT_EQ(file_tell(r), 2);  // the length leaves the position
    char c = 0;
    file_read(r, &c, 1, __FILE__, __LINE__);
    EXPECT_EQ(c, 'c');
    // Reading 'c' at 2 moved the record to 3, so going back three reaches the start.
    file_seek_relative(r, -3);
    EXPECT_EQ(file_tell(r), 0);
    file_read(r, &c, 1, __FILE__, __LINE__);
    EXPECT_EQ(c, 'a');
    file_write(r, "x", 1, "caller.cpp", 5);
    EXPECT_TRUE(starts_with(fatal_capture::text,
                            "FATAL *** Write file on Read Only File rec.bin (caller.cpp:5) ("))
        << fatal_capture::text;
    file_close(r);

    file_handle* w = file_open("REC.BIN", FILE_WRITE, FILE_CREATE, __FILE__, __LINE__);
    EXPECT_EQ(file_length(w), 0);  // created empty
    EXPECT_EQ(file_write_string(w, "hello", __FILE__, __LINE__), 5);
    EXPECT_EQ(file_tell(w), 5);
    // Without this the message of the refused write would still be there for the next check to
    // look at.
    fatal_capture::text.clear();
    file_read(w, &c, 1, "caller.cpp", 6);
    EXPECT_TRUE(starts_with(fatal_capture::text,
                            "FATAL *** Read file on Write Only file REC.BIN (caller.cpp:6) ("))
        << fatal_capture::text;
    file_close(w);
    EXPECT_EQ(get(work / "rec.bin"), "hello");

    // A read-and-write record does both, repositioning between directions.
    file_handle* rw = file_open("rec.bin", FILE_READ_WRITE, FILE_EXISTING, __FILE__, __LINE__);
    char two[2];
    EXPECT_EQ(file_read(rw, two, 2, __FILE__, __LINE__), 2);
    // The read took "he", so the write lands at position 2 and turns "hello" into "heLLo". The
    // next read continues at 4 and gets the 'o'.
    EXPECT_EQ(file_write(rw, "LL", 2, __FILE__, __LINE__), 2);
    EXPECT_EQ(file_read(rw, &c, 1, __FILE__, __LINE__), 1);
    EXPECT_EQ(c, 'o');
    file_close(rw);
    EXPECT_EQ(get(work / "rec.bin"), "heLLo");
    // The write on the read-only record and the read on the write-only one; nothing else in
    // between was fatal.
    EXPECT_EQ(fatal_capture::count, 2);

    file_handle* app = file_open("rec.bin", FILE_WRITE, FILE_APPEND, __FILE__, __LINE__);
    file_write(app, "!", 1, __FILE__, __LINE__);
    file_close(app);
    EXPECT_EQ(get(work / "rec.bin"), "heLLo!");
    // Creating as text empties an existing file even when nothing is written.
    file_handle* t = file_open("rec.bin", FILE_WRITE, FILE_CREATE_TEXT, __FILE__, __LINE__);
    file_close(t);
    EXPECT_EQ(get(work / "rec.bin"), "");
}

TEST_F(FileTest, DirectoryListMergesTheCdRomOnce) {
    put(work / "Missions" / "a.msn", "");
    put(work / "Missions" / "B.MSN", "");
    put(work / "Missions" / "c.txt", "");
    fs::create_directories(work / "Missions" / "sub.msn");  // folders are not listed
    // The same name as in the working folder: the merged list must show it once.
    put(drive_d / "vyr" / "missions" / "a.msn", "");
    put(drive_d / "vyr" / "missions" / "d.msn", "");
    cd_set_path("D:\\VYR\\");
    std::vector<std::string> names;
    dir_entry* list = dir_list("MISSIONS", "*.MSN");
    for (dir_entry* e = list; e; e = dir_entry_next(e)) names.push_back(dir_entry_name(e));
    dir_list_free(list);
    // The merged list is in byte order, not alphabetical: 'B' (0x42) sorts before 'a' (0x61).
    // "d.msn" comes from the CD-ROM folder alone.
    EXPECT_EQ(names, (std::vector<std::string>{"B.MSN", "a.msn", "d.msn"}));

    clear_cd_path();
    names.clear();
    // The question mark stands for a single character. With the CD-ROM path cleared, "d.msn" must
    // be gone from the result.
    list = dir_list("missions", "?.*");
    for (dir_entry* e = list; e; e = dir_entry_next(e)) names.push_back(dir_entry_name(e));
    dir_list_free(list);
    EXPECT_EQ(names, (std::vector<std::string>{"B.MSN", "a.msn", "c.txt"}));
    // A missing folder gives null, which the list loops above would simply treat as an empty list.
    EXPECT_EQ(dir_list("nowhere", "*.*"), nullptr);
}

TEST_F(FileTest, NamesThatWouldLeaveTheDataFolder) {
    // A local name has no drive, no leading separator and no component that is exactly "..". So
    // "a..b.txt" passes, as its dots are part of a longer component, while "a/../b" does not,
    // although it would end up inside the folder. An empty name and a null one are not local
    // either.
    struct {
        const char* name;
        bool local;
    } cases[] = {
        {"missions\\m1.msn", true}, {"pilots/ace.plt", true},
        {"a..b.txt", true},         {"..", false},
        {"..\\prefs.cfg", false},   {"logs\\..\\..\\x", false},
        {"a/../b", false},          {"\\windows\\x", false},
        {"/etc/passwd", false},     {"c:\\autoexec.bat", false},
        {"d:file", false},          {"", false},
        {"logs\\..", false},
    };
    for (const auto& c : cases) EXPECT_EQ(file_name_is_local(c.name), c.local) << c.name;
    EXPECT_FALSE(file_name_is_local(nullptr));
}

TEST_F(FileTest, IdleFlushWritesOutOpenRecords) {
    file_handle* a = file_open("a.log", FILE_WRITE, FILE_CREATE, __FILE__, __LINE__);
    file_handle* b = file_open("b.log", FILE_WRITE, FILE_CREATE, __FILE__, __LINE__);
    // A reader is open during the flush as well, so the walk over the open records also meets one
    // that has nothing to write.
    file_handle* r = file_open("a.log", FILE_READ, FILE_EXISTING, __FILE__, __LINE__);
    file_write_string(a, "first", __FILE__, __LINE__);
    file_write_string(b, "second", __FILE__, __LINE__);
    // Closed before the flush, which then has to manage with one of the three records already
    // gone.
    file_close(b);
    EXPECT_EQ(get(work / "a.log"), "");  // still in the stream's buffer
    file_flush_all();
    EXPECT_EQ(get(work / "a.log"), "first");
    file_close(a);
    file_close(r);
    file_flush_all();  // nothing open: nothing to do
}

TEST_F(FileTest, StringConcatCutsToTheBuffer) {
    char small[6];
    // Six bytes hold five characters and the closing zero. The first string alone is longer than
    // that, so the second adds nothing.
    string_concat(small, sizeof small, "D:\\VYR\\", "X.BIN");
    EXPECT_STREQ(small, "D:\\VY");
    char big[32];
    string_concat(big, sizeof big, "D:\\VYR\\", "X.BIN");
    EXPECT_STREQ(big, "D:\\VYR\\X.BIN");
}
