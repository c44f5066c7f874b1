// The program's sound device as a player meets it: with the null device and with none, and
// across a switch away from the program and back (which pauses and resumes the channels).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/sound/sound.h"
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
        auto script = f.write("quit.txt", script_to_flight() + r.extra + script_end_flight(2800) + script_ctrl_q(3000));
        vyr_run run = f.run(std::string(r.env) + " VYR_SCRIPT=" + script.string());
        EXPECT_EQ(run.status, 16) << r.env << " " << r.extra << ": " << run.stderr_text;
        EXPECT_EQ(run.stderr_text.find("FATAL"), std::string::npos)
            << r.env << ": " << run.stderr_text;
    }
}

namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> bytes_of(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

int32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<int32_t>(b[at] | b[at + 1] << 8 | b[at + 2] << 16 |
                                static_cast<uint32_t>(b[at + 3]) << 24);
}

// The rows and lengths of a full block file; empty when it is not well formed.
std::vector<std::pair<int32_t, int32_t>> block_rows(const std::vector<uint8_t>& b, int32_t* total) {
    std::vector<std::pair<int32_t, int32_t>> rows;
    if (b.size() < 8) return {};
    *total = le32(b, 0);
    size_t at = 4;
    while (at + 4 <= b.size()) {
        int32_t row = le32(b, at);
        at += 4;
        if (row == -1) return at == b.size() ? rows : decltype(rows){};
        if (at + 4 > b.size()) return {};
        int32_t length = le32(b, at);
        at += 4 + static_cast<size_t>(length);
        rows.emplace_back(row, length);
    }
    return {};
}

}  // namespace

TEST(Sound, TheFirstStartCachesTheDemoSamplesAndLaterStartsReadOrRebuildTheCache) {
    vyr_fixture f;
    ASSERT_FALSE(f.data.empty());
    fs::path block = f.data / "sound" / "maximal.blk";
    ASSERT_FALSE(fs::exists(block)) << "the demo data ships no block file";
    // Ctrl+Q quits, or, in a flight, asks first: Y ends the flight and the next Ctrl+Q quits.
    std::string yes = "1420 key 0x15 down\n1422 key 0x15 up\n";
    auto script =
        f.write("quit.txt", script_to_flight() + script_ctrl_q(1400) + yes + script_ctrl_q(1500));

    vyr_run silent = f.run("VYR_AUDIO=none VYR_SCRIPT=" + script.string());
    EXPECT_EQ(silent.status, 16) << silent.stderr_text;
    EXPECT_FALSE(fs::exists(block)) << "no sound device, no samples";

    vyr_run first = f.run("VYR_SCRIPT=" + script.string());
    EXPECT_EQ(first.status, 16) << first.stderr_text;
    std::vector<uint8_t> written = bytes_of(block);
    int32_t total = 0;
    auto rows = block_rows(written, &total);
    ASSERT_EQ(rows.size(), 207u);
    int64_t sizes = 0;
    for (int32_t row = 0; row < 207; row++) {
        EXPECT_EQ(rows[static_cast<size_t>(row)].first, row);
        std::string name = sound_sample_table[row].file;
        sizes += static_cast<int64_t>(fs::file_size(f.data / "sound" / name.substr(6)));
    }
    EXPECT_EQ(total, sizes);
    EXPECT_EQ(rows[32].second, 4) << "the 2-byte click is stored with the smallest length";

    auto modified = fs::last_write_time(block);
    vyr_run second = f.run("VYR_SCRIPT=" + script.string());
    EXPECT_EQ(second.status, 16) << second.stderr_text;
    EXPECT_EQ(bytes_of(block), written);
    EXPECT_EQ(fs::last_write_time(block), modified) << "read, not written again";

    // Cut short, as by a full disk: the next start rebuilds it.
    fs::resize_file(block, written.size() / 2);
    vyr_run third = f.run("VYR_SCRIPT=" + script.string());
    EXPECT_EQ(third.status, 16) << third.stderr_text;
    EXPECT_EQ(bytes_of(block), written);
    EXPECT_EQ(third.stderr_text.find("FATAL"), std::string::npos) << third.stderr_text;
}
