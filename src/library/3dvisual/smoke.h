// Smoke: camera-facing puffs that grow and thin as they age, in a ring of 2048, laid along
// trails and aged every simulation step.
#pragma once
#include <cstdint>

struct display_entry;

constexpr int SMOKE_COUNT = 2048;
constexpr int SMOKE_FRAMES = 8;
constexpr int32_t SMOKE_FRAME_BYTES = 32 * 32;
// A trail lays at most 2^11 puffs, the whole ring.
constexpr int SMOKE_MAX_SHIFT = 11;
enum : int32_t { SMOKE_FREE = 0, SMOKE_PUFF = 1 };

// Settings of the visual detail: puff life in ticks and the trail's density shift.
extern int smoke_life;
extern int smoke_density;

struct smoke_puff {
    int32_t type;
    int32_t x, y, z;
    int32_t size;       // half the side at birth
    int32_t life, age;  // 1/200 s
    uint32_t rotation;
};
extern smoke_puff smoke_ring[SMOKE_COUNT];
extern int smoke_next;

// Empties the ring; the sprites are read the first time only.
void smoke_load();
void smoke_reset();
// Frees the sprites, so the next load reads them again (tests).
void smoke_unload();
// Positions are three int32. Lives below 1 are taken as 1.
void smoke_add_puff(const int32_t* position, int32_t size, int32_t life);
// 2^shift puffs from `from` toward `to`, the first at `from`; shift is held to 0..11.
void smoke_add(const int32_t* from, const int32_t* to, int32_t size, int32_t life, int shift);
void smoke_update();
void smoke_collect();
void smoke_draw(const display_entry* e);
// The age as a 1.31 fraction of the life, and the sprite frame (0..7) it shows.
int32_t smoke_age_fraction(const smoke_puff& p);
