// Timed input scripts: one event a line, times in 5 ms units from the start of the process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

enum class script_kind { key, mouse, button, joy, joybutton, hat, focus };

struct script_line {
    uint32_t time;
    script_kind kind;
    int32_t a = 0;  // key: set-1 code (0xE0xx extended); mouse: x; button: 0 left 1 right; joy: axis
    int32_t b = 0;  // key/button/joybutton/focus: 1 down (gained), 0 up (lost); mouse: y; joy: raw
};

// Parses a whole script; a malformed line gives false and its number in error_line.
bool script_parse(const std::string& text, std::vector<script_line>& out, int* error_line);

}  // namespace platform
