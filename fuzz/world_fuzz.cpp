// The world's files: one of them damaged, the others the demo theatre's. The world sets up or
// ends in a fatal error that names the damaged file; a world that sets up draws a few frames
// without reading or writing out of bounds.
// Input: the choice of the file (one byte), then its bytes.
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "fuzz/world_files.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/world3d.h"
#include "library/graphics/palette.h"
#include "support/render3d.h"

namespace fs = std::filesystem;

namespace {

const char* const* const FILES = WORLD_FUZZ_FILES;
constexpr size_t FILE_COUNT = WORLD_FUZZ_FILE_COUNT;

std::vector<uint8_t> originals[FILE_COUNT];
std::string first_fatal;

void record_fatal(int, const char* text) {
    if (first_fatal.empty()) first_fatal = text ? text : "?";
}

std::vector<uint8_t> read_all(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The demo data beside the fuzzer (build-fuzz/data), copied into the working folder once.
void copy_demo_world() {
    static bool copied = false;
    if (copied) return;
    copied = true;
    fs::path data = fs::read_symlink("/proc/self/exe").parent_path() / "data";
    for (const char* dir : {"3DDATA", "korea.wz"})
        fs::copy(data / dir, dir,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    for (size_t i = 0; i < FILE_COUNT; i++) {
        originals[i] = read_all(FILES[i]);
        if (originals[i].empty()) {
            fprintf(stderr, "world_fuzz: %s is missing from %s\n", FILES[i], data.c_str());
            abort();
        }
    }
}

render3d_scene& scene() {
    static render3d_scene made(160, 100);
    return made;
}

void draw_frames(uint8_t seed) {
    constexpr int32_t TILE = 1 << 22, FT = 256;
    const struct {
        int32_t x, y, z;
        binary_angle heading, pitch;
    } cameras[] = {
        {32 * TILE, 30 * TILE, 3000 * FT, 0x10000000, 0xf8000000u},
        {20 * TILE, 40 * TILE, 300 * FT, 0xa0000000u, 0},
        {32 * TILE, 32 * TILE, 14000 * FT, static_cast<binary_angle>(seed) << 24, 0xc0000000u}};
    for (const auto& c : cameras) {
        view3d_params p = view3d_default_params;
        p.visual_range = 4;
        p.terrain_detail = seed % 4;
        view3d_set_params(p);
        viewpoint cam = {c.x, c.y, c.z, {}};
        matrix_from_angles(c.heading, c.pitch, 0, cam.m);
        render_world_view(cam);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_start();
    copy_demo_world();
    scene();
    if (size < 1) return 0;
    const size_t choice = data[0] % FILE_COUNT;
    fuzz_write(FILES[choice], data + 1, size - 1);
    debug_reset_for_tests();
    debug_init();
    first_fatal.clear();
    debug_set_exit_hook(record_fatal);

    objects3d_unload();
    world3d_setup_t setup = world3d_setup;
    setup.flags = WORLD3D_LOAD_PALETTE | WORLD3D_LOAD_WORLD;
    snprintf(setup.zone_dir, sizeof setup.zone_dir, "KOREA.WZ\\");
    world3d_init(&setup);
    if (first_fatal.empty()) {
        draw_frames(static_cast<uint8_t>(size));
    } else {
        // The player must learn which file is damaged.
        std::string name = upper(fs::path(FILES[choice]).filename().string());
        if (upper(first_fatal).find(name) == std::string::npos) {
            fprintf(stderr, "damaged %s: %s\n", FILES[choice], first_fatal.c_str());
            FUZZ_CHECK(!"the fatal error names the damaged file");
        }
    }
    world3d_reset_effects();
    world3d_setup_ptr = nullptr;
    fuzz_write(FILES[choice], originals[choice].data(), originals[choice].size());
    debug_set_exit_hook(fuzz_keep_going);
    return 0;
}
