// The player's stores: stations, pods and tanks, the rounds left, the selection and master
// mode, the station and jettison keys; and firing: the fire key, flares, chaff, the recon photo.
#pragma once
#include <cstdint>

#include "game/weapons/winfo.h"
#include "library/3dvisual/view3d.h"

struct weapon_round;

constexpr int STATION_COUNT = 10;
constexpr int POD_SLOT_COUNT = 7;
constexpr int STATION_GUN = 9;
constexpr int32_t WEAPON_FLARE = 7, WEAPON_CHAFF = 8, WEAPON_GUN = 21, WEAPON_GUN_POD = 22;
enum : int32_t {
    SENSOR_ECM = 1,
    SENSOR_TARGETING = 2,
    SENSOR_CENTRE_TANK = 4,
    SENSOR_WING_TANKS = 5
};

// One position on a station's rack.
struct store_slot {
    int32_t weapon_type;
    int32_t count;
};

struct hardpoint {
    int32_t pylon_type;
    int32_t adapter_type;
    int32_t weapon_type;  // 0: empty
    store_slot* slots;    // owned, one per position of the pylon type; null until a pylon is set
    int32_t current;      // the position that fires next
    int32_t ripple;       // rounds one press releases
    int32_t loaded;       // positions the loadout filled
};

struct sensor_slot {
    int32_t sensor_type;  // 0 none, 1 ECM, 2 targeting pod, 3 a third pod, 4 and 5 fuel tanks
    int32_t pylon_type;
};

struct stores_block {
    int32_t rounds_left[WEAPON_TYPES];  // the flares are type 7's, the chaff type 8's
    int32_t station[WEAPON_TYPES];      // the station that fires the type next, -1 none
    int32_t next_fire[WEAPON_TYPES];    // global_time ticks
    int32_t mirror[STATION_COUNT];
    int32_t air_mode;  // 1 air, 0 ground
    int32_t weapons_armed;
    int32_t chaff_request, flare_request;
};

extern hardpoint hardpoints[STATION_COUNT];
extern sensor_slot sensor_slots[POD_SLOT_COUNT];
extern stores_block player_stores;
extern int32_t selected_weapon;   // 0: none
extern int32_t selected_station;  // -1: none
// Set when a new station is selected; the fire key does nothing until Space is released.
extern int32_t selection_latch;
// The gun marks of this step and of the last (the internal gun fired; any gun round fired).
extern int32_t gun_fire_flag, gun_sound_flag, gun_fire_prev, gun_sound_prev;
// The loadout applied at every stores reset: the payload screen's (set when the planner is
// built), or a test's own; null loads nothing.
extern void (*weapons_loadout)();

// Flight start and loadout.
void weapons_flight_reset();
void weapons_reset_stores();
void weapons_compute_stores();
void wpn_set_hardpoint(int32_t station, int32_t pylon_type);
void wpn_set_hardpoint_sub(int32_t station, int32_t pylon_type);
void wpn_set_pod(int32_t slot, int32_t pylon_type);
// False when the type cannot be fired from this aircraft: the station is left empty.
bool wpn_set_weapon(int32_t station, int32_t weapon_type, int32_t ripple, int32_t loaded);
void wpn_set_sensor(int32_t slot, int32_t sensor_type);
void weapons_set_stores_weight(int32_t weight);
float weapons_get_stores_weight();
// The fuel the fitted external tanks hold when full: the centre-line tank, and the wing pair.
double weapons_tank_capacity();
void wpn_recount_stores();

// Keys.
void weapons_bind_keys();
int32_t weapons_station_key(int32_t code);
int32_t wpn_ripple_more(int32_t code);
int32_t wpn_ripple_less(int32_t code);
int32_t wpn_toggle_master_mode(int32_t code);
int32_t wpn_jettison_tanks(int32_t code);
int32_t wpn_jettison_stores(int32_t code);
int32_t wpn_jettison_all(int32_t code);
int32_t wpn_jettison_type(int32_t weapon_type);
void weapons_clear_select_latch();

// Queries.
bool wpn_can_fire_now(int32_t weapon_type);
bool wpn_is_mode_weapon(int32_t weapon_type);
bool wpn_match_station(int32_t filter, int32_t station);
int32_t weapons_station_store(int32_t station, int32_t position);
int32_t wpn_station_total(int32_t station);
int32_t wpn_station_positions(int32_t station);
// The ripple of the station that fires the type next, 0 when none does.
int32_t wpn_type_ripple(int32_t weapon_type);
int32_t wpn_get_selected_count();
bool wpn_ecm_pod_fitted();
bool wpn_targeting_pod_fitted();
bool weapons_select_next_station(int32_t filter);

// Firing. The round launched last (null when none).
extern weapon_round* weapons_last_round;
// A round of the player's made later than its release (lock-step play): the weapon camera
// follows it as it follows a round launched at once.
void wpn_own_round_launched(weapon_round* r);
int32_t weapons_release_key(int32_t code);
int32_t wpn_release_flare(int32_t code);
int32_t wpn_release_chaff(int32_t code);
int32_t wpn_recon_photo(int32_t code);
void wpn_count_recon_objects();
// The recon targets of the mission and the ids photographed so far.
constexpr int RECON_LIST_SIZE = 64;
extern int32_t recon_total;
extern int32_t recon_photographed[RECON_LIST_SIZE];
extern int32_t recon_count;
void weapons_decoy_check();
void weapons_update_frame();
viewpoint wpn_get_launch_viewpoint(int32_t weapon_type);
viewpoint wpn_get_sensor_viewpoint(int32_t slot);
void wpn_untrack_round(weapon_round* r);
// Shared by the fire key and the jettison keys: the launch value of a type's class.
int32_t wpn_launch_word(int32_t type);
// The station's own launch viewpoint at its current position.
viewpoint wpn_station_viewpoint(int32_t station);
// What the fire key asks of the release computer. Tests answer in its place.
struct weapons_computer_calls {
    double (*time_to_release)(int32_t* ticks);
    double (*time_to_release_b)(int32_t* ticks);
    double (*toss_time_to_release)(int32_t* ticks);
    int32_t (*release_cue)();
    bool (*gun_solution)();
};
extern weapons_computer_calls weapons_computer;
void weapons_computer_use_default();

// Shared by the stores and the fire key.
void weapons_take_stores_weight(float w);
void weapons_restation_after_release();
