// The writers of the demo data set, one per kind of file; each returns false on failure.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

// Writes bytes to dir/relative, creating the folders on the way.
bool mkdata_write(const fs::path& dir, const std::string& relative,
                  const std::vector<uint8_t>& bytes);

bool mkdata_marker(const fs::path& dir);
bool mkdata_pictures(const fs::path& dir);
// Text in the 5 x 9 font into rows of `width` pixels, each glyph pixel a square of `scale`.
void mkdata_text(std::vector<uint8_t>& px, int width, int x, int y, int scale, const char* text,
                 uint8_t colour);
// The UI library's box images and the small front-end screen of the desk.
bool mkdata_uidata(const fs::path& dir);
// The front-end screens, their buttons, the font sheet and the help pages.
bool mkdata_menus(const fs::path& dir);
bool mkdata_network_screen(const fs::path& dir);
bool mkdata_mission_screens(const fs::path& dir);
// The two-player screen and its areas and buttons.
bool mkdata_two_player(const fs::path& dir);
// Korea's night and overcast single missions, from the daylight ones: after the missions.
bool mkdata_weather_missions(const fs::path& dir);
// The spoken briefings, from the mission texts: after the missions.
bool mkdata_briefing_speech(const fs::path& dir);
// The network games' missions and the objects they show.
bool mkdata_network_missions(const fs::path& dir);
bool mkdata_help(const fs::path& dir);
// The payload window's backdrop, highlight ring, Accept and Clear, and the stores' pictures.
bool mkdata_payload_art(const fs::path& dir);
bool mkdata_mouse(const fs::path& dir);
// The campaign's title cards for each war zone and level.
bool mkdata_campaign_cards(const fs::path& dir);
// The 207 samples under "sound\" and the music tracks.
bool mkdata_sound(const fs::path& dir);
// "prefs.cfg" with sound on.
bool mkdata_preferences(const fs::path& dir);

// "3DDATA\3DOBJS.BIN" and "3DDATA\OBJTEXT.BIN".
bool mkdata_objects3d(const fs::path& dir);
std::vector<uint8_t> mkdata_objects3d_file();
std::vector<uint8_t> mkdata_objtext_file();
namespace obj3d {
struct object_file;
struct def;
}
// The weapons' objects: rounds, their flames and dispenser parts, pylons and pods.
void mkdata_weapon_objects(obj3d::object_file& f);
// Marks the military vehicles, sites and buildings as scoring objects, with their explosion radii.
void mkdata_scoring_objects(obj3d::object_file& f);
// The player aircraft's weapon stations and pod mountings as sub-objects of its model.
void mkdata_aircraft_stations(obj3d::object_file& f);
// A shape of lit boxes in object units (1/16 ft), each box above the ones before it.
struct mkdata_box {
    int x0, x1, y0, y1, z0, z1, colour;
};
obj3d::def mkdata_boxes(const char* name, const char* long_name,
                        const std::vector<mkdata_box>& parts, int flags = 5);
// The mission's vehicles, ships and soldiers that the scenery does not already give.
void mkdata_drone_objects(obj3d::object_file& f);
// The missions' fighters, armour, air-defence vehicles, train and warships.
void mkdata_vehicle_objects(obj3d::object_file& f);
obj3d::def mkdata_player_aircraft();
void mkdata_soldier_objects(obj3d::object_file& f);
// The 74 soldiers' movement files "3DDATA\<name>.ROT".
bool mkdata_movement_files(const fs::path& dir);
// The network players' jets, the flags and the supply pallet.
void mkdata_network_objects(obj3d::object_file& f);

// The runway beacon (object 1100), two of which stand on each theatre's runway.
namespace mkdata_objects {
enum : int32_t { ILS_BEACON = 1100 };
}
void mkdata_ils_objects(obj3d::object_file& f);
// Each theatre's "AIRFIELD.BIN": its airfield's name, ILS channel and place.
bool mkdata_airfields(const fs::path& dir);

