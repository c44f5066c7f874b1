// The drone-type table (class, movement mode, markings and loadout of every object type) and
// the formation templates.
#pragma once
#include <cstdint>

constexpr int DRONE_TYPES = 1217;
constexpr int FORMATIONS = 162;
constexpr int32_t UNLIMITED_ROUNDS = 0x7fffffff;

struct drone_type_entry {
    int32_t flags;  // bit 1: alternate markings on the enemy side
    int32_t drone_class;
    int32_t movement_mode;  // 0 transport, 1 attack, 2 fighter, 3 helicopter, 4 none
    int32_t ship_kind;      // 0..5 for ships, 6 otherwise
    int32_t weapons[5];
    int32_t rounds[5];
    int32_t primary;
};

struct formation_entry {
    int32_t dx, dy, dz;  // from the leader's start, in the leader's frame
    int32_t type;
};
struct formation {
    int32_t count;  // entry 0 is the leader itself
    formation_entry entries[16];
};

extern drone_type_entry drone_type_table[DRONE_TYPES];
extern formation formation_table[FORMATIONS];
extern const char* const formation_names[FORMATIONS];

void drone_types_init();
// In line: the war asks for a drone's weapons several times a decision.
inline bool drone_type_valid(int32_t type) {
    return type >= 0 && type < DRONE_TYPES;
}
inline int32_t drone_type_weapon(int32_t type, int32_t slot) {
    if (!drone_type_valid(type) || slot < 0 || slot > 4) return 0;
    return drone_type_table[type].weapons[slot];
}
int32_t drone_type_class(int32_t type);
int32_t drone_type_movement_mode(int32_t type);
int32_t drone_type_ship_kind(int32_t type);
int32_t drone_type_weapon_count(int32_t type, int32_t slot);
int32_t drone_type_primary_weapon(int32_t type);
int32_t drone_type_side_flag(int32_t type, int32_t side);
// The same in a given war zone.
int32_t drone_type_side_flag_in(int32_t type, int32_t side, int32_t zone);
void drone_type_set_weapons(int32_t type, const int32_t weapons[5]);
void drone_type_set_counts(int32_t type, const int32_t counts[5]);
void drone_type_copy_loadout(int32_t from, int32_t to);
void drone_type_copy_behaviour(int32_t from, int32_t to);
