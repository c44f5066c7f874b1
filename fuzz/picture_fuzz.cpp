// libFuzzer target for the picture reader: any bytes must end in a picture or in a fatal error,
// never in a read or write out of bounds, and nothing it allocates outlives the call.
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/graphics/picture.h"
#include "library/system/memory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    fuzz_pool_check pools;
    // Into a caller's buffer smaller than most pictures, then into one the reader allocates.
    std::vector<uint8_t> buffer(64 * 48);
    uint8_t* into = buffer.data();
    uint8_t palette[768];
    picture_decode(data, size, &into, 64, 48, 0, palette, nullptr, nullptr);
    FUZZ_CHECK(into == buffer.data());
    uint8_t* own = nullptr;
    int32_t w = 0, h = 0;
    int ok = picture_decode(data, size, &own, 0, 0, 0, nullptr, &w, &h);
    // A buffer comes back only with a picture: a failure has freed it.
    FUZZ_CHECK(ok ? own != nullptr : own == nullptr);
    mem_free(own, __FILE__, __LINE__);
    return 0;
}
