// The war model's sector records: every allied and enemy drone filed by war sector, the sides'
// radar floors, the war random generator and the ring searches over nearby sectors.
#include "game/warmodel/war.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/netplay/netplay.h"
#include "game/radar/radar.h"
#include "game/weapons/targets.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

// Keeps, for the allied and the enemy side of a war sector, a record of the drones filed there and
// the height from which that side's radar sees. war_init clears the pool, writes the radar floors
// and then hooks the mobile-object lists, whose callbacks file a drone on linking and unfile it on
// unlinking. Records come from a fixed pool when first needed and go back once they hold neither
// radar nor drones. Searches run a selector over the sectors in widening rings, and their picks
// draw from the war generator, so the order of visits and draws is part of the result.
war_cell war_sector_grid[WAR_SECTORS][WAR_SECTORS];
sector_record sector_record_pool[SECTOR_RECORD_POOL];
int32_t sector_records_used = 0;
int32_t war_allied_used = 0, war_enemy_used = 0, war_allied_peak = 0, war_enemy_peak = 0;

namespace {
constexpr const char* SOURCE = "\\source\\warmodel\\war";
constexpr int32_t SECTOR_SHIFT = 22;
// Three thirds make 4194303, one unit short of a sector, so an offset of 4194303 divides to 3; the
// users clamp the quotient to 2 for that reason.
constexpr int32_t THIRD = 0x155555;  // a third of a war sector, rounded down
constexpr int32_t SUB_CELLS = 3 * WAR_SECTORS;
constexpr int32_t GROUND_FLOOR = 0x1E00;  // 30 ft: below it an aircraft is on the ground
constexpr int32_t RING_MAX = 3;
// Four sides of 2r + 1 sectors give 8r + 4 calls on ring r, 28 on the widest, since a corner
// belongs to two sides and is asked twice.
constexpr int32_t RING_HITS = 8 * RING_MAX + 4;

// Pool index where the next allocation starts looking; it is a hint for speed, and a wrong value
// costs a longer scan but no error.
int32_t record_hint = 0;
uint32_t war_seed = 0;
// The handles war_init made for the ground radars; records of many sectors point at each.
std::vector<target_handle*> radar_handles;

bool on_map(int32_t x, int32_t y) {
    return x >= 0 && x < WAR_SECTORS && y >= 0 && y < WAR_SECTORS;
}

bool is_air_class(int32_t c) {
    return c == CLASS_HELICOPTER || c == CLASS_FIXED_WING;
}
bool is_ground_class(int32_t c) {
    return c == CLASS_TANK || c == CLASS_VEHICLE || c == CLASS_ARTILLERY || c == CLASS_SHIP ||
           c == CLASS_TRAIN || c == CLASS_HUMAN;
}

sector_record* record_of(int32_t side, int32_t x, int32_t y) {
    if (!on_map(x, y)) return nullptr;
    return side == 1 ? war_sector_grid[x][y].allied : war_sector_grid[x][y].enemy;
}

// Two steps of the library generator; the state keeps the high half of the first and the
// high bits of the second.
uint32_t step_pair(uint32_t seed) {
    uint32_t first = seed * 1103515245u + 12345u;
    uint32_t second = first * 1103515245u + 12345u;
    lib_random_seed = second;
    return (first & 0x7fff0000u) | ((second >> 16) & 0x7fffu);
}

// The record's list of the drone's kind; the user drone stands in a full list at entry 0.
void file_in(sector_record* r, drone* d, bool air) {
    int32_t& count = air ? r->air_count : r->ground_count;
    target_handle** list = air ? r->air : r->ground;
    if (count < WAR_LIST)
        list[count] = drone_own_target_handle(d);
    else if (air && d == user_drone && !links_lock_step())
        list[0] = drone_own_target_handle(d);
    count++;
}

// The owner pointer is taken for a drone only under user type 1; other instances give null, which
// the callers test.
drone* drone_of_instance(object_instance* inst) {
    return inst && inst->user_type == 1 ? static_cast<drone*>(inst->owner) : nullptr;
}

// The list holds the first eight filed drones of its kind again, from the drones filed there.
void rebuild_list(sector_record* r, int32_t x, int32_t y, int32_t side, bool air) {
    int32_t& count = air ? r->air_count : r->ground_count;
    target_handle** list = air ? r->air : r->ground;
    count = 0;
    std::fill(list, list + WAR_LIST, nullptr);
    // Same code as in dronewar_drone_enters: sector (2, 5) is 1 + 2 * 64 + 5 = 134, and 0 is left
    // to mean unfiled. A drone that is leaving has its mark cleared beforehand, so this walk
    // passes over it even while it is still linked in the tile.
    int32_t filed = 1 + x * WAR_SECTORS + y;
    for (object_instance* i = mobobj_tiles[x][y]; i; i = i->tile_next) {
        drone* o = drone_of_instance(i);
        if (!o || o->war_filed_sector != filed || o->war_filed_side != side ||
            (o->war_filed_air != 0) != air)
            continue;
        // file_in counts again from zero, so the count ends as the number of drones found here,
        // including those beyond the eighth.
        file_in(r, o, air);
    }
}

void count_record(int32_t side, int32_t delta) {
    int32_t& used = side == 1 ? war_allied_used : war_enemy_used;
    int32_t& peak = side == 1 ? war_allied_peak : war_enemy_peak;
    used += delta;
    peak = std::max(peak, used);
}

// Gives the side's record, making it on first use. The grid is indexed without a check, so the
// caller must have tested that the sector is on the map. Null comes back only when the pool gives
// no record.
sector_record* side_record(int32_t side, int32_t x, int32_t y) {
    sector_record*& slot = side == 1 ? war_sector_grid[x][y].allied : war_sector_grid[x][y].enemy;
    if (!slot) {
        sector_record* r = war_alloc_sector_record();
        if (!r) return nullptr;
        r->radar = nullptr;
        r->air_count = r->ground_count = 0;
        // A zeroed floor would read as coverage down to height 0, so a fresh record must be marked
        // uncovered in its nine thirds.
        for (auto& row : r->floor) std::fill(row, row + 3, WAR_NOT_COVERED);
        std::fill(r->air, r->air + WAR_LIST, nullptr);
        std::fill(r->ground, r->ground + WAR_LIST, nullptr);
        slot = r;
        count_record(side, 1);
    }
    return slot;
}

// The number of list entries that may be read: a count of 11 still means eight entries.
int32_t pick_count(int32_t count) {
    return std::min(count, static_cast<int32_t>(WAR_LIST));
}

// Null, static and objectless handles count as not hidden, so a caller can pass a failed pick
// straight through.
bool hidden(const target_handle* h) {
    if (!h || h->kind != TARGET_MOBILE || !h->object) return false;
    return (static_cast<const object_instance*>(h->object)->flags & INST_HIDDEN) != 0;
}

// Height above the ground of what a handle stands for.
int32_t height_of(const target_handle* h) {
    int32_t x = 0, y = 0, z = 0;
    target_get_position(h, &x, &y, &z);
    return z - terrain_height(x, y);
}

// Sub-cells are numbered across the whole map, 0 to 191. The rounding in THIRD shifts the centre
// by one unit per sector, 63 at the far edge, far too little to leave the cell.
int32_t sub_cell_centre(int32_t c) {
    return c * THIRD + THIRD / 2;
}
int32_t terrain_top(int32_t cx, int32_t cy) {
    return terrain_cell_max_height(sub_cell_centre(cx), sub_cell_centre(cy));
}
int32_t sign_of(int32_t v) {
    return (v > 0) - (v < 0);
}

// Takes world units. A position off the map or in a sector without a record reads as not covered,
// so callers need no separate test.
int32_t radar_floor(int32_t side, int32_t x, int32_t y) {
    int32_t sx = x >> SECTOR_SHIFT, sy = y >> SECTOR_SHIFT;
    const sector_record* r = record_of(side, sx, sy);
    if (!r) return WAR_NOT_COVERED;
    int32_t tx = std::clamp((x - (sx << SECTOR_SHIFT)) / THIRD, 0, 2);
    int32_t ty = std::clamp((y - (sy << SECTOR_SHIFT)) / THIRD, 0, 2);
    return r->floor[tx][ty];
}

target_handle* radar_at(int32_t side, int32_t x, int32_t y) {
    const sector_record* r = record_of(side, x >> SECTOR_SHIFT, y >> SECTOR_SHIFT);
    return r ? r->radar : nullptr;
}

// Takes sector indices, unlike radar_floor and radar_at, which take world units. A sector without
// a radar counts as down, the same as one whose radar is destroyed.
int32_t radar_down(int32_t side, int32_t x, int32_t y) {
    const sector_record* r = record_of(side, x, y);
    return !r || !r->radar || target_is_destroyed(r->radar) ? 1 : 0;
}

// The own handles of the first aircraft or ground drones of a side's record.
const sector_record* selector_record(int32_t x, int32_t y, int32_t side) {
    return record_of(side == 1 ? 1 : 2, x, y);
}
}  // namespace

