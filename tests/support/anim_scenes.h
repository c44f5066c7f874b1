// Two ANIM films for the player's whole-file tests: one of every frame kind the player decodes
// (raw with a full palette, change mask, 8 x 8 blocks of every type, palette only) and a
// 40-frame one that is longer than the player's stream buffer.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace anim_scenes {

constexpr int W = 320, H = 200;
using image = std::vector<uint8_t>;

inline void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

inline std::vector<uint8_t> header(int frames) {
    std::vector<uint8_t> out = {'A', 'N', 'I', 'M'};
    put16(out, static_cast<uint32_t>(frames));
    put16(out, W);
    put16(out, H);
    put16(out, 0);
    return out;
}

// One frame: flags, size, the palette size with a run list, then palette and image.
inline void frame(std::vector<uint8_t>& out, uint8_t flags, const std::vector<uint8_t>& palette,
                  const std::vector<uint8_t>& image_data) {
    out.push_back(flags);
    put32(out, static_cast<uint32_t>(palette.size() + image_data.size()));
    if (flags & 0x20) put32(out, static_cast<uint32_t>(palette.size()));
    out.insert(out.end(), palette.begin(), palette.end());
    out.insert(out.end(), image_data.begin(), image_data.end());
}

// 6-bit colours: black, a sky ramp at 16..79, ground greens at 80..95, block colours at
// 96..159, the sun and the aircraft.
inline std::vector<uint8_t> base_palette() {
    std::vector<uint8_t> p(768, 0);
    auto set = [&](int i, int r, int g, int b) {
        p[3 * i] = static_cast<uint8_t>(r);
        p[3 * i + 1] = static_cast<uint8_t>(g);
        p[3 * i + 2] = static_cast<uint8_t>(b);
    };
    for (int i = 0; i < 64; i++) set(16 + i, 8 + i / 4, 20 + i / 3, 40 + i / 3);
    for (int i = 0; i < 16; i++) set(80 + i, 6 + i, 20 + i, 4 + i / 2);
    for (int i = 0; i < 64; i++) set(96 + i, (i * 7) % 64, (i * 13) % 64, (i * 29) % 64);
    set(1, 10, 10, 12);    // aircraft
    set(200, 63, 60, 20);  // sun
    set(201, 63, 30, 10);
    return p;
}

inline image landscape() {
    image img(W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            uint8_t c = y < 140 ? static_cast<uint8_t>(16 + y * 64 / 140)
                                : static_cast<uint8_t>(80 + (y - 140) / 4);
            int dx = x - 250, dy = y - 50;
            if (dx * dx + dy * dy < 400) c = 200;
            img[y * W + x] = c;
        }
    return img;
}

// A small swept-wing aircraft seen from above, nose to the right, centred on (cx, cy).
inline bool aircraft_at(int x, int y, int cx, int cy) {
    int dx = x - cx, dy = y - cy;
    int ady = dy < 0 ? -dy : dy;
    if (ady <= 1 && dx >= -20 && dx <= 20) return true;                     // fuselage
    if (ady <= 14 && dx >= -ady / 2 - 4 && dx <= 6 - ady / 2) return true;  // wings
    return ady <= 6 && dx >= -20 && dx <= -16;                              // tail
}

inline std::vector<uint8_t> mask_frame(image& img, int cx, int cy) {
    std::vector<uint8_t> masks, pixels;
    for (int y = 0; y < H; y++)
        for (int g = 0; g < W / 8; g++) {
            uint8_t m = 0;
            for (int k = 0; k < 8; k++) {
                int x = 8 * g + k;
                if (aircraft_at(x, y, cx, cy)) {
                    m |= static_cast<uint8_t>(0x80 >> k);
                    img[y * W + x] = 1;
                    pixels.push_back(1);
                }
            }
            masks.push_back(m);
        }
    masks.push_back(0);  // the skipped byte
    masks.insert(masks.end(), pixels.begin(), pixels.end());
    return masks;
}

