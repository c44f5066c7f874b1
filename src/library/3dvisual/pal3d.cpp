/*
 * Fills the 3D part of the palette, builds the 256-entry remap and glass tables, and drives four
 * palette effects from the view's state. pal3d_load must run first: it reads the colour files,
 * makes the ramps and tables and creates the effects that the per-frame functions then adjust.
 * After that, pal3d_select_remap copies the wanted remap into the active table, and pal3d_update
 * picks the sky band, the effect levels and the cloud fade. They share pal3d_state, where -1 in
 * sky_set or mono_active forces the next choice to copy its colours or table again.
 */
#include "library/3dvisual/pal3d.h"

#include <cstring>
#include <string>

#include "library/3dvisual/terrcols.h"
#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d_setup.h"
#include "library/graphics/palette.h"
#include "library/os/file.h"

uint8_t pal3d_remap[256];
uint8_t pal3d_remap_normal[256];
uint8_t pal3d_remap_mono[256];
uint8_t pal3d_remap_sensor[256];
uint8_t pal3d_remap_map[256];
uint8_t pal3d_glass[256];
int32_t pal3d_glare_request = 0;
pal3d_state_t pal3d_state = {nullptr, nullptr, nullptr, nullptr, -1, 0, -1};

namespace {

// Fog takes colours 135..154 and sky 155..167, so the two bands adjoin without overlapping.
constexpr int SKY_FIRST = 155, SKY_COLOURS = 13;
constexpr int FOG_FIRST = 135, FOG_COLOURS = 20;
constexpr int32_t FADE_GREY = 187;

uint8_t sky_sets[3][SKY_COLOURS * 3];
uint8_t fog_clear[FOG_COLOURS * 3], fog_dull[FOG_COLOURS * 3];

// Before the first load every colour is itself and glass is clear.
struct identity_filler {
    identity_filler() {
        for (int i = 0; i < 256; i++)
            pal3d_remap[i] = pal3d_remap_normal[i] = pal3d_glass[i] = static_cast<uint8_t>(i);
    }
} identity_filled;

const world3d_setup_t& setup() {
    return world3d_setup_ptr ? *world3d_setup_ptr : world3d_setup;
}

// The two strings are joined as they are, so dir must already end in its separator.
void load_exact(const char* dir, const char* file, void* buffer, int32_t size) {
    std::string name = std::string(dir) + file;
    load_file_exact(name.c_str(), buffer, size, __FILE__, __LINE__);
}

// Row s + j runs from s at brightness 0 up to s + j at full light.
void shade_block(int first, int length) {
    for (int j = 0; j < length; j++) colour_set_ramp(first + j, first, j + 1);
}

// The weights are 0.30, 0.59 and 0.11 in 1.31 fixed point, and adding 1 << 30 rounds the sum. The
// result is one of the 16 entries 208..223.
uint8_t mono_entry(int c) {
    const uint8_t* rgb = pal_master + c * 3;
    int64_t sum =
        int64_t{644245094} * rgb[0] + int64_t{1267015351} * rgb[1] + int64_t{236223201} * rgb[2];
    // Worked on bytes: the offsets wrap, as the tables were built.
    auto y = static_cast<uint8_t>((sum + (int64_t{1} << 30)) >> 31);
    if (c <= 71) {
        // A bright colour can wrap here: 200 + 90 becomes 34, which the next line lifts to 170.
        // These colours therefore end in 219..223.
        y = static_cast<uint8_t>(y + 90);
        if (y < 170) y = 170;
    } else if (c >= 155 && c <= 168) {
        y = static_cast<uint8_t>(y + 126);
    } else if (c >= 169) {
        y = static_cast<uint8_t>(y - 24);
    }
    // Sixteen bands of 12: 32 gives 208, and 223 gives 208 + 191 / 12 = 223.
    int v = y < 32 ? 32 : y > 223 ? 223 : y;
    return static_cast<uint8_t>(208 + (v - 32) / 12);
}

// mono_entry reads pal_master, so this runs after the file colours, ramps and terrain colours are
// in place. Colours 0, 1 and 192 upwards become 0 in monochrome.
void build_remaps() {
    for (int c = 0; c < 256; c++) {
        pal3d_remap_map[c] = 2;
        pal3d_remap_normal[c] = static_cast<uint8_t>(c);
        pal3d_remap_mono[c] = c >= 2 && c <= 191 ? mono_entry(c) : 0;
    }
    pal3d_remap_map[11] = 202;
    pal3d_remap_map[111] = pal3d_remap_map[134] = 200;
    std::memcpy(pal3d_remap_sensor, pal3d_remap_mono, 256);
}

void load_glass() {
    uint8_t table[256];
    load_exact(setup().zone_dir, "GLASS.CMP", table, 256);
    // The sky band shows through glass one step darker; the top colours are never tinted.
    table[155] = 155;
    // 156 becomes 155 and 167 becomes 166; 155 has no darker step in the band and stays itself.
    for (int c = 156; c <= 167; c++) table[c] = static_cast<uint8_t>(c - 1);
    for (int c = 224; c <= 255; c++) table[c] = static_cast<uint8_t>(c);
    std::memcpy(pal3d_glass, table, 256);
}

// Each effect is created only while its pointer is null, so a second load keeps the existing nodes
// instead of adding another set.
void create_effects() {
    pal3d_state_t& s = pal3d_state;
    if (!s.tint) s.tint = pal_effect_create(1, 4000, 2, 190, 0, 0, 1, 1);
    if (!s.night) s.night = pal_effect_create(0, 3000, 2, 166, 0, 0, 0, 0);
    if (!s.glare) s.glare = pal_effect_create(0, 2000, 2, 190, 0, 255, 255, 215);
    if (!s.fade) s.fade = pal_effect_create(0, 1000, 2, 190, 0, FADE_GREY, FADE_GREY, FADE_GREY);
}

// Layer type 1 counts even without VIEW_CLOUDS; the other types need the flag.
bool layer_counts() {
    const view3d_params& p = view3d.params;
    return (p.flags & VIEW_CLOUDS) || p.cloud_layer == 1;
}

void choose_sky_set() {
    const view3d_params& p = view3d.params;
    int32_t set = PAL3D_SKY_OVERCAST;
    if (view3d.cloud_position == 2 && layer_counts())
        set = PAL3D_SKY_ABOVE;
    else if (p.cloud_layer == 0)
        set = PAL3D_SKY_CLEAR;
    // The colours are copied only on a change, not every frame.
    if (set == pal3d_state.sky_set) return;
    pal_set_colours(sky_sets[set], SKY_FIRST, SKY_COLOURS, 0);
    pal3d_state.sky_set = set;
}

void choose_sky_set_again() {
    pal3d_state.sky_set = -1;
    choose_sky_set();
}

}  // namespace

