/*
 * Keeps a 64 by 64 grid of sectors, each with a side and slots that point into one shared table of
 * objects, plus ground object lists built from those slots. The top bits of a position choose the
 * sector and the low 22 bits lie inside it. Objects are added to and removed from the slots;
 * gameplay_spawn_ground_objects then rebuilds the dynamic lists, and gameplay_link_objects has to
 * run after it if the new entries are to be flagged. The front map is a snapshot of the sides and
 * follows them only when it is rebuilt.
 */
#include "game/gameplay/gameplay.h"

#include <cstring>

#include "game/drone/drone.h"
#include "game/drone/dtypes.h"
#include "game/core/state.h"
#include "game/weapons/targets.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/world3d_setup.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/system/memory.h"
#include "library/system/thread.h"

gameplay_sector gameplay_sector_grid[GAMEPLAY_SECTORS][GAMEPLAY_SECTORS];
gameplay_object gameplay_object_table[GAMEPLAY_OBJECTS];
uint8_t front_distance_map[GAMEPLAY_SECTORS][GAMEPLAY_SECTORS];
// Indexed by sx * 64 + sy. A list is null until the first spawn on its tile, and its entries lie
// in the same block as its header, so one mem_free releases both.
gndobj_list* dynamic_gndobj_grid[GAMEPLAY_SECTORS * GAMEPLAY_SECTORS];
int32_t dynamic_capacity[GAMEPLAY_SECTORS * GAMEPLAY_SECTORS];

namespace {
constexpr const char* SOURCE = "\\source\\gameplay\\gameplay";
constexpr uint16_t GND_SIDE_MASK = 6, GND_LASER = 1u << 11, GND_ALT_MARKINGS = 1u << 13;
constexpr int32_t TILE_SHIFT = 22;
constexpr int32_t NEAR_HOME = 0x528000;

// The shift keeps the sign, so a negative position gives a negative sector and fails the test. x =
// 0xc00000 gives sx = 3.
bool sector_of(int32_t x, int32_t y, int32_t& sx, int32_t& sy) {
    sx = x >> TILE_SHIFT;
    sy = y >> TILE_SHIFT;
    return sx >= 0 && sx < GAMEPLAY_SECTORS && sy >= 0 && sy < GAMEPLAY_SECTORS;
}

gameplay_sector* sector_at(int32_t x, int32_t y) {
    int32_t sx, sy;
    return sector_of(x, y, sx, sy) ? &gameplay_sector_grid[sx][sy] : nullptr;
}

// Releases both handles before the wipe drops the pointers to them. Kind 0 then marks the record
// free for gameplay_add_object. The sector slot still points at it, so the caller has to clear or
// overwrite that slot.
void free_object(gameplay_object* o) {
    target_release(o->ground_handle);
    target_release(o->target);
    *o = {};
}

// Empties slot i of a kind's slots, closing the gap so the scans that stop at the first
// empty slot still see the objects after it.
void close_gap(gameplay_object** slots, int32_t count, int32_t i) {
    for (; i + 1 < count; i++) slots[i] = slots[i + 1];
    slots[count - 1] = nullptr;
}

int32_t object_height(int32_t type) {
    const object_3d* d = objects3d_get(type);
    return d ? d->height : 0;
}

int32_t check_zone() {
    // Before the first choice the zone is the one the start-up chooses.
    int32_t z = current_war_zone() == 0 ? 2 : current_war_zone();
    if (z < 1 || z > 4) {
        fatal_error("Invalid map", SOURCE, __LINE__);
        return 1;
    }
    return z;
}

// Only side 2 takes the enemy types; sides 1, 3 and 0 take the other pair. Within a pair, zone 3
// picks the second.
int32_t type_by_side(int32_t side, int32_t enemy, int32_t enemy_cyprus, int32_t other,
                     int32_t other_cyprus) {
    bool cyprus = check_zone() == 3;
    if (side == 2) return cyprus ? enemy_cyprus : enemy;
    return cyprus ? other_cyprus : other;
}

int32_t kind_type(int32_t kind, int32_t side) {
    switch (kind) {
        case GP_AAA:
            return gameplay_kind1_object_type(side);
        case GP_SAM:
            return gameplay_kind2_object_type(side);
        case GP_TANKS:
            return gameplay_kind3_object_type(side);
        default:
            return gameplay_kind4_object_type(side);
    }
}

// Feet between two within-tile positions.
int32_t feet_apart(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    int64_t dx = ax - bx, dy = ay - by;
    return static_cast<int32_t>(isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)));
}
}  // namespace

