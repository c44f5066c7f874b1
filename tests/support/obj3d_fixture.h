// Installs object and texture files built in memory, and records what the render modes draw.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/polydraw.h"
#include "support/expect_fatal.h"
#include "support/render3d.h"
#include "tools/mkdata/obj3d_build.h"

// One recorded filler call. The fillers below append these to a single list in drawing order,
// keeping the call's name, its colour or pattern, its texture and the length of its vertex chain,
// and draw nothing themselves. The fixture empties the list and puts the fillers in place before
// each test, so a test installs its files, renders, and then reads what was asked for.
struct drawn_call {
    std::string filler;
    uint32_t pattern;  // pattern or colour; 0 for textures
    // Compared by address only; null for the untextured calls.
    const poly_texture* tex;
    int vertices;
};

// The list is static because the fillers are plain function pointers and can carry no state of
// their own. It outlives each test, which is why SetUp has to clear it.
inline std::vector<drawn_call>& drawn_calls() {
    static std::vector<drawn_call> calls;
    return calls;
}

// Follows next until null, so an empty chain gives 0 and a chain closed into a ring would never
// end.
inline int chain_length(const poly_vertex* v) {
    int n = 0;
    for (; v; v = v->next) n++;
    return n;
}

// The table is filled by position, so the order here must match the members of polydraw_fillers.
// Several neighbours share a signature, and swapping two of those would still compile but record
// wrong names.
inline const polydraw_fillers* recording_fillers() {
    static const polydraw_fillers f = {
        [](poly_vertex* l, uint32_t p) {
            drawn_calls().push_back({"flat", p, nullptr, chain_length(l)});
        },
        [](poly_vertex* l, uint32_t p) {
            drawn_calls().push_back({"gouraud", p, nullptr, chain_length(l)});
        },
        [](poly_vertex* l, uint8_t c) {
            drawn_calls().push_back({"stipple_50", c, nullptr, chain_length(l)});
        },
        [](poly_vertex* l, uint8_t c) {
            drawn_calls().push_back({"stipple_25", c, nullptr, chain_length(l)});
        },
        [](poly_vertex* l, const uint8_t*) {
            // The table pointer is dropped, so a test sees that a translucent polygon was drawn
            // but not through which table.
            drawn_calls().push_back({"translucent", 0, nullptr, chain_length(l)});
        },
        [](poly_vertex* l) {
            drawn_calls().push_back({"smear", 0, nullptr, chain_length(l)});
        },
        [](poly_vertex* l, const poly_texture* t) {
            drawn_calls().push_back({"textured", 0, t, chain_length(l)});
        },
        [](poly_vertex* l, const poly_texture* t) {
            drawn_calls().push_back({"textured_raw", 0, t, chain_length(l)});
        },
        [](poly_vertex* l, const poly_texture* t, int32_t) {
            drawn_calls().push_back({"textured_flat", 0, t, chain_length(l)});
        },
        [](poly_vertex* l, const poly_texture* t, int32_t) {
            drawn_calls().push_back({"textured_transparent", 0, t, chain_length(l)});
        },
        [](poly_vertex* l, const poly_texture* t) {
            drawn_calls().push_back({"textured_gouraud", 0, t, chain_length(l)});
        },
        [](poly_vertex* l, const poly_texture* t) {
            drawn_calls().push_back({"textured_gouraud_transparent", 0, t, chain_length(l)});
        },
        [](int32_t c, int32_t, int32_t, int32_t, int32_t) {
            // Lines and pixels arrive as coordinates rather than a chain, so their vertex counts
            // are fixed at 2 and 1.
            drawn_calls().push_back({"line", static_cast<uint32_t>(c), nullptr, 2});
        },
        [](int, int, uint8_t c) {
            drawn_calls().push_back({"pixel", c, nullptr, 1});
        },
    };
    return &f;
}

// A 16-wide texture 1 and 64-wide textures 14 and 56 (a markings pair).
inline std::vector<obj3d::texture> fixture_textures() {
    // Each texture is filled with one value (3, 4 or 5), and the sizes must agree: 16 wide needs
    // 256 bytes, 64 wide needs 4096.
    return {{1, 0, 16, std::vector<uint8_t>(256, 3)},
            {14, 2, 64, std::vector<uint8_t>(64 * 64, 4)},
            {56, 2, 64, std::vector<uint8_t>(64 * 64, 5)}};
}

struct obj3d_fixture : ::testing::Test {
    render3d_scene scene{64, 64};
    // Members rather than locals, because objects3d_install is given pointers into them and they
    // must stay valid once install has returned.
    std::vector<uint8_t> objects, textures;

    void SetUp() override {
        drawn_calls().clear();
        polydraw_set_fillers(recording_fillers());
    }
    void TearDown() override {
        // TearDown runs before the members are destroyed, so the unload happens while both byte
        // vectors still exist.
        polydraw_set_fillers(nullptr);
        objects3d_unload();
    }
    // Installs the file; returns the fatal text ("" when it loaded).
    std::string install(const obj3d::object_file& f,
                        const std::vector<obj3d::texture>& tex = fixture_textures()) {
        objects = f.bytes();
        return install_bytes(tex);
    }
    // Loads whatever `objects` holds now, so a test can fill or damage the bytes itself first;
    // install would overwrite them.
    std::string install_bytes(const std::vector<obj3d::texture>& tex = fixture_textures()) {
        textures = obj3d::texture_file(207, tex);
        return fatal_text_of([&] {
            objects3d_install(objects.data(), static_cast<int32_t>(objects.size()), textures.data(),
                              static_cast<int32_t>(textures.size()));
        });
    }
};

// A square facing the camera (-y side), clockwise on the screen, in object units.
inline obj3d::def facing_square(int half = 64) {
    // With half = 64 the square is 128 units wide and high, centred on the origin in the plane y =
    // 0. Its normal points to -y, back at a camera that looks along +y.
    obj3d::def d;
    obj3d::set_points(d, {{-half, 0, half}, {half, 0, half}, {half, 0, -half}, {-half, 0, -half}});
    d.normals = {0, -127, 0};
    d.face_normals = 1;
    return d;
}
