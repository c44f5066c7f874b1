#include "library/3dvisual/objbuf.h"

#include "library/3dvisual/objects3d.h"
#include "library/debug/debug.h"

objbuf_counts_t objbuf_counts;

// The source name of this module's fatal error.
constexpr const char* SOURCE = "\\library\\3dvisual\\3dobjbuf";

namespace {
display_entry pool[OBJBUF_ENTRIES];
// The deepest bucket takes everything from 2^26 on, where a whole ring of cloud cells lands, and
// its sorted insert would walk them all: past 2^26 its entries go into lists 2^20 deep each.
// Every list is sorted and the lists follow depth, so the drawing order stays the buckets'.
constexpr int32_t FAR_FROM = 0x4000000;
constexpr int FAR_LISTS = ((INT32_MAX - FAR_FROM) >> 20) + 1;
display_entry* buckets[OBJBUF_BUCKETS + FAR_LISTS];

int list_of(int32_t depth) {
    if (depth < FAR_FROM) return objbuf_bucket(depth);
    return OBJBUF_BUCKETS + ((depth - FAR_FROM) >> 20);
}
display_entry* pre_list = nullptr;
display_entry* near_list = nullptr;

// Each type's own drawer, registered by the world that owns the types; none draws nothing.
objbuf_drawer stock_drawers[DISPLAY_TYPES] = {};
objbuf_drawer drawers[DISPLAY_TYPES] = {};

bool is_flat_ground_object(const display_entry* e) {
    if (e->type != DISPLAY_GROUND_OBJECT) return false;
    const object_3d* d = objects3d_get(e->data[0]);
    return d && d->max_z == 0;
}

bool draw_list(const display_entry* e) {
    for (; e; e = e->next) {
        if (e->type < 0 || e->type >= DISPLAY_TYPES) {
            FATAL("Unknown object type.", SOURCE, __LINE__);
            return false;
        }
        if (drawers[e->type]) drawers[e->type](e);
    }
    return true;
}
}  // namespace

void objbuf_register_drawer(int32_t type, objbuf_drawer fn) {
    if (type < 0 || type >= DISPLAY_TYPES) return;
    if (drawers[type] == stock_drawers[type]) drawers[type] = fn;
    stock_drawers[type] = fn;
}

void objbuf_set_drawer(int32_t type, objbuf_drawer fn) {
    if (type >= 0 && type < DISPLAY_TYPES) drawers[type] = fn ? fn : stock_drawers[type];
}

void objbuf_reset() {
    objbuf_counts = {};
    for (auto& b : buckets) b = nullptr;
    pre_list = near_list = nullptr;
}

display_entry* objbuf_alloc() {
    if (objbuf_counts.used >= OBJBUF_ENTRIES) {
        objbuf_counts.dropped++;
        return nullptr;
    }
    display_entry* e = &pool[objbuf_counts.used++];
    *e = {};
    return e;
}

void objbuf_take_unused() {
    if (objbuf_counts.used >= OBJBUF_ENTRIES)
        objbuf_counts.dropped++;
    else
        objbuf_counts.used++;
}

int objbuf_bucket(int32_t d) {
    if (d < 0x100000) return d >> 12;
    if (d < 0x1000000) return 256 + (d >> 16);
    if (d < 0x4000000) return 512 + (d >> 18);
    return OBJBUF_BUCKETS - 1;
}

void objbuf_insert(display_entry* e) {
    if (is_flat_ground_object(e)) {
        e->next = pre_list;
        pre_list = e;
        return;
    }
    if (e->depth < 0) {
        e->next = near_list;
        near_list = e;
        objbuf_counts.near_count++;
        return;
    }
    // Deepest first; equal depths keep filing order, but terrain triangles of equal depth go
    // by descending tie key.
    display_entry** link = &buckets[list_of(e->depth)];
    for (display_entry* o = *link; o; link = &o->next, o = o->next) {
        if (o->depth < e->depth) break;
        if (o->depth == e->depth && e->type == DISPLAY_TERRAIN && o->type == DISPLAY_TERRAIN &&
            e->data[4] > o->data[4])
            break;
    }
    e->next = *link;
    *link = e;
}

bool objbuf_draw() {
    if (!draw_list(pre_list)) return false;
    for (int b = OBJBUF_BUCKETS + FAR_LISTS - 1; b >= 0; b--)
        if (!draw_list(buckets[b])) return false;
    return draw_list(near_list);
}
