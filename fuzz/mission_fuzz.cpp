// The mission files: the first byte chooses the reader (".txt", ".mis", ".dta" or a
// "missions.blk" pack), the rest is the file. A ".dta" that reads is written back, and the
// written text reads to the same text again.
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/mission/mission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 1) return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    int32_t n = static_cast<int32_t>(size - 1);
    debug_reset_for_tests();
    debug_init();
    debug_set_exit_hook(fuzz_keep_going);
    switch (data[0] % 4) {
        case 0: {
            mission* m = mission_new();
            mission_parse_txt("fuzz.txt", text, n, m);
            break;
        }
        case 1: {
            mission* m = mission_new();
            mission_parse_mis("fuzz.mis", text, n, m);
            break;
        }
        case 2: {
            mission* m = mission_new();
            m->game_flow = 3;
            mission_load_dta(m, "fuzz.dta", text, n);
            if (debug_text()[0]) break;
            std::string once = mission_write_dta();
            mission_load_dta(m, "written.dta", once.data(), static_cast<int32_t>(once.size()));
            FUZZ_CHECK(!debug_text()[0]);
            FUZZ_CHECK(mission_write_dta() == once);
            break;
        }
        default:
            mission_list_from_pack("missions.blk", data + 1, n);
            break;
    }
    mission_list_free();
    return 0;
}
