// A selected screen inside a larger buffer whose border holds a sentinel byte, so a test sees
// any write outside the screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

#include "library/graphics/screen.h"

struct guarded_screen {
    static constexpr int GUARD = 24;
    static constexpr uint8_t SENTINEL = 0xee;
    int width, height, pitch;
    std::vector<uint8_t> buffer;
    screen* record = nullptr;

    guarded_screen(int w, int h, uint8_t fill = 0)
        : width(w),
          height(h),
          pitch(w + 2 * GUARD),
          buffer(static_cast<size_t>(pitch) * (h + 2 * GUARD), SENTINEL) {
        screen_reset_for_tests();
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) at(x, y) = fill;
        }
        record = screen_create_on(w, h, 2 * GUARD, &at(0, 0));
        screen_select(record);
    }
    ~guarded_screen() { screen_reset_for_tests(); }

    uint8_t& at(int x, int y) { return buffer[static_cast<size_t>(y + GUARD) * pitch + x + GUARD]; }
    void fill(uint8_t c) {
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) at(x, y) = c;
        }
    }
    // True when no byte outside the screen changed.
    bool guards_intact() const {
        for (int y = 0; y < height + 2 * GUARD; y++) {
            for (int x = 0; x < pitch; x++) {
                bool inside = y >= GUARD && y < GUARD + height && x >= GUARD && x < GUARD + width;
                if (!inside && buffer[static_cast<size_t>(y) * pitch + x] != SENTINEL) return false;
            }
        }
        return true;
    }
    // Every pixel that is not the background, as (x, y).
    std::set<std::pair<int, int>> marked(uint8_t background = 0) {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                if (at(x, y) != background) out.insert({x, y});
            }
        }
        return out;
    }
    // The row's first and last non-background column, or (-1, -1).
    std::pair<int, int> row_extent(int y, uint8_t background = 0) {
        int lo = -1, hi = -1;
        for (int x = 0; x < width; x++) {
            if (at(x, y) != background) {
                if (lo < 0) lo = x;
                hi = x;
            }
        }
        return {lo, hi};
    }
};
