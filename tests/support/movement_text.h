// A movement file read from its text, failing the test when it is refused.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "game/drone/manmanip.h"

inline movement_file movement_parsed(const std::string& text) {
    movement_file f;
    std::string fault;
    EXPECT_TRUE(manmanip_parse(text.data(), static_cast<int32_t>(text.size()), f, fault)) << fault;
    return f;
}
