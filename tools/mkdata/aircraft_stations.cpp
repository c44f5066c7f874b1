// Where the player's aircraft carries its stores: the sub-objects of its model at the pylons,
// racks, rails and pod mountings, so that every store leaves from its own station. They hold
// places only; the aircraft's face list draws none of them.
#include <vector>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_build.h"

namespace {

constexpr int32_t FT = 256;
constexpr int32_t POINT = 1214, STATION = 1210, BELLY = 1211, WINGTIP = 1212, RAIL = 1213;

obj3d::sub_entry at(int32_t object, double x_ft, double y_ft, double z_ft) {
    auto wu = [](double ft) { return static_cast<int32_t>(ft * FT); };
    return {object,
            wu(x_ft),
            wu(y_ft),
            wu(z_ft),
            {obj3d::ONE, 0, 0, 0, obj3d::ONE, 0, 0, 0, obj3d::ONE}};
}

obj3d::def mount(const char* name, const char* long_name, std::vector<obj3d::sub_entry> subs) {
    obj3d::def d;
    d.name = name;
    d.long_name = long_name;
    d.has_faces = false;
    d.subs = std::move(subs);
    d.has_subs = !d.subs.empty();
    return d;
}

}  // namespace

void mkdata_aircraft_stations(obj3d::object_file& f) {
    // A station holds up to three stores, laid out as on the triple ejector rack.
    const double rack[3][3] = {
        {0, 0, -34 / 16.0}, {-14 / 16.0, 0, -22 / 16.0}, {14 / 16.0, 0, -22 / 16.0}};
    std::vector<obj3d::sub_entry> positions;
    for (const auto& p : rack) positions.push_back(at(POINT, p[0], p[1], p[2]));
    f.defs.push_back({POINT, mount("POINT", "Mounting point", {})});
    f.defs.push_back({STATION, mount("STATION", "Weapon station", positions)});
    // Under the fuselage: the centre-line tank, the centre, the left intake's pod.
    f.defs.push_back(
        {BELLY, mount("BELLY", "Fuselage mountings",
                      {at(POINT, 0, -2, -3.5), at(POINT, 0, 2, -3), at(POINT, -3, 6, -3)})});
    f.defs.push_back({RAIL, mount("RAILMNT", "Rail mounting", {at(POINT, 0, 0, -10 / 16.0)})});
    f.defs.push_back({WINGTIP, mount("WINGTIP", "Wing-tip station", {at(RAIL, 0, 0, 0)})});

    // The model's parts by number: the odd stations on the left wing, the even ones on the
    // right, inboard to outboard (the weapons code names them by these numbers).
    std::vector<obj3d::sub_entry> parts = {
        at(POINT, 0, 24, -4),         // 0 nose gear
        at(BELLY, 0, 0, 0),           // 1 fuselage mountings
        at(STATION, 0, 30, 0),        // 2 the gun, in the nose
        at(POINT, 3, 6, -3),          // 3 the right intake's pod
        at(STATION, 0, -2, -3.5),     // 4 station 0, the centre line
        at(POINT, -5, -12, -3),       // 5 left main gear
        at(POINT, 5, -12, -3),        // 6 right main gear
        at(POINT, 0, -26, 2),         // 7 speed brake
        at(POINT, 0, -30, 0),         // 8 the tail
        at(STATION, -6, -4, -1.5),    // 9 station 1
        at(STATION, -10, -9, -1.5),   // 10 station 3
        at(STATION, -15, -16, -1.5),  // 11 station 5
        at(STATION, 6, -4, -1.5),     // 12 station 2
        at(STATION, 10, -9, -1.5),    // 13 station 4
        at(STATION, 15, -16, -1.5),   // 14 station 6
        at(POINT, -3, -30, 1),        // 15 left elevator
        at(POINT, 3, -30, 1),         // 16 right elevator
        at(WINGTIP, -25, -28, 0),     // 17 station 7, the left wing tip
        at(WINGTIP, 25, -28, 0),      // 18 station 8, the right wing tip
    };
    for (auto& [number, d] : f.defs)
        if (number == 606) d.subs = parts;
}