// The result points into the sector itself, so writing through it changes the sector. The count is
// the room for the kind, not the number of slots in use.
gameplay_object** gameplay_kind_slots(gameplay_sector& s, int32_t kind, int32_t* count) {
    switch (kind) {
        case GP_AAA:
            *count = 2;
            return s.aaa;
        case GP_SAM:
            *count = 2;
            return s.sam;
        case GP_TANKS:
            *count = 4;
            return s.tanks;
        case GP_APC:
            *count = 4;
            return s.apc;
        case GP_RECON:
            *count = 1;
            return s.recon;
        case GP_LASER:
            *count = 2;
            return s.laser;
        case GP_KEEP:
            *count = 4;
            return s.keep;
        case GP_EXTRA:
            *count = 4;
            return s.extra;
        default:
            *count = 0;
            return nullptr;
    }
}

void gameplay_init_sectors() {
    for (int x = 0; x < GAMEPLAY_SECTORS; x++) {
        for (int y = 0; y < GAMEPLAY_SECTORS; y++) {
            // This drops the slot pointers without releasing handles; the loop over the whole
            // table below does that, whether or not a slot led to the record.
            gameplay_sector_grid[x][y] = {};
            gameplay_sector_grid[x][y].side = 3;
        }
        thread_yield_if_due();
    }
    for (gameplay_object& o : gameplay_object_table) {
        free_object(&o);
        thread_yield_if_due();
    }
}

int32_t gameplay_sector_side(int32_t x, int32_t y) {
    const gameplay_sector* s = sector_at(x, y);
    return s ? s->side & 7 : 0;
}

void gameplay_set_sector_side(int32_t side, int32_t x, int32_t y) {
    gameplay_sector* s = sector_at(x, y);
    // Changes the grid alone: the front map and the side bits in ground entries stay as they were
    // until built or marked again.
    if (s && (s->side & 7) != (side & 7)) s->side = side & 7;
}

// Gives 0 to each inner sector with a neighbour of another side, then spreads the distance through
// the four neighbours until a whole pass changes nothing. Without a front everything stays 255.
void gameplay_build_front_map() {
    memset(front_distance_map, 255, sizeof front_distance_map);
    thread_yield_if_due();
    // The outermost sectors are left out because the neighbour tests would step off the grid; they
    // still get a distance from the spread below.
    for (int x = 1; x < GAMEPLAY_SECTORS - 1; x++) {
        for (int y = 1; y < GAMEPLAY_SECTORS - 1; y++) {
            int32_t side = gameplay_sector_grid[x][y].side & 7;
            if ((gameplay_sector_grid[x - 1][y].side & 7) != side ||
                (gameplay_sector_grid[x][y - 1].side & 7) != side ||
                (gameplay_sector_grid[x][y + 1].side & 7) != side ||
                (gameplay_sector_grid[x + 1][y].side & 7) != side)
                front_distance_map[x][y] = 0;
        }
        thread_yield_if_due();
    }
    static const int NX[4] = {-1, 0, 0, 1}, NY[4] = {0, -1, 1, 0};
    // One pass isn't enough, because it runs upwards in x and y: from a front sector at (5,5),
    // sector (7,5) gets its 2 in the same pass, while (3,5) has to wait for the next one.
    for (bool changed = true; changed;) {
        changed = false;
        for (int x = 0; x < GAMEPLAY_SECTORS; x++) {
            for (int y = 0; y < GAMEPLAY_SECTORS; y++) {
                int v = front_distance_map[x][y];
                // 255 has nothing to pass on, and 254 could only offer 255, which no neighbour
                // exceeds. The test also keeps v + 1 within a byte.
                if (v >= 254) continue;
                for (int k = 0; k < 4; k++) {
                    int nx = x + NX[k], ny = y + NY[k];
                    if (nx < 0 || ny < 0 || nx >= GAMEPLAY_SECTORS || ny >= GAMEPLAY_SECTORS)
                        continue;
                    if (front_distance_map[nx][ny] > v + 1) {
                        front_distance_map[nx][ny] = static_cast<uint8_t>(v + 1);
                        changed = true;
                    }
                }
            }
            thread_yield_if_due();
        }
    }
}

