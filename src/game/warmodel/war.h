// The war model of a flight: drones filed by war sector and side, the sides' radar floors, the
// ring searches that let drones find each other, target choice and the combat air patrols, the
// battle cells and the firing ground sites, and the drones' weapons, decoys and reactions.
#pragma once
#include <cstdint>

struct drone;
struct task;
struct object_instance;
struct target_handle;
struct weapon_round;
struct gameplay_object;

// One side in one war sector (a tile of 2^22 units).
constexpr int WAR_SECTORS = 64;
constexpr int WAR_LIST = 8;
constexpr int32_t WAR_NOT_COVERED = 0x7fffffff;
// One record per side and war sector: radar coverage can never run the pool out.
constexpr int SECTOR_RECORD_POOL = 2 * WAR_SECTORS * WAR_SECTORS;

struct sector_record {
    uint8_t in_use;
    target_handle* radar;  // the radar whose coverage was written last; 0 none
    int32_t floor[3][3];   // [x third][y third]: lowest height seen, WAR_NOT_COVERED none
    // The counts go on past the eight listed.
    int32_t air_count;
    int32_t ground_count;
    target_handle* air[WAR_LIST];
    target_handle* ground[WAR_LIST];
};

struct war_cell {
    sector_record* allied;
    sector_record* enemy;
};
extern war_cell war_sector_grid[WAR_SECTORS][WAR_SECTORS];
extern sector_record sector_record_pool[SECTOR_RECORD_POOL];
extern int32_t sector_records_used;
// The debug watches: records in use by side and their peaks since war_init.
extern int32_t war_allied_used, war_enemy_used, war_allied_peak, war_enemy_peak;
// Ring searches made since start; the benchmarks read it.
extern int64_t war_ring_searches;

// Life cycle and stepping.
void war_init();
void war_update();
void war_shutdown();

// The war random generator; every machine of a linked game draws the same numbers.
int32_t war_rand();
int32_t war_get_seed();
void war_set_seed(int32_t seed);

// Filing drones by the mobile-object lists' callbacks.
void war_drone_added(object_instance* inst);
void war_drone_removed(object_instance* inst);
void dronewar_drone_enters(drone* d, int32_t x, int32_t y);
void dronewar_drone_leaves(drone* d, int32_t x, int32_t y);

// Records.
sector_record* war_sector_allied_record(int32_t x, int32_t y);
sector_record* war_sector_enemy_record(int32_t x, int32_t y);
void war_sector_ensure_records(int32_t x, int32_t y);
sector_record* war_alloc_sector_record();
void war_release_sector_record(sector_record* r, int32_t x, int32_t y);
void war_pool_reset();
bool sector_record_is_empty(const sector_record* r);

// Searching: a selector looks into one war sector for a side.
using war_selector = target_handle* (*)(const int32_t* position, int32_t x, int32_t y,
                                        int32_t side);
target_handle* war_ring_search(war_selector select, const int32_t* position, int32_t side,
                               int32_t minimum, int32_t maximum);
target_handle* war_find_air_target(const int32_t* position, int32_t side, int32_t minimum,
                                   int32_t maximum);
target_handle* war_find_ground_target(const int32_t* position, int32_t side, int32_t minimum,
                                      int32_t maximum);
target_handle* war_find_air_defence_target(const int32_t* position, int32_t side,
                                           int32_t minimum, int32_t maximum);
target_handle* war_pick_air_entry(const int32_t* position, int32_t x, int32_t y, int32_t side);
target_handle* war_pick_ground_entry(const int32_t* position, int32_t x, int32_t y, int32_t side);
target_handle* war_pick_live_ground_entry(const int32_t* position, int32_t x, int32_t y,
                                          int32_t side);
target_handle* war_pick_air_defence(const int32_t* position, int32_t x, int32_t y, int32_t side);
target_handle* war_pick_air_defence_drone(const int32_t* position, int32_t x, int32_t y,
                                          int32_t side);
target_handle* war_pick_air_defence_site(const int32_t* position, int32_t x, int32_t y,
                                         int32_t side);

// Radar coverage, written once at war_init.
void war_radar_coverage(int32_t tile_x, int32_t tile_y, target_handle* radar);
void war_radar_cover_cell(int32_t side, int32_t cx, int32_t cy, int32_t rx, int32_t ry,
                          int32_t base, target_handle* radar);
