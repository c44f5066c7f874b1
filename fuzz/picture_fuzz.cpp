// libFuzzer target for the picture reader: any bytes must end in a picture or in a fatal error,
// never in a read or write out of bounds.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "library/debug/debug.h"
#include "library/graphics/picture.h"
#include "library/system/memory.h"

namespace {
// The fatal error returns to the reader, which must then stop cleanly.
void keep_going(int, const char*) {}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    debug_set_exit_hook(keep_going);
    // Into a caller's buffer smaller than most pictures, then into one the reader allocates.
    std::vector<uint8_t> buffer(64 * 48);
    uint8_t* into = buffer.data();
    uint8_t palette[768];
    picture_decode(data, size, &into, 64, 48, 0, palette, nullptr, nullptr);
    uint8_t* own = nullptr;
    int32_t w = 0, h = 0;
    if (picture_decode(data, size, &own, 0, 0, 0, nullptr, &w, &h) && own)
        mem_free(own, __FILE__, __LINE__);
    return 0;
}
