// Weapon-type and object-type tables, built once at start-up.
//
// The tables are written in the order they are built: the copy pairs, then the values of
// each type as it is built, then the object patch table.
#include "game/weapons/winfo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "game/weapons/weapons.h"
#include "library/3dvisual/objects3d.h"
#include "library/debug/debug.h"

// Builds the weapon values, the weapon names and the pylon and pod tables, and writes strength,
// names and radar data into the loaded 3D objects. winfo_init walks copy_order: each type first
// takes its parent's finished row, then either a complete fixed row or a few chosen changes. It
// ends by patching the objects, so the 3D object table must be loaded before it runs.
// winfo_check_objects looks up the model numbers these tables name, so it belongs after the three
// init calls. The remaining functions answer from the tables and from the player's stations.
weapon_info weapon_table[WEAPON_TYPES];
// Holds pointers to string literals, so nothing here is freed. Before winfo_init the entries are
// null; afterwards each entry points at a name or at the filler text, so a message may print any
// of them.
const char* weapon_names[WEAPON_NAMES];
// Indexed by hardpoint::pylon_type. It is all zeros until winfo_init_pylon_types runs, and a zero
// object number means that the pylon has no model: wpn_station_viewpoint then stays on the
// station's own part and does not look for a child for the rack position.
pylon_type pylon_types[8];
pod_type pod_types[6];

