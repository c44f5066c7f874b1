#include "game/drone/dtypes.h"

#include "game/core/state.h"

drone_type_entry drone_type_table[DRONE_TYPES];
formation formation_table[FORMATIONS];

const char* const formation_names[FORMATIONS] = {
    "NULL!!!",
    "Diamond of T80's\t\t\t\t{Enemy}[Korea|Syria]",
    "Large set for testing\t\t\t\t{enemy}[Korea|Syria]",
    "Armoured column\t\t\t\t{Enemy}[Korea|Syria]",
    "Air Defence\t\t\t\t{Enemy}[Korea|Syria]",
    "Medium Patrol\t\t\t\t{Enemy}[Korea|Syria]\t#1",
    "Small Military Truck Convoy\t\t\t\t{Any}[Any]",
    "Civilian Traffic\t\t\t\t{Neutral}[Any]\t#1",
    "Civilian Traffic\t\t\t\t{Neutral}[Any]\t#2",
    "Civilian Traffic\t\t\t\t{Neutral}[Any]\t#3",
    "Civilian Traffic\t\t\t\t{Neutral}[Any]\t#4",
    "Fortifications\t\t\t\t{Enemy}[Korea|Syria]",
    "Airfield Armoured Defences (8000')\t\t\t\t{Enemy} [Korea|Syria]",
    "Light armour\t\t\t\t{None}[None]\t#1",
    "Light armour\t\t\t\t{None}[None]\t#2",
    "Air Defence\t\t\t\t{Allied}[Korea|Cyprus]\t#2",
    "Armoured Battle Group\t\t\t\t{Enemy}[Korea|Syria]",
    "Medium Patrol\t\t\t\t{Enemy}[Korea|Syria]\t#1",
    "Medium Patrol\t\t\t\t{Enemy}[Korea|Syria]\t#2",
    "Armoured Battle Group\t\t\t\t{Allied}[Israel|Korea]\t#1",
    "Medium Patrol\t\t\t\t{Allied}[Israel|Korea]\t#1",
    "Medium Patrol\t\t\t\t{Allied}[Israel|Korea]\t#2",
    "Supply Column\t\t\t\t{Enemy}[Korea|Syria]",
    "Medium Patrol\t\t\t\t{Allied}[Any]\t#8",
    "Light Patrol\t\t\t\t{Allied}[Any]\t#8",
    "Armoured Battle Group\t\t\t\t{None}[None]\t#C1",
    "Battlefield Supply Group\t\t\t\t{Enemy}[Korea|Syria]\t#C1",
    "Artillery Battery\t\t\t\t{Enemy}[Korea|Syria]\t#C2",
    "Fuel Dump\t\t\t\t{Any}[Any]",
    "Supply Dump\t\t\t\t{Any}[Any]",
    "Patrol\t\t\t\t{Enemy}[Cyprus]",
    "Armoured Formation\t\t\t\t{Enemy}[Cyprus]",
    "Battlefield Supply\t\t\t\t{Allied}[Cyprus]",
    "Armoured Column\t\t\t\t{Enemy}[Cyprus]",
    "Supply Column\t\t\t\t{Enemy}[Cyprus]",
    "Supply Column\t\t\t\t{Allied}[Any]",
    "Armoured Column\t\t\t\t{Allied}[Cyprus]",
    "Air Defence\t\t\t\t{Allied}[Any]",
    "Air Defence\t\t\t\t{Enemy}[Cyprus]",
    "Armoured Formation\t\t\t\t{Allied}[Cyprus]",
    "Military Truck Convoy\t\t\t\t{Any}[Any]",
    "Bridge Laying\t\t\t\t{Enemy}[Cyprus]",
    "APC Formation\t\t\t\t{Enemy}[Korea|Syria]\t#KC4",
    "Large Armoured ECM group\t\t\t\t{Enemy}[Korea|Syria]\t#KC10",
    "Medium Armoured ECM group\t\t\t\t{Enemy}[Korea|Syria]\t#KC10",
    "Mobile Comms Centre\t\t\t\t{Enemy}[Korea|Syria]\t#KC11",
    "Main HQ\t\t\t\t{Enemy}[Korea|Syria]\t#KC12",
    "Artillery Battalion\t\t\t\t{Allied}[Any]\t#KC14",
    "Small Armoured Formation\t\t\t\t{Enemy}[Korea|Syria]\t#KC18",
    "Small APC Formation\t\t\t\t{Enemy}[Korea|Syria]\t#KC18",
    "Small Air Defence\t\t\t\t{Enemy}[Korea|Syria]\t#KC18",
    "Small Supply Column\t\t\t\t{Enemy}[Korea|Syria]\t#KC18",
    "Battlefield Supply Group\t\t\t\t{Allied}[Any]",
    "Airfield armoured defences (5000')\t\t\t\t{Allied}[Israel|Korea]\t#1",
    "Airfield fortifications (5000')\t\t\t\t{Any}[Any]\t#1",
    "Armoured column\t\t\t\t{Allied}[Israel|Korea]",
    "Supply column\t\t\t\t{Allied}[Israel|Korea]",
    "Battlefield Supply\t\t\t\t{Enemy}[Cyprus]",
    "Train - Tank Transport\t\t\t\t{Any}[Any]",
    "Train - Tanks & Wagons\t\t\t\t{Any}[Any]",
    "Train - Supplies\t\t\t\t{Any}[Any]",
    "Tank Squadron\t\t\t\t{Any}[Cyprus]",
    "APC Squadron\t\t\t\t{Any}[Cyprus]",
    "Airfield armoured defences (8000')\t\t\t\t{Allied}[Israel|Korea]",
    "Airfield fortifications (8000')\t\t\t\t{Any}[Any]",
    "Small armoured formation\t\t\t\t{Allied}[Israel|Korea]\t#YC18",
    "Small APC formation\t\t\t\t{Allied}[Israel|Korea]\t#YC18",
    "North Aden armoured formation (163648, 140168)\t\t\t\t{Allied}[Israel|Korea]",
    "North Aden fortifications (163648, 140168)\t\t\t\t{Any}[Any]",
    "North Aden armoured formation (163933, 139386)\t\t\t\t{Enemy}[Korea|Syria]",
    "North Aden fortifications (163933, 139386)\t\t\t\t{Any}[Any]",
    "Aden harbour armoured formation (149427, 133532)\t\t\t\t{Enemy}[Korea|Syria]",
    "Aden harbour fortifications (149427, 133532)\t\t\t\t{Any}[Any]",
    "Aden harbour supply dump (150170, 133315)\t\t\t\t{Any}[Any]",
    "Perimeter defence armoured formation (1592x710)\t\t\t\t{None}[None]",
    "Perimeter defence fortifications (1592x710)\t\t\t\t{Any}[Any]",
    "Small perimeter defence armoured formation (796x355)\t\t\t\t{None}[None]",
    "Small perimeter defence fortifications (796x355)\t\t\t\t{Any}[Any]",
    "Heavy patrol\t\t\t\t{Enemy}[Korea|Syria]",
    "Fuel Dump 2\t\t\t\t{Any}[Any]",
    "Light patrol 2\t\t\t\t{Enemy}[Korea|Syria]",
    "Medium patrol 2\t\t\t\t{Enemy}[Korea|Syria]",
    "Heavy patrol 2\t\t\t\t{Enemy}[Korea|Syria]",
    "Large air defence column\t\t\t\t{Enemy}[Korea|Syria]",
    "Tank Squadron\t\t\t\t{Allied}[Israel|Korea]",
    "Two Trucks\t\t\t\t{Any}[Any]",
    "Four Trucks\t\t\t\t{Any}[Any]",
    "Truck and APC\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Forward Base\t\t\t\t{Any}[Any]",
    "Random Humans\t\t\t\t{Any}[Any]",
    "Four Russian Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Eight Russian Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Twelve Russian Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Sixteen Russian Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Four Mujaheddin Troops\t\t\t\t{None}[None]",
    "Eight Mujaheddin Troops\t\t\t\t{None}[None]",
    "Twelve Mujaheddin Troops\t\t\t\t{None}[None]",
    "Sixteen Mujaheddin Troops\t\t\t\t{None}[None]",
    "Column of Four Russian Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Column of Eight Russian Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Column of Twelve Russian Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Column of Sixteen Russian Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Column of Four Mujaheddin Troops\t\t\t\t{None}[None]",
    "Column of Eight Mujaheddin Troops\t\t\t\t{None}[None]",
    "Column of Twelve Mujaheddin Troops\t\t\t\t{None}[None]",
    "Column of Sixteen Mujaheddin Troops{None}[None]",
    "Four Russian Ground Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Eight Russian Ground Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Twelve Russian Ground Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Sixteen Russian Ground Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Column of Four Russian Ground Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Column of Eight Russian Ground Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Column of Twelve Russian Ground Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Column of Sixteen Russian Ground Troops\t\t\t\t{Enemy}[Korea|Syria]",
    "Four American Troops\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Eight American Troops\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Twelve American Troops\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Sixteen American Troops\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Column of Four American Troops\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Column of Eight American Troops\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Column of Twelve American Troops\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Column of Sixteen American Troops\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "APC Supply Column\t\t\t\t{Enemy}[Korea|Syria]",
    "APC Medium Supply Column\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Armoured Battle Group\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Light Armour\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Armoured Column\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Truck and APC\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Truck and Jeep\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Tank Squad\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Forward Base\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Small Defended Artillery Battery\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian Small Artillery Battery\t\t\t\t{Enemy}[Korea|Syria]",
    "Russian with DSHK Machine Gun\t\t\t\t{Enemy}[Korea|Syria]",
    "Mujaheddin with DSHK Machine Gun\t\t\t\t{None}[None]",
    "American with M2 Heavy Machine Gun\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Mortar and Russians\t\t\t\t{Enemy}[Korea|Syria]",
    "Mortar and Mujaheddin\t\t\t\t{None}[None]",
    "Mortar and Americans\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "D30 Artillery_and_russians\t\t\t\t{Enemy}[Korea|Syria]",
    "D30 Artillery_and_mujaheddin\t\t\t\t{None}[None]",
    "Russian and casualty\t\t\t\t{Any}[Any]",
    "HMMWV Patrol\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "HMMWV Column\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "HMMWV Supply Column\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "UAZ Jeep Patrol\t\t\t\t{Enemy}{Korea|Syria]",
    "UAZ Jeep Column\t\t\t\t{Enemy}{Korea|Syria]",
    "UAZ Jeep Supply Column\t\t\t\t{Enemy}{Korea|Syria]",
    "Israeli Armoured Battle Group\t\t\t\t{Allied}[Israel]",
    "Israeli Armoured Column\t\t\t\t{Allied}[Israel]",
    "Israeli Tank Squad\t\t\t\t{Allied}[Israel]",
    "Israeli Heavy Patrol\t\t\t\t{Allied}[Israel]",
    "Israeli Small Armoured Battle Group\t\t\t\t{Allied}[Israel]",
    "Israeli Small Armoured Column\t\t\t\t{Allied}[Israel]",
    "Small Compact Armoured Formation\t\t\t\t{Allied}[Israel|Korea]",
    "Small Compact Armoured Formation\t\t\t\t{Enemy}[Korea|Syria]",
    "Small Supply Column\t\t\t\t{Allied}[Any]",
    "Small Supply Column 2\t\t\t\t{Allied}[Any]",
    "Truck and HMMWV\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "APC Supply column\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "APC Medium Supply Column\t\t\t\t{Allied}[Any],{Enemy}[Cyprus]",
    "Small Supply Column\t\t\t\t{Enemy}[Cyprus]",
};