// Random numbers.

int32_t war_rand() {
    uint32_t previous = war_seed;
    war_seed = step_pair(war_seed);
    return static_cast<int32_t>(previous);
}
int32_t war_get_seed() {
    return static_cast<int32_t>(war_seed);
}
void war_set_seed(int32_t seed) {
    war_seed = static_cast<uint32_t>(seed);
}

// Records.

void war_pool_reset() {
    std::memset(war_sector_grid, 0, sizeof war_sector_grid);
    std::memset(static_cast<void*>(sector_record_pool), 0, sizeof sector_record_pool);
    sector_records_used = 0;
    record_hint = 0;
}

// Looks from the hint to the end of the pool, then from the start up to the hint, so each slot is
// tested at most once. Only in_use is set here; side_record fills in the other fields.
sector_record* war_alloc_sector_record() {
    if (++sector_records_used > SECTOR_RECORD_POOL) {
        fatal_error("War model: Out of storage space, need more that %d slots\nIncrease "
                    "SECTOR_RECORD_POOL",
                    SOURCE, __LINE__, SECTOR_RECORD_POOL);
        return nullptr;
    }
    for (int32_t pass = 0; pass < 2; pass++) {
        int32_t from = pass == 0 ? record_hint : 0, to = pass == 0 ? SECTOR_RECORD_POOL : record_hint;
        for (int32_t i = from; i < to; i++) {
            if (sector_record_pool[i].in_use) continue;
            sector_record_pool[i].in_use = 1;
            record_hint = i + 1 == SECTOR_RECORD_POOL ? 0 : i + 1;
            return &sector_record_pool[i];
        }
    }
    fatal_error("War model: Couldn't find space in map for data", SOURCE, __LINE__);
    return nullptr;
}