namespace {

// Degrees as a binary angle, rounded to the nearest unit.
constexpr binary_angle deg(double d) {
    // A full turn is 2 to the 32nd units, so 90 degrees is 0x40000000 and 180 degrees is
    // 0x80000000. One degree is 11930464.71 units, which the rounding below makes 11930465.
    double units = d * 4294967296.0 / 360.0;
    // The half is added away from zero, because the cast to an integer cuts towards zero: -10
    // degrees is -119304647.1 units and becomes -119304647, the mirror of the value for +10.
    int64_t r = static_cast<int64_t>(units < 0 ? units - 0.5 : units + 0.5);
    // The route through signed and then unsigned 64-bit integers makes a negative angle wrap in a
    // defined way; converting a negative double straight to an unsigned type is undefined. With 32
    // bits kept, -90 degrees becomes 0xC0000000, the same direction as 270 degrees.
    return static_cast<binary_angle>(static_cast<uint64_t>(r));
}

// One step of the build: the row "to" starts as a copy of the row "from". The copy takes the
// parent as it stands after its own changes, so altering a type alters every type built from it,
// except those that have a complete row of their own.
struct copy_pair {
    int32_t from, to;
};

// Each type is built from its "from" type, which is always built before it.
constexpr copy_pair copy_order[] = {
    {0, 1},    {1, 21},   {0, 19},   {1, 10},   {10, 22},  {10, 45},  {45, 46},  {0, 2},
    {2, 3},    {2, 18},   {2, 27},   {3, 28},   {18, 48},  {0, 4},    {4, 5},    {4, 17},
    {4, 16},   {16, 52},  {16, 43},  {4, 25},   {4, 26},   {0, 6},    {6, 49},   {6, 9},
    {6, 72},   {72, 23},  {23, 24},  {6, 73},   {6, 74},   {6, 75},   {0, 53},   {53, 62},
    {53, 63},  {0, 54},   {54, 64},  {54, 65},  {54, 81},  {54, 44},  {54, 69},  {54, 70},
    {54, 66},  {54, 67},  {67, 68},  {67, 79},  {0, 50},   {0, 8},    {8, 7},    {0, 51},
    {51, 55},  {3, 78},   {78, 80},  {51, 56},  {55, 83},  {51, 57},  {57, 71},  {57, 76},
    {76, 82},  {71, 47},  {51, 58},  {4, 12},   {12, 13},  {13, 14},  {12, 15},  {13, 11},
    {11, 20},  {13, 42},  {12, 30},  {12, 31},  {12, 32},  {58, 33},  {58, 34},  {58, 35},
    {58, 36},  {58, 37},  {58, 38},  {58, 29},  {58, 39},  {58, 40},  {28, 41},  {30, 84},
    {84, 85},  {84, 86},  {84, 87},  {84, 88},  {84, 89},  {84, 90},  {84, 91},  {84, 92},
    {84, 93},  {84, 94},  {84, 95},  {84, 96},  {84, 97},  {84, 98},  {84, 99},  {84, 100},
    {84, 101}, {84, 102}, {84, 103}, {84, 104}, {84, 105}, {84, 106}, {84, 107}, {84, 108},
    {0, 60},   {1, 77},   {0, 59},   {3, 61},
};
// One pair for every type except 0, which winfo_init builds by itself. This catches a new type
// without a pair, but not a type listed twice or a pair placed before its parent; those have to be
// watched by hand when the list is edited.
static_assert(sizeof(copy_order) / sizeof(copy_order[0]) == WEAPON_TYPES - 1);

// The types whose every value is fixed. Returns false for the others.
bool weapon_fixed_values(int32_t type, weapon_info& w) {
    // Each case assigns the whole struct, so nothing copied from the parent survives, and the pair
    // that leads to such a type affects only the order of the build. The rows still matter to
    // others: types copied later from a fixed one start from these numbers. A field added to
    // weapon_info and left out of these lists takes its default here, not the parent's value.
    switch (type) {
        case 0:  // Unarmed
            // The root of every copy. Types 50, 59 and 60 are built straight from it and set only
            // some fields, so they keep the rest of this row, such as the full half_arc of 180
            // degrees and the per_store of 1. The ranges of 1 are why the loaded-range queries
            // skip type 0.
            w = {.wclass = 0,
                 .guidance = 0,
                 .flags = 0,
                 .armour_pierce = 0,
                 .burst_length = 1,
                 .kind = 0,
                 .damage = 0,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 0,
                 .guide_distance = 0,
                 .blast_radius = 0,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 0,
                 .min_range = 1,
                 .max_range = 1,
                 .min_speed = 0,
                 .max_speed = 1,
                 .launch_speed = 1,
                 .object = 0,
                 .reload = 0,
                 .lat_accel = 0,
                 .cone = int32_t(deg(1)),
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 0};
            break;
        case 1:  // Chain Gun
            // The parent of the guns: 21, 10 and 77 copy it directly, 22, 45 and 46 through 10,
            // and type 19 takes the finished row whole. A change to the burst, the arcs or the
            // speed here therefore reaches all of these except 21, which has a complete row of its
            // own.
            w = {.wclass = 1,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 2,
                 .burst_length = 20,
                 .kind = 8,
                 .damage = 4,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 600,
                 .guide_distance = 0,
                 .blast_radius = 0,
                 .min_elevation = deg(-60),
                 .max_elevation = deg(20),
                 .half_arc = deg(60),
                 .penetration = 1,
                 .min_range = 0,
                 .max_range = 1024000,
                 .min_speed = 0,
                 .max_speed = 768000,
                 .launch_speed = 768000,
                 .object = 7,
                 .reload = 10,
                 .lat_accel = 0,
                 .cone = int32_t(deg(1)),
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 1.0f,
                 .flame = 0};
            break;
        case 2:  // AGM-114A
            // The parent of types 3, 18 and 27, and through them of 28, 48, 61, 78, 80 and 41.
            // Types 3 and 61 have no changes of their own and so carry exactly these values. The
            // cone here is an angle made by deg(), while other rows hold a plain number in the
            // same field.
            w = {.wclass = 2,
                 .guidance = 1,
                 .flags = 4,
                 .armour_pierce = 4,
                 .burst_length = 1,
                 .kind = 4,
                 .damage = 50,
                 .decoy_odds = 1,
                 .thrust = 71680,
                 .burn_time = 1000,
                 .burst_pause = 0,
                 .guide_distance = 52480,
                 .blast_radius = 5120,
                 .min_elevation = deg(0),
                 .max_elevation = deg(0),
                 .half_arc = deg(0),
                 .penetration = 2,
                 .min_range = 76800,
                 .max_range = 4608000,
                 .min_speed = 128000,
                 .max_speed = 332800,
                 .launch_speed = 7680,
                 .object = 24,
                 .reload = 100,
                 .lat_accel = 53248,
                 .cone = int32_t(deg(90)),
                 .drag = 5.2960526315789475e-08,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 1,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 506};
            break;
        case 4:  // HydraM255
            // The parent of the rockets 5, 16, 17, 25 and 26, and by way of 16 of 43 and 52. Type
            // 12 is copied from it too, but has a complete row, so the bombs built from 12 take
            // nothing from this rocket.
            w = {.wclass = 1,
                 .guidance = 0,
                 .flags = 1,
                 .armour_pierce = 1,
                 .burst_length = 2,
                 .kind = 4,
                 .damage = 25,
                 .decoy_odds = 1,
                 .thrust = 281600,
                 .burn_time = 600,
                 .burst_pause = 200,
                 .guide_distance = 0,
                 .blast_radius = 12800,
                 .min_elevation = deg(-10),
                 .max_elevation = deg(0),
                 .half_arc = deg(5),
                 .penetration = 1,
                 .min_range = 384000,
                 .max_range = 4608000,
                 .min_speed = 256000,
                 .max_speed = 839680,
                 .launch_speed = 7680,
                 .object = 138,
                 .reload = 100,
                 .lat_accel = 0,
                 .cone = int32_t(deg(1)),
                 .drag = 1.725e-07,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 495};
            break;
        case 6:  // Stinger
            // The parent of the air-to-air types 9, 72, 73, 74 and 75 and of type 49, which stays
            // a plain copy. Those that do not set guidance or max_range themselves keep the 3 and
            // the 4224000 given here; type 74 keeps both.
            w = {.wclass = 2,
                 .guidance = 3,
                 .flags = 4,
                 .armour_pierce = 2,
                 .burst_length = 1,
                 .kind = 3,
                 .damage = 50,
                 .decoy_odds = 20,
                 .thrust = 268800,
                 .burn_time = 600,
                 .burst_pause = 0,
                 .guide_distance = 108480,
                 .blast_radius = 12800,
                 .min_elevation = deg(0),
                 .max_elevation = deg(0),
                 .half_arc = deg(0),
                 .penetration = 2,
                 .min_range = 168960,
                 .max_range = 4224000,
                 .min_speed = 204800,
                 .max_speed = 768000,
                 .launch_speed = 7680,
                 .object = 133,
                 .reload = 100,
                 .lat_accel = 81920,
                 .cone = int32_t(deg(20)),
                 .drag = 1.245833333333334e-07,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 500};
            break;
        case 7:  // Flare
            // The reload of 400 is halved by wpn_release_flare, so the player can drop the next
            // flare after 200 ticks. The rounds left are counted in player_stores.rounds_left[7]
            // and not on a station, so per_store has no part in the flare key.
            w = {.wclass = 4,
                 .guidance = 0,
                 .flags = 2,
                 .armour_pierce = 0,
                 .burst_length = 1,
                 .kind = 9,
                 .damage = 1,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 24000,
                 .burst_pause = 0,
                 .guide_distance = 0,
                 .blast_radius = 0,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 0,
                 .min_range = 0,
                 .max_range = 25600,
                 .min_speed = 0,
                 .max_speed = 1,
                 .launch_speed = 1,
                 .object = 477,
                 .reload = 400,
                 .lat_accel = 0,
                 .cone = 2560,
                 .drag = 2.875e-08,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 0};
            break;
        case 8:  // Chaff
            // Has the flare's reload of 400, but wpn_release_chaff uses all of it, so chaff leaves
            // at half the rate of flares. Type 7 is built from this type and then overwritten by a
            // complete row, so editing the chaff does not change the flare.
            w = {.wclass = 4,
                 .guidance = 0,
                 .flags = 2,
                 .armour_pierce = 0,
                 .burst_length = 1,
                 .kind = 9,
                 .damage = 0,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 0,
                 .guide_distance = 0,
                 .blast_radius = 0,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 0,
                 .min_range = 0,
                 .max_range = 20480,
                 .min_speed = 0,
                 .max_speed = 1,
                 .launch_speed = 1,
                 .object = 478,
                 .reload = 400,
                 .lat_accel = 0,
                 .cone = 1280,
                 .drag = 1.4375e-06,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 0};
            break;
        case 12:  // FAB500
            // The parent of the bombs 13, 15, 30, 31 and 32, and through 13 of 14, 11, 42 and 20.
            // The masses of 550 and 20 stop here, because winfo_copy_weapon clears them in each
            // copy; the flame of 495 does pass on, which is why several of the bombs set it to 0.
            w = {.wclass = 5,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 2,
                 .burst_length = 2,
                 .kind = 6,
                 .damage = 255,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 20000,
                 .burst_pause = 200,
                 .guide_distance = 0,
                 .blast_radius = 44800,
                 .min_elevation = deg(-10),
                 .max_elevation = deg(0),
                 .half_arc = deg(5),
                 .penetration = 1,
                 .min_range = 0,
                 .max_range = 13516800,
                 .min_speed = 256000,
                 .max_speed = 128000,
                 .launch_speed = 7680,
                 .object = 668,
                 .reload = 200,
                 .lat_accel = 0,
                 .cone = 0x2000,
                 .drag = 1.725e-07,
                 .round_mass = 550,
                 .store_mass = 20,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 495};
            break;
        case 21:  // GUN
            // Type 1 with four values changed: max_speed and launch_speed of 1280000, a reload of
            // 4 and a per_store of 512. gun_burst works from two of them: the reload of 4 gives 50
            // rounds for each unit of frame_step in single play, and the spacing between rounds is
            // 1280000 / 4 = 320000.
            w = {.wclass = 1,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 2,
                 .burst_length = 20,
                 .kind = 8,
                 .damage = 4,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 600,
                 .guide_distance = 0,
                 .blast_radius = 0,
                 .min_elevation = deg(-60),
                 .max_elevation = deg(20),
                 .half_arc = deg(60),
                 .penetration = 1,
                 .min_range = 0,
                 .max_range = 1024000,
                 .min_speed = 0,
                 .max_speed = 1280000,
                 .launch_speed = 1280000,
                 .object = 7,
                 .reload = 4,
                 .lat_accel = 0,
                 .cone = int32_t(deg(1)),
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 512,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 1.0f,
                 .flame = 0};
            break;
        case 23:  // AIM-9L
            // Built by way of types 6 and 72, but complete in itself, so changes to those two do
            // not reach it. The weight of 188 is what weapons_release_key takes off the stores at
            // each release, unless weapons are unlimited.
            w = {.wclass = 2,
                 .guidance = 2,
                 .flags = 4,
                 .armour_pierce = 2,
                 .burst_length = 1,
                 .kind = 3,
                 .damage = 50,
                 .decoy_odds = 20,
                 .thrust = 268800,
                 .burn_time = 600,
                 .burst_pause = 0,
                 .guide_distance = 108480,
                 .blast_radius = 12800,
                 .min_elevation = deg(0),
                 .max_elevation = deg(0),
                 .half_arc = deg(0),
                 .penetration = 2,
                 .min_range = 168960,
                 .max_range = 14868480,
                 .min_speed = 204800,
                 .max_speed = 691200,
                 .launch_speed = 7680,
                 .object = 9,
                 .reload = 100,
                 .lat_accel = 81920,
                 .cone = int32_t(deg(20)),
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 1,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 188.0f,
                 .flame = 500};
            break;
        case 24:  // AMRAAM
            // Differs from type 23 in six values: armour_pierce, blast_radius, max_range,
            // max_speed, object and weight. As a complete row it does not follow type 23, so a
            // value meant for both has to be changed in both places.
            w = {.wclass = 2,
                 .guidance = 2,
                 .flags = 4,
                 .armour_pierce = 3,
                 .burst_length = 1,
                 .kind = 3,
                 .damage = 50,
                 .decoy_odds = 20,
                 .thrust = 268800,
                 .burn_time = 600,
                 .burst_pause = 0,
                 .guide_distance = 108480,
                 .blast_radius = 25600,
                 .min_elevation = deg(0),
                 .max_elevation = deg(0),
                 .half_arc = deg(0),
                 .penetration = 2,
                 .min_range = 168960,
                 .max_range = 40550400,
                 .min_speed = 204800,
                 .max_speed = 993600,
                 .launch_speed = 7680,
                 .object = 1074,
                 .reload = 100,
                 .lat_accel = 81920,
                 .cone = int32_t(deg(20)),
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 1,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 335.0f,
                 .flame = 500};
            break;
        case 28:  // AGM-65G
            // The parent of type 41. Firing it has a side effect in the fire code: after each
            // launch or announcement of type 28 the radar is moved on to its next target, so a
            // ripple can send its rounds at different targets.
            w = {.wclass = 2,
                 .guidance = 2,
                 .flags = 4,
                 .armour_pierce = 4,
                 .burst_length = 1,
                 .kind = 4,
                 .damage = 50,
                 .decoy_odds = 20,
                 .thrust = 71680,
                 .burn_time = 1000,
                 .burst_pause = 0,
                 .guide_distance = 52480,
                 .blast_radius = 5120,
                 .min_elevation = deg(0),
                 .max_elevation = deg(0),
                 .half_arc = deg(0),
                 .penetration = 2,
                 .min_range = 76800,
                 .max_range = 13516800,
                 .min_speed = 128000,
                 .max_speed = 371520,
                 .launch_speed = 7680,
                 .object = 1110,
                 .reload = 100,
                 .lat_accel = 53248,
                 .cone = int32_t(deg(90)),
                 .drag = 1.324013157894737e-08,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 1,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 670.0f,
                 .flame = 506};
            break;
        case 29:  // CBU-15
            // The same as type 39 except for wclass, burn_time, max_speed, the weight and the two
            // model numbers. The var_object of 1158 is set with a var_count of 1 and a pod_entries
            // of 1, as in the other rows that carry a tail or wings.
            w = {.wclass = 6,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 3,
                 .burst_length = 10,
                 .kind = 6,
                 .damage = 100,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 600,
                 .burst_pause = 180000,
                 .guide_distance = 0,
                 .blast_radius = 51200,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 4,
                 .min_range = 0,
                 .max_range = 13516800,
                 .min_speed = 0,
                 .max_speed = 768000,
                 .launch_speed = 1,
                 .object = 1157,
                 .reload = 200,
                 .lat_accel = 0,
                 .cone = 0x9600,
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 1,
                 .per_store = 1,
                 .var_object = 1158,
                 .var_count = 1,
                 .weight = 483.0f,
                 .flame = 0};
            break;
        case 30:  // MK-82
            // Type 12 with its own object, drag and weight and with both masses at 0. With a
            // round_mass of 0 the mass change passed to models_set_mass at release is zero, and
            // the load is taken off through the weight of 531. Type 84 is built from this type,
            // but has a complete row.
            w = {.wclass = 5,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 2,
                 .burst_length = 2,
                 .kind = 6,
                 .damage = 255,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 20000,
                 .burst_pause = 200,
                 .guide_distance = 0,
                 .blast_radius = 44800,
                 .min_elevation = deg(-10),
                 .max_elevation = deg(0),
                 .half_arc = deg(5),
                 .penetration = 1,
                 .min_range = 0,
                 .max_range = 13516800,
                 .min_speed = 256000,
                 .max_speed = 128000,
                 .launch_speed = 7680,
                 .object = 1101,
                 .reload = 200,
                 .lat_accel = 0,
                 .cone = 0x2000,
                 .drag = 256000.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 531.0f,
                 .flame = 495};
            break;
        case 36:  // GBU-12
            // Differs from type 39 in wclass, guidance, the two model numbers and the weight. The
            // fire code launches it on the guided path with the launcher as designator, so it does
            // not go through drop_refused or the release cue as the free-fall types do.
            w = {.wclass = 2,
                 .guidance = 1,
                 .flags = 3,
                 .armour_pierce = 3,
                 .burst_length = 10,
                 .kind = 6,
                 .damage = 100,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 180000,
                 .guide_distance = 0,
                 .blast_radius = 51200,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 4,
                 .min_range = 0,
                 .max_range = 13516800,
                 .min_speed = 0,
                 .max_speed = 128000,
                 .launch_speed = 1,
                 .object = 1127,
                 .reload = 200,
                 .lat_accel = 0,
                 .cone = 0x9600,
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 1,
                 .per_store = 1,
                 .var_object = 1129,
                 .var_count = 1,
                 .weight = 561.0f,
                 .flame = 0};
            break;
        case 39:  // CBU-87B
            // One of the two dispensers for which release_gate calls time_to_release_b instead of
            // the bombs' computation. The cone of 0x9600 is 38400, the same number that type 58
            // writes in decimal.
            w = {.wclass = 5,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 3,
                 .burst_length = 10,
                 .kind = 6,
                 .damage = 100,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 180000,
                 .guide_distance = 0,
                 .blast_radius = 51200,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 4,
                 .min_range = 0,
                 .max_range = 13516800,
                 .min_speed = 0,
                 .max_speed = 128000,
                 .launch_speed = 1,
                 .object = 1167,
                 .reload = 200,
                 .lat_accel = 0,
                 .cone = 0x9600,
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 1,
                 .per_store = 1,
                 .var_object = 1168,
                 .var_count = 1,
                 .weight = 950.0f,
                 .flame = 0};
            break;
        case 41:  // AGM-88A
            // Type 28 with a different max_range, max_speed, object and weight. Its max_range of
            // 62177280 is the longest among the types the player's fire key can launch, so with it
            // on a station winfo_max_loaded_range returns this value.
            w = {.wclass = 2,
                 .guidance = 2,
                 .flags = 4,
                 .armour_pierce = 4,
                 .burst_length = 1,
                 .kind = 4,
                 .damage = 50,
                 .decoy_odds = 20,
                 .thrust = 71680,
                 .burn_time = 1000,
                 .burst_pause = 0,
                 .guide_distance = 52480,
                 .blast_radius = 5120,
                 .min_elevation = deg(0),
                 .max_elevation = deg(0),
                 .half_arc = deg(0),
                 .penetration = 2,
                 .min_range = 76800,
                 .max_range = 62177280,
                 .min_speed = 128000,
                 .max_speed = 742608,
                 .launch_speed = 7680,
                 .object = 1115,
                 .reload = 100,
                 .lat_accel = 53248,
                 .cone = int32_t(deg(90)),
                 .drag = 1.324013157894737e-08,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 1,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 796.0f,
                 .flame = 506};
            break;
        case 47:  // Mortar
            // Has no object of its own (0), which winfo_check_objects accepts as naming no model.
            // It is copied from type 71, but being complete it takes nothing from the artillery
            // rows.
            w = {.wclass = 3,
                 .guidance = 0,
                 .flags = 2,
                 .armour_pierce = 2,
                 .burst_length = 12,
                 .kind = 7,
                 .damage = 50,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 240000,
                 .guide_distance = 0,
                 .blast_radius = 7680,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 2,
                 .min_range = 76800,
                 .max_range = 4608000,
                 .min_speed = 0,
                 .max_speed = 691200,
                 .launch_speed = 691200,
                 .object = 0,
                 .reload = 1600,
                 .lat_accel = 0,
                 .cone = 76800,
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 0};
            break;
        case 53:  // AAA
            // The parent of types 62 and 63. Type 62 has a complete row and type 63 sets only its
            // max_range, so a change to the burst or the damage here reaches 63 and not 62.
            w = {.wclass = 1,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 2,
                 .burst_length = 10,
                 .kind = 2,
                 .damage = 4,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 1600,
                 .guide_distance = 0,
                 .blast_radius = 0,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 0,
                 .min_range = 128000,
                 .max_range = 1344000,
                 .min_speed = 0,
                 .max_speed = 768000,
                 .launch_speed = 768000,
                 .object = 345,
                 .reload = 10,
                 .lat_accel = 0,
                 .cone = int32_t(deg(1)),
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 0};
            break;
        case 54:  // SAM-Radar
        case 67:  // Patriot: the same round
            // Shared by both types, so they cannot drift apart. min_elevation is written raw
            // because it is one unit less than deg(30.5) gives: that angle is 363879173.69 units,
            // which deg() rounds up to 363879174. Types 44, 64, 65, 66, 69, 70 and 81 start from
            // 54, and 68 and 79 start from 67.
            w = {.wclass = 2,
                 .guidance = 2,
                 .flags = 0,
                 .armour_pierce = 2,
                 .burst_length = 1,
                 .kind = 1,
                 .damage = 50,
                 .decoy_odds = 10,
                 .thrust = 256000,
                 .burn_time = 1000,
                 .burst_pause = 0,
                 .guide_distance = 236800,
                 .blast_radius = 15360,
                 .min_elevation = 0x15b05b05u,
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 0,
                 .min_range = 1280000,
                 .max_range = 6400000,
                 .min_speed = 128000,
                 .max_speed = 768000,
                 .launch_speed = 76800,
                 .object = 530,
                 .reload = 12000,
                 .lat_accel = 81920,
                 .cone = int32_t(deg(30)),
                 .drag = 5.2960526315789475e-08,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 0};
            break;
        case 58:  // Bomb
            // The parent of types 29 and 33 to 40. Of these 29, 36 and 39 are complete rows; the
            // others keep what they do not set, including the reload of 10, the launch_speed of 1,
            // the damage of 100 and the blast_radius of 51200. The object of 0 has to be replaced
            // by each type that should be seen.
            w = {.wclass = 3,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 3,
                 .burst_length = 10,
                 .kind = 6,
                 .damage = 100,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 180000,
                 .guide_distance = 0,
                 .blast_radius = 51200,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 4,
                 .min_range = 0,
                 .max_range = 13516800,
                 .min_speed = 0,
                 .max_speed = 128000,
                 .launch_speed = 1,
                 .object = 0,
                 .reload = 10,
                 .lat_accel = 0,
                 .cone = 38400,
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 0};
            break;
        case 62:  // ZSU23-AAA
            // Differs from type 53 in max_range alone, 2100000 against 1344000. Type 63 is copied
            // from 53 and not from this row, so an edit here does not carry over to it.
            w = {.wclass = 1,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 2,
                 .burst_length = 10,
                 .kind = 2,
                 .damage = 4,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 0,
                 .burst_pause = 1600,
                 .guide_distance = 0,
                 .blast_radius = 0,
                 .min_elevation = deg(-90),
                 .max_elevation = deg(90),
                 .half_arc = deg(180),
                 .penetration = 0,
                 .min_range = 128000,
                 .max_range = 2100000,
                 .min_speed = 0,
                 .max_speed = 768000,
                 .launch_speed = 768000,
                 .object = 345,
                 .reload = 10,
                 .lat_accel = 0,
                 .cone = int32_t(deg(1)),
                 .drag = 0.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 0.0f,
                 .flame = 0};
            break;
        case 84:  // !!Erf!!
            // The parent of types 85 to 108. Types 85 to 107 have no changes of their own, so they
            // are this row with both masses cleared, as the copy does for every type: the 10 and
            // the 100 stay with type 84. None of these types has a name row, so they all show the
            // filler name.
            w = {.wclass = 5,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 0,
                 .burst_length = 2,
                 .kind = 6,
                 .damage = 5,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 20000,
                 .burst_pause = 200,
                 .guide_distance = 0,
                 .blast_radius = 256,
                 .min_elevation = deg(-10),
                 .max_elevation = deg(0),
                 .half_arc = deg(5),
                 .penetration = 0,
                 .min_range = 0,
                 .max_range = 13516800,
                 .min_speed = 256000,
                 .max_speed = 128000,
                 .launch_speed = 7680,
                 .object = 1117,
                 .reload = 200,
                 .lat_accel = 0,
                 .cone = 0x2000,
                 .drag = 256000.0,
                 .round_mass = 10,
                 .store_mass = 100,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 531.0f,
                 .flame = 0};
            break;
        case 108:  // (none)
            // Type 84 with object 1157 and with masses of 0. The copy from 84 would clear the
            // masses anyway, so the object is the one value that sets this type apart from types
            // 85 to 107.
            w = {.wclass = 5,
                 .guidance = 0,
                 .flags = 3,
                 .armour_pierce = 0,
                 .burst_length = 2,
                 .kind = 6,
                 .damage = 5,
                 .decoy_odds = 1,
                 .thrust = 0,
                 .burn_time = 20000,
                 .burst_pause = 200,
                 .guide_distance = 0,
                 .blast_radius = 256,
                 .min_elevation = deg(-10),
                 .max_elevation = deg(0),
                 .half_arc = deg(5),
                 .penetration = 0,
                 .min_range = 0,
                 .max_range = 13516800,
                 .min_speed = 256000,
                 .max_speed = 128000,
                 .launch_speed = 7680,
                 .object = 1157,
                 .reload = 200,
                 .lat_accel = 0,
                 .cone = 0x2000,
                 .drag = 256000.0,
                 .round_mass = 0,
                 .store_mass = 0,
                 .pod_object = 0,
                 .pod_entries = 0,
                 .per_store = 1,
                 .var_object = 0,
                 .var_count = 0,
                 .weight = 531.0f,
                 .flame = 0};
            break;
        default:
            // Tells winfo_init that the row is still the parent's copy, so that
            // weapon_chosen_values is called for it. A type with a case above is not passed on, so
            // a case for the same type in weapon_chosen_values would have no effect.
            return false;
    }
    return true;
}

// Values of our own choosing for the other types, on top of what they copy.
void weapon_chosen_values(int32_t type, weapon_info& w) {
    // Works on a row that already holds the parent's finished values, so each case lists only what
    // differs. To know a full row, follow copy_order back to the nearest fixed type: type 43 comes
    // from 16, and 16 from the fixed type 4.
    switch (type) {
        case 5:  // HydraM261: submunition warhead, less against a point target
            // Down from the 25 of type 4; everything else, including the blast_radius of 12800,
            // stays as it is there.
            w.damage = 20;
            break;
        case 9:  // R60 AAM: the R60 missile shape, a short-range seeker
        case 75:
            // Both types come from type 6 and end up identical. The max_range goes down from
            // 4224000 to 2560000, while the guidance, the cone and the flame of 500 remain the
            // parent's.
            w.object = 670;
            w.max_range = 2560000;
            w.pod_entries = 1;  // the object's one slot, where its flame shows in flight
            break;
        case 10:  // UPK23/250: a gun pod of 250 rounds
            // Types 22 and 45 are copied from this one, so the 250 goes on to them. That is why
            // each of them sets a per_store of its own, 353 and 1.
            w.per_store = 250;
            break;
        case 11:  // KMGU bomblets and the CBU-89B's bomblets: a small submunition
        case 42:
            // Both come from type 13 and end up alike. For type 11 the damage and the blast_radius
            // count for each bomblet, since the fire code makes 36 of these rounds in one release.
            // They keep the bomb's reload of 200.
            w.object = 741;
            w.damage = 30;
            w.blast_radius = 7680;
            w.flame = 0;  // no motor; the mine copies this
            break;
        case 20:  // mine: the mine object the minefield search steps over
            // Built from type 11, so it has the bomblet's class and its flame of 0 and changes
            // only these three values. One round of this type is made with each release of type
            // 11.
            w.object = 1201;
            w.damage = 30;
            w.blast_radius = 2560;
            break;
        case 13:  // FAB250: half the FAB500
            // Against type 12 the damage goes from 255 to 150 and the blast_radius from 44800 to
            // 32000. Types 14, 11 and 42 are built from the result and 20 from 11, so the flame
            // set to 0 here is also what type 14 ends up with.
            w.object = 669;
            w.damage = 150;
            w.blast_radius = 32000;
            w.flame = 0;  // a bomb has no motor; the FAB500's flame is the table's own
            break;
        case 14:  // OFAB250: the fragmentation FAB250 that bursts above the ground
            w.object = 674;
            break;
        case 15:  // FAE500: fuel-air, the widest blast of the free-fall bombs
            // Keeps type 12's damage of 255 and gains its effect from the blast_radius, 64000
            // against 44800. The fire code has no launch case for this type or for types 12 to 14,
            // so the player's fire key cannot release them.
            w.object = 673;
            w.blast_radius = 64000;
            w.flame = 0;  // no motor
            break;
        case 16:  // S8: 80 mm rocket
            // The parent of types 43 and 52. Both inherit the pod_entries of 1, so type 43 has the
            // flame slot without setting it, and type 52 is an unchanged copy of this row.
            w.object = 676;
            w.damage = 30;
            w.pod_entries = 1;  // the object's one slot, where its flame shows in flight
            break;
        case 17:  // S5: 57 mm rocket
            w.object = 675;
            w.damage = 15;
            w.pod_entries = 1;  // as the S8
            break;
        case 18:  // 9M114: the Spiral missile shape
            // Everything but the shape is type 2's, including its laser guidance value, range and
            // speed. Type 48 is copied from this one, so it flies with the same object 723.
            w.object = 723;
            break;
        case 19:  // TurretGun: the chain gun's rounds from a turret
            // Replaces the copy of type 0 with the finished row of type 1. This depends on the
            // pair {0, 1} coming first in copy_order; with 19 placed ahead of it the row would
            // still be all zeros. The assignment does not clear the masses, but type 1 has none.
            w = weapon_table[1];
            break;
        case 22:  // GEPOD: a gun pod of 353 rounds
            w.per_store = 353;
            break;
        case 25:  // M151 HE: a rocket pod of 19
            w.per_store = 19;
            break;
        case 26:  // M247 AT: a rocket pod of 19 with a shaped charge
            // The per_store is repeated from type 25 because both are copied from type 4 and not
            // from each other. armour_pierce goes from 1 to 3; the damage remains 25.
            w.per_store = 19;
            w.armour_pierce = 3;
            break;
        case 27:  // AGM-65E: the laser Maverick
            // Takes the object, range and speed that type 28 has, but comes from type 2 and so
            // keeps that type's guidance of 1. The fire code accordingly passes the launcher as
            // designator for this type and not for 28.
            w.object = 1110;
            w.max_range = 13516800;
            w.max_speed = 371520;
            break;
        case 31:  // MK-83: the 1000 lb bomb
            // Types 31 and 32 are copied from type 12, not from type 30. They keep its object, its
            // drag and its damage of 255, and a change to type 30 does not reach them.
            w.blast_radius = 51200;
            w.weight = 985;
            w.flame = 0;  // no motor; the MK-82's flame is the table's own
            break;
        case 32:  // MK-84: the 2000 lb bomb
            w.blast_radius = 64000;
            w.weight = 1970;
            w.flame = 0;  // no motor
            break;
        case 33:  // BSU-49B, MAU-91A/B, BSU-50B: dropped, so free-fall bombs
        case 34:
        case 35:
            // The copy from type 58 brings a class for rounds that do not fall and no object, so
            // both have to be set here. The blast_radius of 51200, the damage of 100 and the
            // reload of 10 stay as type 58 has them.
            w.wclass = WCLASS_BOMB;
            w.object = 1101;
            w.weight = 531;
            break;
        case 37:  // GBU-16, GBU-10: launched as guided, laser like the GBU-12
        case 38:
            // Copied from type 58 and not from 36, so the class, the guidance, the object and the
            // wings all have to be set again. var_object could not be inherited in any case:
            // winfo_copy_weapon clears it, which is why each type with wings or a tail names them
            // itself.
            w.wclass = WCLASS_GUIDED;
            w.guidance = GUIDE_LASER;
            w.object = 1127;
            w.cone = static_cast<int32_t>(deg(90));
            w.weight = type == 37 ? 1092 : 2052;
            // The GBU-12's wings in the object's one slot, on the rail and in flight.
            w.pod_entries = 1;
            w.var_object = 1129;
            w.var_count = 1;
            break;
        case 40:  // CBU-89B: dropped, so a free-fall canister like the CBU-87B
            // The parent is type 58, not 39, so what it shares with the CBU-87B is written out
            // here. The fire code treats 39 and 40 alike in the release gate and in the launch, so
            // the two should keep the same class.
            w.wclass = WCLASS_BOMB;
            w.object = 1167;
            // The CBU-87B's folded tail in the object's one slot, on the rail and in flight.
            w.pod_entries = 1;
            w.var_object = 1168;
            w.var_count = 1;
            w.weight = 710;
            break;
        case 43:  // PG7 rocket: the rocket grenade shape
            // Copied from type 16, which supplies the flame of 495 and the slot it shows in; the
            // damage goes down from 30 to 20.
            w.object = 871;
            w.damage = 20;
            break;
        case 45:  // DSHK Machine gun: a heavy machine gun on the ground
            // Sets per_store back to 1, because the copy from type 10 brings the gun pod's 250.
            // Type 46 is built from this row and so starts with the 1 as well.
            w.damage = 3;
            w.per_store = 1;
            break;
        case 46:  // AK47: a rifle, short range and weak
            w.damage = 1;
            w.max_range = 256000;
            break;
        case 50:  // Tank Gun: a shell at its aim point; the negative range never passes a range
                  // gate
            w.wclass = WCLASS_NO_FLIGHT;
            w.kind = 7;
            w.flags = WFLAG_SALVO;
            w.damage = 60;
            w.blast_radius = 5120;
            w.min_range = 0;
            w.max_range = -41856;
            w.max_speed = 512000;
            w.launch_speed = 512000;
            w.reload = 1000;
            w.cone = 2560;
            w.penetration = 2;
            w.armour_pierce = 3;
            break;
        case 51:  // MLRS: rockets that land at their aim point
            // The parent of types 55, 56, 57 and 58. Types 55 and 56 have no case of their own,
            // and neither does 83, which is copied from 55, so all three behave as this type does.
            // Type 58 is a complete row and is not affected.
            w.wclass = WCLASS_NO_FLIGHT;
            w.kind = 5;
            w.flags = WFLAG_SALVO;
            w.damage = 100;
            w.blast_radius = 25600;
            w.min_range = 384000;
            w.max_range = 8448000;
            w.max_speed = 768000;
            w.launch_speed = 768000;
            w.reload = 2000;
            w.cone = 25600;
            break;
        case 57:  // Artillery: shells, slower to reload
            // Keeps the class, the speed of 768000 and the range from 384000 to 8448000 of type
            // 51. Types 71 and 76 are copied from this one; 71 has no changes, so an edit here is
            // an edit of the D30 shell too.
            w.kind = 7;
            w.damage = 80;
            w.reload = 1600;
            w.cone = 38400;
            break;
        case 76:  // 155mm Howitzer: the heavier shell
            // Up from the 80 of type 57. Type 82 is copied from this one without changes and so
            // has the same 100.
            w.damage = 100;
            break;
        case 59:  // L.G.Bomb: a laser-guided bomb for the drones
            // Built from type 0, so everything a bomb needs has to be given here; nothing comes
            // from types 36 to 38. What is left out keeps the root's value, such as the
            // launch_speed of 1 and the weight of 0.
            w.wclass = WCLASS_GUIDED;
            w.guidance = GUIDE_LASER;
            w.kind = 6;
            w.flags = WFLAG_SALVO;
            w.damage = 100;
            w.blast_radius = 51200;
            w.min_range = 0;
            w.max_range = 13516800;
            w.max_speed = 128000;
            w.reload = 200;
            w.object = 1127;
            w.cone = static_cast<int32_t>(deg(90));
            w.pod_entries = 1;  // the GBU-12's wings, as types 37 and 38
            w.var_object = 1129;
            w.var_count = 1;
            break;
        case 60:  // Cannon: a ship's or vehicle's cannon
            // Starts from type 0 and not from the chain gun, though many values agree with type 1.
            // Twice the damage, 8 against 4, is paired with half the rate, a reload of 20 against
            // 10. The elevation limits stay -90 to 90 degrees where type 1 has -60 to 20.
            w.wclass = WCLASS_STRAIGHT;
            w.kind = 8;
            w.flags = WFLAG_BURST | WFLAG_SALVO;
            w.burst_length = 10;
            w.burst_pause = 600;
            w.damage = 8;
            w.min_range = 0;
            w.max_range = 1024000;
            w.max_speed = 768000;
            w.launch_speed = 768000;
            w.object = 7;
            w.reload = 20;
            w.armour_pierce = 2;
            w.penetration = 1;
            break;
        case 63:  // M163-AAA: the Vulcan reaches less far than the ZSU23
            // Replaces the 1344000 of type 53. The rest of the row is type 53's, so the burst of
            // 10 and the damage of 4 are the same as the ZSU23's.
            w.max_range = 1536000;
            break;
        case 64:  // SA9, M48, SA13, SA7: infrared SAMs
        case 66:
        case 70:
        case 81:
            // The copy from type 54 brings a guidance of 2, so the seeker has to be changed here.
            // Types 65 and 69 come from 54 as well but have no case, so they keep that guidance
            // and the range of 6400000.
            w.guidance = GUIDE_INFRARED;
            w.max_range = type == 81 ? 1280000 : 2560000;
            if (type == 81) w.object = 790;
            break;
        case 68:  // Rapier: the short-range Patriot
            // The 6400000 of type 67 is cut, but its min_range of 1280000 remains, so the usable
            // band is 1280000 to 2048000. Lowering max_range further needs a look at min_range
            // too.
            w.max_range = 2048000;
            break;
        case 79:  // Standard SAM: the ship's long-range SAM
            w.max_range = 12800000;
            break;
        case 72:  // Sparrow AAM: radar, medium range
            // Copied from type 6, whose guidance and range are replaced here. It is also the
            // parent of type 23, but that one has a complete row, so these two values go no
            // further.
            w.guidance = GUIDE_RADAR;
            w.max_range = 8448000;
            break;
        case 73:  // R27 AAM: radar, medium range
            w.guidance = GUIDE_RADAR;
            w.max_range = 5120000;
            w.object = 670;
            w.pod_entries = 1;  // the R60's object and its flame slot
            break;
        case 74:  // R73 AAM
            // Only the shape and its slot change. The range of 4224000 and the guidance remain
            // those of type 6, so this type outranges types 9 and 75, which use the same object
            // 670.
            w.object = 670;
            w.pod_entries = 1;  // as the R27
            break;
        case 77:  // MiniGun: fast and light
            // Type 1 with the damage down from 4 to 3 and the reload halved from 10 to 5, so it
            // delivers more over the same time: 3 / 5 against 4 / 10.
            w.damage = 3;
            w.reload = 5;
            break;
        case 78:  // Styx SSM: a radar anti-ship missile
            // Copied from type 3, so it still has that missile's object 24 and damage of 50. Type
            // 80 is built from this one without changes and therefore has the same range and
            // guidance.
            w.kind = 5;
            w.guidance = GUIDE_RADAR;
            w.max_range = 20480000;
            break;
        default:
            // The types that reach this point stay as copied: 3, 44, 48, 49, 52, 55, 56, 61, 65,
            // 69, 71, 80, 82, 83 and 85 to 107. To give one of them a value of its own, add a case
            // above and check which types are copied from it.
            break;
    }
}

// A row is placed by its type number, so the order of the list is free. winfo_init does not check
// the number against the size of weapon_names, so a row's type must be below WEAPON_NAMES.
struct weapon_name_row {
    int32_t type;
    const char* name;
};
constexpr weapon_name_row weapon_name_rows[] = {
    {0, "Unarmed"},
    {1, "Chain Gun"},
    {2, "AGM-114A"},
    {3, "AGM-114B"},
    {4, "HydraM255"},
    {5, "HydraM261"},
    {6, "Stinger"},
    {7, "Flare"},
    {8, "Chaff"},
    {9, "R60 AAM"},
    {10, "UPK23/250"},
    {11, "KMGU"},
    {12, "FAB500"},
    {13, "FAB250"},
    {14, "OFAB250"},
    {15, "FAE500"},
    {16, "S8"},
    {17, "S5"},
    {18, "9M114"},
    {19, "TurretGun"},
    {21, "GUN"},
    {22, "GEPOD"},
    {23, "AIM-9L"},
    {24, "AMRAAM"},
    {25, "M151 HE"},
    {26, "M247 AT"},
    {27, "AGM-65E"},
    {28, "AGM-65G"},
    {29, "CBU-15"},
    {30, "MK-82"},
    {31, "MK-83"},
    {32, "MK-84"},
    {33, "BSU-49B"},
    {34, "MAU-91A/B"},
    {35, "BSU-50B"},
    {36, "GBU-12"},
    {37, "GBU-16"},
    {38, "GBU-10"},
    {39, "CBU-87B"},
    {40, "CBU-89B"},
    {41, "AGM-88A"},
    {43, "PG7 rocket"},
    {45, "DSHK Machine gun"},
    {46, "AK47"},
    {47, "Mortar"},
    {48, "M47 Dragon"},
    {50, "Tank Gun"},
    {51, "MLRS"},
    {53, "AAA"},
    {54, "SAM-Radar"},
    {55, "SSM"},
    {57, "Artillery"},
    {58, "Bomb"},
    {59, "L.G.Bomb"},
    {60, "Cannon"},
    {61, "AntiTank"},
    {62, "ZSU23-AAA"},
    {63, "M163-AAA"},
    {64, "SA9-SAM"},
    {65, "SA6-SAM"},
    {66, "M48-SAM"},
    {67, "Patriot"},
    {68, "Rapier"},
    {69, "SA8-SAM"},
    {70, "SA13-SAM"},
    {71, "D30 Shell"},
    {72, "Sparrow AAM"},
    {73, "R27 AAM"},
    {74, "R73 AAM"},
    {75, "R60 AAM"},
    {76, "155mm Howitzer"},
    {77, "MiniGun"},
    {78, "Styx SSM"},
    {79, "Standard SAM"},
    {80, "Harpoon SSM"},
    {81, "SA7-SAM"},
};

// What one 3D object is given on top of its model. Most fields are written into the object's game
// data by objects_patch; category is not, and is read from this table by winfo_object_category.
// The names must fit the object's own arrays together with their end mark, or the start-up stops
// with an error.
struct object_patch {
    int32_t object;
    int32_t strength;  // 255: indestructible
    int32_t armour;
    const char* long_name;
    const char* short_name;
    int32_t armoured;
    int32_t radar_category;
    int32_t radar_signature;
    int32_t threat_range;
    int32_t category;
};

// Radar returns of the rows of our own, sized as the given rows' are: a building (the fuel
// store), a small boat or a submarine's tower; a truck; armour (BMP2); a gun or missile site's
// fire-control radar (ZSU23); a search radar or a big hull (SA8).
constexpr int32_t SIG_SMALL = 10000, SIG_SOFT = 20000, SIG_ARMOUR = 30000;
// The full scale of the rows in this table. vehicle_row and structure_row take one of these sizes
// as an argument, while aircraft_row and patch_row write 30000 and 10000 themselves.
constexpr int32_t SIG_GUN_RADAR = 50000, SIG_SEARCH_RADAR = 65535;

// Rows whose combat values are ours: destructible by a few hits, lightly protected,
// unseen by radar and no threat: rounds, plants, craters, roads, people and parts of objects.
constexpr object_patch patch_row(int32_t object, const char* long_name, const char* short_name) {
    // Listing an object this way makes it weaker than leaving it out: an object without a row gets
    // strength and armour of 255 and counts as armoured, while this row gives 50, 1 and not
    // armoured. The last 0 is the category, which is 0 from all four helpers; only rows written
    // out in full carry another.
    return {object, 50, 1, long_name, short_name, 0, 0, 10000, 0, 0};
}
// The same for an aircraft or helicopter, which the radar sees as the given ones (MI 24 Talq):
// without it the enemy's fighters never show on the radar and no missile can be aimed at them.
constexpr object_patch aircraft_row(int32_t object, const char* long_name, const char* short_name) {
    // Differs from patch_row in two numbers, a radar category of 2 and a signature of 30000. The
    // threat range stays 0, so an aircraft that should count as a threat needs a row written out
    // in full, as object 222 has with 4595712.
    return {object, 50, 1, long_name, short_name, 0, 2, 30000, 0, 0};
}
// A ground vehicle, weapon site, train or ship: a contact of the ground radar's moving-target
// mode and a candidate of the targeting pod, as the BMP2 and the SA8 site are. Ships are taken
// as vehicles, not as fixed targets: they move, and the pod and the anti-ship missiles must
// be able to lock them. The threat range is that of the air defence it carries.
constexpr object_patch vehicle_row(int32_t object, const char* long_name, const char* short_name,
                                   int32_t signature, int32_t threat = 0) {
    // Radar category 3 is what makes the object a moving contact. The threat is optional and 0
    // means none: the truck 219 passes only its signature, while the SA13 at 87 passes 50000 and a
    // threat range of 2560000.
    return {object, 50, 1, long_name, short_name, 0, 3, signature, threat, 0};
}
// A building or structure: a fixed target of the ground radar, as the fuel store is.
constexpr object_patch structure_row(int32_t object, const char* long_name, const char* short_name,
                                     int32_t signature = SIG_SMALL, int32_t threat = 0) {
    // Radar category 4 marks a fixed target. Most structures take the default signature of 10000;
    // the radar at 111 is given both values, 65535 and 13516800, because it is large on the radar
    // and has a reach of its own.
    return {object, 50, 1, long_name, short_name, 0, 4, signature, threat, 0};
}

// Row order matters to the searches: 995 is the last row and ends them.
constexpr object_patch object_patches[] = {
    {0, 255, 255, "!! Null Object !!", "!!NULL!!", 0, 0, 10000, 0, 0},
    patch_row(7, "Tracer round", "Tracer"),
    {9, 255, 255, "AIM 9L Sidewinder", "AIM 9L", 0, 5, 50000, 0, 0},
    patch_row(24, "Hellfire Missile", "Hellfire"),
    patch_row(530, "SA8 SAM Missile", "SA8 SAM"),
    patch_row(138, "Hydra Missile", "Hydra"),
    patch_row(133, "Stinger Missile", "Stinger"),
    patch_row(345, "AAA Tracer round", "AAA Tracer"),
    patch_row(478, "Chaff round", "Chaff"),
    patch_row(477, "Flare round", "Flare"),
    {13, 30, 0, "Trees (A)", "Trees", 0, 0, 10000, 0, 0},
    patch_row(144, "Trees (B)", "Trees"),
    patch_row(19, "Trees (C)", "Trees"),
    patch_row(141, "Trees (D)", "Trees"),
    patch_row(25, "Vegetation", "Plants"),
    {28, 5, 0, "Scrubb", "Scrubb", 0, 0, 10000, 0, 0},
    patch_row(102, "Scrubb", "Scrubb"),
    patch_row(11, "Crater", "Crater"),
    patch_row(257, "Crater (mobile size 2)", "Crater"),
    patch_row(62, "Crater (mobile cannon)", "Crater"),
    patch_row(41, "Crater (static size 1)", "Crater"),
    patch_row(195, "Crater (mobile size 2)", "Crater"),
    patch_row(197, "Crater (mobile size 3)", "Crater"),
    patch_row(384, "Splash", "Splash"),
    patch_row(385, "Heave", "Heave"),
    {84, 30, 1, "SA8 Romb (SAM)", "SA8(SAM)", 1, 3, 65535, 3072000, 2},
    vehicle_row(87, "SA13 Strela (SAM)", "SA13(SAM)", SIG_GUN_RADAR, 2560000),
    {99, 30, 1, "ZSU23 Shilka (AAA)", "ZSU23(AAA)", 1, 3, 50000, 2184000, 2},
    vehicle_row(100, "ZSU23 Shilka (AAA)", "ZSU23(AAA)", SIG_GUN_RADAR, 2184000),
    structure_row(31, "Military Water Tower", "WaterTower"),
    structure_row(4, "Cooling Tower", "CoolTower"),
    {1, 150, 3, "Bulk Fuel Store", "FuelStore", 0, 4, 10000, 0, 13},
    structure_row(38, "Barracks", "Barracks"),
    {52, 150, 1, "Railway Station", "RailStn", 0, 4, 10000, 0, 16},
    structure_row(60, "Village Street", "Street"),
    structure_row(57, "Spherical POL Tank", "POL Tank"),
    structure_row(43, "Warsaw Pact Aircraft Shelter", "Hanger"),
    {46, 50, 2, "Early Warning Radar", "EWR", 0, 4, 30000, 13516800, 7},
    structure_row(49, "Nato Aircraft Shelter", "Hanger"),
    {54, 50, 2, "BMP2 (APC)", "BMP2(APC)", 1, 3, 30000, 1892351, 2},
    {68, 50, 3, "Challenger (MBT)", "Challnger", 1, 3, 30000, 0, 5},
    vehicle_row(71, "MAZ543 (SCUD)", "MAZ(SCUD)", SIG_ARMOUR),
    vehicle_row(74, "MLRS AFV", "MLRS", SIG_ARMOUR),
    vehicle_row(77, "Giraffe Mobile Radar", "Giraffe", SIG_SEARCH_RADAR),
    vehicle_row(80, "Patriot Launcher", "Patriot", SIG_SEARCH_RADAR, 13516800),
    vehicle_row(90, "T62 (MBT)", "T62(MBT)", SIG_ARMOUR),
    vehicle_row(93, "T80 (MBT)", "T80(MBT)", SIG_ARMOUR),
    vehicle_row(96, "Warrior (APC)", "Warrior", SIG_ARMOUR, 1892351),
    structure_row(105, "Communications Centre", "CommsCntr"),
    structure_row(108, "Cylindrical Storage Tanks", "StoreTank"),
    structure_row(111, "Early Warning Radar", "EWR", SIG_SEARCH_RADAR, 13516800),
    structure_row(114, "Oil Storage Tanks", "StoreTank"),
    structure_row(115, "Hotel", "Hotel"),
    structure_row(116, "Petrol Station", "GasStn"),
    structure_row(119, "Industrial Stacks", "Stacks"),
    structure_row(123, "TV Mast", "TV Mast"),
    patch_row(125, "Road (EW)", "Road"),
    patch_row(127, "Road (NS)", "Road"),
    vehicle_row(201, "BRDM2 (APC)", "BRDM2(APC)", SIG_ARMOUR, 1892351),
    vehicle_row(256, "BRDM2 with SAGGER (APC)", "BDRM2(SAG)", SIG_ARMOUR, 1892351),
    vehicle_row(203, "SA9 Gaskin (SAM)", "SA9(SAM)", SIG_GUN_RADAR, 2560000),
    vehicle_row(204, "D30 Howitzer", "D30", SIG_ARMOUR),
    vehicle_row(792, "Mortar", "Mortar", SIG_SOFT),
    vehicle_row(205, "D30 Howitzer (Dugin)", "D30", SIG_ARMOUR),
    vehicle_row(206, "Coastal Gun Emplacement", "CoastalGun", SIG_ARMOUR),
    vehicle_row(207, "Silkworm Launcher", "Silkworm", SIG_ARMOUR),
    vehicle_row(208, "M113 (APC)", "M113(APC)", SIG_ARMOUR, 1892351),
    vehicle_row(211, "M163 Vulcan", "M163(AAA)", SIG_GUN_RADAR, 2184000),
    structure_row(214, "Breastwork", "Earthworks"),
    vehicle_row(216, "Truck (Civilian)", "Truck", SIG_SOFT),
    vehicle_row(219, "Truck (Military)", "Truck", SIG_SOFT),
    structure_row(906, "Blast Wall (NS)", "Blastwall"),
    structure_row(908, "Blast Wall (EW)", "Blastwall"),
    aircraft_row(307, "UH60 Blackhawk", "UH60"),
    aircraft_row(507, "AH1W SuperCobra", "SuperCobra"),
    {222, 30, 1, "MI 24 Talq", "MI24 Talq", 1, 2, 30000, 4595712, 1},
    aircraft_row(577, "F14a Tomcat", "F14"),
    aircraft_row(225, "F15 Eagle", "F15"),
    {231, 75, 2, "Vyr Tessaline", "Vyr", 1, 2, 30000, 36495360, 1},
    aircraft_row(606, "Vyr Tessaline (HD)", "Vyr (HD)"),
    aircraft_row(453, "F18 Hornet", "F18"),
    aircraft_row(228, "MIG 27 Flogger", "MIG27"),
    aircraft_row(234, "MIG 29 Fulcrum", "MIG29"),
    aircraft_row(237, "SU 25 Frogfoot", "SU25"),
    {64, 40, 2, "AH64C Quorin", "AH64C", 1, 2, 30000, 4055040, 1},
    aircraft_row(103, "AH64D Quorin Drevin", "AH64D"),
    aircraft_row(3, "A10 Thunderbolt", "A10"),
    aircraft_row(34, "C130 Hercules", "C130"),
    aircraft_row(504, "Unmanned Aircraft", "Drone"),
    vehicle_row(240, "T62 (MBT) Dug-in", "T62(MBT)", SIG_ARMOUR),
    vehicle_row(244, "M1A1 Abrams (MBT)", "M1A1(MBT)", SIG_ARMOUR),
    structure_row(252, "Portakabin", "Hut"),
    structure_row(476, "Hanger (Modern)", "Hanger"),
    structure_row(267, "Hanger", "Hanger"),
    structure_row(264, "Hanger (NS)", "Hanger"),
    structure_row(392, "Kuwait Aircraft Shelter", "Hanger"),
    structure_row(270, "Control Tower (US)", "CntrlTwr"),
    structure_row(305, "Control Tower (RAF)", "CntrlTwr"),
    structure_row(328, "Airfield Radar Tower", "RadarTwr", SIG_SEARCH_RADAR),
    structure_row(373, "Control Tower (Civilian)", "CntrlTwr"),
    structure_row(332, "Airport Terminal Building", "Airport"),
    structure_row(273, "Barracks", "Barracks"),
    structure_row(276, "Bunker (Large)", "Bunker"),
    vehicle_row(299, "M109 Self Propelled Howitzer", "M109(SPH)", SIG_ARMOUR),
    structure_row(331, "Oil Pumping Station", "OilPumpStn"),
    structure_row(121, "Office block", "Offices"),
    structure_row(192, "Warehouse", "Warehouse"),
    structure_row(150, "Large Mosque", "Mosque"),
    structure_row(134, "Village", "Village"),
    structure_row(151, "Houses", "Houses"),
    structure_row(153, "Arabic Town Building", "Building"),
    structure_row(154, "Arabic Town Building (2)", "Building"),
    structure_row(155, "Arabic Town Building (3)", "Building"),
    structure_row(156, "Building", "Building"),
    structure_row(157, "(Generic 2) Building", "Building"),
    structure_row(158, "(Generic 3) Building", "Building"),
    structure_row(159, "(Generic 4) Building", "Building"),
    structure_row(160, "(Generic 5) Building", "Building"),
    structure_row(161, "(Generic 6) Building", "Building"),
    structure_row(162, "(Generic 7) Building", "Building"),
    structure_row(163, "(Generic 8) Building", "Building"),
    structure_row(164, "(Generic 9) Building", "Building"),
    structure_row(165, "(Generic 10) Building", "Building"),
    structure_row(166, "(Generic 11) Building", "Building"),
    structure_row(167, "(Generic 12) Building", "Building"),
    structure_row(168, "(Generic 13) Building", "Building"),
    structure_row(185, "(Generic 14) Building", "Building"),
    structure_row(186, "(Generic 15) Building", "Building"),
    structure_row(187, "(Generic 16) Building", "Building"),
    structure_row(188, "(Generic 17) Building", "Building"),
    structure_row(16, "Tower Block", "Building"),
    structure_row(350, "City Block", "Building"),
    structure_row(351, "City Block (2)", "Building"),
    structure_row(352, "City Block (3)", "Building"),
    structure_row(353, "City Block (4)", "Building"),
    structure_row(354, "City Block (5)", "Building"),
    structure_row(355, "City Block (7)", "Building"),
    structure_row(356, "City Block (9)", "Building"),
    structure_row(357, "City Block (10)", "Building"),
    structure_row(358, "City Block (11)", "Building"),
    structure_row(359, "City Block (12)", "Building"),
    structure_row(360, "City Block (13)", "Building"),
    structure_row(361, "City Block (14)", "Building"),
    structure_row(362, "City Block (15)", "Building"),
    structure_row(363, "City Block (16)", "Building"),
    structure_row(364, "City Block (17)", "Building"),
    structure_row(365, "City Block (18)", "Building"),
    structure_row(366, "City Block (19)", "Building"),
    structure_row(367, "City Block (20)", "Building"),
    structure_row(368, "City Block (21)", "Building"),
    structure_row(369, "City Block (21)", "Building"),
    structure_row(370, "City Tower (1)", "Building"),
    structure_row(374, "City Block (NS)", "Building"),
    structure_row(375, "City Block (EW)", "Building"),
    structure_row(376, "City Block (TN)", "Building"),
    structure_row(377, "City Block (TW)", "Building"),
    structure_row(378, "City Block (TE)", "Building"),
    structure_row(379, "City Block (TS)", "Building"),
    structure_row(380, "City Block (CSW)", "Building"),
    structure_row(381, "City Block (CNE)", "Building"),
    structure_row(382, "City Block (CNW)", "Building"),
    structure_row(383, "City Block (CSE)", "Building"),
    structure_row(408, "Tower Block", "Building"),
    structure_row(412, "Tower Block (XForm)", "Building"),
    structure_row(387, "Floodlight Tower", "Floodlight"),
    structure_row(390, "Oil Well Head", "WellHead"),
    structure_row(395, "Munitions Store", "Store"),
    vehicle_row(398, "Fuel Bowser", "FuelBowser", SIG_SOFT),
    vehicle_row(401, "Mine Sweeper", "MineSwpr", SIG_ARMOUR),
    vehicle_row(565, "Lifeboat", "Lifeboat", SIG_SMALL),
    vehicle_row(574, "Oil Tanker", "OilTanker", SIG_SEARCH_RADAR),
    vehicle_row(571, "Cargo Ship", "CargoShip", SIG_SEARCH_RADAR),
    vehicle_row(484, "Submarine (Type 209)", "Sub T209", SIG_SMALL),
    vehicle_row(489, "Meko 200 Class Frigate", "Frigate", SIG_SEARCH_RADAR, 5120000),
    vehicle_row(416, "Military Supply Barge", "Barge", SIG_ARMOUR),
    vehicle_row(419, "Civilian Supply Barge", "Barge", SIG_ARMOUR),
    vehicle_row(316, "OSA Missile Boat", "OSA MB", SIG_ARMOUR, 2184000),
    vehicle_row(320, "Frigate (OHP Class)", "Frigate", SIG_SEARCH_RADAR, 5120000),
    vehicle_row(514, "Patrol Boat", "P-Boat", SIG_ARMOUR),
    vehicle_row(253, "Romeo class Submarine", "RomeoSub", SIG_SMALL),
    vehicle_row(347, "Mine Layer", "MineLayer", SIG_ARMOUR),
    vehicle_row(130, "LHA Tarawa", "LHA Tarawa", SIG_SEARCH_RADAR, 2184000),
    vehicle_row(1014, "Pontoon Raft", "Pontoon", SIG_SOFT),
    vehicle_row(1016, "Landing Craft", "Craft", SIG_SOFT),
    vehicle_row(422, "Car", "Car", SIG_SOFT),
    vehicle_row(426, "Truck (Civilian)", "Truck", SIG_SOFT),
    structure_row(445, "Smokestack (Tall)", "SmokeStk"),
    structure_row(446, "Power Station Turbine Hall", "PowerStn"),
    structure_row(18, "Bunker", "Bunker"),
    vehicle_row(450, "GDF SPAAG", "GDF (AAA)", SIG_GUN_RADAR, 2184000),
    vehicle_row(456, "Leopard (MBT)", "Leopard", SIG_ARMOUR),
    vehicle_row(460, "Leopard Biber Bridgelayer", "LeopLayer", SIG_ARMOUR),
    vehicle_row(464, "Leopard AEV/ARV", "LeopAEV", SIG_ARMOUR),
    vehicle_row(469, "Tracked Rapier (SAM)", "Rapier", SIG_GUN_RADAR, 3072000),
    structure_row(447, "Tent", "Tent"),
    structure_row(334, "Tent", "Tent"),
    structure_row(243, "Fuel Bladder", "FuelBldr"),
    structure_row(472, "Fuel Bladders", "Fuel"),
    structure_row(473, "Supply Pallets", "Pallets"),
    structure_row(312, "Supply Pallets", "Pallets"),
    structure_row(480, "Railway Bridge", "Bridge"),
    structure_row(481, "Railway Bridge", "Bridge"),
    structure_row(341, "Bridge Road Piled", "Bridge"),
    structure_row(440, "Bridge", "Bridge"),
    structure_row(443, "Bridge", "Bridge"),
    structure_row(215, "Road Bridge", "Bridge"),
    patch_row(441, "Road Embankment", "Bridge"),
    patch_row(442, "Road Incline", "Bridge"),
    patch_row(482, "Railway Incline", "Bridge"),
    patch_row(483, "Railway Incline", "Bridge"),
    patch_row(505, "Disused Runway", "Runway"),
    vehicle_row(516, "Tug", "Tug", SIG_SOFT),
    structure_row(519, "Fort", "Fort"),
    vehicle_row(526, "Long Track Mobile EWR", "LongTrack", SIG_SEARCH_RADAR),
    vehicle_row(523, "Diesel Locomotive", "Train", SIG_ARMOUR),
    vehicle_row(532, "MT LBU Command APC", "MTLBU(APC)", SIG_ARMOUR),
    vehicle_row(496, "MT LBUS Jamming Vehicle", "MTLBUS", SIG_ARMOUR),
    vehicle_row(556, "Rail Tanker", "Train", SIG_ARMOUR),
    vehicle_row(559, "Rail Tank Transporter", "Train", SIG_ARMOUR),
    vehicle_row(562, "Rail Wagon", "Train", SIG_ARMOUR),
    patch_row(104, "AH64D Quorin Drevin", "RotorBlades"),
    structure_row(568, "Derrick (50ft Jib)", "Derrick"),
    patch_row(494, "Meko 200 Class Frigate", "Frigate Super"),
    patch_row(499, "Meko 200 Class Frigate", "Frigate Bow"),
    patch_row(313, "UH60 Blackhawk", "!!Thing!!"),
    patch_row(310, "UH60 Blackhawk", "!!Thing!!"),
    patch_row(304, "UH60 Blackhawk", "!!Thing!!"),
    patch_row(415, "LHA Tarawa", "!!Thing!!"),
    patch_row(194, "LHA Tarawa", "!!Thing!!"),
    patch_row(405, "Mine Sweeper", "!!Thing!!"),
    patch_row(429, "Mk 45 5\" Gun", "!!Thing!!"),
    patch_row(430, "Helicopter Deck Spot", "!!Thing!!"),
    patch_row(431, "Helicopter Deck Spot", "!!Thing!!"),
    patch_row(432, "Landing Craft", "!!Thing!!"),
    patch_row(433, "Vulcan Phalanx", "!!Thing!!"),
    patch_row(434, "Tarawa Deck Crane", "!!Thing!!"),
    patch_row(439, "Lifeboat", "!!Thing!!"),
    patch_row(515, "Oerlikon Twin Gun Mount", "!!Thing!!"),
    patch_row(503, "OTO Melara 76mm", "!!Thing!!"),
    patch_row(279, "Runway Markings 36", "RunMarks"),
    patch_row(283, "Runway Markings 18", "RunMarks"),
    patch_row(287, "Runway Markings 09", "RunMarks"),
    patch_row(291, "Runway Markings 27", "RunMarks"),
    patch_row(295, "Runway Stripes (NS)", "RunStrp"),
    patch_row(297, "Runway Stripes (EW)", "RunStrp"),
    patch_row(670, "R60 Missile", "R60"),
    patch_row(668, "FAB500 Bomb", "FAB500"),
    patch_row(669, "FAB250 Bomb", "FAB250"),
    patch_row(674, "OFAB250 Bomb", "OFAB250"),
    patch_row(673, "ZAB500 Bomb", "ZAB500"),
    patch_row(676, "S8 80MM Rocket", "S8"),
    patch_row(675, "S5 57MM Rocket", "S5"),
    patch_row(723, "Spiral ATGM", "Spiral ATGM"),
    {741, 255, 255, "PFM 1 AP Mine", "Mine", 1, 0, 10000, 0, 0},
    patch_row(871, "PG7 Rocket Grenade", "PG7"),
    patch_row(790, "SA7 Portable SAM", "SA7"),
    aircraft_row(607, "MI 24 Talq", "MI24"),
    aircraft_row(686, "MI 17 Hip H", "MI17 Hip H"),
    structure_row(817, "Government Building", "HQ"),
    structure_row(893, "Hangar", "Hangar"),
    structure_row(896, "Barracks", "Barracks"),
    structure_row(899, "Small Control Tower", "Control Tower"),
    structure_row(901, "Large Control Tower", "Control Tower"),
    structure_row(904, "Large Hangar", "Hangar"),
    vehicle_row(924, "HMMWV Vehicle", "HMMWV", SIG_SOFT),
    structure_row(769, "Building", "Building"),
    structure_row(772, "Building", "Building"),
    structure_row(775, "Building", "Building"),
    structure_row(778, "Building", "Building"),
    structure_row(781, "Industrial Building", "Shed"),
    structure_row(782, "Stack", "Stack"),
    structure_row(797, "Building", "Building"),
    structure_row(798, "Building", "Building"),
    structure_row(799, "Building", "Building"),
    structure_row(800, "Building", "Building"),
    structure_row(801, "Building", "Building"),
    structure_row(802, "Building", "Building"),
    structure_row(803, "Building", "Building"),
    structure_row(804, "Building", "Building"),
    structure_row(805, "Building", "Building"),
    structure_row(806, "Building", "Building"),
    structure_row(807, "Building", "Building"),
    structure_row(808, "Building", "Building"),
    structure_row(809, "Building", "Building"),
    structure_row(810, "Building", "Building"),
    structure_row(811, "Building", "Building"),
    structure_row(812, "Building", "Building"),
    structure_row(813, "Building", "Building"),
    structure_row(814, "Building", "Building"),
    structure_row(815, "Building", "Building"),
    structure_row(816, "Building", "Building"),
    structure_row(819, "Building", "Building"),
    structure_row(820, "Building", "Building"),
    structure_row(821, "Building", "Building"),
    structure_row(822, "Building", "Building"),
    structure_row(823, "Building", "Building"),
    structure_row(824, "Building", "Building"),
    structure_row(825, "Building", "Building"),
    structure_row(826, "Building", "Building"),
    structure_row(827, "Building", "Building"),
    structure_row(828, "Building", "Building"),
    structure_row(829, "Industrial Building", "Building"),
    structure_row(874, "Industrial Building", "Building"),
    structure_row(879, "Industrial Building", "Building"),
    structure_row(880, "Industrial Building", "Building"),
    structure_row(881, "Industrial Building", "Building"),
    structure_row(882, "Industrial Building", "Building"),
    structure_row(883, "Industrial Building", "Building"),
    structure_row(884, "Industrial Building", "Building"),
    structure_row(885, "Industrial Building", "Building"),
    structure_row(886, "Industrial Building", "Building"),
    structure_row(887, "Industrial Building", "Building"),
    structure_row(888, "Industrial Building", "Building"),
    structure_row(889, "Industrial Building", "Building"),
    structure_row(832, "Coal Washery", "Washery"),
    structure_row(890, "Coal", "Coal"),
    structure_row(833, "Coal Conveyor", "Conveyr"),
    structure_row(834, "Coal Conveyor", "Conveyr"),
    structure_row(838, "Coal Conveyor", "Conveyr"),
    structure_row(841, "Grain Silo", "Silo"),
    structure_row(844, "Grain Conveyor", "Conveyr"),
    structure_row(847, "Grain Conveyor", "Conveyr"),
    structure_row(849, "Grain Conveyor", "Conveyr"),
    structure_row(678, "Afghan Mosque", "Mosque"),
    structure_row(679, "Afghan Mosque", "Mosque"),
    structure_row(680, "Afghan house", "house"),
    structure_row(681, "Afghan house", "house"),
    structure_row(682, "Afghan house", "house"),
    structure_row(696, "Afghan house", "house"),
    structure_row(708, "Afghan house", "house"),
    structure_row(710, "Afghan house", "house"),
    structure_row(712, "Afghan house", "house"),
    structure_row(714, "Afghan house", "house"),
    structure_row(716, "Afghan house", "house"),
    structure_row(718, "Afghan house", "house"),
    structure_row(720, "Afghan house", "house"),
    structure_row(683, "Caravanserai", "Caravan"),
    structure_row(722, "Yurt tent", "Tent"),
    structure_row(999, "Government Building", "Govt. HQ"),
    structure_row(1010, "Government Building", "Govt. Bldg."),
    patch_row(640, "Infantry", "Infantry"),
    patch_row(916, "Infantry", "Infantry"),
    patch_row(917, "Infantry", "Infantry"),
    patch_row(918, "Infantry", "Infantry"),
    patch_row(743, "Infantry", "Infantry"),
    patch_row(919, "Infantry", "Infantry"),
    patch_row(920, "Infantry", "Infantry"),
    patch_row(921, "Infantry", "Infantry"),
    patch_row(984, "Infantry", "Infantry"),
    patch_row(987, "Infantry", "Infantry"),
    patch_row(988, "Infantry", "Infantry"),
    patch_row(989, "Infantry", "Infantry"),
    patch_row(852, "DSHK Heavy Machine Gun", "DSHK HMG"),
    patch_row(966, "M2 Heavy Machine Gun", "M2 HMG"),
    patch_row(1013, "Casualty", "Casualty"),
    vehicle_row(912, "UAZ Jeep", "Jeep", SIG_SOFT),
    aircraft_row(932, "Antonov AN 12BP CUB A", "AN12"),
    aircraft_row(1038, "Boeing 707", "707"),
    aircraft_row(1085, "E3 Sentry AWACS", "E3 AWACS"),
    aircraft_row(1145, "A50 Mainstay", "A50"),
    aircraft_row(1056, "MIG 21 Bis", "MIG21"),
    aircraft_row(1066, "SU 24 Fencer", "SU24"),
    vehicle_row(1050, "Merkava Mk3 (MBT)", "Merkava", SIG_ARMOUR),
    {1076, 50, 3, "T72 (MBT)", "T72(MBT)", 1, 3, 30000, 0, 5},
    vehicle_row(1045, "BM21 MRL", "BM21 MRL", SIG_ARMOUR),
    aircraft_row(990, "MI 24 Talq", "MI24 Talq"),
    {994, 255, 255, "Red Flag", "Red Flag", 1, 4, 10000, 0, 0},
    {995, 255, 255, "Blue Flag", "Blue Flag", 1, 4, 10000, 0, 0},
};
// Counted from the table itself, so adding a row needs no other change. winfo_object_name also
// uses it to reach the last row, whose name stands for any object that is not listed.
constexpr int PATCH_ROWS = sizeof(object_patches) / sizeof(object_patches[0]);
// Must remain the object number of the last row. A row added after it would still be applied by
// objects_patch but would not be found by patch_find, so new rows go before it.
constexpr int32_t PATCH_LAST = 995;

// Row index for an object, or -1: the search runs from the second row and stops at 995.
int patch_find(int32_t object) {
    // Row 0 is passed over, so object 0 gives -1 and the two callers deal with it themselves. If
    // an object had two rows this search would return the first, whereas objects_patch would leave
    // the values of the second in place, so an object should have one row.
    for (int i = 1; i < PATCH_ROWS; i++) {
        if (object_patches[i].object == object) return i;
        if (object_patches[i].object == PATCH_LAST) break;
    }
    return -1;
}

// Works in two passes, and the order matters: the first gives default values to the loaded objects
// below WINFO_OBJECTS, the second writes the table's rows over them. Run the other way round, the
// defaults would wipe out the rows. With no objects loaded the count is 0 and both passes do
// nothing, without any message.
void objects_patch() {
    for (int32_t n = 0; n < WINFO_OBJECTS && n < objects3d_count; n++) {
        object_3d* d = objects3d_table[n];
        if (!d) continue;
        // The default is an object that cannot be destroyed and that the radar does not class. An
        // object numbered WINFO_OBJECTS or higher does not get these values; unless it has a row
        // in the table it keeps what it was loaded with.
        d->game[OBJ_GAME_STRENGTH] = 255;
        d->game[OBJ_GAME_ARMOUR] = 255;
        // The number is put in the name so that an object still without a row can be identified on
        // screen or in a message. snprintf cuts a name that is too long, so this pass needs no
        // length check.
        std::snprintf(d->long_name, sizeof(d->long_name), "!! Unnamed Object %d !!", n);
        std::snprintf(d->name, sizeof(d->name), "!Unnamed %d!", n);
        d->game[OBJ_GAME_ARMOURED] = 1;
        d->game[OBJ_GAME_RADAR_CATEGORY] = 0;
        d->game[OBJ_GAME_RADAR_SIGNATURE] = 10000;
        d->game[OBJ_GAME_THREAT_RANGE] = 0;
    }
    for (const object_patch& p : object_patches) {
        // A row may name an object that the loaded set does not have; it is skipped, since there
        // is nothing to write to. The row still serves winfo_object_name and
        // winfo_object_category, which read the table and not the object.
        if (p.object < 0 || p.object >= objects3d_count || !objects3d_table[p.object]) continue;
        object_3d* d = objects3d_table[p.object];
        // The comparison is >= because the end mark needs a place too: an array of 32 takes a name
        // of 31 characters. A name that is too long is reported here rather than cut without
        // notice by the snprintf below.
        if (std::strlen(p.long_name) >= sizeof(d->long_name))
            fatal_error("Patched long name too long for object %d(%s). Memory corruption!!!",
                        "winfo", 2500, p.object, p.long_name);
        if (std::strlen(p.short_name) >= sizeof(d->name))
            fatal_error("Patched short name too long for object %d(%s). Memory corruption!!!",
                        "winfo", 2505, p.object, p.short_name);
        // For example, object 1076 gets strength 50, armour 3, armoured 1, radar category 3,
        // signature 30000 and threat range 0. Its category of 5 is not copied and has to be asked
        // for through winfo_object_category.
        d->game[OBJ_GAME_STRENGTH] = p.strength;
        d->game[OBJ_GAME_ARMOUR] = p.armour;
        std::snprintf(d->long_name, sizeof(d->long_name), "%s", p.long_name);
        std::snprintf(d->name, sizeof(d->name), "%s", p.short_name);
        d->game[OBJ_GAME_ARMOURED] = p.armoured & 1;
        d->game[OBJ_GAME_RADAR_CATEGORY] = p.radar_category;
        d->game[OBJ_GAME_RADAR_SIGNATURE] = p.radar_signature;
        d->game[OBJ_GAME_THREAT_RANGE] = p.threat_range;
    }
}

// Marks an object as a radar and holds two values for it. This list is separate from the radar
// data in object_patches, which says how an object looks to a radar: a new radar needs a row here
// even if it already has a large signature there.
struct radar_row {
    int32_t object, param, range;
};
constexpr radar_row radar_rows[] = {
    {46, 10, 128000}, {77, 5, 12800}, {111, 10, 128000}, {328, 5, 76800}, {526, 5, 12800},
};

// For objects known to be radars: any other number ends in fatal_error, so callers who are not
// sure should ask winfo_is_radar_type first. The line argument goes into the error message alone
// and shows which of the two queries was asked.
const radar_row& radar_find(int32_t object, int line) {
    for (const radar_row& r : radar_rows)
        if (r.object == object) return r;
    fatal_error("Object %d(%s) not a radar", "winfo", line, object, winfo_object_name(object));
    return radar_rows[0];  // only while the program is already exiting
}

}  // namespace

