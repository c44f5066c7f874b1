// The preferences a new player starts with: sound effects, music and speech on.
#include "library/config/prefs.h"

#include <system_error>

#include "tools/mkdata/mkdata.h"

bool mkdata_preferences(const fs::path& dir) {
    std::error_code ec;
    fs::path previous = fs::current_path(ec);
    fs::current_path(dir, ec);
    if (ec) return false;
    prefs_load("prefs.cfg");
    prefs_set_int("Sound Volume", 63);
    prefs_set_int("Sound effects level", 0);
    prefs_set_int("Sound effects", 1);
    prefs_set_int("Sound Speech", 1);
    prefs_set_int("Sound Music", 1);
    // The planner's tools shown on the Map Screen; the Preferences screen switches them off.
    prefs_set_int("Mission Planner", 1);
    prefs_save();
    // Forget the file, so the save at exit writes nothing anywhere else.
    prefs_load(nullptr);
    fs::current_path(previous, ec);
    return fs::exists(dir / "prefs.cfg");
}