// Zeroing the record clears in_use and thereby frees the slot. The grid still points at it
// afterwards, so the caller must clear that pointer before the slot is handed out again.
void war_release_sector_record(sector_record* r, int32_t x, int32_t y) {
    if (!r) return;
    if (!on_map(x, y)) {
        fatal_error("War model: Trying to release sector data that's outside the map", SOURCE,
                    __LINE__);
        return;
    }
    // The ground radars' handles are released once each, by war_shutdown.
    sector_records_used--;
    std::memset(static_cast<void*>(r), 0, sizeof *r);
}

// A record with a radar never counts as empty, so the coverage stays when the last drone leaves
// the sector.
bool sector_record_is_empty(const sector_record* r) {
    return !r->radar && r->air_count == 0 && r->ground_count == 0;
}

sector_record* war_sector_allied_record(int32_t x, int32_t y) {
    return on_map(x, y) ? side_record(1, x, y) : nullptr;
}
sector_record* war_sector_enemy_record(int32_t x, int32_t y) {
    return on_map(x, y) ? side_record(2, x, y) : nullptr;
}
void war_sector_ensure_records(int32_t x, int32_t y) {
    war_sector_allied_record(x, y);
    war_sector_enemy_record(x, y);
}

// Filing.

void dronewar_drone_enters(drone* d, int32_t x, int32_t y) {
    // A drone is filed in one sector at a time: it must leave before it can enter another, and a
    // second entry changes nothing.
    if (!d || d->war_filed_sector) return;
    // This comes before the side and class tests, so an unfiled drone of any kind that turns up
    // off the map is marked dead.
    if (!on_map(x, y)) {
        drone_destroyed(d);
        return;
    }
    int32_t side = drone_side(d);
    if ((d->home_task && d->home_task->type == 20) || side == 0 || side == 3) return;
    bool air = is_air_class(d->drone_class);
    if (d->drone_class == CLASS_STATIC) return;
    if (!air && !is_ground_class(d->drone_class)) {
        fatal_error("War model: Trying to aquire data on unknown/illegal drone class", SOURCE,
                    __LINE__);
        return;
    }
    sector_record* r = side_record(side, x, y);
    if (!r) return;
    file_in(r, d, air);
    // Sector, side and kind are kept as filed, so that leaving finds the same list even if the
    // drone's side has changed since.
    d->war_filed_sector = 1 + x * WAR_SECTORS + y;
    d->war_filed_side = side;
    d->war_filed_air = air ? 1 : 0;
}

