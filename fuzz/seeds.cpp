// Writes the fuzz targets' binary seeds: the demo data's files in each target's input form and
// small files of every kind the tests build. Usage: fuzz_seeds <data folder> <corpus folder>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/world_files.h"
#include "library/graphics/picture.h"
#include "library/maths/maths.h"
#include "support/anim_file.h"

namespace fs = std::filesystem;
using bytes = std::vector<uint8_t>;

namespace {

bytes read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool write_all(const fs::path& p, const bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    return static_cast<bool>(out);
}

void put_le32(bytes& b, uint32_t v) {
    for (int i = 0; i < 4; i++) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Every frame kind in a 320 x 8 animation: raw, change mask, blocks of each type, palette only.
bytes every_frame_kind() {
    anim_file f(4, 320, 8);
    f.frame(0x01, anim_grey_palette(7), bytes(320 * 8, 3));
    bytes mask(40 * 8, 0);
    mask[5] = 0x81;
    mask.insert(mask.end(), {0, 9, 9});
    f.frame(0x22, {0}, mask);
    bytes blocks;
    const bytes kinds[] = {{0, 4},
                           {1, 1, 2, 1, 2, 3, 4, 5, 6, 7, 8},
                           {2, 1, 2, 3, 4, 0x1B, 0xE4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                           {5},
                           {6, 0x03, 0x01, 0x80, 7, 8},
                           {7, 1, 0, 0, 0, 0, 0, 0, 0x80, 5, 6},
                           {9, 0}};
    for (int b = 0; b < 40; b++)
        blocks.insert(blocks.end(), kinds[b % 7].begin(), kinds[b % 7].end());
    f.frame(0x30, {1, 0, 1, 10, 20, 30}, blocks);
    f.frame(0x20, {1, 250, 2, 1, 2, 3, 4, 5, 6}, {});
    return f.bytes;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <data folder> <corpus folder>\n", argv[0]);
        return 2;
    }
    fs::path data = argv[1], corpus = argv[2];
    bool ok = true;

    // Objects: the object image's length, then both images.
    bytes objects = read_all(data / "3DDATA" / "3DOBJS.BIN");
    bytes textures = read_all(data / "3DDATA" / "OBJTEXT.BIN");
    bytes pair;
    put_le32(pair, static_cast<uint32_t>(objects.size()));
    pair.insert(pair.end(), objects.begin(), objects.end());
    pair.insert(pair.end(), textures.begin(), textures.end());
    ok &= !objects.empty() && write_all(corpus / "objects3d" / "demo", pair);

    // Animations: a campaign card of the demo and a small one of every frame kind.
    ok &= write_all(corpus / "anim" / "kaz01.q3", read_all(data / "anims" / "kaz01.q3"));
    ok &= write_all(corpus / "anim" / "every_kind.q3", every_frame_kind());

    // Pictures: the demo's, and small ones both ways, odd width included.
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.path().extension() == ".lbm")
            ok &= write_all(corpus / "picture" / e.path().filename(), read_all(e.path()));
    bytes palette(768);
    for (size_t i = 0; i < palette.size(); i++) palette[i] = static_cast<uint8_t>(i);
    bytes pixels(7 * 5);
    for (size_t i = 0; i < pixels.size(); i++) pixels[i] = static_cast<uint8_t>(i / 3);
    ok &= write_all(corpus / "picture" / "small_raw.lbm",
                    picture_encode(pixels.data(), 7, 5, 7, palette.data(), false));
    ok &= write_all(corpus / "picture" / "small_runs.lbm",
                    picture_encode(pixels.data(), 7, 5, 7, palette.data(), true));

    // Tables: the choice byte (table, exact size), then the table as the game writes it; the
    // demo's UI box images.
    struct {
        const char* name;
        int count;
        int32_t (*compute)(int);
    } tables[] = {{"sincos", SIN_TABLE_ENTRIES, trig_compute_sin},
                  {"arcsin", ARCSIN_TABLE_ENTRIES, trig_compute_arcsin},
                  {"arccos", ARCCOS_TABLE_ENTRIES, trig_compute_arccos},
                  {"arctan", ARCTAN_TABLE_ENTRIES, trig_compute_arctan}};
    for (int t = 0; t < 4; t++) {
        bytes b = {static_cast<uint8_t>(t | 4)};
        for (int i = 0; i < tables[t].count; i++)
            put_le32(b, static_cast<uint32_t>(tables[t].compute(i)));
        ok &= write_all(corpus / "tables" / tables[t].name, b);
    }
    // A 256-byte table (a palette's worth for entries from 171 on, a translucency table).
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.path().filename() == "GLASS.CMP") {
            bytes b = {171};
            bytes glass = read_all(e.path());
            b.insert(b.end(), glass.begin(), glass.end());
            ok &= write_all(corpus / "tables" / "glass", b);
        }
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.path().extension() == ".bm") {
            bytes b = {1};
            bytes image = read_all(e.path());
            b.insert(b.end(), image.begin(), image.end());
            ok &= write_all(corpus / "tables" / e.path().filename(), b);
        }
    // The world: each of its files whole, after its choice byte.
    for (size_t i = 0; i < WORLD_FUZZ_FILE_COUNT; i++) {
        bytes b = {static_cast<uint8_t>(i)};
        bytes file = read_all(data / WORLD_FUZZ_FILES[i]);
        b.insert(b.end(), file.begin(), file.end());
        ok &= !file.empty() &&
              write_all(corpus / "world" / fs::path(WORLD_FUZZ_FILES[i]).filename(), b);
    }
    // The font sheet and the quit prompt's picture, after their choice bytes.
    const struct {
        const char* file;
        uint8_t choice;
    } fonts[] = {{"fonts/11x15.lbm", 0}, {"COCKPITS/ENDMISS.640", 1}};
    for (const auto& k : fonts) {
        bytes b = {k.choice};
        bytes file = read_all(data / k.file);
        b.insert(b.end(), file.begin(), file.end());
        ok &= !file.empty() && write_all(corpus / "font" / fs::path(k.file).filename(), b);
    }
    // Sound: the blocks the first starts write are not in the demo data, so an empty full block
    // (rebuilt from the samples) and a short minimal one; a sample and a stream.
    const struct {
        const char* name;
        uint8_t choice, row;
        const char* file;
    } sounds[] = {{"maximal", 0, 0, nullptr},
                  {"minimal", 1, 0, nullptr},
                  {"afterburner", 2, 3, "sound/AFTBURN.raw"},
                  {"theme", 3, 2, "sound/theme.raw"}};
    for (const auto& k : sounds) {
        bytes b = {k.choice, k.row};
        if (k.choice == 1) put_le32(b, 0xffffffffu);
        if (k.file) {
            bytes file = read_all(data / k.file);
            if (file.size() > 65536) file.resize(65536);
            ok &= !file.empty();
            b.insert(b.end(), file.begin(), file.end());
        }
        ok &= write_all(corpus / "sound" / k.name, b);
    }
    // Airfields: each demo theatre's table.
    for (const auto& e : fs::recursive_directory_iterator(data))
        if (e.path().filename() == "AIRFIELD.BIN")
            ok &= write_all(corpus / "airfield" / e.path().parent_path().filename(),
                            read_all(e.path()));
    if (!ok) fprintf(stderr, "%s: a seed could not be written\n", argv[0]);
    // Missions, stores and logs: the choice byte, then the demo files of each reader.
    const struct {
        const char* extension;
        const char* target;
        uint8_t choice;
    } kinds[] = {{".txt", "mission", 0},
                 {".mis", "mission", 1},
                 {".dta", "mission", 2},
                 {".dat", "stores", 0}};
    for (const auto& e : fs::recursive_directory_iterator(data))
        for (const auto& k : kinds) {
            if (e.path().extension() != k.extension) continue;
            bytes b = read_all(e.path());
            uint8_t choice = e.path().filename() == "wpn.dat" ? 1 : k.choice;
            b.insert(b.begin(), choice);
            ok &= write_all(corpus / k.target / e.path().filename(), b);
        }
    return ok ? 0 : 1;
}
