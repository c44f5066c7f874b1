// The effects' tests: a scene, and sprite files written into the common folder "fx" of a
// world set-up record of their own.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "library/3dvisual/world3d.h"
#include "support/render3d.h"
#include "support/temp_dir.h"

struct effect_files : ::testing::Test {
    temp_dir dir{true};
    render3d_scene scene{64, 64};
    world3d_setup_t setup = {0, "fx\\", "zone\\", nullptr};

    static void write(const std::string& name, const std::vector<uint8_t>& b) {
        std::filesystem::path p = std::filesystem::path("fx") / name;
        std::filesystem::create_directories(p.parent_path());
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    void SetUp() override { world3d_setup_ptr = &setup; }
    void TearDown() override {
        world3d_setup_ptr = nullptr;
        view3d_set_params(view3d_default_params);
    }
};
