// The player's stores: ten stations and seven pod and tank slots, set from the loadout with the
// mirror rule, counted into rounds left per type, and the station, ripple, master-mode and
// jettison keys.
#include "game/weapons/weapons.h"

#include <algorithm>
#include <cstdio>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/core/random.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/speech.h"
#include "game/weapons/damage.h"
#include "game/weapons/rounds.h"
#include "game/weapons/targets.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/system/key.h"
#include "library/system/memory.h"

// Keeps the player's stores through a flight: racks and pods are fitted in mirrored pairs,
// counted, selected, and dropped. The hardpoints and sensor_slots arrays hold what is fitted,
// while player_stores holds figures derived from them, such as the rounds left and the first
// station per type, so a change to the racks needs a recount. A flight starts at
// weapons_flight_reset, which empties the stations and runs the loadout hook. A rack must be
// fitted before its weapon, and weapons_compute_stores then turns loaded positions into counts.
// The key handlers move the selection, change ripple or mode, or jettison, then recount and
// reselect where needed.
hardpoint hardpoints[STATION_COUNT];
sensor_slot sensor_slots[POD_SLOT_COUNT];
stores_block player_stores;
int32_t selected_weapon = 0;
int32_t selected_station = -1;
int32_t selection_latch = 0;
void (*weapons_loadout)() = nullptr;

