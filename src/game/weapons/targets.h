// Target handles: what a round, a sensor or the player aims at, and the questions asked of it.
#pragma once
#include <cstdint>

struct gndobj_entry;
struct object_instance;

enum : int32_t { TARGET_NONE = 0, TARGET_STATIC = 1, TARGET_MOBILE = 2, TARGET_POINT = 3 };
enum : int32_t { DOMAIN_UNKNOWN = 0, DOMAIN_SURFACE = 1, DOMAIN_AIR = 2 };
constexpr int TARGET_POOL_SIZE = 6048;

struct target_handle {
    int32_t x, y, z;
    int32_t kind;
    int32_t domain;  // cached by target_get_domain
    void* object;    // kind 1 gndobj_entry, kind 2 object_instance
    // The designated target's offset from the aircraft, kept by the targeting code.
    int32_t offset[3];
    // Kind 2: the drone's or round's generation when the handle was made; once the object
    // is removed the two differ and the handle answers as destroyed.
    uint32_t generation;
};

extern target_handle target_pool[TARGET_POOL_SIZE];
extern int32_t target_live_count;
extern int32_t target_hint;

target_handle* target_alloc();
target_handle* target_new_static(gndobj_entry* entry, const int32_t* position);
target_handle* target_new_point(const int32_t* position);
target_handle* target_new_mobile(object_instance* inst);
// Points a handle kept inside a record (a drone's own, a decoy's) at a mobile object now.
void target_set_mobile(target_handle* h, object_instance* inst);
// A kind-2 handle whose drone or round has been removed since the handle was made.
bool target_object_gone(const target_handle* h);
void target_release(target_handle* h);
void target_clear(target_handle* h);
void targets_clear_pool();
// Start of a flight: the pool empty and its search from the first slot.
void targets_reset();

int target_get_position(const target_handle* h, int32_t* x, int32_t* y, int32_t* z);
const int32_t* target_get_position_ptr(const target_handle* h);
int target_get_direction(const target_handle* h, int32_t* out);
int32_t target_get_object_type(const target_handle* h);
int32_t target_get_speed(const target_handle* h);
bool target_is_destroyed(const target_handle* h);
int32_t target_get_side(const target_handle* h);
int32_t target_get_damage(const target_handle* h);
bool target_is_radar_platform(const target_handle* h);
int32_t target_get_domain(target_handle* h);
bool target_is_laser_designated(const target_handle* h);
bool target_chaff_active(const target_handle* h);
bool target_flare_active(const target_handle* h);
bool target_equal(const target_handle* a, const target_handle* b);
const char* target_get_name(const target_handle* h, int long_name);
bool target_near_sector(const target_handle* h, const int32_t* point, int32_t distance);
bool target_line_of_sight(const target_handle* a, const target_handle* b);
// Segment tests made by target_segment_clear since start; the benchmarks read it.
extern int64_t target_segment_tests;
bool target_segment_clear(const int32_t* a, const int32_t* b, const target_handle* ha,
                          const target_handle* hb);
void target_drone_waypoint_state(const target_handle* h);
