// Files the program writes beside its data, and reading through the CD-ROM path.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_vyr.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int32_t entry(const std::vector<uint8_t>& b, size_t i) {
    return static_cast<int32_t>(b[i * 4] | b[i * 4 + 1] << 8 | b[i * 4 + 2] << 16 |
                                static_cast<uint32_t>(b[i * 4 + 3]) << 24);
}

struct table_file {
    const char* name;
    size_t size;
    size_t probe;  // an entry whose value is known exactly
    int32_t value;
};
const table_file tables[] = {
    {"SINCOS.TBL", 40964, 2048, 2147483647},
    {"ARCSIN.TBL", 32772, 8192, 0x3FFFFFFF},
    {"ARCCOS.TBL", 32772, 0, 0x3FFFFFFF},
    {"ARCTAN.TBL", 16388, 4096, 0x1FFFFFFF},
};

}  // namespace

TEST(DataFiles, FirstRunWritesTablesAndPrefsAndTheSecondReadsThem) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    for (const auto& t : tables)
        ASSERT_FALSE(fs::exists(f.data / t.name)) << "the demo data holds no tables";
    fs::remove(f.data / "prefs.cfg");
    auto script = f.write("quit.txt", script_to_flight() + script_end_flight(1300) + script_ctrl_q(1400));

    vyr_run first = f.run("VYR_SCRIPT=" + script.string());
    EXPECT_EQ(first.status, 16) << first.stderr_text;
    for (const auto& t : tables) {
        std::vector<uint8_t> b = bytes_of(f.data / t.name);
        ASSERT_EQ(b.size(), t.size) << t.name;
        EXPECT_EQ(entry(b, t.probe), t.value) << t.name;
    }
    ASSERT_TRUE(fs::exists(f.data / "prefs.cfg"));

    // A table of the right size is read as it is; one of the wrong size is written anew.
    std::vector<uint8_t> sincos = bytes_of(f.data / "SINCOS.TBL");
    sincos[4] = 0x5A;
    std::ofstream(f.data / "SINCOS.TBL", std::ios::binary)
        .write(reinterpret_cast<const char*>(sincos.data()),
               static_cast<std::streamsize>(sincos.size()));
    fs::resize_file(f.data / "ARCTAN.TBL", 10);
    // A key the program does not know survives the run: the file is read and written back.
    std::ofstream(f.data / "prefs.cfg", std::ios::binary | std::ios::app) << "Player Note=-1\r\n";

    vyr_run second = f.run("VYR_SCRIPT=" + script.string());
    EXPECT_EQ(second.status, 16) << second.stderr_text;
    EXPECT_EQ(bytes_of(f.data / "SINCOS.TBL"), sincos);
    EXPECT_EQ(bytes_of(f.data / "ARCTAN.TBL").size(), 16388u);
    std::string prefs = text_of(f.data / "prefs.cfg");
    EXPECT_NE(prefs.find("Player Note=-1\r\n"), std::string::npos) << prefs;
    size_t first_task = prefs.find("Key Task=6\r\n");
    EXPECT_NE(first_task, std::string::npos) << prefs;
    EXPECT_EQ(prefs.find("Key Task=6\r\n", first_task + 1), std::string::npos) << prefs;
}

TEST(DataFiles, EverythingReadsFromTheCdRomFoundByItsMarker) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    // The whole data set moves to the folder of drive E:, in upper case; the working folder is
    // empty.
    fs::path cd = f.dir.path / "cdrom";
    fs::create_directories(cd);
    for (const auto& e : fs::directory_iterator(f.data)) {
        std::string upper = e.path().filename().string();
        for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
        fs::rename(e.path(), cd / upper);
    }
    ASSERT_TRUE(fs::exists(cd / "VYR.ROP"));
    std::ofstream(cd / "PREFS.CFG", std::ios::binary) << "Player Note=from the cd\r\n";
    auto script = f.write("quit.txt", script_to_flight() + script_end_flight(1300) + script_ctrl_q(1400));
    vyr_run r = f.run("VYR_DRIVE_E='" + cd.string() + "' VYR_SCRIPT=" + script.string());
    EXPECT_EQ(r.status, 16) << r.stderr_text;
    // What the program writes goes to the working folder, never to the CD-ROM.
    for (const auto& t : tables) {
        EXPECT_EQ(fs::file_size(f.data / t.name), t.size) << t.name;
        EXPECT_FALSE(fs::exists(cd / t.name)) << t.name;
    }
    // The preferences came from the CD-ROM and were written back here.
    EXPECT_NE(text_of(f.data / "prefs.cfg").find("Player Note=from the cd\r\n"), std::string::npos);
    EXPECT_EQ(text_of(cd / "PREFS.CFG"), "Player Note=from the cd\r\n");
}