namespace {
constexpr int32_t U = UNLIMITED_ROUNDS;
constexpr int32_t FT = 256;

struct type_row {
    int32_t type, drone_class, mode, ship_kind, alt;
    struct {
        int32_t slot, weapon, rounds;
    } loads[5];
    int32_t primary;
};

// Ships give their kind; every other type takes 6. Loads list the filled slots only.
const type_row TYPE_ROWS[] = {
    {3, 2, 1, 6, 0, {{0, 60, U}, {1, 58, 4}}, 0},
    {34, 2, 0, 6, 1, {}, 0},
    {54, 4, 4, 6, 1, {{1, 61, 5}, {2, 53, 500}}, 1},
    {64, 1, 3, 6, 0, {{0, 1, 1200}, {1, 3, 16}, {2, 6, 4}}, 0},
    {68, 3, 4, 6, 0, {{1, 50, U}}, 1},
    {71, 4, 4, 6, 1, {{1, 56, 1}}, 1},
    {74, 5, 4, 6, 1, {{1, 51, 24}}, 1},
    {77, 4, 4, 6, 1, {}, 0},
    {80, 4, 4, 6, 0, {{2, 67, U}}, 2},
    {84, 4, 4, 6, 1, {{2, 69, U}}, 2},
    {87, 4, 4, 6, 1, {{2, 70, U}}, 2},
    {90, 3, 4, 6, 1, {{1, 50, U}}, 1},
    {93, 3, 4, 6, 1, {{1, 50, U}}, 1},
    {96, 4, 4, 6, 0, {{1, 61, 4}}, 1},
    {99, 4, 4, 6, 1, {{2, 62, U}}, 2},
    {100, 4, 4, 6, 1, {{2, 62, U}}, 2},
    {103, 1, 3, 6, 0, {}, 0},
    {130, 7, 4, 1, 0, {{2, 62, U}}, 2},
    {201, 4, 4, 6, 1, {{2, 81, 5}}, 2},
    {203, 4, 4, 6, 1, {{2, 64, U}}, 2},
    {204, 5, 4, 6, 1, {{1, 71, U}}, 1},
    {205, 5, 4, 6, 1, {{1, 71, U}}, 1},
    {206, 5, 4, 6, 0, {{1, 82, U}}, 1},
    {207, 5, 4, 6, 0, {{1, 83, 1}}, 1},
    {208, 4, 4, 6, 1, {{2, 53, U}, {3, 81, 5}}, 2},
    {211, 4, 4, 6, 1, {{2, 62, U}}, 2},
    {214, 6, 4, 6, 0, {}, 0},
    {215, 6, 4, 6, 0, {}, 0},
    {216, 4, 4, 6, 0, {}, 0},
    {219, 4, 4, 6, 1, {}, 0},
    {222, 1, 3, 6, 1, {{0, 19, 1470}, {1, 52, 40}, {2, 75, 4}}, 0},
    {225, 2, 2, 6, 0, {{0, 60, 512}, {1, 58, 4}, {2, 23, 4}}, 0},
    {228, 2, 2, 6, 1, {{0, 60, 700}, {1, 58, 4}, {2, 75, 4}}, 1},
    {231, 2, 2, 6, 0, {{0, 60, 20675}, {1, 58, 0}, {2, 23, 0}, {3, 72, 0}}, 0},
    {234, 2, 2, 6, 0, {{0, 60, 250}, {1, 58, 2}, {2, 74, 4}, {3, 73, 4}}, 1},
    {237, 2, 1, 6, 1, {{0, 60, 250}, {1, 58, 8}, {2, 52, 40}}, 0},
    {240, 3, 4, 6, 1, {{1, 50, U}}, 1},
    {244, 3, 4, 6, 0, {{1, 50, U}}, 1},
    {253, 7, 4, 2, 0, {}, 0},
    {256, 4, 4, 6, 1, {{1, 61, 11}}, 1},
    {257, 6, 4, 6, 0, {}, 0},
    {299, 5, 4, 6, 1, {{0, 76, U}}, 0},
    // The MiniGun in its primary slot with unlimited rounds; slot 0 stays empty.
    {307, 1, 3, 6, 0, {{2, 77, U}}, 2},
    {316, 7, 4, 5, 0, {{1, 78, 4}, {2, 53, U}, {3, 68, 4}}, 1},
    {320, 7, 4, 3, 0, {{0, 53, U}, {1, 80, 4}, {2, 79, 36}}, 0},
    {347, 7, 4, 4, 0, {}, 0},
    {398, 4, 4, 6, 1, {}, 0},
    {401, 7, 4, 4, 0, {}, 0},
    {416, 7, 4, 4, 1, {}, 0},
    {419, 7, 4, 4, 0, {}, 0},
    {422, 4, 4, 6, 0, {}, 0},
    {426, 4, 4, 6, 0, {}, 0},
    {447, 6, 4, 6, 0, {}, 0},
    {450, 4, 4, 6, 1, {{2, 62, U}}, 2},
    {453, 2, 2, 6, 0, {{0, 60, 20675}, {1, 58, 0}, {2, 23, 0}, {3, 72, 0}}, 0},
    {456, 3, 4, 6, 1, {{1, 50, U}}, 1},
    {460, 4, 4, 6, 1, {}, 0},
    {464, 4, 4, 6, 1, {}, 0},
    {469, 4, 4, 6, 1, {{2, 68, U}}, 2},
    {472, 6, 4, 6, 0, {}, 0},
    {473, 6, 4, 6, 0, {}, 0},
    {484, 7, 4, 2, 0, {}, 0},
    {489, 7, 4, 3, 0, {{0, 53, U}, {1, 80, 4}, {2, 79, 36}}, 0},
    {496, 4, 4, 6, 1, {}, 0},
    {504, 2, 2, 6, 0, {}, 0},
    {507, 1, 3, 6, 1, {{0, 19, 500}, {2, 23, 4}}, 0},
    {514, 7, 4, 5, 0, {{0, 53, U}, {1, 80, 4}, {2, 79, 36}}, 0},
    {516, 7, 4, 4, 0, {}, 0},
    {523, 8, 4, 6, 0, {}, 0},
    {526, 4, 4, 6, 1, {}, 0},
    {532, 4, 4, 6, 1, {}, 0},
    {556, 8, 4, 6, 0, {}, 0},
    {559, 8, 4, 6, 1, {}, 0},
    {562, 8, 4, 6, 0, {}, 0},
    {565, 7, 4, 4, 0, {}, 0},
    {571, 7, 4, 2, 0, {}, 0},
    {574, 7, 4, 0, 0, {}, 0},
    {577, 2, 2, 6, 0, {{0, 60, 512}, {1, 58, 4}, {2, 23, 4}}, 0},
    {606, 2, 2, 6, 0, {{0, 60, 1470}, {1, 58, 4}, {2, 23, 4}, {3, 72, 4}}, 0},
    {607, 1, 3, 6, 0, {{0, 19, 1470}, {1, 16, 40}, {2, 10, 250}, {3, 75, 4}}, 0},
    {640, 9, 4, 6, 0, {}, 0},
    {686, 1, 3, 6, 0, {{0, 52, 40}}, 0},
    {743, 9, 4, 6, 0, {}, 0},
    {792, 5, 4, 6, 1, {{1, 47, U}}, 1},
    {852, 9, 4, 6, 0, {{0, 45, 1000}, {1, 45, 1000}, {2, 45, 1000}, {3, 45, 1000}}, 2},
    {912, 4, 4, 6, 1, {}, 0},
    {916, 9, 4, 6, 0, {{0, 46, 500}, {1, 46, 500}, {2, 46, 500}, {3, 46, 500}}, 2},
    {917, 9, 4, 6, 0, {{0, 43, 6}, {1, 43, 6}, {2, 43, 6}, {3, 43, 6}}, 2},
    {918, 9, 4, 6, 0, {{0, 44, 6}, {1, 44, 6}, {2, 44, 6}, {3, 44, 6}}, 2},
    {919, 9, 4, 6, 0, {{0, 46, 500}, {1, 46, 500}, {2, 46, 500}, {3, 46, 500}}, 2},
    {920, 9, 4, 6, 0, {{0, 43, 6}, {1, 43, 6}, {2, 43, 6}, {3, 43, 6}}, 2},
    {921, 9, 4, 6, 0, {{0, 44, 6}, {1, 44, 6}, {2, 44, 6}, {3, 44, 6}}, 2},
    {924, 4, 4, 6, 0, {}, 0},
    {932, 2, 0, 6, 0, {}, 0},
    {966, 9, 4, 6, 0, {{0, 45, 1000}, {1, 45, 1000}, {2, 45, 1000}, {3, 45, 1000}}, 2},
    {984, 9, 4, 6, 0, {}, 0},
    {987, 9, 4, 6, 0, {{0, 46, 500}, {1, 46, 500}, {2, 46, 500}, {3, 46, 500}}, 2},
    {988, 9, 4, 6, 0, {{0, 48, 6}, {1, 48, 6}, {2, 48, 6}, {3, 48, 6}}, 2},
    {989, 9, 4, 6, 0, {{0, 49, 6}, {1, 49, 6}, {2, 49, 6}, {3, 49, 6}}, 2},
    {990, 1, 3, 6, 1, {{0, 19, 1470}, {1, 18, 4}, {2, 10, 500}, {3, 75, 4}}, 0},
    {994, 6, 4, 6, 0, {}, 0},
    {995, 6, 4, 6, 0, {}, 0},
    {1013, 9, 4, 6, 0, {}, 0},
    {1014, 7, 4, 4, 0, {}, 0},
    {1016, 7, 4, 4, 0, {}, 0},
    {1038, 2, 0, 6, 0, {}, 0},
    {1045, 5, 4, 6, 0, {{1, 51, 40}}, 1},
    {1050, 3, 4, 6, 0, {{1, 50, U}}, 1},
    {1056, 2, 2, 6, 0, {{0, 60, 200}, {1, 52, 64}, {2, 75, 4}}, 0},
    {1066, 2, 1, 6, 0, {{0, 60, 500}, {1, 58, 8}, {2, 52, 40}, {3, 75, 2}}, 0},
    {1076, 3, 4, 6, 0, {{1, 50, U}}, 1},
    {1085, 2, 0, 6, 0, {}, 0},
    {1145, 2, 0, 6, 0, {}, 0},
};

// The templates made from their names: vehicles in a column about 60 ft apart along -y (as
// the armoured column), in blocks four abreast (as the diamond's spacing), trains at 64 ft,
// soldiers in a 4 ft grid or file, and crews 4 or 8 ft behind their gun.
enum layout { COL, BLK, TRN, GRP, HCOL, PAIR };
struct made_row {
    int32_t number;
    layout shape;
    int32_t spacing_ft;
    struct {
        int32_t type, count;
    } parts[6];
};
const made_row MADE_ROWS[] = {
    {2,
     BLK,
     100,
     {{93, 4}, {90, 4}, {54, 4}, {99, 2}, {84, 2}}},  // the biggest mixed set a template holds:
                                                      // tanks, APCs and air defence in rows
    {4, BLK, 100, {{99, 2}, {84, 2}, {77, 1}, {219, 1}}},  // enemy air defence: guns, missiles,
                                                           // their radar and a supply truck
    {5, COL, 60, {{90, 2}, {54, 2}}},    // a medium enemy patrol: two tanks and two APCs
    {6, COL, 60, {{219, 4}}},            // a small convoy of military trucks
    {7, COL, 60, {{422, 2}, {216, 2}}},  // civilian traffic: cars and lorries
    {8, COL, 60, {{216, 2}, {422, 2}}},  // civilian traffic: lorries first
    {9, COL, 60, {{426, 2}, {422, 2}}},  // civilian traffic: the other lorry type
    {10, COL, 60, {{422, 4}}},           // civilian traffic: cars only
    {11,
     BLK,
     100,
     {{214, 4}, {447, 2}, {240, 2}}},  // enemy fortifications: breastworks, tents and dug-in tanks
    {12, BLK, 200, {{240, 4}, {99, 2}, {84, 2}}},  // airfield armoured defences: dug-in tanks and
                                                   // air defence spread wide
    {13, COL, 60, {{201, 2}, {256, 2}}},           // light armour: scout cars
    {14, COL, 60, {{256, 2}, {201, 2}}},           // light armour: the anti-tank scouts first
    {15, BLK, 100, {{211, 2}, {469, 2}}},          // allied air defence: guns and missiles
    {16, BLK, 100, {{93, 8}, {54, 4}, {99, 2}, {84, 2}}},  // an enemy armoured battle group: tanks
                                                           // in front, APCs and air defence behind
    {17, COL, 60, {{90, 2}, {201, 2}}},                    // a medium enemy patrol with scout cars
    {18, COL, 60, {{93, 2}, {54, 2}}},  // a medium enemy patrol with heavier tanks
    {19, BLK, 100, {{244, 8}, {208, 4}, {211, 2}, {469, 2}}},  // an allied armoured battle group
    {20, COL, 60, {{244, 2}, {208, 2}}},                       // a medium allied patrol
    {21, COL, 60, {{68, 2}, {96, 2}}},  // a medium allied patrol of the other vehicle set
    {22, COL, 60, {{219, 6}, {398, 2}, {54, 2}}},          // an enemy supply column with its escort
    {23, COL, 60, {{244, 2}, {208, 2}}},                   // a medium allied patrol
    {24, COL, 60, {{208, 2}, {924, 2}}},                   // a light allied patrol
    {25, BLK, 100, {{93, 4}, {54, 4}, {99, 2}, {84, 2}}},  // an armoured battle group
    {26, BLK, 100, {{219, 4}, {398, 2}, {472, 2}, {473, 2}}},  // an enemy battlefield supply group:
                                                               // trucks, fuel and pallets
    {27, BLK, 100, {{204, 4}, {219, 2}}},            // an enemy artillery battery with its trucks
    {28, BLK, 60, {{472, 4}, {398, 2}}},             // a fuel dump: bladders and bowsers
    {29, BLK, 60, {{473, 4}, {219, 2}}},             // a supply dump: pallets and trucks
    {30, COL, 60, {{456, 2}, {208, 2}}},             // an enemy patrol in Cyprus
    {31, BLK, 100, {{456, 4}, {208, 4}}},            // an enemy armoured formation in Cyprus
    {32, BLK, 100, {{219, 4}, {398, 2}, {473, 2}}},  // allied battlefield supply in Cyprus
    {33, COL, 60, {{456, 4}, {208, 4}}},             // an enemy armoured column in Cyprus
    {34, COL, 60, {{219, 6}, {208, 2}}},             // an enemy supply column in Cyprus
    {35, COL, 60, {{219, 6}, {208, 2}}},             // an allied supply column
    {36, COL, 60, {{456, 4}, {208, 4}}},             // an allied armoured column in Cyprus
    {37, BLK, 100, {{211, 2}, {469, 2}, {526, 1}, {219, 1}}},  // allied air defence with its radar
    {38, BLK, 100, {{450, 2}, {469, 2}, {77, 1}, {219, 1}}},   // enemy air defence in Cyprus
    {39, BLK, 100, {{456, 4}, {208, 4}}},           // an allied armoured formation in Cyprus
    {40, COL, 60, {{219, 8}}},                      // a military truck convoy
    {41, COL, 60, {{460, 1}, {464, 1}, {456, 2}}},  // a bridge-laying party with its escort
    {42, BLK, 100, {{54, 8}}},                      // an enemy APC formation
    {43,
     BLK,
     100,
     {{93, 6}, {496, 2}, {532, 2}, {99, 2}}},  // a large armoured group with jamming vehicles
    {44,
     BLK,
     100,
     {{93, 4}, {496, 1}, {532, 1}}},  // a medium armoured group with a jamming vehicle
    {45, BLK, 60, {{532, 2}, {496, 2}, {219, 2}}},           // a mobile communications centre
    {46, BLK, 60, {{532, 2}, {447, 4}, {99, 2}, {219, 2}}},  // an enemy main headquarters
    {47, BLK, 100, {{299, 4}, {74, 2}, {219, 2}}},           // an allied artillery battalion
    {48, BLK, 100, {{93, 4}}},                               // a small enemy armoured formation
    {49, BLK, 100, {{54, 4}}},                               // a small enemy APC formation
    {50, BLK, 100, {{99, 2}, {84, 2}}},                      // a small enemy air defence
    {51, COL, 60, {{219, 4}}},                               // a small enemy supply column
    {52, BLK, 100, {{219, 4}, {398, 2}, {473, 2}}},          // an allied battlefield supply group
    {53, BLK, 150, {{244, 4}, {211, 2}}},                    // allied airfield armoured defences
    {54, BLK, 150, {{214, 4}, {447, 2}}},                    // airfield fortifications
    {55, COL, 60, {{244, 4}, {208, 4}}},                     // an allied armoured column
    {56, COL, 60, {{219, 6}, {208, 2}}},                     // an allied supply column
    {57, BLK, 100, {{219, 4}, {398, 2}, {473, 2}}},          // enemy battlefield supply in Cyprus
    {59, TRN, 64, {{523, 1}, {559, 4}, {562, 4}}},  // a train of tank transporters and wagons
    {60, TRN, 64, {{523, 1}, {556, 4}, {562, 4}}},  // a supply train of tankers and wagons
    {61, BLK, 100, {{456, 4}}},                     // a tank squadron
    {62, BLK, 100, {{208, 4}}},                     // an APC squadron
    {63,
     BLK,
     200,
     {{244, 4}, {211, 2}, {469, 2}}},               // allied airfield armoured defences spread wide
    {64, BLK, 200, {{214, 4}, {447, 2}}},           // airfield fortifications spread wide
    {65, BLK, 100, {{244, 4}}},                     // a small allied armoured formation
    {66, BLK, 100, {{208, 4}}},                     // a small allied APC formation
    {67, BLK, 100, {{244, 4}, {208, 4}}},           // an allied armoured formation at a named place
    {68, BLK, 100, {{214, 4}, {447, 2}}},           // fortifications at a named place
    {69, BLK, 100, {{93, 4}, {54, 4}}},             // an enemy armoured formation at a named place
    {70, BLK, 100, {{214, 4}, {240, 2}}},           // fortifications at a named place
    {71, BLK, 100, {{93, 4}, {54, 4}}},             // an enemy armoured formation at the harbour
    {72, BLK, 100, {{214, 4}, {240, 2}}},           // harbour fortifications
    {73, BLK, 60, {{473, 4}, {472, 2}, {219, 2}}},  // a harbour supply dump
    {74, BLK, 200, {{93, 4}, {54, 4}, {99, 2}, {84, 2}}},  // a perimeter defence armoured formation
    {75, BLK, 200, {{214, 6}, {447, 2}}},                  // perimeter fortifications
    {76, BLK, 100, {{93, 2}, {54, 2}}},          // a small perimeter defence armoured formation
    {77, BLK, 100, {{214, 4}, {447, 2}}},        // small perimeter fortifications
    {78, COL, 60, {{93, 4}, {54, 4}}},           // a heavy enemy patrol
    {79, BLK, 60, {{472, 4}, {398, 4}}},         // a second fuel dump
    {80, COL, 60, {{201, 2}}},                   // a light enemy patrol
    {81, COL, 60, {{90, 2}, {54, 2}}},           // a medium enemy patrol
    {82, COL, 60, {{93, 4}, {54, 2}, {99, 2}}},  // a heavy enemy patrol with air defence
    {83,
     COL,
     60,
     {{99, 4}, {84, 4}, {203, 2}, {87, 2}, {77, 1}, {219, 1}}},  // a large enemy air defence column
    {84, BLK, 100, {{244, 4}}},                                  // an allied tank squadron
    {85, COL, 60, {{219, 2}}},                                   // two trucks
    {86, COL, 60, {{219, 4}}},                                   // four trucks
    {87, COL, 60, {{219, 1}, {208, 1}}},                         // a truck and an APC
    {88, BLK, 100, {{447, 4}, {219, 2}, {208, 2}}},  // a forward base: tents, trucks and APCs
    {89, GRP, 6, {{640, 3}, {743, 1}}},              // townsfolk about their business
    {90, GRP, 4, {{916, 4}}},                        // four Russian soldiers with rifles
    {91, GRP, 4, {{916, 6}, {917, 2}}},  // eight Russian soldiers, two with rocket launchers
    {92, GRP, 4, {{916, 8}, {917, 2}, {918, 2}}},     // twelve Russian soldiers
    {93, GRP, 4, {{916, 10}, {917, 4}, {918, 2}}},    // sixteen Russian soldiers
    {94, GRP, 4, {{919, 4}}},                         // four Mujaheddin
    {95, GRP, 4, {{919, 6}, {920, 2}}},               // eight Mujaheddin
    {96, GRP, 4, {{919, 8}, {920, 2}, {921, 2}}},     // twelve Mujaheddin
    {97, GRP, 4, {{919, 10}, {920, 4}, {921, 2}}},    // sixteen Mujaheddin
    {98, HCOL, 4, {{916, 4}}},                        // a column of four Russian soldiers
    {99, HCOL, 4, {{916, 6}, {917, 2}}},              // a column of eight Russian soldiers
    {100, HCOL, 4, {{916, 8}, {917, 2}, {918, 2}}},   // a column of twelve Russian soldiers
    {101, HCOL, 4, {{916, 10}, {917, 4}, {918, 2}}},  // a column of sixteen Russian soldiers
    {102, HCOL, 4, {{919, 4}}},                       // a column of four Mujaheddin
    {103, HCOL, 4, {{919, 6}, {920, 2}}},             // a column of eight Mujaheddin
    {104, HCOL, 4, {{919, 8}, {920, 2}, {921, 2}}},   // a column of twelve Mujaheddin
    {105, HCOL, 4, {{919, 10}, {920, 4}, {921, 2}}},  // a column of sixteen Mujaheddin
    {106, GRP, 4, {{640, 4}}},                        // four Russian ground troops
    {107, GRP, 4, {{640, 6}, {916, 2}}},              // eight Russian ground troops
    {108, GRP, 4, {{640, 8}, {916, 4}}},              // twelve Russian ground troops
    {109, GRP, 4, {{640, 12}, {916, 4}}},             // sixteen Russian ground troops
    {110, HCOL, 4, {{640, 4}}},                       // a column of four Russian ground troops
    {111, HCOL, 4, {{640, 6}, {916, 2}}},             // a column of eight Russian ground troops
    {112, HCOL, 4, {{640, 8}, {916, 4}}},             // a column of twelve Russian ground troops
    {113, HCOL, 4, {{640, 12}, {916, 4}}},            // a column of sixteen Russian ground troops
    {114, GRP, 4, {{987, 4}}},                        // four American soldiers with rifles
    {115, GRP, 4, {{987, 6}, {988, 2}}},              // eight American soldiers, two with Dragons
    {116, GRP, 4, {{987, 8}, {988, 2}, {989, 2}}},    // twelve American soldiers
    {117, GRP, 4, {{987, 10}, {988, 4}, {989, 2}}},   // sixteen American soldiers
    {118, HCOL, 4, {{987, 4}}},                       // a column of four American soldiers
    {119, HCOL, 4, {{987, 6}, {988, 2}}},             // a column of eight American soldiers
    {120, HCOL, 4, {{987, 8}, {988, 2}, {989, 2}}},   // a column of twelve American soldiers
    {121, HCOL, 4, {{987, 10}, {988, 4}, {989, 2}}},  // a column of sixteen American soldiers
    {122, COL, 60, {{54, 4}, {219, 4}}},              // an enemy APC supply column
    {123, COL, 60, {{54, 2}, {219, 6}}},              // a medium enemy APC supply column
    {124, BLK, 100, {{1076, 8}, {54, 4}, {99, 2}, {84, 2}}},  // a Russian armoured battle group
    {125, COL, 60, {{201, 2}, {256, 2}}},                     // Russian light armour
    {126, COL, 60, {{1076, 4}, {54, 4}}},                     // a Russian armoured column
    {127, COL, 60, {{219, 1}, {54, 1}}},                      // a Russian truck and APC
    {128, COL, 60, {{219, 1}, {912, 1}}},                     // a Russian truck and jeep
    {129, BLK, 100, {{1076, 4}}},                             // a Russian tank squad
    {130, BLK, 100, {{447, 4}, {219, 2}, {54, 2}}},           // a Russian forward base
    {131, BLK, 100, {{204, 2}, {99, 2}}},                     // a small defended Russian battery
    {132, BLK, 100, {{204, 2}}},                              // a small Russian battery
    {133, PAIR, 4, {{852, 1}, {916, 1}}},                     // a Russian machine-gun crew
    {134, PAIR, 4, {{852, 1}, {919, 1}}},                     // a Mujaheddin machine-gun crew
    {135, PAIR, 4, {{966, 1}, {987, 1}}},                     // an American machine-gun crew
    {136, PAIR, 4, {{792, 1}, {916, 1}}},                     // a mortar and its Russian crew
    {137, PAIR, 4, {{792, 1}, {919, 1}}},                     // a mortar and its Mujaheddin crew
    {138, PAIR, 4, {{792, 1}, {987, 1}}},                     // a mortar and its American crew
    {139, PAIR, 8, {{204, 1}, {916, 4}}},                     // a D30 and its Russian crew
    {140, PAIR, 8, {{204, 1}, {919, 4}}},                     // a D30 and its Mujaheddin crew
    {141, PAIR, 4, {{743, 2}, {1013, 1}}},  // two bearers and the casualty they carry
    {142, COL, 60, {{924, 2}}},             // a HMMWV patrol
    {143, COL, 60, {{924, 4}}},             // a HMMWV column
    {144, COL, 60, {{924, 2}, {219, 4}}},   // a HMMWV supply column
    {145, COL, 60, {{912, 2}}},             // a UAZ jeep patrol
    {146, COL, 60, {{912, 4}}},             // a UAZ jeep column
    {147, COL, 60, {{912, 2}, {219, 4}}},   // a UAZ jeep supply column
    {148, BLK, 100, {{1050, 8}, {208, 4}, {211, 2}, {469, 2}}},  // an Israeli armoured battle group
    {149, COL, 60, {{1050, 4}, {208, 4}}},                       // an Israeli armoured column
    {150, BLK, 100, {{1050, 4}}},                                // an Israeli tank squad
    {151, COL, 60, {{1050, 4}, {208, 2}}},                       // a heavy Israeli patrol
    {152, BLK, 100, {{1050, 4}, {208, 2}}},  // a small Israeli armoured battle group
    {153, COL, 60, {{1050, 2}, {208, 2}}},   // a small Israeli armoured column
    {154, BLK, 50, {{244, 4}}},              // a small compact allied armoured formation
    {155, BLK, 50, {{93, 4}}},               // a small compact enemy armoured formation
    {156, COL, 60, {{219, 4}}},              // a small allied supply column
    {157, COL, 60, {{219, 2}, {398, 2}}},    // a second small allied supply column
    {158, COL, 60, {{219, 1}, {924, 1}}},    // a truck and a HMMWV
    {159, COL, 60, {{208, 2}, {219, 4}}},    // an allied APC supply column
    {160, COL, 60, {{208, 2}, {219, 6}}},    // a medium allied APC supply column
    {161, COL, 60, {{219, 4}}},              // a small enemy supply column in Cyprus
};

void put(formation& f, int32_t dx_ft, int32_t dy_ft, int32_t type) {
    f.entries[f.count++] = {dx_ft * FT, dy_ft * FT, 0, type};
}

// Entry k of a made template, in feet.
void made_slot(const made_row& r, int32_t k, int32_t total, int32_t& dx, int32_t& dy) {
    int32_t s = r.spacing_ft;
    switch (r.shape) {
        case COL:
            dx = 1 + (k & 1), dy = -s * k;
            return;
        case BLK:
        case GRP:
            dx = (2 * (k % 4) - 3) * s / 2, dy = -s * (k / 4);
            return;
        case TRN:
        case HCOL:
            dx = 0, dy = -s * k;
            return;
        case PAIR:
            if (k == 0) {
                dx = dy = 0;
                return;
            }
            // The crew in a row behind the piece, centred on it.
            dx = (2 * k - total) * s / 2, dy = -s;
            return;
    }
}

void fill_formations() {
    for (formation& f : formation_table) f = {};
    formation& diamond = formation_table[1];
    put(diamond, 0, 100, 93);
    put(diamond, 100, 0, 93);
    put(diamond, -100, 0, 93);
    put(diamond, 0, -100, 93);
    static const int32_t COLUMN_TYPES[16] = {90,  201, 99,  54, 203, 90, 54,  99,
                                             201, 90,  203, 54, 90,  99, 201, 54};
    formation& column = formation_table[3];
    for (int32_t k = 0; k < 16; k++) put(column, 1 + (k & 1), -60 * k, COLUMN_TYPES[k]);
    formation& train = formation_table[58];
    put(train, 0, 0, 523);
    for (int32_t k = 1; k <= 8; k++) put(train, 0, -64 * k, 559);
    formation& humans = formation_table[89];
    put(humans, 0, 0, 640);
    put(humans, 4, 4, 640);
    put(humans, 4, -4, 640);
    put(humans, -4, 4, 640);
    put(humans, -4, -4, 640);
    formation& dshk = formation_table[133];
    put(dshk, 0, 0, 852);
    put(dshk, 0, -4, 640);
    for (const made_row& r : MADE_ROWS) {
        formation& f = formation_table[r.number];
        int32_t total = 0;
        for (const auto& p : r.parts) total += p.count;
        for (const auto& p : r.parts) {
            for (int32_t i = 0; i < p.count && f.count < 16; i++) {
                int32_t dx = 0, dy = 0;
                made_slot(r, f.count, total, dx, dy);
                put(f, dx, dy, p.type);
            }
        }
    }
    // The stretcher: a bearer at each end with the casualty between them.
    formation& stretcher = formation_table[141];
    stretcher.entries[1].dx = 0;
    stretcher.entries[1].dy = -8 * FT;
    stretcher.entries[2].dx = 0;
    stretcher.entries[2].dy = -4 * FT;
}
}  // namespace