// Copies the whole row and then clears the values that must not pass from parent to child. The
// parent must already be finished, which the order of copy_order provides. Anything set in the
// child before this call is lost, so changes have to come after it.
void winfo_copy_weapon(int32_t from, int32_t to) {
    weapon_info& w = weapon_table[to];
    w = weapon_table[from];
    // The masses and the variable sub-object belong to the type itself; the use count is copied.
    w.round_mass = 0;
    w.store_mass = 0;
    w.var_object = 0;
}

// Builds in a fixed order: type 0, then the pairs, then the names, then the objects. Every row is
// written afresh from type 0, so a second call gives the same weapon table. The 3D objects must be
// loaded by then, because objects_patch passes over whatever is not there.
void winfo_init() {
    weapon_table[0] = {};
    weapon_fixed_values(0, weapon_table[0]);
    for (const copy_pair& p : copy_order) {
        winfo_copy_weapon(p.from, p.to);
        // A complete row and the chosen changes exclude each other. The finished row is in the
        // table before the next pair is read, and this is what lets a later pair use it as a
        // parent.
        if (!weapon_fixed_values(p.to, weapon_table[p.to]))
            weapon_chosen_values(p.to, weapon_table[p.to]);
    }
    // The loop variable is a reference to the pointer, so the assignment changes the table and not
    // a copy. The filler goes in first and the named rows overwrite it, which leaves types without
    // a name row, such as 20 or 84, with a printable text.
    for (const char*& name : weapon_names) name = "!!Erf!!";
    for (const weapon_name_row& r : weapon_name_rows) weapon_names[r.type] = r.name;
    objects_patch();
}