int32_t gameplay_front_distance(int32_t x, int32_t y) {
    int32_t sx, sy;
    return sector_of(x, y, sx, sy) ? front_distance_map[sx][sy] : -1;
}

// Does nothing when the position is off the map, the table is full or the sector has no empty slot
// for the kind. The free record is written only once a slot is found, so a full sector doesn't use
// it up.
void gameplay_add_object(int32_t kind, int32_t x, int32_t y) {
    gameplay_sector* s = sector_at(x, y);
    if (!s) return;
    gameplay_object* o = nullptr;
    for (gameplay_object& c : gameplay_object_table) {
        if (c.kind) continue;
        o = &c;
        break;
    }
    if (!o) return;
    int32_t count;
    gameplay_object** slots = gameplay_kind_slots(*s, kind, &count);
    if (!slots) {
        fatal_error("Adding Unknown Gameplay Object", SOURCE, __LINE__);
        return;
    }
    for (int32_t i = 0; i < count; i++) {
        if (slots[i]) continue;
        *o = {};
        o->kind = kind;
        // Drops the 8 fraction bits, which the ground entries don't store either: 0x123456 becomes
        // 0x123400.
        o->x = x & ~0xff;
        o->y = y & ~0xff;
        slots[i] = o;
        return;
    }
}

// Removes the object of that kind nearest to the position, however far away it lies in the sector;
// on a tie the lower slot goes.
void gameplay_remove_object(int32_t kind, int32_t x, int32_t y) {
    gameplay_sector* s = sector_at(x, y);
    int32_t count;
    gameplay_object** slots = s ? gameplay_kind_slots(*s, kind, &count) : nullptr;
    if (!slots) return;
    int32_t best = -1;
    int64_t best_d = 0;
    // Relies on the used slots coming first, which close_gap maintains after a removal.
    for (int32_t i = 0; i < count && slots[i]; i++) {
        int64_t dx = slots[i]->x - static_cast<int64_t>(x),
                dy = slots[i]->y - static_cast<int64_t>(y);
        int64_t d = dx * dx + dy * dy;
        if (best < 0 || d < best_d) best = i, best_d = d;
    }
    if (best < 0) return;
    free_object(slots[best]);
    close_gap(slots, count, best);
}

void gameplay_clear_sector_kind(int32_t kind, int32_t x, int32_t y) {
    gameplay_sector* s = sector_at(x, y);
    int32_t count;
    gameplay_object** slots = s ? gameplay_kind_slots(*s, kind, &count) : nullptr;
    if (!slots) return;
    for (int32_t i = 0; i < count; i++) {
        if (slots[i]) free_object(slots[i]);
        slots[i] = nullptr;
    }
}

