// Debris fragments: every part of a destroyed object's instance tree flies off, tumbles, falls
// and comes to rest, or sinks with a scorch mark in water. A ring of 64.
#pragma once
#include <cstdint>

#include "library/3dvisual/inst3d.h"

constexpr int FRAGMENT_COUNT = 64;
enum : int32_t { FRAGMENT_FREE = 0, FRAGMENT_LIVE = 1 };
// Gravity in world units per second squared.
constexpr int32_t FRAGMENT_GRAVITY = 0x2000;

// The embedded instance points at the record's own viewpoint, so records are never copied.
struct fragment {
    int32_t type;
    object_instance inst;
    viewpoint vp;
    vector3 axis;  // 1.31 unit vector
    int32_t rate;  // signed binary angle per second
    int32_t vx, vy, vz;
    fragment() = default;
    fragment(const fragment&) = delete;
    fragment& operator=(const fragment&) = delete;
};
extern fragment fragments[FRAGMENT_COUNT];
extern int fragment_next;

void fragments_reset();
// The instance first, then each of its sub-instances' trees in slot order.
void fragment_explode_object(const object_instance* inst);
void fragments_update();
void fragments_collect();
