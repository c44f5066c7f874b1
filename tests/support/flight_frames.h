// A scripted flight's keys and the frames it dumped: colours of a pixel and the flight's first
// frame, from which the frame of any script time follows.
#pragma once
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/png_read.h"

// A key pressed at `at` and released `held` units later.
inline std::string script_press(int at, const char* scan, int held = 5) {
    return std::to_string(at) + " key " + scan + " down\n" + std::to_string(at + held) + " key " +
           scan + " up\n";
}

struct rgb {
    int r, g, b;
};
inline rgb colour_at(const png_frame& f, int x, int y) {
    const uint8_t* c = &f.palette[3 * f.pixels[static_cast<size_t>(y) * f.width + x]];
    return {c[0], c[1], c[2]};
}
inline bool is_sky(rgb c) {
    return c.b > c.r + 40 && c.b > c.g;
}
inline bool is_grey(rgb c) {
    return std::abs(c.r - c.g) < 16 && std::abs(c.g - c.b) < 16 && c.r > 20;
}

// The dumped frames in order.
inline std::vector<std::filesystem::path> frame_names(const std::filesystem::path& dump) {
    std::vector<std::filesystem::path> names;
    for (const auto& e : std::filesystem::directory_iterator(dump)) names.push_back(e.path());
    std::sort(names.begin(), names.end());
    return names;
}

// The quick-start flight's first frame: sky across the top, the runway's asphalt seen through
// the head-up display's glass; 0 when none is found or a frame does not read.
inline size_t first_flight_frame(const std::vector<std::filesystem::path>& names) {
    png_frame p;
    for (size_t i = 0; i < names.size(); i++) {
        if (!png_read_indexed(names[i], p)) return 0;
        if (p.width != 640) continue;
        rgb below = colour_at(p, 320, 180);
        if (is_sky(colour_at(p, 100, 20)) && below.r == below.g && below.g == below.b &&
            below.r > 40)
            return i;
    }
    return 0;
}

// Under the virtual clock a flight frame is one 10 ms tick: script time 2 units. The flight
// starts near script time 650.
inline size_t flight_frame_at(size_t first, int script_time) {
    return first + static_cast<size_t>(script_time - 650) / 2;
}

// The number a dumped frame is named by (frames dumped one in n keep their own numbers).
inline int frame_number(const std::filesystem::path& name) {
    std::string s = name.filename().string();
    return s.size() > 11 ? std::atoi(s.c_str() + 5) : -1;
}
