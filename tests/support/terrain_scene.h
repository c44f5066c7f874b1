// A hand-built terrain in a 3D scene: the grid loaded, plain colour tables, and one frame of
// terrain collected and drawn the way the frame pipeline does it.
#pragma once
#include <gtest/gtest.h>

#include "library/3dvisual/objbuf.h"
#include "library/3dvisual/pal3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/viewgrid.h"
#include "support/render3d.h"
#include "support/temp_dir.h"
#include "support/terrain_files.h"
#include "support/terrain_frame.h"

constexpr int32_t TS_TILE = 1 << 22;
constexpr int32_t TS_CELL = 1 << 20;
constexpr int32_t TS_FT = 256;

struct TerrainScene : ::testing::Test {
    temp_dir dir{true};
    terrain_files files;
    render3d_scene scene{320, 200};

    void SetUp() override {
        for (int c = 0; c < 256; c++) {
            pal3d_remap[c] = static_cast<uint8_t>(c);
            for (int l = 0; l < 256; l++) shade_table[c][l] = static_cast<uint8_t>(c);
        }
    }
    void TearDown() override {
        objbuf_set_drawer(DISPLAY_TERRAIN, nullptr);
        view3d_set_params(view3d_default_params);
    }
    void load() {
        files.write("z.wz", "3d");
        terrain_load("Z.WZ\\", "3D\\");
        ASSERT_NE(terrain_grid, nullptr);
    }
    // Posts of cells i0..i1 by j0..j1 (inclusive) and their texture bytes.
    void cells(int i0, int i1, int j0, int j1, uint8_t tex1, uint8_t tex2) {
        for (int i = i0; i <= i1; i++)
            for (int j = j0; j <= j1; j++) files.at(i, j).tex1 = tex1, files.at(i, j).tex2 = tex2;
    }
    void look(int32_t x, int32_t y, int32_t z, binary_angle heading, binary_angle pitch,
              int32_t detail, int32_t vr = 7) {
        view3d_params p = view3d_default_params;
        p.visual_range = vr;
        p.terrain_detail = detail;
        view3d_set_params(p);
        viewpoint cam = {x, y, z, {}};
        matrix_from_angles(heading, pitch, 0, cam.m);
        view3d_set_camera(cam);
    }
    void frame() {
        scene.clear(0);
        terrain_frame_draw();
    }
};
