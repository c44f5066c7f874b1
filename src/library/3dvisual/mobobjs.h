// Mobile-object tile lists: drones, aircraft and weapon rounds filed by the tile they are in,
// collected for the frame and found by point, segment and area.
#pragma once
#include <cstdint>

struct display_entry;
struct object_instance;
struct viewpoint;

constexpr int MOBOBJ_TILES = 64;
// Heads of the 64 x 64 lists, [tile x][tile y]; the newest instance first.
extern object_instance* mobobj_tiles[MOBOBJ_TILES][MOBOBJ_TILES];

using mobobj_callback = void (*)(object_instance* inst);

// Empties every list, ends a search and clears the callbacks (every world set-up).
void mobobj_reset();
// Clears the callbacks and ends a search; the lists are kept.
void mobobj_clear_callbacks();
void mobobj_set_link_callback(mobobj_callback fn);
void mobobj_set_unlink_callback(mobobj_callback fn);

// Files the instance in the list of the tile of its position; nothing outside the world.
void mobobj_link(object_instance* inst);
// Takes the instance out of the list it is filed in; nothing when it is in none.
void mobobj_unlink(object_instance* inst);
// The only ways to move a linked instance: relinked when its tile changes.
void mobobj_move_by(object_instance* inst, int32_t dx, int32_t dy, int32_t dz);
void mobobj_move_to(object_instance* inst, int32_t x, int32_t y, int32_t z);
// A linked instance whose position was set in place is filed again where it now is: relinked
// when it has left its tile.
void mobobj_refile(object_instance* inst);

// Files the instances of the frame pipeline's current tile, with their shadows.
void mobobj_collect_tile();
void mobobj_draw(const display_entry* e);

// Points are three int32 world coordinates; the excluded instances may be null.
object_instance* mobobj_near_point(const int32_t* point, const object_instance* exclude_a,
                                   const object_instance* exclude_b);
// The nearest collidable instance within its radius of the segment, among those filed in the
// tiles the segment's box covers; on equal distances the first in tile and list order.
object_instance* mobobj_segment_hit(const int32_t* a, const int32_t* b,
                                    const object_instance* exclude_a,
                                    const object_instance* exclude_b);
// The same answer found by walking the tile lists whole, index or not.
object_instance* mobobj_segment_hit_lists(const int32_t* a, const int32_t* b,
                                          const object_instance* exclude_a,
                                          const object_instance* exclude_b);
// A finer index of the linked instances (1024-ft cells) for many segment tests in a row, such as
// a step of the weapon rounds. Built by mobobj_index_prepare (a flight's set-up) or at the first
// test of the first scope, then kept up by link, unlink and move, and checked against the
// instances at the first test after begin or after mobobj_index_dirty. While it is on, a linked instance moves only through mobobj_move_to or
// mobobj_move_by, and whoever changes a linked instance's object calls mobobj_index_dirty.
// Builds with assertions check every answer against the lists.
void mobobj_index_prepare();
void mobobj_index_begin();
void mobobj_index_end();
void mobobj_index_dirty();
// While resting the index is kept up but the segment tests walk the lists: for code that
// moves and changes objects at will and tests segments in between. Answers the previous state.
bool mobobj_index_rest(bool resting);
bool mobobj_index_on();
// True when the index is off or not yet used in this scope, or every linked instance is filed in
// it where and as it now is.
bool mobobj_index_consistent();
// The index on for a scope, unless it is on already.
struct mobobj_index_scope {
    bool owner;
    explicit mobobj_index_scope(bool wanted = true) : owner(wanted && !mobobj_index_on()) {
        if (owner) mobobj_index_begin();
    }
    ~mobobj_index_scope() {
        if (owner) mobobj_index_end();
    }
    mobobj_index_scope(const mobobj_index_scope&) = delete;
    mobobj_index_scope& operator=(const mobobj_index_scope&) = delete;
};
// Started with resume 0, continued with 1 until it answers null. The next instance is held by
// the search itself, so the caller may unlink or free what it was given before continuing.
object_instance* mobobj_search(const int32_t* centre, int32_t radius, int resume);

// The instance or its first sub-instance whose box strictly holds the point, or null.
object_instance* object_point_in_bounds(object_instance* inst, const int32_t* point);
// 1 when the instance's own box holds the point, bounds included.
int object_point_in_box(const object_instance* inst, const int32_t* point);

// Where the shadow of a point falls: (x, y) on the plane at height z, the drop h above it.
struct shadow_point {
    int32_t x, y, z;
    int32_t h;
};
// The plane under vp: the ground below, or the cloud top when the camera is on the layer;
// never higher than 256 units under vp, never below 0.
shadow_point shadow_plane(const viewpoint& vp, bool on_cloud_top);
// The horizontal displacement of a drop along one of the sun's shadow slopes, rounded.
int32_t shadow_slide(int64_t drop, int32_t slope);
