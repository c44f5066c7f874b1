// Star fields of the theatres: a few hundred stars over the sky above the horizon (a star below
// it would be plotted over the ground that the frame has already painted), the dim classes
// common and the bright ones rare.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/mkdata/mkdata.h"

namespace {

constexpr double LOWEST = 0.1;  // about 6 degrees over the horizon

std::vector<uint8_t> star_file(uint32_t seed) {
    uint32_t s = seed;
    auto next = [&s]() {
        s = s * 1664525u + 1013904223u;
        return (s >> 8) / 16777216.0;
    };
    std::vector<uint8_t> out;
    for (int c = 0; c < 16; c++) {
        int count = static_cast<int>(std::lround(64 * std::pow(0.8, c)));
        for (int k = 0; k < count; k++) {
            // Uniform over the upper half of the sphere from a few degrees up: height uniform,
            // bearing uniform.
            double z = LOWEST + (1 - LOWEST) * next(), a = 2 * M_PI * next();
            double r = std::sqrt(1 - z * z);
            int comp[3] = {static_cast<int>(std::lround(32 * r * std::sin(a))),
                           static_cast<int>(std::lround(32 * r * std::cos(a))),
                           static_cast<int>(std::lround(32 * z))};
            if (comp[0] == 0 && comp[1] == 0 && comp[2] == 0) continue;
            out.push_back(static_cast<uint8_t>(c));
            for (int v : comp) out.push_back(static_cast<uint8_t>(v + 32));
        }
    }
    return out;
}

}  // namespace

bool mkdata_starmaps(const fs::path& dir) {
    bool ok = true;
    uint32_t seed = 7;
    for (const char* zone : mkdata_theatre_folders)
        ok = ok && mkdata_write(dir, std::string(zone) + "/STARMAP.BIN", star_file(seed += 977));
    return ok;
}