// The position in the list is the pylon type number stored in each hardpoint, so rows may be added
// at the end but not reordered. The count of 8 also appears in the definition of pylon_types and
// in the loop, and the three must agree.
void winfo_init_pylon_types() {
    static constexpr pylon_type rows[8] = {{0, 1},    {639, 1},  {1073, 1}, {1082, 1},
                                           {1107, 1}, {1108, 3}, {1109, 6}, {1114, 3}};
    for (int i = 0; i < 8; i++) pylon_types[i] = rows[i];
}

// As with the pylons, the position is the type number, and the 6 here, in the loop and in
// pod_types must stay equal. It has to run before winfo_check_objects: until then the entries are
// zero, and a zero object number passes that check without being looked up.
void winfo_init_pod_types() {
    static constexpr pod_type rows[6] = {{0, 0},      {1173, 573},  {0, 860},
                                         {1181, 880}, {1083, 2104}, {1179, 2590}};
    for (int i = 0; i < 6; i++) pod_types[i] = rows[i];
}

// Run after the tables are filled, this finds a missing model at start-up rather than when a round
// is first drawn. It stops at the first one missing, so a single run reports one number. Without
// an object table there is nothing to compare with and it returns at once.
void winfo_check_objects() {
    if (!objects3d_table) return;
    // The dispensers' tails and stages and the PG7's spent body, which the rounds build in flight.
    static constexpr int32_t stage_objects[] = {1125, 1158, 1160, 1162, 1164, 495,
                                                1168, 1169, 1172, 873};
    auto check = [](int32_t n) {
        // Zero stands for no model and passes, as in the many rows with var_object, flame or
        // pod_object at 0. The false result makes each loop below leave the function, so one
        // missing model does not set off a row of further errors.
        if (n > 0 && !objects3d_get(n)) {
            FATAL("3D object %d that the weapons name is missing from 3DOBJS.BIN", __FILE__,
                  __LINE__, n);
            return false;
        }
        return true;
    };
    // Covers all four model numbers of each weapon row, including types the player cannot carry,
    // since drones may fire those. The stage objects need a list of their own because most of them
    // are not named in any weapon row.
    for (const weapon_info& w : weapon_table)
        for (int32_t n : {w.object, w.var_object, w.flame, w.pod_object})
            if (!check(n)) return;
    for (const pylon_type& p : pylon_types)
        if (!check(p.object)) return;
    for (const pod_type& p : pod_types)
        if (!check(p.object)) return;
    for (int32_t n : stage_objects)
        if (!check(n)) return;
}

