// Sky and horizon: the ground colour painted first, the sky, haze band, cloud layer, sun and
// stars above the horizon after the terrain; the attitude balls; terrain line of sight.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

struct viewpoint;

// Ground colour below the horizon; first drawing step of a frame.
void sky_draw_background();
// Sky above the horizon, after the terrain tiles have been collected.
void sky_draw_extras();

// The horizon line of a pitch and roll in plane units of a w x h window: P1 and P2 on the
// line, U far up the screen.
struct horizon_line {
    int32_t p1x, p1y, p2x, p2y;
    int32_t ux, uy;
};
horizon_line horizon_compute(binary_angle pitch, binary_angle roll, int32_t w, int32_t h);

// Attitude balls in the screen rectangle for the orientation of vp.
void horizon_draw_view(int32_t x, int32_t y, int32_t w, int32_t h, const viewpoint& vp,
                       uint32_t ground, uint32_t sky);
// The ball of a pitch (signed) and roll.
void horizon_draw_ball(int32_t x, int32_t y, int32_t w, int32_t h, int32_t pitch, binary_angle roll,
                       uint32_t ground, uint32_t sky);
// The same with the horizon bent into an arc as the nose rises or falls.
void horizon_draw_view_marker(int32_t x, int32_t y, int32_t w, int32_t h, const viewpoint& vp,
                              uint32_t ground, uint32_t sky);

// 1 when the terrain leaves the segment a..b free: 2^shift fine samples from a on, then
// 2^shift - 1 coarse ones; b itself is never sampled.
int terrain_line_of_sight(const vector3& a, const vector3& b, int shift);
// Replaces the height query of the line of sight (null: terrain_height); tests count samples.
void terrain_line_of_sight_set_height(int32_t (*height)(int32_t x, int32_t y));