namespace {

// The table is its own inverse: 1 pairs with 2, 3 with 4 and so on, so mirroring twice gives the
// station back. Stations 0 and 9 map to themselves, which callers test for so as to handle them
// once.
constexpr int32_t STATION_MIRROR[STATION_COUNT] = {0, 2, 1, 4, 3, 6, 5, 8, 7, 9};
constexpr int32_t SLOT_MIRROR[POD_SLOT_COUNT] = {0, 2, 1, 4, 3, 6, 5};
// A station and a pod slot that share one mounting.
constexpr struct {
    // Whichever side is fitted last wins: set_hardpoint clears the slot's sensor and set_sensor
    // frees the station's rack. Stations 5 to 9 and slots 1 and 2 have no partner, and the lookups
    // below give -1 for them.
    int32_t station, slot;
} SHARED_MOUNTS[] = {{0, 0}, {3, 3}, {4, 4}, {1, 5}, {2, 6}};
constexpr int32_t START_DECOYS = 96;
constexpr int32_t JETTISON_SAMPLE = 22;
constexpr int32_t SENSOR_TYPES = 6;

// A running total: weapons_compute_stores or weapons_set_stores_weight sets it, and releases and
// jettisons subtract from it, so each subtraction must use the same weight that was added.
float stores_weight = 0.0f;
// Indexed by sensor type less one, so entry 0 answers for type 1. Types 4 and 5 have no entry.
bool sensor_fitted[3] = {};

// An out-of-range type gives kind 0 and does not read past the table, so callers may pass a type
// they have not checked.
int32_t kind_of(int32_t type) {
    return type >= 0 && type < WEAPON_TYPES ? weapon_table[type].kind : 0;
}

bool station_ok(int32_t station) {
    if (station >= 0 && station < STATION_COUNT) return true;
    fatal_error("Hardpoint does not exist on Vyr", "weapons", __LINE__);
    return false;
}
bool pylon_ok(int32_t pylon) {
    if (pylon >= 0 && pylon < 8) return true;
    fatal_error("Pylon type is out of range", "weapons", __LINE__);
    return false;
}

// A null slots pointer is the mark of a station with no rack, and wpn_station_positions gives 0
// for it. Clearing the pointer here also keeps a second call from freeing the same block twice.
void free_slots(hardpoint& h) {
    if (h.slots) mem_free(h.slots, "weapons", __LINE__);
    h.slots = nullptr;
}

int32_t slot_for_station(int32_t station) {
    for (const auto& m : SHARED_MOUNTS)
        if (m.station == station) return m.slot;
    return -1;
}
int32_t station_for_slot(int32_t slot) {
    for (const auto& m : SHARED_MOUNTS)
        if (m.slot == slot) return m.station;
    return -1;
}

// Fits an empty rack, so any weapon set earlier on the station is lost. The slot array is sized
// from the same pylon type that wpn_station_positions later reads as its bound; changing
// pylon_type without a new allocation would let loops run past the array.
void set_hardpoint(int32_t station, int32_t pylon) {
    hardpoint& h = hardpoints[station];
    h.weapon_type = 0;
    h.current = 0;
    h.pylon_type = pylon;
    free_slots(h);
    size_t bytes = sizeof(store_slot) * static_cast<size_t>(pylon_types[pylon].positions);
    h.slots = static_cast<store_slot*>(mem_alloc(bytes, "weapons", __LINE__));
    std::fill_n(h.slots, pylon_types[pylon].positions, store_slot{});
    int32_t slot = slot_for_station(station);
    if (slot >= 0) sensor_slots[slot].sensor_type = 0;
}

// Only records what is to be carried: the counts stay as they are until weapons_compute_stores
// compares each position with loaded. Kind 6 gets a ripple held to 2 to 12, so 0 becomes 2 and 20
// becomes 12; other kinds get 1.
void set_weapon(int32_t station, int32_t type, int32_t ripple, int32_t loaded) {
    hardpoint& h = hardpoints[station];
    h.weapon_type = type;
    h.loaded = loaded;
    for (int32_t j = 0; j < pylon_types[h.pylon_type].positions; j++) h.slots[j].weapon_type = type;
    h.ripple = kind_of(type) == 6 ? std::clamp(ripple, 2, 12) : 1;
}

void set_sensor(int32_t slot, int32_t sensor) {
    sensor_slots[slot].sensor_type = sensor;
    // Any value, even sensor 0, takes the rack off a station that shares the mounting. Slot 5, for
    // example, empties station 1.
    int32_t station = station_for_slot(slot);
    if (station < 0) return;
    hardpoint& h = hardpoints[station];
    free_slots(h);
    h.pylon_type = 0;
    h.weapon_type = 0;
}

void rebuild_sensor_flags() {
    for (int t = 0; t < 3; t++) {
        sensor_fitted[t] = false;
        for (const sensor_slot& s : sensor_slots) sensor_fitted[t] |= s.sensor_type == t + 1;
    }
}

// With the station at -1 the next search starts from station 0. The selection latch is left as it
// was.
void clear_selection() {
    selected_weapon = 0;
    selected_station = -1;
    player_stores.weapons_armed = 0;
}

// The lowest station that holds stores of each type (with have_stores), or just the type.
void restation_types(bool have_stores) {
    for (int32_t& s : player_stores.station) s = -1;
    for (int32_t s = 0; s < STATION_COUNT; s++) {
        const hardpoint& h = hardpoints[s];
        if (!h.slots || h.weapon_type <= 0 || h.weapon_type >= WEAPON_TYPES) continue;
        if (have_stores && wpn_station_total(s) <= 0) continue;
        // Stations are walked upwards and only an unset entry is written, so the lowest one is
        // kept.
        if (player_stores.station[h.weapon_type] < 0) player_stores.station[h.weapon_type] = s;
    }
    player_stores.station[0] = -1;
}

bool position_has_stores(int32_t station) {
    if (station < 0 || station >= STATION_COUNT) return false;
    const hardpoint& h = hardpoints[station];
    return h.slots && h.current >= 0 && h.current < wpn_station_positions(station) &&
           h.slots[h.current].count > 0;
}

void jettison_sound() {
    rounds_sound_play(JETTISON_SAMPLE, 63, 0x8000);
}

void jettison_round(int32_t type, const viewpoint& from) {
    // Without a user drone the launcher handle is null, and the round is still launched from the
    // given viewpoint.
    target_handle* launcher = user_drone ? drone_own_target_handle(user_drone) : nullptr;
    weapon_round* r =
        round_launch_from_drone(type, from, launcher, wpn_launch_word(type), user_drone);
    r = round_activate(r);
    if (r) view_set_tracked_object(r);
}

// Releases every store of the stations (all but the gun), kind 3 ones too when asked.
// What one station's stores weigh: a store's weight for each store (for the guns, each round)
// still on it, as firing takes them off.
float station_weight(int32_t s) {
    const hardpoint& h = hardpoints[s];
    if (!h.slots || h.weapon_type <= 0 || h.weapon_type >= WEAPON_TYPES) return 0.0f;
    float w = 0.0f;
    for (int32_t j = 0; j < wpn_station_positions(s); j++)
        if (h.slots[j].count > 0) w += h.slots[j].count * weapon_table[h.weapon_type].weight;
    return w;
}

// The empty weight a pod slot's tank adds to the stores: the fuel in it counts as fuel.
float tank_weight(int32_t slot) {
    // Wing tanks are fitted to slots 5 and 6 together, but only slot 5 answers with a weight. The
    // 120 therefore stands for the pair, and summing over the slots counts it once.
    int32_t sensor = sensor_slots[slot].sensor_type;
    if (slot == 0 && sensor == SENSOR_CENTRE_TANK) return 100.0f;
    if (slot == 5 && sensor == SENSOR_WING_TANKS) return 120.0f;
    return 0.0f;
}

// Returns whether the selected type was among those dropped, so that the caller can choose
// another. The caller must also recount, since the totals in player_stores are not touched here.
bool jettison_stations(bool air_to_air_too) {
    bool selected_gone = false;
    for (int32_t s = 0; s < STATION_COUNT; s++) {
        hardpoint& h = hardpoints[s];
        if (s == STATION_GUN || h.weapon_type == 0) continue;
        if (!air_to_air_too && kind_of(h.weapon_type) == 3) continue;
        jettison_sound();
        // Taken off before anything is cleared, because station_weight reads the slots and the
        // weapon type that the end of this pass wipes.
        stores_weight -= station_weight(s);
        int32_t gone = wpn_jettison_type(h.weapon_type);
        if (h.weapon_type == selected_weapon) selected_gone = true;
        for (int32_t j = 0; j < wpn_station_positions(s); j++) {
            // One round is launched for each position that still holds something, whatever its
            // count: a position with 19 left drops a single object.
            if (h.slots[j].count <= 0) continue;
            // The viewpoint call is given only the station, so the position being emptied is put
            // in current first.
            h.current = j;
            jettison_round(gone, wpn_station_viewpoint(s));
        }
        h.weapon_type = 0;
        free_slots(h);
        h.current = 0;
    }
    return selected_gone;
}

}  // namespace

