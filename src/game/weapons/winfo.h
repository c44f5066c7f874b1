// Weapon-type and object-type tables, built once at start-up.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

enum : int32_t {
    WCLASS_NONE = 0,
    WCLASS_STRAIGHT = 1,
    WCLASS_GUIDED = 2,
    WCLASS_NO_FLIGHT = 3,
    WCLASS_DECOY = 4,
    WCLASS_BOMB = 5,
    WCLASS_DISPENSER = 6
};
enum : int32_t { GUIDE_NONE = 0, GUIDE_LASER = 1, GUIDE_RADAR = 2, GUIDE_INFRARED = 3 };
enum : uint8_t { WFLAG_BURST = 1, WFLAG_SALVO = 2, WFLAG_BORESIGHT = 4 };

constexpr int WEAPON_TYPES = 109;
constexpr int WEAPON_NAMES = 108;
constexpr int WINFO_OBJECTS = 1216;  // object numbers 0..1215

struct weapon_info {
    int32_t wclass;
    int32_t guidance;
    uint8_t flags;
    uint8_t armour_pierce;
    uint8_t burst_length;
    uint8_t kind;
    uint8_t damage;
    uint8_t decoy_odds;
    int32_t thrust;
    int32_t burn_time;
    int32_t burst_pause;
    int32_t guide_distance;
    int32_t blast_radius;
    binary_angle min_elevation, max_elevation, half_arc;
    int32_t penetration;
    int32_t min_range, max_range;
    int32_t min_speed;
    int32_t max_speed;
    int32_t launch_speed;
    int32_t object;
    int32_t reload;
    int32_t lat_accel;
    // Seeker cone for guided types; fall speed for decoys; scatter radius for class 3.
    int32_t cone;
    double drag;
    int32_t round_mass, store_mass;
    int32_t pod_object, pod_entries;
    int32_t per_store;
    int32_t var_object, var_count;
    float weight;
    int32_t flame;
};

struct pylon_type {
    int32_t object;     // 0: no pylon object
    int32_t positions;  // store positions on the pylon
};
struct pod_type {
    int32_t object;
    int32_t value;  // rows 4 and 5: fuel capacity
};

extern weapon_info weapon_table[WEAPON_TYPES];
extern const char* weapon_names[WEAPON_NAMES];
extern pylon_type pylon_types[8];
extern pod_type pod_types[6];

// Game data words of a 3D object definition that the patch table fills.
enum : int {
    OBJ_GAME_RADAR_SIGNATURE = 0,
    OBJ_GAME_THREAT_RANGE = 1,
    OBJ_GAME_ARMOUR = 2,
    OBJ_GAME_STRENGTH = 3,
    OBJ_GAME_RADAR_CATEGORY = 4,
    // The armoured flag. Bit 1 of the flag word already means "receives shadows", so it
    // has a word of its own.
    OBJ_GAME_ARMOURED = 5
};

void winfo_init();
void winfo_init_pylon_types();
void winfo_init_pod_types();
// A fatal error naming the number when an object that the weapon, pylon and pod tables or the
// rounds' stages name is not in the loaded object file, so that a damaged file fails at the
// world's set-up and not at the first launch. Nothing without an object file.
void winfo_check_objects();
void winfo_copy_weapon(int32_t from, int32_t to);
const char* winfo_object_name(int32_t object);
int32_t winfo_object_category(int32_t object);
bool winfo_is_radar_type(int32_t object);
int32_t winfo_radar_param(int32_t object);
int32_t winfo_radar_range(int32_t object);
// Over the weapon types on the player's stations: the largest maximum and smallest minimum range.
int32_t winfo_max_loaded_range();
int32_t winfo_min_loaded_range();