// Unfiles the drone from where it was filed; the sector given is only checked against that.
void dronewar_drone_leaves(drone* d, int32_t x, int32_t y) {
    if (!d || !d->war_filed_sector) return;
    int32_t fx = (d->war_filed_sector - 1) / WAR_SECTORS, fy = (d->war_filed_sector - 1) % WAR_SECTORS;
    (void)x;
    (void)y;
    int32_t side = d->war_filed_side;
    bool air = d->war_filed_air != 0;
    // Cleared before the list is touched, because rebuild_list recognises the drones still filed
    // by this mark.
    d->war_filed_sector = 0;
    sector_record*& slot = side == 1 ? war_sector_grid[fx][fy].allied : war_sector_grid[fx][fy].enemy;
    sector_record* r = slot;
    if (!r) {
        fatal_error("War model: trying to remove drone %d(%s) from empty sector %d,%d", SOURCE,
                    __LINE__, d->number, target_get_name(drone_own_target_handle(d), 0), fx, fy);
        return;
    }
    int32_t& count = air ? r->air_count : r->ground_count;
    target_handle** list = air ? r->air : r->ground;
    if (count == 0) {
        fatal_error(air ? "War model: trying to air drone %d(%s) from empty sector"
                        : "War model: trying to remove ground drone %d(%s) from empty sector",
                    SOURCE, __LINE__, d->number, target_get_name(drone_own_target_handle(d), 0));
        return;
    }
    // Taken before the count changes. With nine filed and one leaving, the rebuild lists the
    // remaining eight and sets the count to 8, so the next departure takes the plain path.
    bool overflowed = count > WAR_LIST;
    int32_t searched = pick_count(count);
    const target_handle* own = &d->own_handle;
    int32_t found = -1;
    for (int32_t i = 0; i < searched; i++)
        if (list[i] == own) found = i;
    if (overflowed) {
        // Some filed drones are not listed: the list is made again from those still filed.
        rebuild_list(r, fx, fy, side, air);
    } else if (found >= 0) {
        // The last entry fills the gap, which keeps the list dense for the random picks but not in
        // filing order. If the drone was itself last, the next line clears it.
        list[found] = list[searched - 1];
        list[searched - 1] = nullptr;
        count--;
    }
    if (sector_record_is_empty(r)) {
        war_release_sector_record(r, fx, fy);
        // The slot is a reference into the grid, so this drops the grid's pointer to the record
        // just given back.
        slot = nullptr;
        count_record(side, -1);
    }
}

