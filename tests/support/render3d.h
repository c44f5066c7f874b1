// A small 3D scene for tests: trigonometry tables, a screen with a viewport, a palette of
// shade ramps and a camera looking along +y.
#pragma once
#include <cstring>
#include <string>
#include <vector>

#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/view3d.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"
#include "platform/png.h"
#include "support/temp_dir.h"

// Ramps of the 3D palette: colour s + j is the brightest of its row, darker light moves it
// toward s.
struct render3d_ramp {
    // The ramp covers colours first to first + length - 1; r, g, b is the colour of its last,
    // brightest entry.
    int first, length;
    int r, g, b;
};
// The ramps follow one another without gaps or overlaps over colours 2 to 70. A new one must not
// reuse an index, or it would overwrite another's palette and shading.
constexpr render3d_ramp RENDER3D_RAMPS[] = {
    {2, 3, 200, 200, 200}, {5, 12, 230, 60, 40},   {17, 12, 60, 200, 60}, {29, 12, 70, 90, 240},
    {41, 8, 240, 220, 60}, {49, 8, 180, 180, 180}, {57, 7, 60, 220, 220}, {64, 7, 220, 60, 220}};

// Owns the pixels a test draws into and sets up the shared shade table, screen, viewport, sun and
// camera, so a scene must be built before anything is rendered.
struct render3d_scene {
    std::vector<uint8_t> pixels;
    uint8_t palette[768] = {};
    screen* scr = nullptr;
    int width, height;

    render3d_scene(int w, int h) : pixels(static_cast<size_t>(w) * h, 0), width(w), height(h) {
        // The trigonometry tables are built by the first scene only and serve all later ones in
        // the process.
        static bool tables = false;
        if (!tables) {
            temp_dir dir(true);
            trig_init();
            tables = true;
        }
        // Every colour first becomes a grey that light leaves unchanged; the ramps then overwrite
        // their own entries, so this loop must come first.
        for (int c = 0; c < 256; c++) {
            palette[3 * c] = palette[3 * c + 1] = palette[3 * c + 2] = static_cast<uint8_t>(c);
            for (int l = 0; l < 256; l++) shade_table[c][l] = static_cast<uint8_t>(c);
        }
        for (const auto& rp : RENDER3D_RAMPS)
            for (int j = 0; j < rp.length; j++) {
                int c = rp.first + j;
                // j + 1 keeps the darkest entry above black: red 230 over 12 entries runs from 19
                // to 230.
                palette[3 * c] = static_cast<uint8_t>(rp.r * (j + 1) / rp.length);
                palette[3 * c + 1] = static_cast<uint8_t>(rp.g * (j + 1) / rp.length);
                palette[3 * c + 2] = static_cast<uint8_t>(rp.b * (j + 1) / rp.length);
                // The result stays inside the ramp. For colour 16 (first 5, j = 11), light 255
                // gives 16, 128 gives 11 and 0 gives 5.
                for (int l = 0; l < 256; l++)
                    shade_table[c][l] = static_cast<uint8_t>(rp.first + ((l * (j + 1)) >> 8));
            }
        // The screen is handed the vector's own memory, so `pixels` must not be resized while the
        // scene lives.
        scr = screen_create_on(w, h, 0, pixels.data());
        screen_select(scr);
        view3d_set_viewport(0, 0, w, h);
        view3d_params p = view3d_default_params;
        p.sun_heading = 0x10000000;
        p.sun_pitch = -0x20000000;
        view3d_set_params(p);
        camera_at(0x8000000, 0x8000000, 0x100000);
    }
    ~render3d_scene() {
        // Deselected first, so that the current screen is never one already destroyed.
        screen_select(nullptr);
        screen_destroy(scr);
    }
    // Moves the camera and resets its rotation to the identity, so it looks along +y again after
    // each call.
    void camera_at(int32_t x, int32_t y, int32_t z) {
        viewpoint cam = {x, y, z, {}};
        matrix_identity(cam.m);
        view3d_set_camera(cam);
    }
    void clear(uint8_t c) { memset(pixels.data(), c, pixels.size()); }
    // x and y are not checked and must lie inside the scene.
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
    bool write_png(const std::string& path) const {
        return platform::png_write_indexed(path, pixels.data(), width, height, width, palette);
    }
    int count(uint8_t c) const {
        int n = 0;
        for (uint8_t p : pixels) n += p == c;
        return n;
    }
};