void pal3d_load() {
    const world3d_setup_t& rec = setup();
    uint8_t rgb[224 * 3];
    load_exact(rec.common_dir, "3DPAL.RGB", rgb, sizeof rgb);
    // Colour 203 is fixed in code and replaces whatever the file holds.
    rgb[203 * 3] = 64;
    rgb[203 * 3 + 1] = 64;
    rgb[203 * 3 + 2] = 128;
    pal_set_colours(rgb, 0, 224, 0);
    // Pairs of first colour and length; they run on without a gap from 2 to 70.
    const int blocks[8][2] = {{2, 3},  {5, 12}, {17, 12}, {29, 12},
                              {41, 8}, {49, 8}, {57, 7},  {64, 7}};
    for (const auto& b : blocks) shade_block(b[0], b[1]);
    load_exact(rec.common_dir, "CLEAR.RGB", sky_sets[PAL3D_SKY_CLEAR], SKY_COLOURS * 3);
    load_exact(rec.common_dir, "OVERCAST.RGB", sky_sets[PAL3D_SKY_OVERCAST], SKY_COLOURS * 3);
    load_exact(rec.common_dir, "ABOVE.RGB", sky_sets[PAL3D_SKY_ABOVE], SKY_COLOURS * 3);
    load_exact(rec.common_dir, "FOG.RGB", fog_clear, FOG_COLOURS * 3);
    load_exact(rec.common_dir, "FOGDULL.RGB", fog_dull, FOG_COLOURS * 3);
    pal3d_state.sky_set = -1;
    shade_block(155, 1);
    shade_block(156, 12);
    terrain_load_colours(rec.zone_dir);
    load_glass();
    build_remaps();
    // The tables changed under the active copy: the next frame copies it again.
    pal3d_state.mono_active = -1;
    create_effects();
    // The fog band is set only here, so it follows the cloud layer in force at load time.
    pal_set_colours(view3d.params.cloud_layer ? fog_dull : fog_clear, FOG_FIRST, FOG_COLOURS, 0);
}

