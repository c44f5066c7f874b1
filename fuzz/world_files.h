// The files of the world target: the theatre's and the common ones, as the demo data spells
// them. The target's first input byte chooses one; its seeds hold each of them.
#pragma once
#include <cstddef>

inline const char* const WORLD_FUZZ_FILES[] = {
    "korea.wz/GRIDPOST.BIN", "korea.wz/TERRAIN.RGB",  "korea.wz/TERRCOLS.BIN",
    "korea.wz/TERRTEXT.BMP", "korea.wz/TEXT64.RAW",   "korea.wz/TEXT64SP.RAW",
    "korea.wz/FEATURES.BIN", "korea.wz/FEATURE1.LYR", "korea.wz/SUPER.BIN",
    "korea.wz/SUPER1.LYR",   "korea.wz/GNDOBJS.BIN",  "korea.wz/STARMAP.BIN",
    "korea.wz/GLASS.CMP",    "3DDATA/3DOBJS.BIN",     "3DDATA/OBJTEXT.BIN",
    "3DDATA/3DPAL.RGB",      "3DDATA/CLEAR.RGB",      "3DDATA/OVERCAST.RGB",
    "3DDATA/ABOVE.RGB",      "3DDATA/FOG.RGB",        "3DDATA/FOGDULL.RGB",
    "3DDATA/GNDEXP1.BMP",    "3DDATA/NEWGND7.BMP",    "3DDATA/AIREXP1.BMP",
    "3DDATA/AIREXL20.BMP",   "3DDATA/FLKEXP3.BMP",    "3DDATA/SMOKE1.BMP",
};
constexpr size_t WORLD_FUZZ_FILE_COUNT = sizeof WORLD_FUZZ_FILES / sizeof WORLD_FUZZ_FILES[0];