void war_drone_added(object_instance* inst) {
    drone* d = drone_of_instance(inst);
    if (!d || (inst->flags & INST_HIDDEN)) return;
    dronewar_drone_enters(d, inst->vp->x >> SECTOR_SHIFT, inst->vp->y >> SECTOR_SHIFT);
}
// There is no test for hidden here, unlike in war_drone_added: a drone may have been hidden after
// it was filed and must still be taken out. One that was never filed is turned away by its zero
// mark.
void war_drone_removed(object_instance* inst) {
    drone* d = drone_of_instance(inst);
    if (!d) return;
    dronewar_drone_leaves(d, inst->vp->x >> SECTOR_SHIFT, inst->vp->y >> SECTOR_SHIFT);
}

// Radar coverage.

void war_radar_cover_cell(int32_t side, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                          int32_t base, target_handle* radar) {
    sector_record* r = side_record(side, cx / 3, cy / 3);
    if (!r) return;
    int32_t h;
    if (cx == rx && cy == ry) {
        h = base;
    } else {
        int32_t nx = cx + sign_of(rx - cx), ny = cy + sign_of(ry - cy);
        const sector_record* nr = record_of(side, nx / 3, ny / 3);
        int32_t top_n = terrain_top(nx, ny);
        h = nr ? nr->floor[nx % 3][ny % 3] : WAR_NOT_COVERED;
        if (h == WAR_NOT_COVERED) h = top_n;
        // A neighbour's floor that equals its own terrain top or the base is carried on level. Any
        // other value is taken as a sight line that rises with distance.
        if ((nx != rx || ny != ry) && h != top_n && h != base) {
            // The shadow line over the neighbour, carried out to this cell.
            int32_t dn = std::max(1, approx_dist2d(nx - rx, ny - ry));
            int32_t dc = approx_dist2d(cx - rx, cy - ry);
            // A floor of 9000 at distance 3 becomes 9000 / 3 * 4 = 12000 at distance 4. The
            // product is made in 64 bits, and the cap keeps a very high floor distinct from
            // WAR_NOT_COVERED.
            h = static_cast<int32_t>(std::min<int64_t>(int64_t(h / dn) * dc, WAR_NOT_COVERED - 1));
        }
        h = std::max({h, terrain_top(cx, cy), base});
    }
    int32_t& stored = r->floor[cx % 3][cy % 3];
    // Where radars overlap, the lower floor stays. The record has one radar pointer for its nine
    // thirds, so it names the last radar that improved any of them.
    if (!r->radar || h < stored) {
        stored = h;
        r->radar = radar;
    }
}

// The side comes from the sector's owner, not from the radar, and a sector owned by neither side
// gives no coverage. The radar's position is clamped into the given tile, even if it stands
// elsewhere.
void war_radar_coverage(int32_t tile_x, int32_t tile_y, target_handle* radar) {
    int32_t side = gameplay_sector_side(tile_x << SECTOR_SHIFT, tile_y << SECTOR_SHIFT);
    if ((side != 1 && side != 2) || !radar) return;
    int32_t px = 0, py = 0, pz = 0;
    target_get_position(radar, &px, &py, &pz);
    int32_t type = target_get_object_type(radar);
    int32_t rx = tile_x * 3 + std::clamp((px - (tile_x << SECTOR_SHIFT)) / THIRD, 0, 2);
    int32_t ry = tile_y * 3 + std::clamp((py - (tile_y << SECTOR_SHIFT)) / THIRD, 0, 2);
    int32_t base = winfo_radar_range(type);
    // The halving drops a remainder: a parameter of 4 or 5 gives 3 * 2 + 1 = 7 rings of sub-cells.
    int32_t rings = 3 * (winfo_radar_param(type) / 2) + 1;
    auto cover = [&](int32_t cx, int32_t cy) {
        if (cx < 0 || cy < 0 || cx >= SUB_CELLS || cy >= SUB_CELLS) return;
        war_radar_cover_cell(side, cx, cy, rx, ry, base, radar);
    };
    cover(rx, ry);
    // Each cell of ring k takes its neighbour from ring k - 1, so the rings must run outwards.
    // Corners are covered twice, and the second pass finds nothing lower to store.
    for (int32_t k = 1; k <= rings; k++) {
        for (int32_t d = 0; d <= 2 * k; d++) {
            cover(rx - k, ry - k + d);
            cover(rx - k + d, ry + k);
            cover(rx + k, ry + k - d);
            cover(rx + k - d, ry - k);
        }
    }
}