// Works in two passes because dynamic_spawn shifts entries and may move the whole list. Entry
// addresses hold still only when the last object is in place, so the handles for the AAA and SAM
// objects are taken afterwards.
void gameplay_spawn_ground_objects() {
    dynamic_clear();
    static const int32_t SPAWNED[4] = {GP_AAA, GP_SAM, GP_TANKS, GP_APC};
    for (int x = 0; x < GAMEPLAY_SECTORS; x++) {
        for (int y = 0; y < GAMEPLAY_SECTORS; y++) {
            gameplay_sector& s = gameplay_sector_grid[x][y];
            for (int32_t kind : SPAWNED) {
                int32_t count;
                gameplay_object** slots = gameplay_kind_slots(s, kind, &count);
                for (int32_t i = 0; i < count; i++) {
                    gameplay_object* o = slots[i];
                    if (!o) continue;
                    int32_t side = s.side & 7;
                    gndobj_entry* e =
                        dynamic_spawn(o->x, o->y, kind_type(kind, side), o->heading, side);
                    // Uses e at once, before the next spawn can move it. Entries of side 2 get
                    // this heading in place of the object's own.
                    if (e && ((e->flags & GND_SIDE_MASK) >> 1) == 2) e->heading = 0x8000;
                }
            }
        }
        thread_yield_if_due();
    }
    for (int x = 0; x < GAMEPLAY_SECTORS; x++) {
        for (int y = 0; y < GAMEPLAY_SECTORS; y++) {
            gameplay_sector& s = gameplay_sector_grid[x][y];
            for (int32_t kind : {GP_AAA, GP_SAM}) {
                int32_t count;
                gameplay_object** slots = gameplay_kind_slots(s, kind, &count);
                for (int32_t i = 0; i < count; i++) {
                    gameplay_object* o = slots[i];
                    if (!o) continue;
                    const int32_t at[3] = {o->x, o->y, o->z};
                    gndobj_entry* e = dynamic_find_at(at);
                    if (!e) {
                        fatal_error("Couldn't find dynamic ground object's ground_object instance",
                                    SOURCE, __LINE__);
                        return;
                    }
                    // Gives up the handle from an earlier spawn, or each respawn would leave one
                    // behind.
                    target_release(o->ground_handle);
                    o->ground_handle = target_new_static(e, at);
                }
            }
        }
    }
}

// Clears the laser flag everywhere, then lets each laser object flag the nearest entry in its own
// tile, static or dynamic, at any distance. Without the clearing, marks from an earlier run would
// stay and block the new choice.
void gameplay_link_objects() {
    for (int t = 0; t < GAMEPLAY_SECTORS * GAMEPLAY_SECTORS; t++) {
        for (gndobj_list* l : {gndobjs_grid ? &gndobjs_grid[t] : nullptr, dynamic_gndobj_grid[t]})
            if (l)
                for (int32_t i = 0; i < l->count; i++) l->entries[i].flags &= ~GND_LASER;
    }
    for (int x = 0; x < GAMEPLAY_SECTORS; x++) {
        for (int y = 0; y < GAMEPLAY_SECTORS; y++) {
            for (gameplay_object* o : gameplay_sector_grid[x][y].laser) {
                if (!o) continue;
                int32_t tile = (o->x >> TILE_SHIFT) * GAMEPLAY_SECTORS + (o->y >> TILE_SHIFT);
                int32_t fx = (o->x & 0x3fffff) >> 8, fy = (o->y & 0x3fffff) >> 8;
                gndobj_entry* best = nullptr;
                int32_t best_d = 0;
                for (gndobj_list* l :
                     {gndobjs_grid ? &gndobjs_grid[tile] : nullptr, dynamic_gndobj_grid[tile]}) {
                    if (!l) continue;
                    for (int32_t i = 0; i < l->count; i++) {
                        gndobj_entry& e = l->entries[i];
                        // Skipping flagged entries makes two laser objects in one sector mark two
                        // different entries.
                        if (!e.object || (e.flags & GND_LASER)) continue;
                        int32_t d = feet_apart(e.x, e.y, fx, fy);
                        if (!best || d < best_d) best = &e, best_d = d;
                    }
                }
                if (best) best->flags |= GND_LASER;
            }
        }
    }
}

int32_t gameplay_kind1_object_type(int32_t side) {
    return type_by_side(side, 99, 450, 211, 211);
}
// Side 2 gives 84 and the others 80; in zone 3 both give 469.
int32_t gameplay_kind2_object_type(int32_t side) {
    return type_by_side(side, 84, 469, 80, 469);
}
int32_t gameplay_kind3_object_type(int32_t side) {
    return type_by_side(side, 90, 456, 244, 456);
}
int32_t gameplay_kind4_object_type(int32_t side) {
    return type_by_side(side, 54, 208, 208, 208);
}

