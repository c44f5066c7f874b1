// Object instances: placed, drawable copies of 3D objects with their trees of sub-instances.
#pragma once
#include <cstdint>

#include "library/3dvisual/view3d.h"

// INST_MOVED_BY_LISTS: while linked in the mobile lists it moves only through them, so their
// segment index need not check it at each scope.
enum : uint8_t {
    INST_HIDDEN = 1,
    INST_SIDE_MASK = 6,
    INST_MOVED_BY_LISTS = 8,
    INST_ALT_MARKINGS = 16
};

struct object_instance {
    int32_t object;    // object number
    int32_t distance;  // from the camera, chooses the level of detail
    viewpoint* vp;     // world position and orientation
    viewpoint* local;  // offset and turn relative to the parent; null at the top
    uint32_t state;    // selects face-list branches
    object_instance* tile_prev;
    object_instance* tile_next;
    int32_t tile_slot;  // 1 + the index of the tile list holding it; 0 when in none
    object_instance** subs;  // one slot per sub-object entry, null when none
    int32_t sub_count;
    int32_t scale_x, scale_y, scale_z;  // 8.24
    int32_t scaled;
    void* block;        // what inst3d_create allocated for this level
    int32_t user_type;  // 1 drone, 2 weapon round, 0 sub-instance
    void* owner;
    uint8_t flags;
    int32_t index_slot;  // 1 + its entry in the mobile lists' segment index; 0 when none
};

// v x s for an 8.24 scale factor, rounded half up.
inline int32_t inst3d_scale(int32_t v, int32_t s) {
    int64_t p = static_cast<int64_t>(v) * s;
    return static_cast<int32_t>((p >> 24) + ((p >> 23) & 1));
}

// Builds the instance and its sub-instance tree. inst and vp may be null (then allocated).
// Variable sub-object entries take their numbers from variables[0..variable_count) in tree
// order. Returns null after a fatal error.
object_instance* inst3d_create(int32_t object, object_instance* inst, viewpoint* vp,
                               const int32_t* variables, int variable_count);
void inst3d_free(object_instance* inst);
void inst3d_update_tree(object_instance* inst);
void inst3d_set_scale(object_instance* inst, double sx, double sy, double sz);
