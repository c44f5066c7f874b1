/*
 * Holds the rows of the second KEYS page in one table and hands it out by reference. mkdata_help
 * stores the table's address in a page record, and write_page walks it from first to last, so the
 * order of the rows here is their order on the page.
 */
#include "tools/mkdata/help_keys.h"

const std::vector<help_key_line>& mkdata_help_more_keys() {
    // The table is static because the page record keeps just a pointer to it. A row takes 12
    // pixels and a heading 26: from y 66, these 27 rows and 4 headings end at 494, above the foot
    // line at 576.
    static const std::vector<help_key_line> keys = {
        {nullptr, "#Views"},
        {"F5, Keypad 7", "the cockpit"},
        {"F6", "the chase camera"},
        {"F7, F8", "the weapon camera; the target camera"},
        {"F9, F10", "toward the target; the drop camera"},
        {"F11", "the fly-by camera"},
        {"F12, Shift+F12", "the drone camera: next, previous"},
        {"F1, F4", "look left, right (the camera in outside views)"},
        {"F2, F3", "look up, down"},
        {"Keypad 1", "look straight ahead again"},
        {nullptr, "#Radar and displays"},
        {"R", "radar on and off"},
        {"D, K", "the radar's mode; air combat at once"},
        {"H", "the close box; on the ground, freeze"},
        {"Y, Shift+Y", "all contacts or only the enemy's"},
        {", and .", "radar range or ground zoom"},
        {"T", "automatic targeting on and off"},
        {"Backspace", "next target; Shift+Backspace previous"},
        {"E", "automatic ECM"},
        {"[ and ]", "the left and right display's next page"},
        {nullptr, "#In the cockpit"},
        {"N, Shift+N", "the next and previous waypoint"},
        {"7", "the next airfield with an ILS"},
        {"B, W", "speed brake; wheel brake"},
        {"M", "master caution off"},
        {"V, L, I", "night vision; panel lights; HUD colour"},
        {"Ctrl+A", "autoland on and off"},
        {"Ctrl+E", "eject"},
        {nullptr, "#Your wingman"},
        {"Ctrl+1..4", "go home, follow, attack, resume"},
        {"Shift+1..4", "the same to the whole flight"},
    };
    return keys;
}