int32_t war_allied_radar_floor(int32_t x, int32_t y) {
    return radar_floor(1, x, y);
}
int32_t war_enemy_radar_floor(int32_t x, int32_t y) {
    return radar_floor(2, x, y);
}
target_handle* war_allied_radar_at(int32_t x, int32_t y) {
    return radar_at(1, x, y);
}
target_handle* war_enemy_radar_at(int32_t x, int32_t y) {
    return radar_at(2, x, y);
}
int32_t war_allied_radar_down(int32_t x, int32_t y) {
    return radar_down(1, x, y);
}
int32_t war_enemy_radar_down(int32_t x, int32_t y) {
    return radar_down(2, x, y);
}

// Searching.

int64_t war_ring_searches = 0;

// Asks the selector in the centre sector first, then ring by ring, and stops at the first ring
// with a hit, so a nearer ring wins over a farther one. Within a ring the choice is random.
target_handle* war_ring_search(war_selector select, const int32_t* position, int32_t side,
                               int32_t minimum, int32_t maximum) {
    war_ring_searches++;
    int32_t cx = position[0] >> SECTOR_SHIFT, cy = position[1] >> SECTOR_SHIFT;
    auto rings = [](int32_t distance) {
        int32_t r = std::max(distance, 0) >> SECTOR_SHIFT;
        // Rounds to the nearest sector, with an exact half going down: 6291456 units, one and a
        // half sectors, give 1, and one unit more gives 2.
        if ((std::max(distance, 0) & ((1 << SECTOR_SHIFT) - 1)) > (1 << (SECTOR_SHIFT - 1))) r++;
        return r;
    };
    // The search never reaches beyond three sectors, whatever the maximum. A minimum that rounds
    // to more than the maximum leaves no ring to visit.
    int32_t r_min = rings(minimum), r_max = std::min(rings(maximum), RING_MAX);
    if (r_min == 0 && on_map(cx, cy)) {
        target_handle* hit = select(position, cx, cy, side);
        if (hit || r_max == 0) return hit;
    }
    target_handle* hits[RING_HITS];
    for (int32_t r = std::max(r_min, 1); r <= r_max; r++) {
        int32_t n = 0;
        auto ask = [&](int32_t x, int32_t y) {
            if (!on_map(x, y)) return;
            if (target_handle* h = select(position, x, y, side)) hits[n++] = h;
        };
        // Selectors may draw random numbers themselves, so another order of visits, or skipping
        // the doubled corners, would shift later draws and change the outcome.
        for (int32_t d = 0; d <= 2 * r; d++) {
            ask(cx - r, cy - r + d);
            ask(cx - r + d, cy + r);
            ask(cx + r, cy + r - d);
            ask(cx + r - d, cy - r);
        }
        if (n) return hits[war_rand() % n];
    }
    return nullptr;
}