// Every block type in turn across the lower half, the upper half left as it was (type 5).
inline std::vector<uint8_t> block_frame(image& img) {
    std::vector<uint8_t> out;
    int n = 0;
    for (int by = 0; by < H; by += 8)
        for (int bx = 0; bx < W; bx += 8) {
            uint8_t* b = &img[by * W + bx];
            int type = by < 104 ? 5 : n++ % 10;
            out.push_back(static_cast<uint8_t>(type));
            if (type == 0) {
                uint8_t c = static_cast<uint8_t>(96 + (bx / 8) % 64);
                out.push_back(c);
                for (int y = 0; y < 8; y++) memset(b + y * W, c, 8);
            } else if (type <= 4) {
                int bits = type;
                for (int i = 0; i < (1 << bits); i++)
                    out.push_back(static_cast<uint8_t>(96 + 4 * type + i));
                for (int y = 0; y < 8; y++) {
                    uint32_t v = 0;
                    for (int x = 0; x < 8; x++) {
                        uint32_t index = static_cast<uint32_t>(x + y + bx / 8) & ((1u << bits) - 1);
                        v |= index << (x * bits);
                        b[y * W + x] = static_cast<uint8_t>(96 + 4 * type + index);
                    }
                    for (int i = 0; i < bits; i++)
                        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
                }
            } else if (type == 6) {
                out.push_back(0x55);  // rows 0, 2, 4, 6
                for (int y = 0; y < 8; y += 2) out.push_back(0x0F);
                for (int y = 0; y < 8; y += 2)
                    for (int x = 0; x < 4; x++) {
                        out.push_back(200);
                        b[y * W + x] = 200;
                    }
            } else if (type == 7) {
                for (int y = 0; y < 8; y++) out.push_back(0x81);
                for (int y = 0; y < 8; y++) {
                    out.push_back(201);
                    out.push_back(201);
                    b[y * W] = b[y * W + 7] = 201;
                }
            } else if (type >= 8) {
                out.push_back(0xEE);  // ignored
            }
        }
    return out;
}

// A landscape drawn raw with a full palette, an aircraft drawn in through a change mask, every
// block type across the lower half, and a palette-only frame that is never shown.
inline std::vector<uint8_t> anim_every_frame_kind() {
    std::vector<uint8_t> palette = base_palette();
    const std::vector<uint8_t> no_runs = {0};

    std::vector<uint8_t> a = header(4);
    image img = landscape();
    frame(a, 0x01, palette, img);
    frame(a, 0x02 | 0x20, no_runs, mask_frame(img, 100, 80));
    std::vector<uint8_t> sun_runs = {1, 200, 2, 63, 50, 10, 63, 20, 0};
    frame(a, 0x10 | 0x20, sun_runs, block_frame(img));
    // Dusk: the sky ramp turns red, but with no image the frame is never shown.
    std::vector<uint8_t> dusk = {1, 16, 64};
    for (int i = 0; i < 64; i++) dusk.insert(dusk.end(), {static_cast<uint8_t>(30 + i / 3), 10, 8});
    frame(a, 0x20, dusk, {});
    return a;
}

// 40 frames, longer than the player's stream buffer; frame i: a bar at x = 8 i in colour 255,
// whose red is i.
inline std::vector<uint8_t> anim_forty_frames() {
    std::vector<uint8_t> palette = base_palette();
    std::vector<uint8_t> b = header(40);
    image sky = landscape();
    for (int i = 0; i < 40; i++) {
        image f = sky;
        for (int y = 0; y < H; y++)
            for (int x = 8 * i; x < 8 * i + 8; x++) f[y * W + x] = 255;
        palette[3 * 255] = static_cast<uint8_t>(i);
        palette[3 * 255 + 1] = 63;
        palette[3 * 255 + 2] = 0;
        frame(b, 0x01, palette, f);
    }
    return b;
}

}  // namespace anim_scenes
