/*
 * Keeps the chosen difficulty and answers questions about it from one row of a table. The setter
 * clamps the level and the getters share one lookup, so a new level counts from the next call on.
 */
#include "game/core/forces.h"

#include <algorithm>
#include <cassert>

int32_t forces_type = 0;

namespace {

// The order must match the columns of forces_table, which these names index.
enum { FIRE_DELAY, DAMAGE, ATTENTION, DECOY, RELOAD, SKILL, HIT_DIVISOR, COLUMNS };

const int32_t forces_table[FORCES_TYPE_MAX - FORCES_TYPE_MIN + 1][COLUMNS] = {
    {1400, 40, 40, 110, 118, 55, 12},  // -2
    {1200, 50, 50, 100, 116, 60, 11},  // -1
    {1000, 60, 55, 90, 114, 65, 10},   // 0
    {900, 65, 60, 75, 112, 70, 9},     // 1
    {800, 70, 65, 60, 110, 75, 8},     // 2
    {600, 75, 70, 50, 108, 80, 7},     // 3
    {400, 80, 75, 40, 106, 85, 6},     // 4
    {500, 85, 80, 35, 104, 90, 5},     // 5
    {200, 90, 90, 30, 102, 95, 4},     // 6
    {0, 100, 100, 25, 100, 100, 3},    // 7
    {0, 105, 110, 20, 90, 110, 2},     // 8
    {0, 110, 120, 15, 80, 120, 1},     // 9
};

int32_t column(int c) {
    // forces_type is a plain global that can be written without the setter, so it is checked again
    // here.
    assert(forces_type >= FORCES_TYPE_MIN && forces_type <= FORCES_TYPE_MAX);
    // A release build still never reads outside the table.
    int32_t type = std::clamp(forces_type, int32_t{FORCES_TYPE_MIN}, int32_t{FORCES_TYPE_MAX});
    // Level 3 reads row 3 - (-2) = 5, whose damage is 75.
    return forces_table[type - FORCES_TYPE_MIN][c];
}

}  // namespace

void forces_set_type(int32_t type) {
    forces_type = std::clamp(type, int32_t{FORCES_TYPE_MIN}, int32_t{FORCES_TYPE_MAX});
}

int32_t forces_fire_delay() {
    return column(FIRE_DELAY);
}
int32_t forces_damage_percent() {
    return column(DAMAGE);
}
int32_t forces_attention_percent() {
    return column(ATTENTION);
}
int32_t forces_decoy_interval() {
    return column(DECOY);
}
int32_t forces_reload_percent() {
    return column(RELOAD);
}
int32_t forces_skill_percent() {
    return column(SKILL);
}
int32_t forces_hit_divisor() {
    return column(HIT_DIVISOR);
}
