// The stores files: the first byte chooses "pylon.dat" or "wpn.dat", the rest is the file.
// Whatever reads leaves every allowed count within what a hardpoint can hold.
#include "fuzz/fuzz_support.h"
#include "game/mission/stores.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    if (size < 1) return 0;
    debug_reset_for_tests();
    debug_init();
    debug_set_exit_hook(fuzz_keep_going);
    const char* text = reinterpret_cast<const char*>(data + 1);
    int32_t n = static_cast<int32_t>(size - 1);
    if (data[0] % 2 == 0) {
        pylon_data_parse("pylon.dat", text, n);
        if (!debug_text()[0])
            for (const payload_hardpoint& h : pylon_table)
                for (int32_t a : h.allowed) FUZZ_CHECK(a >= 0 && a <= PAYLOAD_MAX_STORES);
    } else {
        wpn_data_parse("wpn.dat", text, n);
    }
    return 0;
}
