// ANIM files and their image decoders: any file plays to its end or stops at its first bad
// frame, and each decoder stays inside its data and its target, whatever the bytes.
#include <algorithm>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/animplay/anim.h"
#include "library/system/event.h"
#include "support/anim_display.h"

namespace {

void display_start() {
    static bool started = false;
    if (started) return;
    started = true;
    FUZZ_CHECK(anim_display_start() == 1);
}

// Each decoder into a target just the size it may write, so a stray write is caught.
void decode_all(const uint8_t* data, size_t size) {
    if (size < 2) return;
    int32_t width = 8 * (1 + data[0] % 100), height = 1 + data[1] * 600 / 256;
    const uint8_t* image = data + 2;
    auto n = static_cast<int32_t>(std::min<size_t>(size - 2, ANIM_BUFFER_SIZE));
    std::vector<uint8_t> target(static_cast<size_t>(width) * height);
    anim_decode_raw(image, n, target.data(), width, width, height);
    anim_decode_mask(image, n, target.data(), width, width, height);
    std::vector<uint8_t> blocks(static_cast<size_t>(width) * anim_block_rows(height));
    anim_decode_blocks(image, n, blocks.data(), width, width, height);
    anim_palette_runs_valid(image, n);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    display_start();
    fuzz_pool_check pools;
    decode_all(data, size);
    fuzz_write("fuzz.q3", data, size);
    int result = anim_play("fuzz.q3");
    FUZZ_CHECK(result == 0 || result == 1);
    event ev;
    while (event_get(&ev)) {
    }
    return 0;
}
