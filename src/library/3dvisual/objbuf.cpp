#include "library/3dvisual/objbuf.h"

#include <bit>
#include <iterator>

#include "library/3dvisual/objects3d.h"
#include "library/debug/debug.h"

objbuf_counts_t objbuf_counts;

// The source name of this module's fatal error.
constexpr const char* SOURCE = "\\library\\3dvisual\\3dobjbuf";

namespace {
display_entry pool[OBJBUF_ENTRIES];
// Entries are filed into sorted lists each holding a span of depths, deepest list drawn first.
// Entries of different depths keep the order of depth wherever they are filed, and equal depths
// always share a list, so the lists can be finer than the buckets: short lists keep the sorted
// insert short. 2^12 deep lists up to 2^20, 2^14 deep up to 2^26, 2^20 deep beyond.
constexpr int32_t MID_FROM = 0x100000, FAR_FROM = 0x4000000;
constexpr int NEAR_LISTS = MID_FROM >> 12;
constexpr int MID_LISTS = (FAR_FROM - MID_FROM) >> 14;
constexpr int FAR_LISTS = ((INT32_MAX - FAR_FROM) >> 20) + 1;
constexpr int LISTS = NEAR_LISTS + MID_LISTS + FAR_LISTS;
display_entry* lists[LISTS];
// A list is in use only when its bit is set, so a reset clears the bits alone.
uint64_t in_use[(LISTS + 63) / 64];

int list_of(int32_t depth) {
    if (depth < MID_FROM) return depth >> 12;
    if (depth < FAR_FROM) return NEAR_LISTS + ((depth - MID_FROM) >> 14);
    return NEAR_LISTS + MID_LISTS + ((depth - FAR_FROM) >> 20);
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
    for (auto& w : in_use) w = 0;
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
    int list = list_of(e->depth);
    uint64_t bit = uint64_t{1} << (list & 63);
    if (!(in_use[list >> 6] & bit)) {
        in_use[list >> 6] |= bit;
        lists[list] = nullptr;
    }
    display_entry** link = &lists[list];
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
    for (int w = static_cast<int>(std::size(in_use)) - 1; w >= 0; w--)
        for (uint64_t bits = in_use[w]; bits;) {
            int top = 63 - std::countl_zero(bits);
            bits &= ~(uint64_t{1} << top);
            if (!draw_list(lists[w * 64 + top])) return false;
        }
    return draw_list(near_list);
}