void weapons_flight_reset() {
    auto joined = [] {
        // Two draws make one seed: the first gives bits 16 to 30, the second bits 0 to 14. Draws
        // of 0x12345678 and 0x9ABCDEF0 give 0x12341ABC. Bit 31 is always clear, so the seed is
        // never negative.
        uint32_t first = lib_random_step();
        uint32_t second = lib_random_step();
        return static_cast<int32_t>((first & 0x7fff0000u) | ((second >> 16) & 0x7fffu));
    };
    damage_flight_reset(joined());
    // Linked machines must draw alike from the start.
    if (networked)
        game_random_set_seed(1);
    else
        game_random_set_seed(joined());
    weapons_reset_stores();
    rounds_reset();
    rounds_flight_reset();
    // The pool's users release their handles; only the search restarts, so flights repeat.
    target_hint = 0;
    // The first radio chatter of a flight is due after 30 s.
    speech_next_chatter_time = 6000;
    gun_fire_flag = gun_sound_flag = gun_fire_prev = gun_sound_prev = 0;
    weapons_last_round = nullptr;
}

// Empties the aircraft and then lets the loadout hook fit it. The hook has to come after the
// clearing, or its racks, sensors and weight would be wiped.
void weapons_reset_stores() {
    for (int s = 0; s < STATION_COUNT; s++) {
        hardpoint& h = hardpoints[s];
        // The last flight's racks are owned here: freed, not just forgotten.
        free_slots(h);
        h = {};
        h.ripple = 1;
        player_stores.mirror[s] = STATION_MIRROR[s];
    }
    for (sensor_slot& p : sensor_slots) p = {};
    for (int32_t& t : player_stores.next_fire) t = 0;
    player_stores.rounds_left[WEAPON_FLARE] = START_DECOYS;
    player_stores.rounds_left[WEAPON_CHAFF] = START_DECOYS;
    player_stores.air_mode = 1;
    player_stores.chaff_request = player_stores.flare_request = 0;
    for (bool& f : sensor_fitted) f = false;
    stores_weight = 0.0f;
    if (weapons_loadout) weapons_loadout();
    emitter_flags = static_cast<uint8_t>((emitter_flags & ~EMIT_SURFACE_THREAT) | EMIT_AIR_THREAT);
}

