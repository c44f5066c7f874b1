// The instrument landing system's demo data: the runway beacon object, and each theatre's
// "AIRFIELD.BIN" naming its one airfield at the runway's middle.
#include <cstring>

#include "tools/mkdata/mkdata.h"
#include "tools/mkdata/obj3d_build.h"

namespace {

// One airfield a theatre; the runway runs east-west across (516000, 532480) ft.
struct airfield {
    const char* name;
    const char* channel;
};
constexpr airfield AIRFIELDS[4] = {
    {"NEGEV FIELD", "108.3"},
    {"HANSAN AB", "109.1"},
    {"CAPE ARGOS", "110.5"},
    {"DRY LAKE FIELD", "111.7"},
};
constexpr int32_t RUNWAY_MIDDLE_X = 516000, RUNWAY_Y = 532480;

std::vector<uint8_t> airfield_file(const airfield& a) {
    std::vector<uint8_t> f;
    obj3d::put32(f, 1);
    uint8_t record[32] = {};
    std::strncpy(reinterpret_cast<char*>(record), a.name, 16);
    std::strncpy(reinterpret_cast<char*>(record + 17), a.channel, 6);
    f.insert(f.end(), record, record + 24);
    obj3d::put32(f, int64_t{RUNWAY_MIDDLE_X} * 256);
    obj3d::put32(f, int64_t{RUNWAY_Y} * 256);
    return f;
}

}  // namespace

void mkdata_ils_objects(obj3d::object_file& f) {
    // The touchdown-zone bars: three white stripes either side of the centre line, 75 ft long
    // and 6 ft wide, laid flat from the beacon along the runway's heading (object units of
    // 1/16 ft). Height 0, so nothing collides with it.
    obj3d::def d;
    std::vector<std::vector<int>> p;
    for (int side : {-1, 1})
        for (int k = 0; k < 3; k++) {
            int a = side * (16 + 10 * k) * 16, b = side * (22 + 10 * k) * 16;
            int lo = a < b ? a : b, hi = a < b ? b : a;
            for (auto q : {std::vector<int>{lo, 0, 0}, {hi, 0, 0}, {hi, 1200, 0}, {lo, 1200, 0}})
                p.push_back(q);
        }
    obj3d::set_points(d, p);
    for (int bar = 0; bar < 6; bar++) {
        int i = 4 * bar;
        d.list.poly({0, 4, 4, i, i + 1, i + 2, i + 3});
    }
    d.list.end();
    d.name = "ILS";
    d.long_name = "ILS Beacon";
    f.defs.push_back({mkdata_objects::ILS_BEACON, d});
}

bool mkdata_airfields(const fs::path& dir) {
    bool ok = true;
    for (int t = 0; t < 4; t++)
        ok = ok && mkdata_write(dir, std::string(mkdata_theatre_folders[t]) + "/AIRFIELD.BIN",
                                airfield_file(AIRFIELDS[t]));
    return ok;
}