target_handle* war_find_air_target(const int32_t* position, int32_t side, int32_t minimum,
                                   int32_t maximum) {
    return war_ring_search(war_pick_air_entry, position, side, minimum, maximum);
}
target_handle* war_find_ground_target(const int32_t* position, int32_t side, int32_t minimum,
                                      int32_t maximum) {
    return war_ring_search(war_pick_live_ground_entry, position, side, minimum, maximum);
}
target_handle* war_find_air_defence_target(const int32_t* position, int32_t side,
                                           int32_t minimum, int32_t maximum) {
    return war_ring_search(war_pick_air_defence, position, side, minimum, maximum);
}

// Draws once and does not try again: if the aircraft drawn is below the ground floor, the sector
// gives null even when others fly higher. An empty sector uses up no draw.
target_handle* war_pick_air_entry(const int32_t*, int32_t x, int32_t y, int32_t side) {
    const sector_record* r = selector_record(x, y, side);
    int32_t n = r ? pick_count(r->air_count) : 0;
    if (n == 0) return nullptr;
    target_handle* h = r->air[war_rand() % n];
    return h && height_of(h) >= GROUND_FLOOR ? h : nullptr;
}

target_handle* war_pick_ground_entry(const int32_t*, int32_t x, int32_t y, int32_t side) {
    const sector_record* r = selector_record(x, y, side);
    int32_t n = r ? pick_count(r->ground_count) : 0;
    return n ? r->ground[war_rand() % n] : nullptr;
}

// As with the air pick, a hidden drone drawn here gives null without a second try.
target_handle* war_pick_live_ground_entry(const int32_t* position, int32_t x, int32_t y,
                                          int32_t side) {
    target_handle* h = war_pick_ground_entry(position, x, y, side);
    return hidden(h) ? nullptr : h;
}

target_handle* war_pick_air_defence_drone(const int32_t*, int32_t x, int32_t y, int32_t side) {
    const sector_record* r = selector_record(x, y, side);
    if (!r) return nullptr;
    // Only listed entries are looked at, so eight places are enough.
    target_handle* found[WAR_LIST];
    int32_t n = 0;
    for (int32_t i = 0; i < pick_count(r->ground_count); i++) {
        target_handle* h = r->ground[i];
        if (!h || h->kind != TARGET_MOBILE) continue;
        drone* d = drone_of_instance(static_cast<object_instance*>(h->object));
        if (d && d->home_task && d->home_task->type == 19) found[n++] = h;
    }
    return n ? found[war_rand() % n] : nullptr;
}

target_handle* war_pick_air_defence_site(const int32_t*, int32_t x, int32_t y, int32_t side) {
    if (!on_map(x, y)) return nullptr;
    gameplay_sector& s = gameplay_sector_grid[x][y];
    // The owner is in the low three bits of the sector's side. A side other than 1 or 2 accepts
    // the sites of any sector, whereas for drones it would read the enemy record.
    if ((side == 1 || side == 2) && (s.side & 7) != side) return nullptr;
    target_handle* found[4];
    int32_t n = 0;
    for (gameplay_object* o : {s.aaa[0], s.aaa[1], s.sam[0], s.sam[1]}) {
        if (!o || !o->ground_handle || target_is_destroyed(o->ground_handle)) continue;
        found[n++] = o->ground_handle;
    }
    return n ? found[war_rand() % n] : nullptr;
}

// Drones come before fixed sites; a site is drawn only when the sector has no such drone.
target_handle* war_pick_air_defence(const int32_t* position, int32_t x, int32_t y, int32_t side) {
    target_handle* h = war_pick_air_defence_drone(position, x, y, side);
    return h ? h : war_pick_air_defence_site(position, x, y, side);
}

// Life cycle.

