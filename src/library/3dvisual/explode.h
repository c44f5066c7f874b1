// Explosions: camera-facing sprite animations, on the ground and in the air, in a ring of 128.
#pragma once
#include <cstdint>

struct display_entry;

constexpr int EXPLOSION_COUNT = 128;
constexpr int32_t EXPLOSION_GROUND_FRAMES = 32;
constexpr int32_t EXPLOSION_AIR_FRAMES = 20;
constexpr int32_t EXPLOSION_FRAME_BYTES = 64 * 64;
enum : int32_t { EXPLOSION_FREE = 0, EXPLOSION_GROUND = 1, EXPLOSION_AIR = 2 };

struct explosion {
    int32_t type;
    int32_t x, y, z;
    int32_t vx, vy, vz;  // world units per second
    int32_t size;        // half the sprite's width
    int32_t frame;       // -1 until the first update
    int32_t variant;     // 0 or 1; 2 for flak
};
extern explosion explosions[EXPLOSION_COUNT];
// The record the next start fills.
extern int explosion_next;

// Empties the ring; the five sprite sets are read the first time only.
void explosions_load();
void explosions_reset();
// Frees the sprite sets, so the next load reads them again (tests).
void explosions_unload();
// Positions and velocities are three int32; the ground start reads x and y only.
void explosion_start_ground(const int32_t* position, int32_t size);
void explosion_start_air(const int32_t* position, int32_t size, const int32_t* velocity, int flak);
void explosions_update();
void explosion_collect();
void explosion_draw(const display_entry* e);