// Returns text from the table and not the name held by the 3D object, so it works without loaded
// objects. An object without a row gets the name of the last row, which reads "Blue Flag"; object
// 0 is handled first because patch_find skips its row.
const char* winfo_object_name(int32_t object) {
    if (object == 0) return object_patches[0].long_name;
    int i = patch_find(object);
    return i < 0 ? object_patches[PATCH_ROWS - 1].long_name : object_patches[i].long_name;
}

// Gives 0 both for an object without a row and for the rows made by the helper functions. Another
// value comes from the rows written out in full: 5 for the tanks 68 and 1076, 1 for the aircraft
// 222, 231 and 64, and 13 for the fuel store.
int32_t winfo_object_category(int32_t object) {
    int i = object == 0 ? -1 : patch_find(object);
    return i < 0 ? object_patches[0].category : object_patches[i].category;
}

// The question to ask before winfo_radar_param or winfo_radar_range, which do not accept other
// objects. True for objects 46, 77, 111, 328 and 526.
bool winfo_is_radar_type(int32_t object) {
    for (const radar_row& r : radar_rows)
        if (r.object == object) return true;
    return false;
}

// For example 5 for object 77 and 10 for object 46. The object must be one of the radar rows,
// otherwise the program ends with an error naming it.
int32_t winfo_radar_param(int32_t object) {
    return radar_find(object, 2673).param;
}

