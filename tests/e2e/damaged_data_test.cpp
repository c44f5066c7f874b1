// Damaged data files and preference lines, one a row: the program either flies the quick start
// and comes back (16), or ends with a fatal error (10) that names the file to mend, and for a
// preference its key and value. Rows run a few at a time, each in its own copy of the demo data.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/flight_frames.h"
#include "support/run_vyr.h"

namespace fs = std::filesystem;

namespace {

using bytes = std::vector<uint8_t>;
using damage_fn = std::function<void(bytes&)>;

// Status 16, or 10 with the damaged file's name in the message.
constexpr int FLIES_OR_NAMES_IT = -1;

struct row {
    std::string what;
    std::string file;  // under the data folder; empty for a preference line
    damage_fn damage;
    std::string prefs_line;
    int status;
    std::vector<std::string> texts;  // each must be in the error output
};

void truncate_half(bytes& b) {
    b.resize(b.size() / 2);
}
void junk(bytes& b) {
    std::mt19937 g(static_cast<uint32_t>(b.size()));
    for (uint8_t& c : b) c = static_cast<uint8_t>(g());
}
// The object's entry in the offset table cleared: the file no longer holds it.
damage_fn drop_objects(std::vector<int> numbers) {
    return [numbers](bytes& b) {
        for (int n : numbers) {
            size_t at = 4 + 4 * static_cast<size_t>(n);
            if (at + 4 <= b.size()) std::fill(b.begin() + at, b.begin() + at + 4, 0);
        }
    };
}
// A records file whose count is 0.
void no_records(bytes& b) {
    b.assign(4, 0);
}

// What the quick start reads on its way from the intro to the flight and back.
const char* const read_files[] = {
    "3DDATA/3DOBJS.BIN", "3DDATA/OBJTEXT.BIN", "3DDATA/TERRTEXT.CMP", "3DDATA/3DPAL.RGB",
    "3DDATA/ABOVE.RGB", "3DDATA/CLEAR.RGB", "3DDATA/OVERCAST.RGB", "3DDATA/FOG.RGB",
    "3DDATA/FOGDULL.RGB", "3DDATA/GNDEXP1.BMP", "3DDATA/NEWGND1.BMP", "3DDATA/AIREXP1.BMP",
    "3DDATA/AIREXL1.BMP", "3DDATA/FLKEXP1.BMP", "3DDATA/SMOKE1.BMP", "korea.wz/GRIDPOST.BIN",
    "korea.wz/TERRAIN.RGB", "korea.wz/TERRCOLS.BIN", "korea.wz/TERRTEXT.BMP",
    "korea.wz/TEXT64.RAW", "korea.wz/TEXT64SP.RAW", "korea.wz/FEATURES.BIN",
    "korea.wz/FEATURE1.LYR", "korea.wz/SUPER.BIN", "korea.wz/SUPER1.LYR",
    "korea.wz/GNDOBJS.BIN", "korea.wz/STARMAP.BIN", "korea.wz/GLASS.CMP",
    "COCKPITS/ENDMISS.640", "fonts/11x15.lbm", "uidata/mouse.lbm", "uidata/closeon.bm",
    "uidata/closeoff.bm", "uidata/resize.bm", "uidata/resizing.bm", "menuscrn/loader.lbm",
    "menuscrn/qz.lbm", "menuscrn/title.lbm", "menuscrn/main_off.lbm", "menuscrn/mn_qstrt.bbm",
    "menuscrn/qs_off.lbm", "menuscrn/qs_airco.bbm", "menuscrn/qs_wz2.bbm",
    "menuscrn/coolie-t.bbm", "menuscrn/throt-vt.bbm", "sound/maximal.blk", "SINCOS.TBL"};

std::vector<row> rows() {
    std::vector<row> out = {
        {"the flare missing", "3DDATA/3DOBJS.BIN", drop_objects({477}), "", 10,
         {"3DOBJS.BIN", " 477 "}},
        {"the pods, racks and tanks missing", "3DDATA/3DOBJS.BIN",
         drop_objects({1173, 1181, 1083, 1179, 1107, 1108, 1109, 1114, 1082, 1073, 639}), "", 10,
         {"3DOBJS.BIN"}},
        {"the font sheet no picture", "fonts/11x15.lbm", junk, "", 10,
         {"fonts\\11x15.lbm Not a FORM File"}},
        {"the pointer sheet no picture", "uidata/mouse.lbm", junk, "", 10,
         {"uidata\\mouse.lbm Not a FORM File"}},
        {"a front-end picture cut short", "menuscrn/qs_off.lbm", truncate_half, "", 10,
         {"qs_off.lbm Picture file is shorter than its FORM length"}},
        {"a button picture cut short", "menuscrn/mn_qstrt.bbm", truncate_half, "", 10,
         {"mn_qstrt.bbm Picture file is shorter than its FORM length"}},
        {"features without records", "korea.wz/FEATURES.BIN", no_records, "", 10,
         {"FEATURES.BIN"}},
        {"super features without records", "korea.wz/SUPER.BIN", no_records, "", 10,
         {"SUPER.BIN"}},
        {"an unknown flight model", "", nullptr, "Model ID=7", 10,
         {"Invalid Model Id - for initialise", "\"Model ID\" in \"prefs.cfg\" is 7"}},
        {"the direct flight model", "", nullptr, "Model ID=0", 16, {}},
    };
    for (const char* f : read_files) {
        out.push_back({std::string(f) + " cut short", f, truncate_half, "", FLIES_OR_NAMES_IT, {}});
        out.push_back({std::string(f) + " junk", f, junk, "", FLIES_OR_NAMES_IT, {}});
    }
    return out;
}

// A quick start over Korea: full power, a flare, then the flight ended and the program quit.
std::string flight_script() {
    std::string s = script_to_flight();
    s += script_press(1000, "0x0d", 200) + script_press(1300, "0x21");
    return s + script_end_flight(1600) + script_ctrl_q(1900);
}

bytes read_bytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return bytes(std::istreambuf_iterator<char>(in), {});
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct outcome {
    int status = -1;
    std::string stderr_text;
};

outcome run_row(const row& r, const fs::path& base, const fs::path& work, const fs::path& script) {
    fs::path data = work / "data";
    fs::copy(base, data, fs::copy_options::recursive);
    if (!r.file.empty()) {
        bytes b = read_bytes(data / r.file);
        r.damage(b);
        std::ofstream(data / r.file, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    if (!r.prefs_line.empty())
        std::ofstream(data / "prefs.cfg", std::ios::app | std::ios::binary) << r.prefs_line << "\r\n";
    fs::path err = work / "stderr.txt";
    std::string cmd = "cd '" + data.string() +
                      "' && env VYR_VIDEO=headless VYR_CLOCK=virtual VYR_SCRIPT='" +
                      script.string() + "' VYR_SCRIPT_TIMEOUT=20 timeout 240 " + VYR_BINARY +
                      " >/dev/null 2>'" + err.string() + "'";
    int raw = std::system(cmd.c_str());
    outcome o;
    if (raw != -1 && WIFEXITED(raw)) o.status = WEXITSTATUS(raw);
    o.stderr_text = text_of(err);
    return o;
}

TEST(DamagedData, EachDamagedFileFliesOrEndsNamingItself) {
    temp_dir dir;
    fs::path base = dir.path / "base";
    ASSERT_TRUE(demo_data_write(base));
    fs::path script = dir.path / "script.txt";
    std::ofstream(script) << flight_script();
    // A player's second start: the tables and the sample cache are there, so each row only
    // reads what it damages (the cache rows show that a bad cache is made anew).
    {
        row none{"undamaged", "", nullptr, "", 16, {}};
        fs::path first = dir.path / "first";
        fs::create_directories(first);
        outcome o = run_row(none, base, first, script);
        ASSERT_EQ(o.status, 16) << o.stderr_text;
        fs::remove_all(base);
        fs::rename(first / "data", base);
    }
    std::vector<row> table = rows();
    std::vector<outcome> results(table.size());
    std::atomic<size_t> next{0};
    auto worker = [&] {
        for (size_t i = next++; i < table.size(); i = next++) {
            fs::path work = dir.path / ("row" + std::to_string(i));
            fs::create_directories(work);
            results[i] = run_row(table[i], base, work, script);
            std::error_code ec;
            fs::remove_all(work, ec);
        }
    };
    std::vector<std::thread> pool;
    for (int t = 0; t < 6; t++) pool.emplace_back(worker);
    for (std::thread& t : pool) t.join();

    for (size_t i = 0; i < table.size(); i++) {
        const row& r = table[i];
        const outcome& o = results[i];
        SCOPED_TRACE(r.what);
        bool fatal = o.stderr_text.find("FATAL") != std::string::npos;
        if (r.status == FLIES_OR_NAMES_IT) {
            std::string name = lower(fs::path(r.file).filename().string());
            if (o.status == 16) {
                EXPECT_FALSE(fatal) << o.stderr_text;
                continue;
            }
            EXPECT_EQ(o.status, 10) << o.stderr_text;
            EXPECT_NE(lower(o.stderr_text).find(name), std::string::npos)
                << "the message names " << r.file << ":\n"
                << o.stderr_text;
            continue;
        }
        EXPECT_EQ(o.status, r.status) << o.stderr_text;
        for (const std::string& t : r.texts)
            EXPECT_NE(o.stderr_text.find(t), std::string::npos) << t << "\n" << o.stderr_text;
    }
}

}  // namespace