void war_init() {
    war_allied_used = war_enemy_used = war_allied_peak = war_enemy_peak = 0;
    // Linked machines must draw the same numbers, so they start from a fixed seed; a lone game
    // takes its seed from the library generator.
    if (networked) {
        war_seed = 1;
    } else {
        war_seed = step_pair(lib_random_seed);
    }
    monitor_add("War: allied sectors used......", 3, &war_allied_used);
    monitor_add("War: enemy sectors used.......", 3, &war_enemy_used);
    monitor_add("War: max allied sectors used..", 3, &war_allied_peak);
    monitor_add("War: max enemy sectors used...", 3, &war_enemy_peak);
    // Must come before the radar loops below, which allocate records and write floors into them.
    war_pool_reset();
    radar_handles.clear();
    for (int32_t tx = 0; tx < WAR_SECTORS; tx++) {
        for (int32_t ty = 0; ty < WAR_SECTORS; ty++) {
            int32_t tile = tx * WAR_SECTORS + ty;
            for (gndobj_list* l :
                 {gndobjs_grid ? &gndobjs_grid[tile] : nullptr, dynamic_gndobj_grid[tile]}) {
                if (!l) continue;
                for (int32_t i = 0; i < l->count; i++) {
                    gndobj_entry& e = l->entries[i];
                    if (!e.object || !winfo_is_radar_type(e.object)) continue;
                    int32_t at[3] = {(tx << SECTOR_SHIFT) + e.x * 256,
                                     (ty << SECTOR_SHIFT) + e.y * 256, 0};
                    at[2] = terrain_height(at[0], at[1]);
                    // Handles made here are kept in radar_handles, since several records may point
                    // at one and war_shutdown has to release it exactly once.
                    radar_handles.push_back(target_new_static(&e, at));
                    war_radar_coverage(tx, ty, radar_handles.back());
                }
            }
        }
    }
    for (task* t = task_list; t; t = t->next) {
        for (drone* d = t->first; d; d = d->next) {
            if (!winfo_is_radar_type(d->inst.object) || !d->first_waypoint) continue;
            // The sector is that of the first waypoint, not of the drone's present position. The
            // handle is the drone's own, so it stays out of radar_handles.
            war_radar_coverage(d->first_waypoint->x >> SECTOR_SHIFT,
                               d->first_waypoint->y >> SECTOR_SHIFT, drone_own_target_handle(d));
        }
    }
    // A mark left set would make dronewar_drone_enters turn the drone away, so the marks are
    // cleared before the callbacks start filing.
    for (int i = 0; i < DRONE_POOL_SIZE; i++) drone_pool[i].war_filed_sector = 0;
    mobobj_set_link_callback(war_drone_added);
    mobobj_set_unlink_callback(war_drone_removed);
    cap_init();
}

void war_update() {
    // Many line-of-sight tests in a row, and nothing moves meanwhile.
    mobobj_index_scope indexed;
    drone_war_update();
    gndwar_scan();
    battle_update();
}

void war_shutdown() {
    // The callbacks go first, so that a drone unlinked later is not looked up in records already
    // released.
    mobobj_set_link_callback(nullptr);
    mobobj_set_unlink_callback(nullptr);
    for (int32_t x = 0; x < WAR_SECTORS; x++) {
        for (int32_t y = 0; y < WAR_SECTORS; y++) {
            war_release_sector_record(war_sector_grid[x][y].allied, x, y);
            war_release_sector_record(war_sector_grid[x][y].enemy, x, y);
            // Release takes null, so unused slots need no test, but it leaves the grid pointer for
            // this line to clear.
            war_sector_grid[x][y] = {};
        }
    }
    for (target_handle* h : radar_handles) {
        // The threat code must let go of the handle while it still exists, so this comes before
        // the release. The records pointing at it are gone by now.
        threat_forget_handle(h);
        target_release(h);
    }
    radar_handles.clear();
    for (int i = 0; i < DRONE_POOL_SIZE; i++) drone_pool[i].war_filed_sector = 0;
    war_allied_used = war_enemy_used = 0;
}
// Takes sector indices where war_enemy_radar_at takes world units, and returns the radar even if
// it has been destroyed; war_enemy_radar_down tells that.
target_handle* war_sector_enemy_radar(int32_t x, int32_t y) {
    const sector_record* r = record_of(2, x, y);
    return r ? r->radar : nullptr;
}
