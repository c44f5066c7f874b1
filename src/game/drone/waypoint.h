// Routes: the waypoint pool, the planner's selection and letters, and the leg recalculation.
#pragma once
#include <cstdint>

struct drone;
struct waypoint;

// Shared by the routes of all drones: enough for 78 full ones of 39, with 30 slots over.
constexpr int WAYPOINT_POOL_SIZE = 3072;
// Checked by waypoint_add and waypoint_insert_after before they take a slot.
constexpr int WAYPOINT_ROUTE_MAX = 39;
// Sizes the name table and is the first code out of range when letters are chosen.
constexpr int WAYPOINT_TYPES = 18;
constexpr int TARGET_CLASSES = 17;
// The target radius that a 0 in a waypoint stands for.
constexpr int32_t WAYPOINT_DEFAULT_RADIUS = 2520000;

// Codes 5 and 9 to 14 have no enumerator, though waypoint_type_names has entries for them.
enum waypoint_type_code : int32_t {
    WP_NOT_USED = 0,
    WP_DEPARTURE = 1,
    WP_TURNING = 2,
    WP_CAP_START = 3,
    WP_TARGET = 4,
    WP_RECON = 6,
    WP_LANDING = 7,
    WP_APPROACH = 8,
    WP_DEPLOY = 15,
    WP_CAP_END = 16,
    WP_MINE_LAY = 17,
};

extern waypoint waypoint_pool[WAYPOINT_POOL_SIZE];
extern int32_t waypoint_in_use[WAYPOINT_POOL_SIZE];
extern waypoint* selected_waypoint;
extern const char* const waypoint_type_names[WAYPOINT_TYPES];
extern const char* const target_class_names[TARGET_CLASSES];

// Null when the route already holds 39 waypoints: nothing changes then.
waypoint* waypoint_add(drone* d);
// Returns null under the same limit, and also for a null or ownerless waypoint.
waypoint* waypoint_insert_after(waypoint* w);
void waypoint_delete(waypoint* w);
void waypoint_select(waypoint* w);
waypoint* waypoint_selected();
void waypoint_select_index(int32_t n);
// Searches just the route of the selected waypoint; null when nothing is selected.
waypoint* waypoint_find_letter(uint8_t letter);
waypoint* waypoint_pick(int32_t sx, int32_t sy);
waypoint* waypoint_find_type(waypoint* w, int32_t type);
// Distance is written only on success and may be null.
waypoint* waypoint_find_nearest_of_type(waypoint* w, int32_t type, int32_t range,
                                        int32_t* distance);
int32_t waypoint_recalc_all();
// Returns 0 when no waypoint with an owner is selected, else 1.
int32_t waypoint_recalc_selected();
void waypoint_reletter();
int32_t waypoint_pool_used();

int32_t waypoint_type(const waypoint* w);
int32_t waypoint_x(const waypoint* w);
int32_t waypoint_y(const waypoint* w);
int32_t waypoint_z(const waypoint* w);
int32_t waypoint_speed(const waypoint* w);
int32_t waypoint_wait(const waypoint* w);
int32_t waypoint_target_radius(const waypoint* w);
// Points into the waypoint itself, so it is good only while that waypoint stays allocated.
const int32_t* waypoint_target_classes(const waypoint* w);
waypoint* waypoint_next(waypoint* w);
waypoint* waypoint_prev(waypoint* w);
waypoint* waypoint_first(waypoint* w);

void waypoint_set_type(waypoint* w, int32_t type);
void waypoint_set_position(waypoint* w, int32_t x, int32_t y, int32_t z);
void waypoint_set_x(waypoint* w, int32_t x);
void waypoint_set_y(waypoint* w, int32_t y);
void waypoint_set_altitude(waypoint* w, int32_t z);
void waypoint_set_speed(waypoint* w, int32_t speed);
void waypoint_set_target_value(waypoint* w, int32_t n, int32_t value);
void waypoint_set_target_radius(waypoint* w, int32_t radius);
