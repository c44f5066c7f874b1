// What a mission counts among the demo world's ground objects: the military vehicles, sites and
// buildings score when destroyed; houses, offices and the mosque do not. Those that hold fuel,
// ammunition or missiles go up with an explosion that reaches their neighbours.
#include "game/weapons/damage.h"
#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_build.h"

void mkdata_scoring_objects(obj3d::object_file& f) {
    using namespace mkdata_objects;
    const struct {
        int32_t object;
        int32_t explosion_ft;
    } scoring[] = {
        {FUEL_TANK, 150}, {SAM, 60},  {TRUCK, 30}, {TANK, 40},
        {HANGAR, 80},     {RADAR, 0}, {TOWER, 0},  {BRIDGE, 0},
    };
    for (auto& [number, d] : f.defs)
        for (const auto& s : scoring)
            if (number == s.object)
                d.game[OBJ_GAME_DAMAGE] = s.explosion_ft << 8 | OBJ_DAMAGE_SCORING;
}
