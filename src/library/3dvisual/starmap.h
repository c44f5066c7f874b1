// The sun and the stars: the theatre's star field and their drawing after the sky.
#pragma once
#include <cstdint>

struct star_record {
    uint8_t star_class;  // 0..15: threshold and colour 168 + class
    uint8_t x, y, z;     // direction components, value - 32
};
static_assert(sizeof(star_record) == 4);

struct starmap_stars_t {
    star_record* stars;  // owned; null when none are loaded
    int32_t count;
};
extern starmap_stars_t starmap_stars;

// Light level from which the stars come out (and the sun stops glaring).
constexpr int32_t STAR_LIGHT_LEVEL = 644245095;
// The light level a star of each class needs.
extern const int32_t star_class_threshold[16];

// Reads the zone's "STARMAP.BIN", replacing the stars loaded before.
void stars_load();
// Installs a star file image (a copy is kept); false after the fatal error of a bad length.
bool stars_install(const uint8_t* data, int32_t size);
void stars_unload();
// After the cloud layer: the sun with its glare by day, the stars and the sun at night.
void sky_draw_sun_stars();
