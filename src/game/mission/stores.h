// The player's stores plan: the eleven payload hardpoints and the 26 payload weapons, read from
// "menuscrn\pylon.dat" and "menuscrn\wpn.dat", the loadout that missions set on them, and its
// hand-over to the aircraft's stations at every flight start.
#pragma once
#include <cstdint>

constexpr int32_t PYLON_COUNT = 11;
constexpr int32_t PAYLOAD_WEAPONS = 26;
constexpr int32_t PAYLOAD_NONE = 26;  // the weapon of an empty hardpoint
constexpr int32_t PAYLOAD_MAX_STORES = 6;
constexpr int32_t PAYLOAD_TEXT_MAX = 39;
// The aircraft's own weight, in the payload weapons' unit (lb).
constexpr int32_t PAYLOAD_AIRCRAFT_WEIGHT = 25992;

struct payload_hardpoint {
    int32_t weapon;      // payload weapon id 0..25, or PAYLOAD_NONE
    int32_t max_stores;  // store pictures the screen may place, 0..6
    int32_t quantity;
    int32_t x, y;                      // screen position of the store group
    int32_t mirror;                    // hardpoint id 1..11 of the mirror, 0 none
    int32_t allowed[PAYLOAD_WEAPONS];  // the most of each weapon it takes, 0 not allowed
    int32_t weight_limit;
    int32_t actual_weight;  // the loaded weapon's weight times the quantity
    int32_t salvo_size;
};

struct payload_weapon {
    int32_t weight;
    char line1[21];                    // the first 20 characters of the description
    char line2[PAYLOAD_TEXT_MAX + 1];  // the rest, empty when it fits one line
    char short_desc[PAYLOAD_TEXT_MAX + 1];
    int32_t salvo_id;
    int32_t reserved;
};

extern payload_hardpoint pylon_table[PYLON_COUNT];
extern payload_weapon payload_weapons[PAYLOAD_WEAPONS];
// For a load of n stores (1..6), list n - 1 holds n codes 0..8 on a 3 x 3 grid.
extern int32_t multi_store_positions[PAYLOAD_MAX_STORES][PAYLOAD_MAX_STORES];

// Start-up reads both files (pylon first); any fault in them is fatal, naming the file.
void pylon_data_load();
void wpn_data_load();
// The same readers over bytes in memory; name is the file named in the fatal messages.
void pylon_data_parse(const char* name, const char* text, int32_t size);
void wpn_data_parse(const char* name, const char* text, int32_t size);

// A weapon the hardpoint does not allow becomes none; a count above its allowed count for the
// weapon becomes 0. Out-of-range hardpoints are ignored. Both keep the actual weight.
void pylon_set_weapon(int32_t hardpoint, int32_t weapon);
void pylon_set_count(int32_t hardpoint, int32_t count, int32_t weapon);
int32_t pylon_weapon(int32_t hardpoint);
int32_t pylon_count(int32_t hardpoint);
int32_t payload_total_weight();

// Turns the plan into the aircraft's stations, pods and stores weight (every flight start).
void payload_apply_loadout();
