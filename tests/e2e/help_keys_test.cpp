// The manual's KEYS page: a player who reads only the game's help can fly, fight and leave.
#include "tools/mkdata/help_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Whether a key stands in the key column of a line, alone or in a list ("F, C", "Z and X").
bool listed(const std::string& key) {
    for (const help_key_line& l : mkdata_help_keys()) {
        if (!l.key) continue;
        std::string k = std::string(", ") + l.key + ",";
        for (size_t at; (at = k.find(" and ")) != std::string::npos;) k.replace(at, 5, ", ");
        if (k.find(", " + key + ",") != std::string::npos) return true;
    }
    return false;
}

TEST(HelpKeys, EveryKeyOfTheFrontEndAndTheFlightIsListed) {
    const char* keys[] = {// front end and intro
                          "Space", "Shift+F1", "Ctrl+Q", "Alt+S", "Alt+M",
                          // flying
                          "Arrows", "=", "-", "Shift+Keypad +", "Shift+Keypad -", "Alt+Keypad -",
                          "Ctrl+F", "Z", "X", "G", "Ctrl+\\", "Alt+\\",
                          // weapons
                          "Enter", "Page Down", "Alt+Enter", "F", "C", "O", "J", "Ctrl+J", "Alt+J",
                          // the flight
                          "P", "Alt+X", "Tab", "Shift+Tab", "Ctrl+Tab", "Esc", "Alt+1..7", "Alt+8",
                          "Alt+F1..F4", "Alt+Bksp"};
    for (const char* k : keys) EXPECT_TRUE(listed(k)) << k;
    // Space both goes on in the intro and fires.
    int spaces = 0;
    for (const help_key_line& l : mkdata_help_keys())
        spaces += l.key && std::string(l.key) == "Space";
    EXPECT_EQ(spaces, 2);
}

}  // namespace