// Fills every rack afresh from its loaded figure, so calling it in mid-flight would put back
// rounds already fired; wpn_recount_stores is the one to use then.
void weapons_compute_stores() {
    for (int32_t& n : player_stores.rounds_left) n = 0;
    for (int32_t& s : player_stores.station) s = -1;
    models_mass_reset();
    for (int32_t s = 0; s < STATION_COUNT; s++) {
        hardpoint& h = hardpoints[s];
        if (!h.slots) continue;
        int32_t t = h.weapon_type;
        const weapon_info& w = weapon_table[t];
        for (int32_t j = 0; j < wpn_station_positions(s); j++) {
            // Positions fill from 0 upwards. With loaded at 2 on a rack of three, positions 0 and
            // 1 get per_store rounds each and position 2 gets none.
            if (j >= h.loaded) {
                h.slots[j].count = 0;
                continue;
            }
            h.slots[j].count = w.per_store;
            player_stores.rounds_left[t] += w.per_store;
            models_set_mass(w.round_mass * w.per_store);
            models_set_mass(w.store_mass);
        }
        if (player_stores.station[t] < 0) player_stores.station[t] = s;
    }
    // Decoys are not taken from the racks, so they are set again after the zeroing at the top.
    player_stores.rounds_left[WEAPON_FLARE] = START_DECOYS;
    player_stores.rounds_left[WEAPON_CHAFF] = START_DECOYS;
    // A rack with no weapon has type 0 and may have written its station here; type 0 must never
    // look available.
    player_stores.station[0] = -1;
    clear_selection();
    rebuild_sensor_flags();
    // The stores weigh what is loaded, so that firing and jettisoning take off what they drop.
    stores_weight = 0.0f;
    // This has to follow the counting loop, since station_weight multiplies by the counts just
    // written.
    for (int32_t s = 0; s < STATION_COUNT; s++) stores_weight += station_weight(s);
    for (int32_t slot = 0; slot < POD_SLOT_COUNT; slot++) stores_weight += tank_weight(slot);
}

// Must come before wpn_set_weapon for the same station, which refuses a station without a rack and
// whose choice this call would erase on both sides.
void wpn_set_hardpoint(int32_t station, int32_t pylon) {
    if (!station_ok(station) || !pylon_ok(pylon)) return;
    set_hardpoint(station, pylon);
    if (STATION_MIRROR[station] != station) set_hardpoint(STATION_MIRROR[station], pylon);
}

void wpn_set_hardpoint_sub(int32_t station, int32_t pylon) {
    if (!station_ok(station) || !pylon_ok(pylon)) return;
    // An adapter is a pylon with exactly one position; a larger rack is ignored without a message.
    if (pylon_types[pylon].positions != 1) return;
    hardpoints[station].adapter_type = pylon;
    hardpoints[STATION_MIRROR[station]].adapter_type = pylon;
}

void wpn_set_pod(int32_t slot, int32_t pylon) {
    if (slot < 0 || slot >= POD_SLOT_COUNT) {
        fatal_error("pod does not exist on Vyr", "weapons", __LINE__);
        return;
    }
    if (!pylon_ok(pylon) || pylon_types[pylon].positions != 1) return;
    sensor_slots[slot].pylon_type = pylon;
    sensor_slots[SLOT_MIRROR[slot]].pylon_type = pylon;
}

