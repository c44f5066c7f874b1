// The theatre's airfield table: any bytes read within the table and the image, every text
// terminated in its field, and the panel texts fit their buffers.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "game/avionics/ils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    int32_t n = size > 0x7fffffff ? 0x7fffffff : static_cast<int32_t>(size);
    ils_read_airfield_image(data, n);
    int32_t count = ils_get_airfield_count();
    FUZZ_CHECK(count >= 0 && count <= ILS_AIRFIELDS);
    FUZZ_CHECK(count == 0 || 4 + 32 * int64_t{count} <= n);
    for (int32_t i = 0; i < count; i++) {
        FUZZ_CHECK(std::memchr(ils_airfields[i].name, 0, sizeof ils_airfields[i].name));
        FUZZ_CHECK(std::memchr(ils_airfields[i].channel, 0, sizeof ils_airfields[i].channel));
    }
    for (int32_t i = 0; i < count && i < 4; i++) {
        ils_selected = i;
        char name[9], channel[8], runway[3];
        ils_format_name(name);
        ils_format_channel(channel);
        ils_format_runway(runway);
        FUZZ_CHECK(std::strlen(name) == 8);
        ils_select_next();
        FUZZ_CHECK(ils_selected >= 0 && ils_selected < ILS_AIRFIELDS);
    }
    ils_selected = 0;
    return 0;
}
