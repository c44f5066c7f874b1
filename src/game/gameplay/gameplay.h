// The gameplay map: sectors owned by the sides, the gameplay objects placed in them, the
// front line, and the dynamic ground objects that stand for the sites.
#pragma once
#include <cstdint>

struct gndobj_entry;
struct gndobj_list;
struct target_handle;
struct waypoint;

enum gameplay_kind : int32_t {
    GP_AAA = 1,
    GP_SAM = 2,
    GP_TANKS = 3,
    GP_APC = 4,
    GP_RECON = 5,
    GP_LASER = 6,
    GP_KEEP = 7,
    GP_EXTRA = 8,
};
constexpr int GAMEPLAY_SECTORS = 64;
constexpr int GAMEPLAY_OBJECTS = 2000;
// The object definition's game word that makes its static ground objects take their sector's
// side.
constexpr int OBJ_GAME_TAKES_SIDE = 6;

struct gameplay_object {
    int32_t kind;  // 0: free
    int32_t x, y, z;
    int32_t heading;
    int32_t next_fire;
    int32_t shots;
    target_handle* ground_handle;
    target_handle* target;
};

struct gameplay_sector {
    int32_t side;  // 1 allied, 2 enemy, 3 no side
    gameplay_object* aaa[2];
    gameplay_object* sam[2];
    gameplay_object* tanks[4];
    gameplay_object* apc[4];
    gameplay_object* recon[1];
    gameplay_object* laser[2];
    gameplay_object* keep[4];
    gameplay_object* extra[4];
};

extern gameplay_sector gameplay_sector_grid[GAMEPLAY_SECTORS][GAMEPLAY_SECTORS];
extern gameplay_object gameplay_object_table[GAMEPLAY_OBJECTS];
extern uint8_t front_distance_map[GAMEPLAY_SECTORS][GAMEPLAY_SECTORS];
extern gndobj_list* dynamic_gndobj_grid[GAMEPLAY_SECTORS * GAMEPLAY_SECTORS];
extern int32_t dynamic_capacity[GAMEPLAY_SECTORS * GAMEPLAY_SECTORS];

// The slots of a kind in a sector and their number; null for a kind outside 1..8.
gameplay_object** gameplay_kind_slots(gameplay_sector& s, int32_t kind, int32_t* count);

void gameplay_init_sectors();
int32_t gameplay_sector_side(int32_t x, int32_t y);
void gameplay_set_sector_side(int32_t side, int32_t x, int32_t y);
void gameplay_build_front_map();
int32_t gameplay_front_distance(int32_t x, int32_t y);
void gameplay_add_object(int32_t kind, int32_t x, int32_t y);
void gameplay_remove_object(int32_t kind, int32_t x, int32_t y);
void gameplay_clear_sector_kind(int32_t kind, int32_t x, int32_t y);
void gameplay_spawn_ground_objects();
void gameplay_link_objects();
int32_t gameplay_kind1_object_type(int32_t side);
int32_t gameplay_kind2_object_type(int32_t side);
int32_t gameplay_kind3_object_type(int32_t side);
int32_t gameplay_kind4_object_type(int32_t side);
void gameplay_mark_object_sides();
void gameplay_swap_sides();
bool gameplay_point_near_home(int32_t x, int32_t y, const waypoint* w);
void dynamic_clear();
gndobj_entry* dynamic_spawn(int32_t x, int32_t y, int32_t type, int32_t heading, int32_t side);
gndobj_entry* dynamic_find_at(const int32_t* position);
gndobj_entry* gameplay_nearest_ground_object(int32_t x, int32_t y);
int32_t gameplay_objects_used();
