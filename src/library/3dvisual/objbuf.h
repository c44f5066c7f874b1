// The display list: everything visible in a frame, filed by depth and drawn far to near.
#pragma once
#include <cstdint>

enum : int32_t {
    DISPLAY_TERRAIN = 0,
    DISPLAY_GROUND_OBJECT = 1,
    DISPLAY_MOBILE = 2,
    DISPLAY_SHADOW = 3,
    DISPLAY_GROUND_MARK = 4,
    DISPLAY_EXPLOSION = 5,
    DISPLAY_SMOKE = 6,
    DISPLAY_FIREBALL = 7,
    DISPLAY_CLOUD = 8,
    DISPLAY_TYPES = 9
};

constexpr int OBJBUF_ENTRIES = 7200;
constexpr int OBJBUF_BUCKETS = 768;

struct display_entry {
    int32_t type;
    int32_t depth;
    // Payload of the filing module. A ground object keeps its object number in data[0], a
    // terrain triangle its tie key in data[4].
    int32_t data[6];
    void* ref;  // a record the drawer needs (too wide for a payload word)
    display_entry* next;
};

struct objbuf_counts_t {
    int32_t used;
    int32_t near_count;
    int32_t dropped;  // entries asked for with the pool full
};
extern objbuf_counts_t objbuf_counts;

using objbuf_drawer = void (*)(const display_entry* e);

void objbuf_reset();
display_entry* objbuf_alloc();
void objbuf_insert(display_entry* e);
// Takes a pool entry as objbuf_alloc does but files nothing, for an entry known to draw nothing.
void objbuf_take_unused();
// Returns false after the fatal error of an unknown type.
bool objbuf_draw();
int objbuf_bucket(int32_t depth);
// The drawer of a type's own module, registered when the world is loaded.
void objbuf_register_drawer(int32_t type, objbuf_drawer fn);
// Replaces the drawer of a type (null restores the module's own); tests record the order.
void objbuf_set_drawer(int32_t type, objbuf_drawer fn);
