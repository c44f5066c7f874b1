// Writes the demo data set into a folder, in the program's own formats.
#include "tools/mkdata/mkdata.h"

#include <cstdio>
#include <filesystem>
#include <string>

// Fills one folder with the demo data by running the writers one after another, all on the same
// path and sharing no other state here. The exit code is 2 for a wrong argument count, 1 when the
// folder or a writer fails, and 0 when every writer succeeded.
int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: mkdata <folder>\n");
        return 2;
    }
    std::filesystem::path dir = argv[1];
    std::error_code ec;
    // A folder that already exists is no error, though the call then returns false, so the test is
    // on ec.
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        fprintf(stderr, "mkdata: cannot create %s: %s\n", dir.c_str(), ec.message().c_str());
        return 1;
    }
    bool ok = mkdata_marker(dir);
    // From here && skips the remaining writers after the first false; main removes nothing already
    // written.
    ok = ok && mkdata_pictures(dir);
    ok = ok && mkdata_mouse(dir);
    ok = ok && mkdata_uidata(dir);
    ok = ok && mkdata_menus(dir);
    ok = ok && mkdata_network_screen(dir);
    ok = ok && mkdata_mission_screens(dir);
    ok = ok && mkdata_two_player(dir);
    ok = ok && mkdata_help(dir);
    ok = ok && mkdata_payload_art(dir);
    ok = ok && mkdata_campaign_cards(dir);
    ok = ok && mkdata_objects3d(dir);
    ok = ok && mkdata_movement_files(dir);
    ok = ok && mkdata_cockpit(dir);
    ok = ok && mkdata_mfd_pictures(dir);
    ok = ok && mkdata_palettes3d(dir);
    ok = ok && mkdata_effects(dir);
    ok = ok && mkdata_theatres(dir);
    ok = ok && mkdata_starmaps(dir);
    ok = ok && mkdata_theatre_world(dir);
    ok = ok && mkdata_airfields(dir);
    ok = ok && mkdata_sound(dir);
    ok = ok && mkdata_preferences(dir);
    ok = ok && mkdata_stores(dir);
    ok = ok && mkdata_missions(dir);
    // Needs the daylight missions on disk, so it must stay below mkdata_missions.
    ok = ok && mkdata_weather_missions(dir);
    ok = ok && mkdata_briefing_speech(dir);
    ok = ok && mkdata_network_missions(dir);
    if (!ok) {
        fprintf(stderr, "mkdata: writing %s failed\n", dir.c_str());
        return 1;
    }
    return 0;
}
