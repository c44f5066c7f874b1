// The manual's KEYS page: a player who reads only the game's help can fly, fight and leave.
#include "tools/mkdata/help_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>

namespace {

// Whether a key stands in the key column of a line, alone or in a list ("F, C", "Z and X").
bool listed(const std::string& key, const std::vector<help_key_line>& lines = mkdata_help_keys()) {
    for (const help_key_line& l : lines) {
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

// The second page: the views, the radar and displays, the cockpit's switches and the wingman,
// which the first has no room for; the first page says where they are, and both are written.
TEST(HelpKeys, TheSecondPageListsTheViewRadarCockpitAndWingmanKeys) {
    const char* keys[] = {// views
                          "F5", "Keypad 7", "F6", "F7", "F8", "F9", "F10", "F11", "F12",
                          "Shift+F12", "F1", "F2", "F3", "F4", "Keypad 1",
                          // radar and displays
                          "R", "D", "K", "H", "Y", "Shift+Y", ",", ".", "T", "Backspace", "E", "[",
                          "]",
                          // the cockpit
                          "N", "Shift+N", "7", "B", "W", "M", "V", "L", "I", "Ctrl+A", "Ctrl+E",
                          // the wingman and the flight
                          "Ctrl+1..4", "Shift+1..4"};
    for (const char* k : keys) EXPECT_TRUE(listed(k, mkdata_help_more_keys())) << k;
    for (const char* k : {"Ctrl+A", "Ctrl+E", "F6"}) EXPECT_FALSE(listed(k)) << k << " on the first";
    std::filesystem::path data = DEMO_DATA_DIR;  // as the build wrote it
    for (const char* page : {"manual/page0101.lbm", "manual/page0109.lbm"})
        EXPECT_TRUE(std::filesystem::is_regular_file(data / page)) << page;
}

}  // namespace