// For example 12800 for object 77 and 76800 for object 328. It has the same condition as
// winfo_radar_param and is not the threat range from the object table, which for object 46 is
// 13516800 against the 128000 given here.
int32_t winfo_radar_range(int32_t object) {
    return radar_find(object, 2699).range;
}

namespace {
// Over the weapon types on the stations; an empty station (type 0) carries no range.
template <class Pick>
int32_t loaded_range(int32_t start, Pick pick) {
    // Starts from the caller's value, which is therefore the answer when no station is loaded.
    // pick receives the best so far and one weapon row and returns the better of the two, so the
    // same walk serves the minimum and the maximum.
    int32_t best = start;
    // Looks at the type on each station and not at the rounds left, so a station that has fired
    // everything counts for as long as its weapon_type is set. Type 0 has to be left out because
    // its ranges of 1 would pull the minimum down to 1. The upper limit keeps the index inside the
    // table.
    for (const hardpoint& h : hardpoints)
        if (h.weapon_type > 0 && h.weapon_type < WEAPON_TYPES)
            best = pick(best, weapon_table[h.weapon_type]);
    return best;
}
}  // namespace

// With an AIM-9L (14868480) and an AMRAAM (40550400) on the stations the result is 40550400. With
// nothing loaded it is 0, so a caller that divides by it or scales a display with it must allow
// for that.
int32_t winfo_max_loaded_range() {
    return loaded_range(0,
                        [](int32_t b, const weapon_info& w) { return std::max(b, w.max_range); });
}

// The starting value is also a ceiling: the result is 2559744 with nothing loaded and cannot be
// higher with anything loaded. A station with an AIM-9L alone gives 168960, and adding the gun,
// whose min_range is 0, brings the result down to 0.
int32_t winfo_min_loaded_range() {
    return loaded_range(2559744,
                        [](int32_t b, const weapon_info& w) { return std::min(b, w.min_range); });
}
