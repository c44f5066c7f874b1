// Ground marks: craters scaled to the blast, short-lived scorch flashes and wrecks, placed on
// the terrain in two rings of 128 that overwrite their oldest marks.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

struct display_entry;

constexpr int GROUND_MARK_COUNT = 128;
enum : int32_t {
    MARK_CRATER = 11,
    MARK_WRECK = 62,
    MARK_CRATER_SPARE = 257,
    MARK_SCORCH = 384,
    MARK_CRATER_LARGE = 385
};
// A scorch mark shows its flash for this many updates and is gone after SCORCH_LIFE.
constexpr int32_t SCORCH_FLASH = 3;
constexpr int32_t SCORCH_LIFE = 5;

struct ground_mark {
    int32_t x, y, z;
    int32_t object;  // -1: free
    binary_angle heading;
    int32_t age;                        // scorch marks only
    int32_t scale_x, scale_y, scale_z;  // 8.24
};
extern ground_mark crater_ring[GROUND_MARK_COUNT];
extern ground_mark mark_ring[GROUND_MARK_COUNT];
extern int crater_next, mark_next;
// The tallest of the mark objects, so that anything above it misses at once.
extern int32_t mark_height_limit;

// Empties both rings. Every mark object must be defined: a missing one is fatal here.
void craters_reset();
// Positions and points are three int32; a new mark reads x and y only. Kind 1 makes the large
// crater.
void crater_add(const int32_t* position, int32_t size, int32_t kind);
// Full-size craters of one object each (11, 257, 257, 385) with a random heading.
void crater_add_small(const int32_t* position);
void crater_add_spare(const int32_t* position);
void crater_add_spare_twin(const int32_t* position);
void crater_add_large(const int32_t* position);
void crater_add_scorch(const int32_t* position);
void crater_add_wreck(const int32_t* position, const matrix3& m);
void ground_mark_add(const int32_t* position, int32_t object, binary_angle heading);
// The 8.24 scale of a crater of a kind and size.
int32_t crater_scale(int32_t size, int32_t kind);
void craters_update();
void craters_collect();
void ground_mark_draw(const display_entry* e);
int crater_hit_test(const int32_t* point);
int crater_segment_hit(const int32_t* a, const int32_t* b);