void gameplay_mark_object_sides() {
    if (!gndobjs_grid) return;
    for (int t = 0; t < GAMEPLAY_SECTORS * GAMEPLAY_SECTORS; t++) {
        gndobj_list& l = gndobjs_grid[t];
        int32_t side = gameplay_sector_grid[t / GAMEPLAY_SECTORS][t % GAMEPLAY_SECTORS].side & 3;
        for (int32_t i = 0; i < l.count; i++) {
            gndobj_entry& e = l.entries[i];
            const object_3d* d = objects3d_get(e.object);
            if (!d || !d->game[OBJ_GAME_TAKES_SIDE]) continue;
            // Replaces the side bits only: flags 0x0803 with side 2 become 0x0805.
            e.flags = static_cast<uint16_t>((e.flags & ~GND_SIDE_MASK) | (side << 1));
        }
    }
}

// Other sides stay. As 1 and 2 merely trade places, the same neighbours still differ and the front
// map keeps its meaning; side bits already in ground entries aren't changed here.
void gameplay_swap_sides() {
    for (int x = 0; x < GAMEPLAY_SECTORS; x++) {
        for (int y = 0; y < GAMEPLAY_SECTORS; y++) {
            int32_t& side = gameplay_sector_grid[x][y].side;
            if ((side & 7) == 2)
                side = 1;
            else if ((side & 7) == 1)
                side = 2;
        }
        thread_yield_if_due();
    }
}

bool gameplay_point_near_home(int32_t x, int32_t y, const waypoint* w) {
    if (!w) {
        fatal_error("could not find last waypoint", SOURCE, __LINE__);
        return false;
    }
    int64_t dx = w->x - static_cast<int64_t>(x), dy = w->y - static_cast<int64_t>(y);
    // A point exactly NEAR_HOME away no longer counts as near. A point off the map has side 0 and
    // so fails the side test below.
    if (isqrt64(static_cast<uint64_t>(dx * dx + dy * dy)) >= static_cast<uint64_t>(NEAR_HOME))
        return false;
    int32_t side = gameplay_sector_side(x, y);
    return side == 1 || side == 3;
}

// Frees the lists, so an entry pointer kept from an earlier spawn or search in them is dead
// afterwards.
void dynamic_clear() {
    for (int x = 0; x < GAMEPLAY_SECTORS; x++) {
        for (int y = 0; y < GAMEPLAY_SECTORS; y++) {
            int32_t t = x * GAMEPLAY_SECTORS + y;
            if (dynamic_gndobj_grid[t]) mem_free(dynamic_gndobj_grid[t], SOURCE, __LINE__);
            dynamic_gndobj_grid[t] = nullptr;
            dynamic_capacity[t] = 0;
        }
        thread_yield_if_due();
    }
    world3d_setup.dynamic_gndobjs = dynamic_gndobj_grid;
    if (world3d_setup_ptr) world3d_setup_ptr->dynamic_gndobjs = dynamic_gndobj_grid;
}