// Returns true only when the weapon was recorded. The loaded figure applies to each side, so 3 on
// a paired station means six positions in all, provided the racks have that many.
bool wpn_set_weapon(int32_t station, int32_t type, int32_t ripple, int32_t loaded) {
    if (!station_ok(station)) return false;
    if (type < 0 || type >= WEAPON_TYPES) {
        fatal_error("Weapon type is out of range", "weapons", __LINE__);
        return false;
    }
    int32_t mirror = STATION_MIRROR[station];
    // Both sides are checked before either is written, so a refusal never leaves a pair half
    // loaded.
    if (!hardpoints[station].slots || !hardpoints[mirror].slots) {
        fatal_error("weapons array not allocated", "weapons", __LINE__);
        return false;
    }
    // These have no launch point on this aircraft: refused now rather than fatal at the trigger.
    if (type == 2 || type == 3 || type == 18) {
        std::fprintf(stderr,
                     "Loadout: %s (%d) cannot be carried by the Vyr; station %d left empty\n",
                     weapon_names[type], type, station);
        return false;
    }
    set_weapon(station, type, ripple, loaded);
    if (mirror != station) set_weapon(mirror, type, ripple, loaded);
    return true;
}

// Fits the mirror slot too. Slot 5 also sets slot 6, and through the shared mountings that takes
// the racks off stations 1 and 2.
void wpn_set_sensor(int32_t slot, int32_t sensor) {
    if (slot < 0 || slot >= POD_SLOT_COUNT) {
        fatal_error("sensor slot does not exist on Vyr", "weapons", __LINE__);
        return;
    }
    if (sensor < 0 || sensor >= SENSOR_TYPES) {
        fatal_error("sensor type is out of range", "weapons", __LINE__);
        return;
    }
    set_sensor(slot, sensor);
    if (SLOT_MIRROR[slot] != slot) set_sensor(SLOT_MIRROR[slot], sensor);
}

// Replaces the summed weight, so it belongs after weapons_compute_stores, which would overwrite
// it, and after the tanks are fitted, which the corrections depend on. If the table gave a centre
// tank 2000, a weight of 5000 would become 5000 - 2000 + 100 = 3100.
void weapons_set_stores_weight(int32_t weight) {
    stores_weight = static_cast<float>(weight);
    // The loadout's tank weights are corrected to the empty tanks.
    if (sensor_slots[0].sensor_type == SENSOR_CENTRE_TANK)
        stores_weight += -weapon_table[4].weight + 100.0f;
    if (sensor_slots[5].sensor_type == SENSOR_WING_TANKS)
        stores_weight += -weapon_table[5].weight + 120.0f;
}

float weapons_get_stores_weight() {
    return stores_weight;
}

double weapons_tank_capacity() {
    double c = 0.0;
    if (sensor_slots[0].sensor_type == SENSOR_CENTRE_TANK) c += pod_types[SENSOR_CENTRE_TANK].value;
    // Slot 5 stands for both wing tanks, hence twice the capacity of one.
    if (sensor_slots[5].sensor_type == SENSOR_WING_TANKS)
        c += 2.0 * pod_types[SENSOR_WING_TANKS].value;
    return c;
}

// Internal to the stores and the fire key: the weight of one released store.
void weapons_take_stores_weight(float w) {
    stores_weight -= w;
}

// Rebuilds the totals from what is still in the slots, not from the loaded figure, so fired and
// jettisoned stores stay gone. Chaff and flares are left alone because no station holds them. The
// selection is not changed; callers that may have lost it must reselect.
void wpn_recount_stores() {
    for (int32_t t = 0; t < WEAPON_TYPES; t++)
        if (t != WEAPON_FLARE && t != WEAPON_CHAFF) player_stores.rounds_left[t] = 0;
    for (int32_t s = 0; s < STATION_COUNT; s++) {
        const hardpoint& h = hardpoints[s];
        if (!h.slots) continue;
        for (int32_t j = 0; j < wpn_station_positions(s); j++) {
            int32_t t = h.slots[j].weapon_type;
            if (t > 0 && t < WEAPON_TYPES && t != WEAPON_FLARE && t != WEAPON_CHAFF)
                player_stores.rounds_left[t] += h.slots[j].count;
        }
    }
    restation_types(true);
    rebuild_sensor_flags();
    // The automatic ECM goes with its pod.
    if (!sensor_fitted[0]) emitter_flags &= static_cast<uint8_t>(~EMIT_AUTO_ECM);
}

