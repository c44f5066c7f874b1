// What the effect rings share: the world square, the library's shared random draws, and
// filing a point effect in the display list.
#pragma once
#include <cstdint>

struct poly_texture;

constexpr int32_t EFFECT3D_WORLD_MAX = 0x0fffffff;

inline bool effect3d_in_world(int32_t x, int32_t y) {
    return x >= 0 && x <= EFFECT3D_WORLD_MAX && y >= 0 && y <= EFFECT3D_WORLD_MAX;
}
inline int32_t effect3d_wrap_add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t effect3d_wrap_sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// Steps the shared seed once: its 15 top bits in place (seed AND 0x7fff0000), and as a value.
uint32_t effect3d_random();
int32_t effect3d_random15();

// Whether a point at height z lies on the camera's side of the cloud band: below the base for
// a camera below it, above the top for a camera above it, never for a camera inside.
bool effect3d_camera_side(int32_t z);

// Files a point effect of a visual type when its forward depth lies strictly inside the depth
// window. False only when the display list is full, which ends the caller's collection.
bool effect3d_file(int32_t type, int32_t x, int32_t y, int32_t z, void* ref);

// The 1.31 product v x step of the last simulation step, rounded.
int32_t effect3d_step(int32_t v);

// Loads a sprite frame of the common 3D directory, which must hold exactly size bytes; the
// buffer is kept for the run. Null after the fatal error naming the file.
const uint8_t* effect3d_load_sprite(const char* name, int32_t size);

// A camera-facing quad at view depth y: corners (x[i], z[i]) in view space (z unscaled) with
// texture coordinates (u[i], v[i]), clipped and filled unshaded with texel 0 left out.
void effect3d_draw_sprite(const int32_t* x, const int32_t* z, int32_t y, const int32_t* u,
                          const int32_t* v, const poly_texture* tex);
