// The table files: a trigonometry table is taken from its file only at its exact size and is
// computed (and written anew) otherwise; a palette file is read only when it holds enough bytes,
// else the table stays as it was; a UI box image only at 256 bytes.
#include <cstring>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "library/graphics/palette.h"
#include "library/maths/maths.h"
#include "library/ui/ui.h"

namespace {

struct table {
    const char* file;
    int32_t* entries;
    int count;
    int32_t (*compute)(int);
};
const table tables[] = {
    {"SINCOS.TBL", sin_table, SIN_TABLE_ENTRIES, trig_compute_sin},
    {"ARCSIN.TBL", arcsin_table, ARCSIN_TABLE_ENTRIES, trig_compute_arcsin},
    {"ARCCOS.TBL", arccos_table, ARCCOS_TABLE_ENTRIES, trig_compute_arccos},
    {"ARCTAN.TBL", arctan_table, ARCTAN_TABLE_ENTRIES, trig_compute_arctan},
};

std::vector<uint8_t> file_bytes(const char* name) {
    std::vector<uint8_t> out;
    FILE* f = fopen(name, "rb");
    if (!f) return out;
    uint8_t piece[4096];
    for (size_t n; (n = fread(piece, 1, sizeof piece, f)) > 0;) out.insert(out.end(), piece, piece + n);
    fclose(f);
    return out;
}

uint32_t le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    fuzz_pool_check pools;
    if (size < 1) return 0;
    uint8_t choice = data[0];
    std::vector<uint8_t> body(data + 1, data + size);

    // A trigonometry table, half the time cut or padded to its exact size.
    const table& t = tables[choice & 3];
    size_t exact = static_cast<size_t>(t.count) * 4;
    if (choice & 4) body.resize(exact, 0);
    fuzz_write(t.file, body.data(), body.size());
    trig_init();
    if (body.size() == exact) {
        for (int i = 0; i < t.count; i++)
            FUZZ_CHECK(t.entries[i] == static_cast<int32_t>(le32(&body[4 * static_cast<size_t>(i)])));
    } else {
        for (int i = 0; i < t.count; i++) FUZZ_CHECK(t.entries[i] == t.compute(i));
        std::vector<uint8_t> again = file_bytes(t.file);
        FUZZ_CHECK(again.size() == exact);
        for (int i = 0; i < t.count; i++)
            FUZZ_CHECK(static_cast<int32_t>(le32(&again[4 * static_cast<size_t>(i)])) == t.compute(i));
    }

    std::vector<uint8_t> raw(data + 1, data + size);

    // A palette file into entries from the choice byte on.
    int first = choice, count = 256 - first;
    uint8_t master[768];
    memcpy(master, pal_master, 768);
    fuzz_write("FUZZ.PAL", raw.data(), raw.size());
    pal_load("FUZZ.PAL", first, count, 0);
    bool read = raw.size() >= static_cast<size_t>(count) * 3;
    if (read) memcpy(master + first * 3, raw.data(), static_cast<size_t>(count) * 3);
    FUZZ_CHECK(memcmp(pal_master, master, 768) == 0);

    // A UI box image: its bytes 4 up, or nothing (a fatal error) at any other size.
    std::filesystem::create_directories("uidata");
    fuzz_write("uidata/closeon.bm", raw.data(), raw.size());
    ui_boxes_load();
    for (size_t i = 0; i < 256; i++)
        FUZZ_CHECK(ui_box_images[0][i] == (raw.size() == 256 ? static_cast<uint8_t>(raw[i] + 4) : 0));
    return 0;
}