void weapons_bind_keys() {
    // Registered for all modifiers because the handler itself sorts out Ctrl, Alt and Shift.
    key_add_handler(static_cast<int32_t>(KEY_ANY_MODIFIERS | 0x1C), weapons_station_key);
    // The release key is bound twice, with the repeat flag and without, to the same handler.
    key_add_handler(static_cast<int32_t>(KEY_REPEAT | 0x39), weapons_release_key);
    key_add_handler(0x39, weapons_release_key);
    key_add_handler(0x2E, wpn_release_chaff);
    key_add_handler(0x21, wpn_release_flare);
    key_add_handler(0x18, wpn_recon_photo);
    key_add_handler(0x51, wpn_toggle_master_mode);
    key_add_handler(0x24, wpn_jettison_tanks);
    key_add_handler(static_cast<int32_t>(KEY_CTRL | 0x24), wpn_jettison_stores);
    key_add_handler(static_cast<int32_t>(KEY_ALT | 0x24), wpn_jettison_all);
}

int32_t weapons_station_key(int32_t code) {
    if (crew_role == 0) return 1;
    if (crew_role == 1 && pair_note_key(code)) return 1;
    int32_t gear = userdr_get_gear_state();
    // In these gear states the selection is dropped first, so a later search starts from station
    // 0.
    if (gear == 1 || gear == 2 || gear == 3) clear_selection();
    uint32_t c = static_cast<uint32_t>(code);
    if (c & KEY_CTRL) {
        if (game_running && player_stores.weapons_armed == 1) clear_selection();
        return 1;
    }
    if (c & KEY_ALT) wpn_ripple_more(code);
    if (c & KEY_SHIFT) wpn_ripple_less(code);
    if (flight_model.landed) return 1;
    if (selected_weapon == WEAPON_GUN || selected_weapon == WEAPON_GUN_POD) {
        if (player_stores.air_mode) {
            // The first press turns the automatic gun sight on; the next moves on.
            bool was_on = hud_get_gun_auto();
            hud_set_gun_auto(!was_on);
            if (was_on) return 1;
        }
    } else if (selected_weapon >= 30 && selected_weapon <= 35) {
        // With a target designated, the first press turns loft on and keeps the weapon, and the
        // second turns it off and moves on. With no target there is nothing to loft at, so one
        // press moves on.
        if (designated_target.kind == TARGET_NONE) {
            hud_set_loft(0);
        } else if (!hud_get_loft()) {
            hud_set_loft(1);
            return 1;
        } else {
            hud_set_loft(0);
        }
    } else {
        hud_set_loft(0);
        hud_set_gun_auto(1);
    }
    weapons_select_next_station(-1);
    return 1;
}

namespace {
// Changes the ripple on the selected type's first station and its mirror, the same station
// wpn_type_ripple reads. The limits can break the step of 2: from 11, more gives 12, and less then
// gives 10.
int32_t ripple_step(int32_t by) {
    if (kind_of(selected_weapon) != 6) return 1;
    int32_t s = player_stores.station[selected_weapon];
    if (s < 0) return 1;
    for (int32_t t : {s, STATION_MIRROR[s]}) {
        hardpoint& h = hardpoints[t];
        h.ripple = std::clamp(h.ripple + by, 2, 12);
        // A station that mirrors itself appears twice in the list; without the break it would step
        // twice, from 4 to 8 where 6 is meant.
        if (STATION_MIRROR[s] == s) break;
    }
    return 1;
}
}  // namespace

int32_t wpn_ripple_more(int32_t) {
    return ripple_step(2);
}
int32_t wpn_ripple_less(int32_t) {
    return ripple_step(-2);
}

