// The 3D palette set of the common 3D data directory and each theatre's glass table.
#include <algorithm>

#include "tools/mkdata/mkdata.h"

namespace {

struct rgb {
    int r, g, b;
};

rgb mix(rgb a, rgb b, int num, int den) {
    return {a.r + (b.r - a.r) * num / den, a.g + (b.g - a.g) * num / den,
            a.b + (b.b - a.b) * num / den};
}

void put(std::vector<uint8_t>& out, rgb c) {
    out.push_back(static_cast<uint8_t>(std::clamp(c.r, 0, 255)));
    out.push_back(static_cast<uint8_t>(std::clamp(c.g, 0, 255)));
    out.push_back(static_cast<uint8_t>(std::clamp(c.b, 0, 255)));
}

// The object colour ramps, each dark to bright: the brightest entry is the colour itself.
struct ramp {
    int first, length;
    rgb top;
};
constexpr ramp OBJECT_RAMPS[] = {
    {2, 3, {200, 200, 200}}, {5, 12, {230, 60, 40}},  {17, 12, {60, 200, 60}},
    {29, 12, {70, 90, 240}}, {41, 8, {240, 220, 60}}, {49, 8, {180, 180, 180}},
    {57, 7, {60, 220, 220}}, {64, 7, {220, 60, 220}},
};

// Colours 0..223. The terrain (71..134), fog (135..154) and sky (155..167) entries are
// replaced when the palette is built; they hold plain stand-ins here.
std::vector<uint8_t> palette_file() {
    std::vector<rgb> c(224, rgb{0, 0, 0});
    // The flight's own texts (the time-acceleration box, the message area, the drone camera's
    // lines) are drawn in colour 1 over the world: a light grey that reads against sky and land.
    c[1] = {225, 225, 225};
    for (const ramp& rp : OBJECT_RAMPS)
        for (int j = 0; j < rp.length; j++)
            c[rp.first + j] = mix({0, 0, 0}, rp.top, j + 1, rp.length);
    for (int i = 71; i <= 134; i++) c[i] = mix({40, 60, 30}, {150, 170, 110}, i - 71, 63);
    for (int i = 135; i <= 167; i++) c[i] = mix({120, 140, 160}, {200, 210, 220}, i - 135, 32);
    // Fire and flames, dark red to yellow white.
    for (int i = 168; i <= 191; i++) c[i] = mix({90, 10, 0}, {255, 240, 160}, i - 168, 23);
    // Cockpit and map colours.
    for (int i = 192; i <= 207; i++) c[i] = mix({0, 40, 0}, {80, 255, 80}, i - 192, 15);
    c[192] = {60, 80, 60};
    c[200] = {40, 90, 200};    // water on the map
    c[202] = {150, 150, 150};  // runways on the map
    // The displays' and the HUD's green phosphor.
    for (int k = 0; k < 16; k++) mkdata_phosphor_green(k, c[208 + k].r, c[208 + k].g, c[208 + k].b);
    std::vector<uint8_t> out;
    for (const rgb& v : c) put(out, v);
    return out;
}

// Colours 155..167: 155 the zenith, 156 the sky, 157..165 toward the horizon, 166 the
// ground far off (and the cloud top), 167 the haze just above the horizon.
std::vector<uint8_t> sky_file(rgb zenith, rgb sky, rgb ground, rgb haze) {
    std::vector<uint8_t> out;
    put(out, zenith);
    put(out, sky);
    for (int i = 1; i <= 9; i++) put(out, mix(sky, haze, i, 10));
    put(out, ground);
    put(out, haze);
    return out;
}

// Colours 135..154: the far haze 135..138, then four fades of four colours from a land colour
// toward the far haze (ramps B, C, D and every other code).
std::vector<uint8_t> fog_file(rgb near_haze, rgb far_haze, int dull) {
    const rgb land[4] = {{86, 120, 58}, {150, 128, 84}, {122, 116, 108}, {104, 112, 88}};
    auto grey = [dull](rgb c) {
        int y = (c.r * 3 + c.g * 6 + c.b) / 10;
        return mix(c, {y, y, y}, dull, 4);
    };
    std::vector<uint8_t> out;
    for (int i = 0; i < 4; i++) put(out, grey(mix(near_haze, far_haze, i, 3)));
    for (const rgb& l : land)
        for (int i = 0; i < 4; i++) put(out, grey(mix(l, near_haze, i + 1, 5)));
    return out;
}

// Seen through the canopy a colour is one step darker on its ramp; other colours show as
// they are.
std::vector<uint8_t> glass_file() {
    std::vector<uint8_t> g(256);
    for (int c = 0; c < 256; c++) g[c] = static_cast<uint8_t>(c);
    for (const ramp& rp : OBJECT_RAMPS)
        for (int j = 1; j < rp.length; j++)
            g[rp.first + j] = static_cast<uint8_t>(rp.first + j - 1);
    const int terrain[5][2] = {{71, 12}, {83, 16}, {99, 16}, {115, 12}, {127, 8}};
    for (const auto& t : terrain)
        for (int j = 1; j < t[1]; j++) g[t[0] + j] = static_cast<uint8_t>(t[0] + j - 1);
    return g;
}

}  // namespace

bool mkdata_palettes3d(const fs::path& dir) {
    // The far haze ends in the ground colour of its sky set, so the land dissolves into the
    // ground painted beyond the drawing limit.
    const rgb clear_ground = {150, 166, 170}, overcast_ground = {132, 136, 134};
    bool ok =
        mkdata_write(dir, "3DDATA/3DPAL.RGB", palette_file()) &&
        mkdata_write(dir, "3DDATA/CLEAR.RGB",
                     sky_file({52, 92, 180}, {96, 146, 222}, clear_ground, {176, 190, 206})) &&
        mkdata_write(
            dir, "3DDATA/OVERCAST.RGB",
            sky_file({128, 132, 140}, {150, 154, 162}, overcast_ground, {176, 178, 182})) &&
        mkdata_write(dir, "3DDATA/ABOVE.RGB",
                     sky_file({30, 64, 160}, {70, 120, 214}, {236, 238, 242}, {200, 214, 236})) &&
        mkdata_write(dir, "3DDATA/FOG.RGB", fog_file({122, 140, 128}, clear_ground, 0)) &&
        mkdata_write(dir, "3DDATA/FOGDULL.RGB", fog_file({118, 124, 120}, overcast_ground, 2));
    for (const char* zone : {"israel.wz", "korea.wz", "cyprus.wz", "nevada.wz"})
        ok = ok && mkdata_write(dir, std::string(zone) + "/GLASS.CMP", glass_file());
    return ok;
}