// "COCKPITS\ENDMISS.640": the in-flight quit prompt, 248 x 40 raw palette indices.
bool mkdata_cockpit(const fs::path& dir);
std::vector<uint8_t> mkdata_quit_prompt_picture();
// "COCKPITS\A-1280.LBM", the instrument pictures, "COCKPITS.RGB" and "END_YN.640".
bool mkdata_cockpit_art(const fs::path& dir);
std::vector<uint8_t> mkdata_cockpit_palette();
std::vector<uint8_t> mkdata_end_yn_picture();
// The stores page's pictures: "MFDWEAP.BBM" and the three strips of store pictures.
bool mkdata_mfd_pictures(const fs::path& dir);
// The 3D palette's display greens, 208 + k.
void mkdata_phosphor_green(int k, int& r, int& g, int& b);
// The effects' frames in "3DDATA\": "GNDEXP1..32.BMP", "NEWGND1..32.BMP", "AIREXP1..20.BMP",
// "AIREXL1..20.BMP", "FLKEXP1..20.BMP" (64 x 64) and "SMOKE1..8.BMP" (32 x 32).
bool mkdata_effects(const fs::path& dir);
// Set 0..4 in the order above, frame from 0.
std::vector<uint8_t> mkdata_explosion_frame(int set, int frame);
std::vector<uint8_t> mkdata_smoke_frame(int frame);
// The 3D palette set: "3DDATA\3DPAL.RGB", the sky and fog sets, and each theatre's "GLASS.CMP".
bool mkdata_palettes3d(const fs::path& dir);

// The four theatres' terrain ("israel.wz" and the others: height grid, textures, terrain colours)
// and the common "3DDATA\TERRTEXT.CMP".
bool mkdata_theatres(const fs::path& dir);
// Each theatre's "STARMAP.BIN".
bool mkdata_starmaps(const fs::path& dir);

// The scenery objects of "3DOBJS.BIN" that the theatres' ground objects name: the numbers the
// weapon tables give their names, strength and armour, so each can be hit and destroyed.
namespace mkdata_objects {
enum : int32_t {
    HANGAR = 893,     // "Hangar"
    HOUSE = 151,      // "Houses"
    OFFICE = 121,     // "Office block"
    FUEL_TANK = 108,  // "Cylindrical Storage Tanks"
    RADAR = 46,       // "Early Warning Radar"
    SAM = 84,         // "SA8 Romb (SAM)"
    TANK = 1076,      // "T72 (MBT)"
    TRUCK = 219,      // "Truck (Military)"
    BRIDGE = 215,     // "Road Bridge"
    TOWER = 270,      // "Control Tower (US)"
    CHURCH = 150      // "Large Mosque": the tables have no church; the tall hall with its tower
};
}

// The post (i, j) of a theatre lies in its sea (theatre 0..3, posts 0..256).
bool mkdata_theatre_sea(int theatre, int i, int j);
extern const char* const mkdata_theatre_folders[4];
// Where a theatre's enemy early-warning radar stands (feet), 10 to 15 nm east of the airfield
// on open land; false when the sea leaves no place.
bool mkdata_enemy_radar_site(int theatre, double* x, double* y);
// The ground objects of capture the flag in a theatre (feet; flags hold the side in bits 1-2).
struct mkdata_placed_object {
    int object;
    double x, y;
    int heading_deg;
    int flags;
};
std::vector<mkdata_placed_object> mkdata_network_ground_objects(int theatre);
// Each theatre's "GNDOBJS.BIN", "FEATURES.BIN", "FEATURE1.LYR", "SUPER.BIN" and "SUPER1.LYR".
bool mkdata_theatre_world(const fs::path& dir);
// "menuscrn\pylon.dat" and "menuscrn\wpn.dat": the hardpoints and the payload weapons.
bool mkdata_stores(const fs::path& dir);
// The missions under "missdata\" and the empty pilot log folder "log\".
bool mkdata_missions(const fs::path& dir);
// A quick start's ".dta" text: the demo world of the war zone with the player's route and the
// tail (load, time, counts) of the plain file given.
std::string mkdata_quick_world(int zone, const std::string& plain);
