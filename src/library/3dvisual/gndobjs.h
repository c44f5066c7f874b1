// Ground objects of the theatre: buildings, vehicles and defences standing on the tiles, filed
// for the frame, drawn, and found by point, segment, area and exact place.
#pragma once
#include <cstdint>

struct display_entry;

enum : uint16_t {
    GNDOBJ_DESTROYED = 1,
    GNDOBJ_SIDE_MASK = 6,
    GNDOBJ_DAMAGE_MASK = 0x7f8,
    GNDOBJ_LASER = 0x800,
    GNDOBJ_ALT_MARKINGS = 0x2000
};

// One ground object; callers change its object number, state word and flags in place.
struct gndobj_entry {
    uint16_t object;   // 0: removed
    uint16_t x, y;     // feet within the tile
    uint16_t heading;  // top 16 bits of the angle
    uint16_t state;
    uint16_t flags;
};

// One tile's list: count entries from entries (null when count is 0).
struct gndobj_list {
    int32_t count;
    gndobj_entry* entries;
};

constexpr int GNDOBJ_TILES = 64 * 64;
// The theatre's 4096 static lists, [tile x * 64 + tile y]; null before the first load.
extern gndobj_list* gndobjs_grid;
// The ground war's dynamic lists, the same indexing, each null or a list; it is the world
// set-up record's dynamic_gndobjs, read after the static list of the same tile.
using gndobj_dynamic_grid = gndobj_list* [GNDOBJ_TILES];

// Loads "GNDOBJS.BIN" of the world set-up record's theatre directory; a damaged file is fatal.
void gndobjs_load();
// Checks and decodes a file image; false after the fatal error naming `name`.
bool gndobjs_install(const uint8_t* data, int32_t size, const char* name);
void gndobjs_init();
// Files the ground objects of the frame pipeline's current tile.
void gndobj_collect();
void gndobj_draw(const display_entry* e);
// The display entry of one ground object at its place in the tile, as the frame files it; false
// for a removed entry or a tile outside the world.
bool gndobj_display_entry(display_entry* de, const gndobj_entry& e, int32_t tile_x, int32_t tile_y);
// The entry becomes its definition's damaged form, or removed when it has none.
void gndobj_next_state(gndobj_entry* e);

// Points are three int32 world coordinates; out receives the object's x, y and 0.
gndobj_entry* gndobj_near_point(const int32_t* point, int32_t* out, const gndobj_entry* exclude);
gndobj_entry* gndobj_segment_hit(const int32_t* a, const int32_t* b, int32_t* out,
                                 const gndobj_entry* exclude);
// Started with resume 0, continued with 1 until it answers null.
gndobj_entry* gndobj_search(const int32_t* centre, int32_t radius, int32_t* out, int resume);
// The entry at the point's whole-foot place in its tile.
gndobj_entry* gndobj_find_at(const int32_t* point);

// The one area search. It holds indices, never entry pointers, so a list that changes between
// two calls is read again with its bounds checked.
enum : int32_t {
    GNDOBJ_SEARCH_INVALID = 0,
    GNDOBJ_SEARCH_STATIC = 1,
    GNDOBJ_SEARCH_DYNAMIC = 2,
    GNDOBJ_SEARCH_COMPLETED = 3
};
struct gndobj_search_t {
    int32_t state;
    int32_t index;  // next entry of the current list
    int32_t tile_x, tile_y;
    int32_t x, y, z, radius;
    int32_t x_first, x_last, y_first, y_last;
};
extern gndobj_search_t gndobj_search_state;
