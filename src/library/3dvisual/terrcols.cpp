// The terrain's share of the 3D palette and the distance haze of its colours.
#include "library/3dvisual/terrcols.h"

#include <string>

#include "library/3dvisual/pal3d.h"
#include "library/graphics/palette.h"
#include "library/os/file.h"

// Loads a zone's terrain colours into the palette and turns a colour code and a distance into a
// four-pixel fill pattern. Loading sets the palette entries first, then the light ramps and
// Gouraud fade rows, then four alternative ramp tables of rising brightness. A failed read returns
// early and leaves the later steps undone. The haze lookup goes through pal3d_remap, keeps plain
// colours up close and dithers between neighbouring haze colours farther out.
int32_t terrain_ground_colour = 0;

namespace {
struct ramp {
    int first, length;
};
// The ramps adjoin, covering 71 to 134, and the haze colours start right after at 135.
constexpr ramp RAMPS[5] = {{71, 12}, {83, 16}, {99, 16}, {115, 12}, {127, 8}};

// Fade rows base + v: (start, step) of each Gouraud ramp's group of eight.
constexpr int FADE_ROWS[7][8][2] = {
    {{87, 0}, {86, 1}, {86, 2}, {85, 3}, {85, 4}, {84, 5}, {84, 6}, {83, 7}},
    {{87, 0}, {86, 1}, {86, 1}, {85, 2}, {85, 2}, {84, 2}, {84, 2}, {83, 3}},
    {{103, 0}, {102, 1}, {102, 2}, {101, 3}, {101, 4}, {100, 5}, {100, 6}, {99, 7}},
    {{103, 0}, {102, 2}, {102, 4}, {101, 6}, {101, 8}, {100, 10}, {100, 12}, {99, 14}},
    {{120, 0}, {120, 1}, {119, 2}, {119, 3}, {119, 3}, {118, 4}, {118, 4}, {118, 5}},
    {{120, 0}, {120, 1}, {119, 2}, {119, 3}, {119, 3}, {118, 4}, {118, 4}, {118, 5}},
    {{129, 0}, {129, 1}, {129, 2}, {128, 3}, {128, 4}, {128, 5}, {127, 6}, {127, 7}},
};
constexpr float BRIGHTNESS[4] = {0.15f, 0.35f, 0.7f, 1.0f};

constexpr uint32_t HAZE_START = 5u << 22;  // two tiles short of the drawing limit
constexpr uint32_t FADE_BAND = 0x600000;

uint32_t solid(int colour) {
    return pal3d_remap[colour & 255] * 0x01010101u;
}
}  // namespace

void terrain_load_colours(const char* zone_dir) {
    std::string zone = zone_dir;
    uint8_t rgb[TERRAIN_COLOURS * 3];
    if (!load_file_exact((zone + "TERRAIN.RGB").c_str(), rgb, sizeof rgb, __FILE__, __LINE__))
        return;
    pal_set_colours(rgb, TERRAIN_FIRST_COLOUR, TERRAIN_COLOURS, 0);
    for (const ramp& r : RAMPS)
        for (int k = 0; k < r.length; k++) colour_set_ramp(r.first + k, r.first, k + 1);
    // Rows 170 + 10 * g + v must match FADE_BASE in the tile drawer, which picks v from 7 down to
    // 0 with distance.
    for (int g = 0; g < 7; g++)
        for (int v = 0; v < 8; v++)
            colour_set_ramp(170 + 10 * g + v, FADE_ROWS[g][v][0], FADE_ROWS[g][v][1]);
    uint8_t ignored[2];
    // The two bytes go unused, but a failed read leaves the ground colour and alternative tables
    // as they were.
    if (!load_file_exact((zone + "TERRCOLS.BIN").c_str(), ignored, sizeof ignored, __FILE__,
                         __LINE__))
        return;
    terrain_ground_colour = 166;
    for (int t = 0; t < 4; t++) {
        float f = BRIGHTNESS[t];
        // Single precision, as the tables were always built.
        int a[5];
        float s[5];
        const float spans[5] = {3.0f, 4.0f, 4.0f, 3.0f, 2.0f};
        for (int r = 0; r < 5; r++) {
            // With f 0.7 and span 4, a is 2 and s is 0.5, so entry 15 of ramp 83 gets start 85,
            // step 7.
            a[r] = static_cast<int>(spans[r] * f);
            s[r] = (spans[r] - static_cast<float>(a[r])) / spans[r];
        }
        colour_alt_table = t;
        for (int r = 0; r < 5; r++)
            for (int i = 0; i < RAMPS[r].length; i++)
                colour_set_ramp_alt(RAMPS[r].first + i, RAMPS[r].first + a[r],
                                    static_cast<int32_t>(static_cast<float>(i) * s[r]));
    }
}

uint32_t terrain_haze_colour(uint32_t distance, uint8_t code) {
    if (code == 0xff) code = 0x4f;
    if (distance < HAZE_START) return solid(code);
    uint32_t d = distance - HAZE_START;
    int v, base;
    if (d > FADE_BAND) {
        // The cap keeps v at 5 or less, so the dither's upper colour stops at 138, below the next
        // group.
        if (d > 9227468.8) d = 0x8ccccc;
        v = static_cast<int>((static_cast<double>(d) - 6291456.0) * 2.0435878208705352e-06);
        base = 135;
    } else {
        // Here v is 0 to 6, so each base needs four colours.
        v = static_cast<int>(d >> 20);
        base = code >= 83 && code <= 98     ? 139
               : code >= 99 && code <= 114  ? 143
               : code >= 115 && code <= 126 ? 147
                                            : 151;
    }
    int h = v >> 1;
    // Odd v dithers: code 90 with v 3 alternates 141 and 140.
    if (!(v & 1)) return solid(base + h);
    uint32_t hi = pal3d_remap[base + h + 1], lo = pal3d_remap[base + h];
    return hi | lo << 8 | hi << 16 | lo << 24;
}
