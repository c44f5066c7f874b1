// The effects' sprite frames in the common 3D directory: ground and air explosions, flak
// bursts and smoke puffs, drawn from noise so that a blast grows, burns out and thins away.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tools/mkdata/mkdata.h"

namespace {

// Fire runs from 168 (dark red) to 191 (yellow white); 49..56 are greys, dark to light.
constexpr int FIRE = 168, FIRE_TOP = 191, GREY = 49, GREY_TOP = 56;

double hash(int x, int y, int seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 static_cast<uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

// Smooth value noise of a few octaves, 0..1.
double noise(double x, double y, int seed) {
    double sum = 0, weight = 0, amp = 1;
    for (int o = 0; o < 3; o++) {
        int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        double fx = x - x0, fy = y - y0;
        fx = fx * fx * (3 - 2 * fx);
        fy = fy * fy * (3 - 2 * fy);
        double a = hash(x0, y0, seed + o), b = hash(x0 + 1, y0, seed + o);
        double c = hash(x0, y0 + 1, seed + o), d = hash(x0 + 1, y0 + 1, seed + o);
        sum += amp * ((a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy);
        weight += amp;
        amp *= 0.5;
        x *= 2;
        y *= 2;
    }
    return sum / weight;
}

uint8_t fire(double heat) {
    return static_cast<uint8_t>(
        FIRE + std::clamp(static_cast<int>(heat * (FIRE_TOP - FIRE)), 0, FIRE_TOP - FIRE));
}
uint8_t grey(double light) {
    return static_cast<uint8_t>(
        GREY + std::clamp(static_cast<int>(light * (GREY_TOP - GREY)), 0, GREY_TOP - GREY));
}

struct blast {
    int seed;
    double grow;       // how fast the ball reaches its size
    double lumpiness;  // how far the edge wanders
    double burn;       // how long the fire lasts, as a fraction of the life
    double soot;       // how dark the smoke is, 0 black .. 1 light
};

// One frame of a blast at t = 0..1 of its life: a ball of fire centred at (cx, cy) that
// swells to radius r, burns out into smoke and thins until nothing is left. Ground blasts sit
// on row 31 and are flattened into a dome (only the upper half of their frame is shown).
std::vector<uint8_t> blast_frame(const blast& b, double t, bool ground) {
    std::vector<uint8_t> px(64 * 64, 0);
    double radius = 8 + 23 * (1 - std::pow(1 - t, b.grow));
    const double cx = 31.5, cy = 31.5;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
            if (ground && y > 31) continue;
            double dx = (x - cx) / radius, dy = (y - cy) / (ground ? radius * 0.95 : radius);
            // Smoke rises: the ball's lumps drift upward as it ages.
            double n = noise(x / 7.0, (y + 20 * t) / 7.0, b.seed);
            double d = std::sqrt(dx * dx + dy * dy) + (n - 0.5) * b.lumpiness;
            if (d >= 1) continue;
            // Thinning: texels drop out from the edge inward in the second half of the life.
            double thin = std::max(0.0, (t - 0.45) / 0.55);
            double keep = noise(x / 3.0, y / 3.0, b.seed + 7) * (1.15 - d * 0.6);
            if (keep < thin * 1.1) continue;
            double fire_left = std::max(0.0, 1 - t / b.burn);
            double heat = fire_left * (1.3 - d) + (n - 0.5) * 0.4;
            if (heat > 0.25)
                px[static_cast<size_t>(y) * 64 + x] = fire(std::min(1.0, heat));
            else
                px[static_cast<size_t>(y) * 64 + x] =
                    grey(b.soot * (0.6 + 0.5 * n) + 0.15 * (1 - d) * fire_left);
        }
    return px;
}

// A puff of smoke 32 x 32 at frame f of 8: dense and grey when young, paler and thinner,
// with holes, as it ages (its square grows meanwhile, so the puff fills less of it).
std::vector<uint8_t> smoke_frame(int f) {
    std::vector<uint8_t> px(32 * 32, 0);
    double t = f / 7.0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            double dx = (x - 15.5) / 14.0, dy = (y - 15.5) / 14.0;
            double n = noise(x / 5.0, y / 5.0, 40);
            double d = std::sqrt(dx * dx + dy * dy) + (n - 0.5) * 0.5;
            if (d >= 1) continue;
            double keep = noise(x / 4.0, y / 4.0, 90) * (1.25 - d * 0.6);
            if (keep < t * 0.6) continue;
            px[static_cast<size_t>(y) * 32 + x] = grey(0.35 + 0.45 * t + 0.3 * (n - 0.5));
        }
    return px;
}

}  // namespace

std::vector<uint8_t> mkdata_explosion_frame(int set, int frame) {
    static const blast sets[5] = {{11, 3.0, 0.5, 0.6, 0.5},
                                  {23, 4.0, 0.7, 0.5, 0.4},
                                  {31, 3.0, 0.45, 0.5, 0.45},
                                  {47, 2.0, 0.8, 0.6, 0.35},
                                  {59, 4.0, 0.5, 0.12, 0.05}};
    int frames = set < 2 ? 32 : 20;
    return blast_frame(sets[set], frame / static_cast<double>(frames - 1), set < 2);
}

std::vector<uint8_t> mkdata_smoke_frame(int frame) {
    return smoke_frame(frame);
}

bool mkdata_effects(const fs::path& dir) {
    const char* const patterns[5] = {"GNDEXP%d.BMP", "NEWGND%d.BMP", "AIREXP%d.BMP", "AIREXL%d.BMP",
                                     "FLKEXP%d.BMP"};
    for (int s = 0; s < 5; s++) {
        int frames = s < 2 ? 32 : 20;
        for (int f = 0; f < frames; f++) {
            char name[40];
            snprintf(name, sizeof name, patterns[s], f + 1);
            if (!mkdata_write(dir, std::string("3DDATA/") + name, mkdata_explosion_frame(s, f)))
                return false;
        }
    }
    for (int f = 0; f < 8; f++) {
        char name[40];
        snprintf(name, sizeof name, "3DDATA/SMOKE%d.BMP", f + 1);
        if (!mkdata_write(dir, name, smoke_frame(f))) return false;
    }
    return true;
}