int32_t wpn_toggle_master_mode(int32_t) {
    player_stores.air_mode = !player_stores.air_mode;
    // The mode has already flipped, so the search judges weapons by the new mode. Kind 8 belongs
    // to both modes and keeps its selection.
    if (kind_of(selected_weapon) != 8 && player_stores.weapons_armed)
        weapons_select_next_station(-1);
    radar_air_mode = player_stores.air_mode;
    radar_ground_mode = !player_stores.air_mode;
    comms_add_message(player_stores.air_mode ? "AIR MODE" : "GROUND MODE", 2, 400);
    designated_target.kind = TARGET_NONE;
    return 1;
}

// Gives the round type launched when a store is dropped rather than fired: 22 becomes 84, for
// instance. A type not in the table is dropped as itself.
int32_t wpn_jettison_type(int32_t type) {
    static constexpr int32_t map[][2] = {
        {22, 84},  {23, 87},  {24, 88},  {25, 85},  {26, 86},  {27, 89},  {28, 90},
        {29, 108}, {30, 97},  {31, 98},  {32, 99},  {33, 100}, {34, 101}, {35, 102},
        {36, 103}, {37, 104}, {38, 105}, {39, 106}, {40, 107}, {41, 91},
    };
    for (const auto& m : map)
        if (m[0] == type) return m[1];
    return type;
}

int32_t wpn_jettison_tanks(int32_t) {
    bool any = false;
    for (int32_t slot = 0; slot < POD_SLOT_COUNT; slot++) {
        int32_t sensor = sensor_slots[slot].sensor_type;
        if (sensor != SENSOR_CENTRE_TANK && sensor != SENSOR_WING_TANKS) continue;
        jettison_sound();
        jettison_round(sensor == SENSOR_CENTRE_TANK ? 95 : 96, wpn_get_sensor_viewpoint(slot));
        // Must precede the clearing of sensor_type, which tank_weight reads. For wing tanks slot 5
        // takes off 120 and slot 6 nothing, matching what was added.
        stores_weight -= tank_weight(slot);
        sensor_slots[slot].sensor_type = 0;
        any = true;
    }
    if (any) wpn_recount_stores();
    return 1;
}

// Kind 3 stores and the gun stay on. The selection moves only if its type was dropped, so a
// selected store that was kept remains selected.
int32_t wpn_jettison_stores(int32_t) {
    bool selected_gone = jettison_stations(false);
    wpn_recount_stores();
    if (selected_gone) weapons_select_next_station(-1);
    return 1;
}

int32_t wpn_jettison_all(int32_t) {
    jettison_stations(true);
    for (int32_t slot = 0; slot < POD_SLOT_COUNT; slot++) {
        int32_t sensor = sensor_slots[slot].sensor_type;
        if (sensor == 0) continue;
        if (sensor < 1 || sensor > 5) {
            fatal_error("unknown sensor type %d", "weapons", __LINE__, sensor);
            return 1;
        }
        // Sensor types 1 to 5 map to round types 92 to 96, which is why the range is checked
        // first.
        jettison_round(91 + sensor, wpn_get_sensor_viewpoint(slot));
        stores_weight -= tank_weight(slot);
        sensor_slots[slot].sensor_type = 0;
    }
    wpn_recount_stores();
    weapons_select_next_station(-1);
    return 1;
}

void weapons_clear_select_latch() {
    selection_latch = 0;
}

// Ready when the type has a station, has rounds left and its next_fire time has arrived; a time
// equal to global_time already counts.
bool wpn_can_fire_now(int32_t type) {
    if (type < 0 || type >= WEAPON_TYPES) return false;
    return player_stores.station[type] != -1 && global_time >= player_stores.next_fire[type] &&
           player_stores.rounds_left[type] > 0;
}

// Kind 3 serves air mode, kinds 4 and 6 ground mode, and kind 8 both. Anything else is never
// selectable by the station search.
bool wpn_is_mode_weapon(int32_t type) {
    int32_t k = kind_of(type);
    if (player_stores.air_mode) return k == 3 || k == 8;
    return k == 4 || k == 6 || k == 8;
}