void pal3d_select_remap() {
    int32_t mono = view3d.params.palette_mode == 2;
    // mono is 0 or 1, so a stored -1 never matches and the copy is made.
    if (mono == pal3d_state.mono_active) return;
    std::memcpy(pal3d_remap, mono ? pal3d_remap_mono : pal3d_remap_normal, 256);
    pal3d_state.mono_active = mono;
}

void pal3d_set_tint_level() {
    pal_effect_set_level(pal3d_state.tint, view3d.params.palette_mode == 1 ? 1 : 0, 0);
}

void pal3d_set_night_level() {
    const view3d_params& p = view3d.params;
    pal_effect_set_level(pal3d_state.night, p.palette_mode == 1 ? 0 : p.light_level, 0);
}

void pal3d_set_glare_level() {
    pal_effect_set_level(pal3d_state.glare, pal3d_glare_request, 0);
    // Cleared after use, so a frame that asks for no glare gets level 0.
    pal3d_glare_request = 0;
}

void pal3d_update() {
    const view3d_params& p = view3d.params;
    pal3d_state_t& s = pal3d_state;
    choose_sky_set();
    pal3d_set_tint_level();
    pal3d_set_night_level();
    pal3d_set_glare_level();

    int32_t level = 0, colour = FADE_GREY;
    const int32_t z = view3d.camera.z;
    if (layer_counts()) {
        if (view3d.cloud_position == 0) {
            int32_t d = p.cloud_base - z;
            // The fade starts 0x20000 below the base and grows as d shrinks: d = 0x10000 gives
            // 0xffff << 14, about half, and d = 0 gives 0x7fffc000, just inside int32.
            if (d < 0x20000) level = (0x1ffff - d) << 14;
            // Layer types 2 and 3 keep a floor of one half and seven eighths of the full level,
            // however far below the base the camera is.
            if (p.cloud_layer == 2) level = level / 2 + 0x40000000;
            if (p.cloud_layer == 3) level = level / 8 + 0x70000000;
            if (s.in_cloud) {
                choose_sky_set_again();
                s.in_cloud = 0;
            }
        } else if (view3d.cloud_position == 1) {
            int32_t d = p.cloud_top - z;
            // Deep in the layer the fade is full grey. In the last 0x10000 below the top it turns
            // white, starting at level 0 and reaching 0x7fff8000 at the top, where the branch for
            // above the layer takes over and thins it out again over 0x20000.
            if (d < 0x10000) {
                colour = 255;
                level = (0xffff - d) << 15;
            } else {
                level = PAL_LEVEL_FULL;
            }
            s.in_cloud = 1;
        } else {
            colour = 255;
            int32_t d = z - p.cloud_top;
            if (d < 0x20000) level = (0x1ffff - d) << 14;
            if (s.in_cloud) {
                choose_sky_set_again();
                s.in_cloud = 0;
            }
        }
    } else {
        // Set although there is no layer, so that the sky colours are copied afresh once a layer
        // counts again and the camera is outside it.
        s.in_cloud = 1;
    }
    pal_effect_set_colour(s.fade, colour, colour, colour, 0);
    pal_effect_set_level(s.fade, level, 0);
}

void pal3d_clear_effects() {
    pal3d_state_t& s = pal3d_state;
    for (pal_effect* e : {s.tint, s.night, s.glare, s.fade}) pal_effect_set_level(e, 0, 0);
}

void pal3d_reset_for_tests() {
    // The pointers are dropped without freeing, so the next pal3d_load creates new effects.
    pal3d_state = {nullptr, nullptr, nullptr, nullptr, -1, 0, -1};
    pal3d_glare_request = 0;
}
