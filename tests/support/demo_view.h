// A 640 x 480 screen for drawing the demo data's theatres from its own folder.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>

#include "library/3dvisual/view3d.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/screen.h"
#include "library/maths/maths.h"
#include "support/demo_data.h"
#include "support/temp_dir.h"

struct demo_view : ::testing::Test {
    static constexpr int W = 640, H = 480;
    temp_dir dir{true};
    std::filesystem::path frames;
    screen* scr = nullptr;

    void SetUp() override {
        ASSERT_TRUE(demo_data_enter(dir.path, frames));
        trig_init();
        scr = screen_create(W, H);
        screen_select(scr);
        view3d_set_viewport(0, 0, W, H);
    }
    void TearDown() override {
        screen_select(nullptr);
        screen_destroy(scr);
        world3d_setup_ptr = nullptr;
    }
    // Share of the pixels of rows y0..y1 that pass the test.
    template <class Test>
    double share(int y0, int y1, Test&& test) const {
        int n = 0;
        for (int y = y0; y <= y1; y++)
            for (int x = 0; x < W; x++) n += test(scr->pixels[y * W + x]);
        return static_cast<double>(n) / ((y1 - y0 + 1) * W);
    }
    int count(uint8_t colour) const {
        int n = 0;
        for (int i = 0; i < W * H; i++) n += scr->pixels[i] == colour;
        return n;
    }
};
