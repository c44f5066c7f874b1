// Stand-in until the planner is built: the Map Screen, black, with its bottom bar.
#include "game/menus/maps.h"

#include <cstdio>

#include "game/menus/objects.h"
#include "game/weapons/weapons.h"
#include "library/config/prefs.h"
#include "library/debug/debug.h"

ui_object* map_screen = nullptr;

void mapscrn_create() {
    map_screen = menus_screen("Map Screen", "");
    weapons_loadout = payload_apply_loadout;
    menus_bottom_bar(map_screen, "mp_");
}

void mapkey_set_sides(int32_t on) {
    prefs_set_int("Sides", on);
}

namespace {
// Payload hardpoint 0..10 to aircraft station (-1: none) and to pod slot (-1: none).
constexpr int32_t PAYLOAD_STATION[11] = {7, 5, 3, 1, -1, 8, 6, 4, 2, -1, 0};
constexpr int32_t PAYLOAD_SLOT[11] = {-1, -1, 3, 5, 1, -1, -1, 4, 6, 2, 0};
// Payload weapon ids 0..19 to weapon types; ids 20..25 to sensor types (-1: none).
constexpr int32_t PAYLOAD_WEAPON[20] = {22, 23, 24, 25, 26, 27, 28, 29, 41, 30,
                                        33, 36, 31, 34, 37, 32, 35, 38, 39, 40};
constexpr int32_t PAYLOAD_SENSOR[6] = {1, -1, 2, 3, 4, 5};
constexpr int32_t PAYLOAD_NONE = 26;

struct payload_entry {
    int32_t weapon, quantity;
};
// The quick-start load of hardpoints 5..10 (their mirrors follow): AIM-9L on the wingtips,
// AMRAAM outboard, rocket pods, three MK-82 on each inner rack and the centre-line tank.
constexpr payload_entry QUICK_LOAD[6] = {{1, 1}, {2, 1}, {9, 3}, {3, 1}, {PAYLOAD_NONE, 0},
                                         {24, 1}};

void refuse(int32_t p, const char* why) {
    std::fprintf(stderr, "Loadout: payload hardpoint %d refused: %s\n", p, why);
}

int32_t pylon_for(int32_t p, int32_t w, int32_t q) {
    if (q == 1) {
        if ((w == 1 || w == 2) && p == 5) return 0;
        return w == 1 ? 1 : w == 2 ? 2 : 4;
    }
    return q <= 3 ? (w == 5 || w == 6 ? 7 : 5) : 6;
}
}  // namespace

void payload_apply_loadout() {
    int32_t weight = 0;
    for (int32_t p = 5; p <= 10; p++) {
        const payload_entry& e = QUICK_LOAD[p - 5];
        if (e.weapon >= 0 && e.weapon < 20 && e.quantity > 0)
            weight += 2 * e.quantity *
                      static_cast<int32_t>(weapon_table[PAYLOAD_WEAPON[e.weapon]].weight);
    }
    weapons_set_stores_weight(weight);
    wpn_set_hardpoint(9, 0);
    wpn_set_weapon(9, 21, 1, 1);
    for (int32_t p = 5; p <= 10; p++) {
        int32_t w = QUICK_LOAD[p - 5].weapon, q = QUICK_LOAD[p - 5].quantity;
        if (w == PAYLOAD_NONE || q <= 0) continue;
        if (w < 0 || w > 25) {
            refuse(p, "no such weapon id");
            continue;
        }
        if (w >= 20) {
            if (PAYLOAD_SLOT[p] < 0 || PAYLOAD_SENSOR[w - 20] < 0) {
                refuse(p, "no such pod or slot");
                continue;
            }
            wpn_set_sensor(PAYLOAD_SLOT[p], PAYLOAD_SENSOR[w - 20]);
            continue;
        }
        int32_t h = PAYLOAD_STATION[p];
        if (h < 0) {
            refuse(p, "the hardpoint carries pods only");
            continue;
        }
        if (q > 6) {
            fatal_error("Error - Illegal number of weapons on pylon : %d", "payload", __LINE__, p);
            return;
        }
        if (q > 1) wpn_set_hardpoint_sub(h, 4);
        wpn_set_hardpoint(h, pylon_for(p, w, q));
        wpn_set_weapon(h, PAYLOAD_WEAPON[w], 2, q);
    }
}