// Inserts an entry into the tile's list, tallest first. The returned pointer holds only until the
// next spawn on the same tile or dynamic_clear, since these can move or free the entry.
gndobj_entry* dynamic_spawn(int32_t x, int32_t y, int32_t type, int32_t heading, int32_t side) {
    // 0x0fffffff is the last position of the 64 sectors, 64 * 2^22 - 1, so the tile index below
    // stays in range.
    if (x < 0 || x > 0x0fffffff || y < 0 || y > 0x0fffffff) {
        fatal_error("Cannot play dynamic ground object outside map", SOURCE, __LINE__);
        return nullptr;
    }
    int32_t t = (x >> TILE_SHIFT) * GAMEPLAY_SECTORS + (y >> TILE_SHIFT);
    gndobj_list* l = dynamic_gndobj_grid[t];
    int32_t capacity = dynamic_capacity[t];
    if (!l || l->count >= capacity) {
        // Room grows from 32 to 48, 72 and 108 entries.
        int32_t grown = l ? capacity * 3 / 2 : 32;
        size_t size = sizeof(gndobj_list) + sizeof(gndobj_entry) * static_cast<size_t>(grown);
        auto* block = static_cast<uint8_t*>(mem_alloc(size, SOURCE, __LINE__));
        auto* fresh = reinterpret_cast<gndobj_list*>(block);
        fresh->entries = reinterpret_cast<gndobj_entry*>(block + sizeof(gndobj_list));
        fresh->count = l ? l->count : 0;
        if (l) {
            memcpy(fresh->entries, l->entries,
                   sizeof(gndobj_entry) * static_cast<size_t>(l->count));
            mem_free(l, SOURCE, __LINE__);
        }
        dynamic_gndobj_grid[t] = l = fresh;
        dynamic_capacity[t] = grown;
    }
    // Type 99 is stored as object 100, but drone_type_side_flag below still gets the type as
    // passed in.
    int32_t stored = type == 99 ? 100 : type;
    int32_t height = object_height(stored);
    // Goes past entries of equal height, so these keep their order of arrival: among heights 40,
    // 20, 20 and 10 a new 20 lands at index 3.
    int32_t at = 0;
    while (at < l->count && object_height(l->entries[at].object) >= height) at++;
    memmove(&l->entries[at + 1], &l->entries[at],
            sizeof(gndobj_entry) * static_cast<size_t>(l->count - at));
    l->count++;
    gndobj_entry& e = l->entries[at];
    e.object = static_cast<uint16_t>(stored);
    e.x = static_cast<uint16_t>((x & 0x3fffff) >> 8);
    e.y = static_cast<uint16_t>((y & 0x3fffff) >> 8);
    e.heading = static_cast<uint16_t>(static_cast<uint32_t>(heading) >> 16);
    e.state = 0;
    e.flags = static_cast<uint16_t>((side & 3) << 1);
    if (drone_type_side_flag(type, side)) e.flags |= GND_ALT_MARKINGS;
    return &e;
}

// Compares what the entries store, so the 8 fraction bits and position[2] play no part. On a
// shared spot the tallest is found, as the list is sorted that way.
gndobj_entry* dynamic_find_at(const int32_t* position) {
    int32_t sx, sy;
    if (!sector_of(position[0], position[1], sx, sy)) return nullptr;
    gndobj_list* l = dynamic_gndobj_grid[sx * GAMEPLAY_SECTORS + sy];
    if (!l) return nullptr;
    uint16_t fx = static_cast<uint16_t>((position[0] & 0x3fffff) >> 8);
    uint16_t fy = static_cast<uint16_t>((position[1] & 0x3fffff) >> 8);
    for (int32_t i = 0; i < l->count; i++)
        if (l->entries[i].x == fx && l->entries[i].y == fy) return &l->entries[i];
    return nullptr;
}

// Searches only the tile the position is in: an object just over the border isn't found, however
// close. Dynamic entries come first and win ties.
gndobj_entry* gameplay_nearest_ground_object(int32_t x, int32_t y) {
    int32_t sx, sy;
    if (!sector_of(x, y, sx, sy)) return nullptr;
    int32_t t = sx * GAMEPLAY_SECTORS + sy;
    int32_t fx = (x & 0x3fffff) >> 8, fy = (y & 0x3fffff) >> 8;
    gndobj_entry* best = nullptr;
    // Only distances below 100 count, and as they are rounded down, 99.9 still does.
    int32_t best_d = 100;
    for (gndobj_list* l : {dynamic_gndobj_grid[t], gndobjs_grid ? &gndobjs_grid[t] : nullptr}) {
        if (!l) continue;
        for (int32_t i = 0; i < l->count; i++) {
            gndobj_entry& e = l->entries[i];
            if (e.object == 13 || e.object == 19 || e.object == 141 || e.object == 144) continue;
            int32_t d = feet_apart(e.x, e.y, fx, fy);
            if (d < best_d) best = &e, best_d = d;
        }
    }
    return best;
}

int32_t gameplay_objects_used() {
    int32_t n = 0;
    for (const gameplay_object& o : gameplay_object_table) n += o.kind != 0;
    return n;
}
