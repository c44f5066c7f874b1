// Stand-in until the 3D palette is built: the normal remap (identity) and the glass table.
#include "library/3dvisual/pal3d.h"

#include <cstring>
#include <string>

#include "library/debug/debug.h"
#include "library/os/file.h"

uint8_t pal3d_remap[256];
uint8_t pal3d_glass[256];

namespace {
struct identity_filler {
    identity_filler() {
        for (int i = 0; i < 256; i++) pal3d_remap[i] = pal3d_glass[i] = static_cast<uint8_t>(i);
    }
} identity_filled;
}  // namespace

void pal3d_load_glass(const char* zone_dir) {
    std::string name = std::string(zone_dir) + "GLASS.CMP";
    uint8_t table[256];
    // A short file would leave the table half old, half new.
    if (!load_file(name.c_str(), table, 256, __FILE__, __LINE__)) {
        fatal_error("Translucency table %s is shorter than 256 bytes", __FILE__, __LINE__,
                    name.c_str());
        return;
    }
    memcpy(pal3d_glass, table, sizeof table);
}