int32_t war_allied_radar_floor(int32_t x, int32_t y);
int32_t war_enemy_radar_floor(int32_t x, int32_t y);
target_handle* war_allied_radar_at(int32_t x, int32_t y);
target_handle* war_enemy_radar_at(int32_t x, int32_t y);
int32_t war_allied_radar_down(int32_t x, int32_t y);
int32_t war_enemy_radar_down(int32_t x, int32_t y);
// The radar whose coverage the enemy record of war sector (x, y) holds, null when none.
target_handle* war_sector_enemy_radar(int32_t x, int32_t y);

// Target choice, combat air patrols and the drone war.
constexpr int CAP_SLOTS = 20;
constexpr int CAP_INTRUDERS = 40;
struct cap_record {
    int32_t count;
    target_handle* targets[CAP_SLOTS];
};
struct cap_intruder_list {
    int32_t count;
    target_handle* entries[CAP_INTRUDERS];
};
extern cap_record cap_allied, cap_enemy;
extern cap_intruder_list cap_allied_intruders, cap_enemy_intruders;
extern int32_t cap_scan_time;
extern int32_t designate_message_time;

void drone_war_update();
int32_t drone_war_update_drone(drone* d);
void war_air_acquire_target(drone* d);
void war_update_air_attack_state(drone* d);
// Drops the drone's target, releasing only a handle the drone owns.
void war_clear_target(drone* d);
void war_pick_target_at_waypoint(drone* ship);
void cap_init();
void cap_scan_intruders();
target_handle* cap_pick_intruder(drone* d, cap_record* record, cap_intruder_list* list);
void cap_get_target(drone* d);
void dtarget_ground_antiair(drone* d);
void dtarget_artillery(drone* d);
void atarget_reset();
// The distance from a target to the drone's route about its current waypoint.
int32_t war_route_distance(const drone* d, const target_handle* target);
// Both signs of the way to the target opposite to the drone's forward axis.
bool war_target_to_rear(const drone* d, const target_handle* target);

// Battle cells and firing ground sites.
constexpr int BATTLE_CELLS = 5;
struct battle_half {
    int32_t replan_time;
    int32_t strength_base;
    task* owner;
    battle_half* opponent;
};
struct battle_cell {
    int32_t in_use;
    battle_half allied;
    battle_half enemy;
};
extern battle_cell battle_cells[BATTLE_CELLS];
enum : int32_t { BATTLE_ATTACK = 0, BATTLE_RETREAT = 1 };

void battle_setup();
void battle_update();
int32_t battle_strength(const battle_half& h);
void battle_group_move(task* t, int32_t mode);
void battle_retarget(drone* d);
drone* war_random_task_member(task* t);
void gndwar_scan();
void gndwar_acquire(gameplay_object* o, int32_t weapon);
void gndwar_fire(gameplay_object* o, int32_t weapon);

// Loadouts.
void drone_weapons_init(drone* d);
void drone_load_weapons(drone* d);
void user_loadout_default();
void dweapons_reset();
void dweapons_reload_user();

// Choice and firing.
int32_t drone_choose_weapon(drone* d);
bool drone_may_fire(drone* d, int32_t weapon);
int32_t drone_fire_at_target(drone* d);
int32_t drone_rounds_left(drone* d);
int32_t drone_use_round(drone* d);
int32_t drone_next_fire_time(drone* d);
void drone_set_next_fire_time(drone* d, int32_t time);
int32_t drone_weapon_max_range(drone* d);
int32_t drone_weapon_min_range(drone* d);
int32_t drone_drop_laser_bomb(drone* d);

// Decoys, warnings and reactions.
bool drone_chaff_active(const drone* d);
bool drone_flare_active(const drone* d);
int32_t drone_try_chaff(drone* d, weapon_round* missile);
int32_t drone_try_flare(drone* d, weapon_round* missile);
void drone_drop_chaff(drone* d);
void drone_drop_flare(drone* d);
void drone_weapon_removed(drone* d, weapon_round* r);
void drone_missile_warning(drone* d, weapon_round* r);
void drone_fired_upon(drone* victim, target_handle* attacker);
// The player's weapons tell their victim through this name.
void drone_acquire_target_user(drone* victim, target_handle* attacker);
void drone_warn_threats(drone* victim, target_handle* attacker);
void drone_acquire_target(drone* d, target_handle* attacker);
// Marks the drone dead once: unfiled, hidden, counted off its task, stopped.
void drone_destroyed(drone* d);
target_handle* drone_target(drone* d);