bool wpn_match_station(int32_t filter, int32_t station) {
    return filter == -1 || filter == station;
}

// Gives 0 for a bad station or one without a rack, so loops bounded by it never touch a null slots
// pointer.
int32_t wpn_station_positions(int32_t station) {
    if (station < 0 || station >= STATION_COUNT || !hardpoints[station].slots) return 0;
    return pylon_types[hardpoints[station].pylon_type].positions;
}

int32_t weapons_station_store(int32_t station, int32_t position) {
    if (position < 0 || position >= wpn_station_positions(station)) return 0;
    return hardpoints[station].slots[position].count;
}

int32_t wpn_station_total(int32_t station) {
    int32_t total = 0;
    for (int32_t j = 0; j < wpn_station_positions(station); j++)
        total += hardpoints[station].slots[j].count;
    return total;
}

int32_t wpn_type_ripple(int32_t type) {
    if (type < 0 || type >= WEAPON_TYPES) return 0;
    int32_t s = player_stores.station[type];
    return s >= 0 && s < STATION_COUNT ? hardpoints[s].ripple : 0;
}

int32_t wpn_get_selected_count() {
    return selected_weapon >= 0 && selected_weapon < WEAPON_TYPES
               ? player_stores.rounds_left[selected_weapon]
               : 0;
}

bool wpn_ecm_pod_fitted() {
    return sensor_fitted[0];
}
bool wpn_targeting_pod_fitted() {
    return sensor_fitted[1];
}

// Walks once round the stations from the one after the selected: from 3 it tries 4 to 9, then 0 to
// 3. The first station with another type that suits the mode and has stores is taken and armed. A
// filter of -1 admits every station; any other value admits only that one.
bool weapons_select_next_station(int32_t filter) {
    int32_t start = selected_station + 1;
    for (int32_t step = 0; step <= STATION_COUNT; step++) {
        int32_t s = (start + step) % STATION_COUNT;
        if (s < 0) s += STATION_COUNT;
        const hardpoint& h = hardpoints[s];
        // Stations of the selected type are passed over: the walk goes to the next type.
        if (!h.slots || h.weapon_type == selected_weapon || !wpn_match_station(filter, s) ||
            !wpn_is_mode_weapon(h.weapon_type))
            continue;
        // Searches from the highest position down, whereas weapons_restation_after_release picks
        // the lowest that has stores.
        for (int32_t j = wpn_station_positions(s) - 1; j >= 0; j--) {
            if (h.slots[j].count <= 0) continue;
            selected_station = s;
            hardpoints[s].current = j;
            selected_weapon = h.weapon_type;
            player_stores.weapons_armed = 1;
            selection_latch = 1;
            return true;
        }
    }
    // No other type was found. The present selection stands if its position still has stores and
    // suits the mode; otherwise nothing is left selected or armed.
    if (position_has_stores(selected_station) && wpn_is_mode_weapon(selected_weapon)) return true;
    clear_selection();
    return false;
}

// After a release has emptied a position: each type to its first station with stores.
void weapons_restation_after_release() {
    restation_types(true);
    for (int32_t t = 1; t < WEAPON_TYPES; t++) {
        int32_t s = player_stores.station[t];
        if (s < 0) continue;
        // restation_types(true) lists only stations with stores, so the loop below finds a
        // position to make current.
        hardpoint& h = hardpoints[s];
        for (int32_t j = 0; j < wpn_station_positions(s); j++) {
            if (h.slots[j].count <= 0) continue;
            h.current = j;
            break;
        }
    }
    int32_t s = selected_weapon > 0 && selected_weapon < WEAPON_TYPES
                    ? player_stores.station[selected_weapon]
                    : -1;
    // The selected type stays selected while any station has it, and selected_station follows to
    // that station. If the type has run out, or nothing was selected, the search picks another.
    if (!position_has_stores(s))
        weapons_select_next_station(-1);
    else
        selected_station = s;
}
