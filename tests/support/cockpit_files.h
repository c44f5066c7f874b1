// The cockpit files a flight loads, as small as the loader takes them: every picture 2 pixels
// wide with its cells 1 row tall, a plain panorama, the panel colours and the raw prompt.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/graphics/picture.h"

struct cockpit_file {
    const char* name;
    int cells;  // rows of the small picture
};
inline const std::vector<cockpit_file>& cockpit_picture_files() {
    static const std::vector<cockpit_file> files = {
        {"HOZBEZEL.BBM", 1}, {"HOZSHADE.BBM", 1}, {"THREAT.BBM", 12},  {"UCLIGHTS.BBM", 2},
        {"AUTOPLT.BBM", 2},  {"CAUTION.BBM", 2},  {"AOA.BBM", 6},      {"FIREWARN.BBM", 2},
        {"HYDOIL.BBM", 2},   {"BRK.BBM", 2},      {"ARNWS.BBM", 2},    {"DISC.BBM", 2},
        {"TOLDG.BBM", 2},    {"AOAINDIC.BBM", 40}, {"STNDATT.BBM", 1}, {"DIGITS.BBM", 22},
        {"DIGSHADE.BBM", 1}, {"ALTDIG.BBM", 7},   {"ALTSHADE.BBM", 1}, {"ALTBGRND.BBM", 1},
        {"ABURNBG.BBM", 1},  {"DIALCNTR.BBM", 1}, {"RPMBGRND.BBM", 1}, {"RPMCNTR.BBM", 1},
        {"ALTLOW.BBM", 2},   {"VVI.BBM", 40},     {"AIRBGRND.BBM", 1}, {"AIRCNTR.BBM", 1},
        {"AIRDIG.BBM", 7},   {"AIRSHADE.BBM", 1}, {"COMPBEZ.BBM", 1},  {"COMPSHDE.BBM", 1},
        {"OBSWARN.BBM", 2},  {"DATADISP.BBM", 1}, {"HSIBEZEL.BBM", 1}, {"HSIDDIGS.BBM", 5},
        {"HSIDIG.BBM", 7},   {"FUELDIAL.BBM", 1}, {"FUELCNTR.BBM", 1}, {"THRTDISP.BBM", 1},
        {"FTITDIAL.BBM", 1}, {"FTITCNTR.BBM", 1},
    };
    return files;
}

inline void cockpit_write_bytes(const std::filesystem::path& p, const std::vector<uint8_t>& b) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

inline std::vector<uint8_t> cockpit_picture_bytes(int width, int height, uint8_t colour) {
    std::vector<uint8_t> px(static_cast<size_t>(width) * height, colour);
    std::vector<uint8_t> pal(768, 0);
    return picture_encode(px.data(), width, height, width, pal.data(), true);
}

// The panorama of colour `panel` with its see-through rows 0 above row 226.
inline void cockpit_write_files(const std::filesystem::path& dir, uint8_t panel = 228) {
    std::filesystem::path c = dir / "COCKPITS";
    for (const cockpit_file& f : cockpit_picture_files())
        cockpit_write_bytes(c / f.name, cockpit_picture_bytes(2, f.cells, 230));
    std::vector<uint8_t> pano(1280 * 580, panel);
    std::fill(pano.begin(), pano.begin() + 1280 * 226, 0);
    std::vector<uint8_t> pal(768, 0);
    cockpit_write_bytes(c / "A-1280.LBM", picture_encode(pano.data(), 1280, 580, 1280, pal.data(), true));
    std::vector<uint8_t> rgb(768, 0);
    for (int i = 224 * 3; i < 768; i++) rgb[i] = static_cast<uint8_t>(i / 3);
    cockpit_write_bytes(c / "COCKPITS.RGB", rgb);
    cockpit_write_bytes(c / "END_YN.640", std::vector<uint8_t>(96 * 22, 7));
    // The stores page's background and its three strips of store pictures.
    cockpit_write_bytes(c / "MFDWEAP.BBM", cockpit_picture_bytes(140, 140, 208));
    cockpit_write_bytes(c / "SMLWEAPS.BBM", cockpit_picture_bytes(8, 24 * 11, 221));
    cockpit_write_bytes(c / "MEDWEAPS.BBM", cockpit_picture_bytes(9, 32 * 6, 221));
    cockpit_write_bytes(c / "LGEWEAPS.BBM", cockpit_picture_bytes(11, 45 * 7, 221));
}
