// The keys the manual's KEYS page lists: every key of the front end and the flight.
#pragma once
#include <vector>

struct help_key_line {
    const char* key;  // null: a heading, its text starting with '#'
    const char* text;
};

const std::vector<help_key_line>& mkdata_help_keys();
// The second KEYS page: views, radar and displays, the cockpit's switches, the wingman.
const std::vector<help_key_line>& mkdata_help_more_keys();
