// The quick-start mission of the tests: the player on the runway's west end, a route east along
// it, read from its ".dta" text as the game reads the file.
#pragma once
#include <cstring>

#include "game/mission/mission.h"

inline const char* quick_mission_text() {
    return ":Task\n:User Task\n:Side\n1\n:Task Type\n6\n"
           ":Drone\n:Drone Type\n606\n:Waypoint\n"
           "1,131072000,136314880,0,-1,0,-1,0,0,0,0,0,0,0,0,0,0,0\n"
           "2,133120000,136314880,0,-1,64800,-1,0,0,0,0,0,0,0,0,0,0,0\n"
           ":Failure Count\n0\n:Success Count\n0\n:Outstanding Count\n0\n"
           ":Humans Loaded Count\n0\n:Humans Deployed Count\n0\n";
}

inline void quick_mission_start() {
    mission* m = mission_new();
    m->game_flow = 1;
    m->number = 1;
    const char* text = quick_mission_text();
    mission_load_dta(m, "quick start", text, static_cast<int32_t>(std::strlen(text)));
}
