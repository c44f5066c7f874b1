// Fireballs: billowing fire drawn as scaled objects that grow, drift and spawn smaller ones.
// Nothing in the game starts one; the display list keeps visual type 7 for their drawing.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

struct display_entry;

constexpr int FIREBALL_COUNT = 250;
constexpr int FIREBALL_STAGES = 6;
constexpr int FIREBALL_CHILDREN = 20;
enum : int32_t { FIREBALL_STATIC = 1, FIREBALL_MOVING = 2 };

struct fireball {
    int32_t type;
    int32_t x, y, z;
    int32_t size;
    int32_t vx, vy, vz;
    int32_t age, lifetime;  // 1/200 s
    binary_angle angles[3];
    int32_t generation;  // 1: spawned at the end of another's life
    fireball* prev;
    fireball* next;
};
// The in-use list, newest first.
extern fireball* fireball_used;
extern int fireball_count;
// Object pairs by stage of life; 0 draws nothing.
extern int32_t fireball_objects[FIREBALL_STAGES][2];

// Every record back on the free list.
void fireballs_reset();
// Positions and velocities are three int32. Both return null when the pool is used up.
fireball* fireball_start_static(const int32_t* position, int32_t size);
fireball* fireball_start_moving(const int32_t* position, int32_t size, const int32_t* velocity);
void fireballs_update();
void fireballs_collect();
// The stage of life (0..5) whose objects draw the fireball.
int fireball_stage(const fireball& f);
void fireball_draw(const display_entry* e);
