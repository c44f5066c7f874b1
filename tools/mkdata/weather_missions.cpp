// Korea's two single missions away from a clear noon: the supply column caught on the move by
// night and the bridge struck under a low overcast. Each flies the world of the daylight mission
// it follows (read back from the files just written), with its own time, weather and texts.
#include <fstream>
#include <sstream>
#include <string>

#include "tools/mkdata/mkdata.h"

namespace {

struct weather_mission {
    const char* from;  // the daylight mission whose world it flies
    const char* name;
    const char* time;
    int weather;  // 0 clear, 1 overcast, 2 light fog, 3 thick fog
    int wind_direction, wind_speed;
    const char* text;
};

const weather_mission MISSIONS[] = {
    {"KOREAS02", "KOREAS05", "22:30", 0, 300, 6,
     ":Title\nNight Convoy\n"
     ":Description\nThe supply column that halted east of the runway moves on tonight, "
     "under cover of darkness, with its guns and missile launcher still beside it.\n"
     ":Para\nCatch it before it reaches the front: destroy the lead truck, the tank and the last "
     "truck. Night vision shows the ground; the guns see you no better than you see them.\n"
     ":Briefing\n"
     "{TRACK Take-off}Take off in the dark and hold 3000 feet.{FIT}\n"
     "{TRACK Attack}{FLY AB}The column lies along the runway's centre line.{FLY BX}"
     "Hit X, Y and Z in one pass from the west, by the head-up display's marks.\n"
     "{TRACK Home}{FLY ZC}{ZOOM}Break north and find the runway by its beacons.\n"
     "{TRACK Loadout}{PAY}Mavericks see the trucks' warm engines in the dark.\n"
     ":Success\nThe column burns on the road and the front goes hungry tomorrow.\n"
     ":Failure\nThe column slipped through the night.\n"
     ":EOF\n"},
    {"KOREAS01", "KOREAS06", "15:00", 1, 200, 24,
     ":Title\nBridge Under Cloud\n"
     ":Description\nA low overcast hides the river valley and the enemy has started to move "
     "its convoys over the road bridge by day.\n"
     ":Para\nGo in under the cloud and drop the bridge. The tanks waiting by the town are a "
     "bonus; the church in the town square must not be touched.\n"
     ":Briefing\n"
     "{TRACK Take-off}Take off to the east and stay below the cloud at 3000 feet.{FIT}\n"
     "{TRACK Ingress}{FLY AB}Follow the road to the river; the wind is strong from the "
     "south-west.\n"
     "{TRACK Target}{FLY BX}The bridge is marked X. Bomb along the road.\n"
     "{TRACK Egress}{FLY XC}{ZOOM}Climb away to the north and come home over the lake.\n"
     "{TRACK Loadout}{PAY}\n"
     ":Success\nThe bridge is down in spite of the weather.\n"
     ":Failure\nThe bridge still stands.\n"
     ":Outstanding\nThe bridge is down and the tank column burns beside it.\n"
     ":EOF\n"},
};

// The value line after a ":Word" line, replaced; false when the file has no such line.
bool set_value(std::string& dta, const std::string& word, const std::string& value) {
    size_t at = dta.find(":" + word + "\n");
    if (at == std::string::npos) return false;
    size_t start = at + word.size() + 2, end = dta.find('\n', start);
    if (end == std::string::npos) return false;
    dta.replace(start, end - start, value);
    return true;
}

}  // namespace

bool mkdata_weather_missions(const fs::path& dir) {
    for (const weather_mission& m : MISSIONS) {
        std::ifstream in(dir / "missdata" / (std::string(m.from) + ".dta"), std::ios::binary);
        std::stringstream read;
        read << in.rdbuf();
        std::string dta = read.str();
        if (!set_value(dta, "Time", m.time) ||
            !set_value(dta, "Weather Condition", std::to_string(m.weather)) ||
            !set_value(dta, "Wind Direction", std::to_string(m.wind_direction)) ||
            !set_value(dta, "Wind Speed", std::to_string(m.wind_speed)))
            return false;
        std::string mis = ":Game Flow\n3\n:War Zone\n2\n:Campaign Level\n0\n:EOF\n";
        std::string text = m.text;
        for (const auto& [ext, body] : {std::pair<const char*, const std::string&>{".dta", dta},
                                        {".mis", mis},
                                        {".txt", text}})
            if (!mkdata_write(dir, "missdata/" + std::string(m.name) + ext,
                              std::vector<uint8_t>(body.begin(), body.end())))
                return false;
    }
    return true;
}