void drone_types_init() {
    drone_type_entry& base = drone_type_table[0];
    base = {};
    base.movement_mode = 4;
    base.ship_kind = 6;
    for (int i = 1; i < DRONE_TYPES; i++) drone_type_table[i] = base;
    for (const type_row& r : TYPE_ROWS) {
        drone_type_entry& e = drone_type_table[r.type];
        e.drone_class = r.drone_class;
        e.movement_mode = r.mode;
        e.ship_kind = r.ship_kind;
        e.flags = r.alt ? 2 : 0;
        for (const auto& l : r.loads) {
            if (!l.weapon) continue;
            e.weapons[l.slot] = l.weapon;
            e.rounds[l.slot] = l.rounds;
        }
        e.primary = r.primary;
    }
    fill_formations();
}

int32_t drone_type_class(int32_t type) {
    return drone_type_valid(type) ? drone_type_table[type].drone_class : 0;
}
int32_t drone_type_movement_mode(int32_t type) {
    return drone_type_valid(type) ? drone_type_table[type].movement_mode : 4;
}
int32_t drone_type_ship_kind(int32_t type) {
    return drone_type_valid(type) ? drone_type_table[type].ship_kind : 6;
}
int32_t drone_type_weapon_count(int32_t type, int32_t slot) {
    if (!drone_type_valid(type) || slot < 0 || slot > 4) return 0;
    return drone_type_table[type].rounds[slot];
}
int32_t drone_type_primary_weapon(int32_t type) {
    if (!drone_type_valid(type)) return 0;
    return drone_type_table[type].weapons[drone_type_table[type].primary];
}
int32_t drone_type_side_flag(int32_t type, int32_t side) {
    return drone_type_side_flag_in(type, side, current_war_zone());
}
int32_t drone_type_side_flag_in(int32_t type, int32_t side, int32_t zone) {
    if (side != 2 || zone == 2 || !drone_type_valid(type)) return 0;
    return (drone_type_table[type].flags >> 1) & 1;
}
void drone_type_set_weapons(int32_t type, const int32_t weapons[5]) {
    if (!drone_type_valid(type)) return;
    for (int i = 0; i < 5; i++) drone_type_table[type].weapons[i] = weapons[i];
}
void drone_type_set_counts(int32_t type, const int32_t counts[5]) {
    if (!drone_type_valid(type)) return;
    for (int i = 0; i < 5; i++) drone_type_table[type].rounds[i] = counts[i];
}
void drone_type_copy_loadout(int32_t from, int32_t to) {
    if (!drone_type_valid(from) || !drone_type_valid(to)) return;
    drone_type_entry& t = drone_type_table[to];
    const drone_type_entry& f = drone_type_table[from];
    for (int i = 0; i < 5; i++) t.weapons[i] = f.weapons[i], t.rounds[i] = f.rounds[i];
    t.primary = f.primary;
}
void drone_type_copy_behaviour(int32_t from, int32_t to) {
    if (!drone_type_valid(from) || !drone_type_valid(to)) return;
    drone_type_entry& t = drone_type_table[to];
    const drone_type_entry& f = drone_type_table[from];
    t.flags = f.flags;
    t.drone_class = f.drone_class;
    t.movement_mode = f.movement_mode;
    t.ship_kind = f.ship_kind;
}
