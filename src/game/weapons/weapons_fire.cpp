// Firing the player's weapons: the fire key with its gates and ripple, each launch path, the gun
// burst, launch points on the aircraft's model, flares, chaff, the recon photo and the gun sound.
#include <algorithm>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/core/state.h"
#include "game/mission/mission.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/sound.h"
#include "game/weapons/ccwr.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

// Turns the fire key and the decoy keys into rounds, and the gun marks of a step into sound.
// weapons_release_key passes its gates once, then for each round of the ripple picks a rack
// position, asks the release computer and launches from a point on the aircraft's model. In
// lock-step play a type the link carries is announced instead and made later in the step. Firing
// raises the gun flags; weapons_update_frame compares them with the previous step's and clears
// them, so it has to run once in each step.
weapon_round* weapons_last_round = nullptr;
int32_t gun_fire_flag = 0, gun_sound_flag = 0, gun_fire_prev = 0, gun_sound_prev = 0;
int32_t recon_total = 0;
int32_t recon_photographed[RECON_LIST_SIZE];
int32_t recon_count = 0;
namespace {
const weapons_computer_calls RELEASE_COMPUTER = {ccwr_time_to_release, ccwr_time_to_release_b,
                                                 ccwr_toss_time_to_release, ccwr_release_cue,
                                                 ccwr_gun_solution};
}
weapons_computer_calls weapons_computer = RELEASE_COMPUTER;

// Undoes any replacement of weapons_computer: the calls are copied from the constant table, so
// changing one member of weapons_computer leaves the defaults intact.
void weapons_computer_use_default() {
    weapons_computer = RELEASE_COMPUTER;
}

namespace {

// Sub-instances of the aircraft's model that carry each station and each pod slot.
constexpr int32_t STATION_PART[STATION_COUNT] = {4, 9, 12, 10, 13, 11, 14, 17, 18, 2};
constexpr int32_t POD_PART[POD_SLOT_COUNT] = {0, 2, 3, 10, 13, 9, 12};
constexpr int32_t DECOY_DROP = 0x500;  // 5 ft below the aircraft
constexpr uint8_t FAIL4_RECON_POD = 0x01;
// Compared with horizontal distances in world units. At the 256 units per foot that DECOY_DROP
// shows (0x500 is 1280 units for 5 ft) it comes to about 3281 ft.
constexpr int32_t RECON_RANGE = 839895;
constexpr int32_t SPEECH_RECON_SENT = 201, SPEECH_NO_RECON = 202;
// The drop path's attitude limits (radians): pi/4 and 7pi/4 as the release checks them.
constexpr double ATTITUDE_LOW = 0.785398, ATTITUDE_HIGH = 5.497787;

object_instance* aircraft() {
    return user_drone ? &user_drone->inst : nullptr;
}

viewpoint aircraft_viewpoint() {
    object_instance* a = aircraft();
    if (a && a->vp) return *a->vp;
    if (user_drone) return user_drone->vp;
    return {};
}

// Gives null for a null parent or an index out of range, so lookups can be chained and the caller
// tests the final result alone.
object_instance* sub_of(object_instance* p, int32_t i) {
    return p && i >= 0 && i < p->sub_count ? p->subs[i] : nullptr;
}

// Crew role 0 is refused every key. Role 1 is refused the keys for which pair_note_key answers
// true, and any other role passes.
bool seat_refuses(int32_t code) {
    if (crew_role == 0) return true;
    return crew_role == 1 && pair_note_key(code);
}

int32_t designated_domain() {
    return designated_target.kind != TARGET_NONE ? target_get_domain(&designated_target) : 0;
}

// Says whether the release computer, and not the key alone, decides the moment. With the HUD
// failed the answer is false for every type, so the release falls back to manual.
bool auto_release(int32_t type) {
    bool hud_ok = !(failure_flags[3] & FAIL3_HUD);
    bool designated = designated_target.kind != TARGET_NONE;
    if (type == WEAPON_GUN || type == WEAPON_GUN_POD)
        return ((designated && designated_domain() == DOMAIN_AIR) || hud_get_gun_auto()) &&
               hud_ok && player_stores.air_mode;
    if ((type >= 30 && type <= 35) || type == 39 || type == 40)
        return designated && designated_domain() == DOMAIN_SURFACE && hud_ok;
    return false;
}

// The release computer's gates; false refuses the release.
bool release_gate(int32_t type, bool automatic) {
    bool bomb = type >= 30 && type <= 35, dispenser = type == 39 || type == 40;
    if (bomb || dispenser) {
        if (view_get_mode() != VIEW_COCKPIT && designated_target.kind != TARGET_NONE &&
            designated_domain() == DOMAIN_SURFACE) {
            // Only the cue is wanted: the computation keeps it current.
            int32_t ticks = 0;
            if (dispenser)
                weapons_computer.time_to_release_b(&ticks);
            else if (hud_get_loft())
                weapons_computer.toss_time_to_release(&ticks);
            else
                weapons_computer.time_to_release(&ticks);
        }
        // A manual release passes whatever the cue says. An MK-82 (type 30) with a surface target
        // designated and the HUD working is automatic, so the key is refused while the cue is 0
        // and can be held or pressed again.
        return !(automatic && weapons_computer.release_cue() == 0);
    }
    if (type == WEAPON_GUN || type == WEAPON_GUN_POD)
        return !(hud_get_gun_auto() && automatic) || weapons_computer.gun_solution();
    return true;
}

// Keeps the position's count and the type's total in step. The caller must have set h.current to a
// valid position first; the weight is handled by the callers.
void count_off(hardpoint& h, int32_t type) {
    if (unlimited_weapons) return;
    if (h.slots[h.current].count > 0) h.slots[h.current].count--;
    player_stores.rounds_left[type]--;
}

// The angles run from 0 to a full turn, so what passes is within 45 degrees either side of zero:
// 0.3 and 6.0 pass, 3.1 is refused.
bool attitude_refuses(double a) {
    return a > ATTITUDE_LOW && a < ATTITUDE_HIGH;
}

void gun_burst(int32_t type, hardpoint& h, target_handle* launcher) {
    if (type == WEAPON_GUN)
        gun_fire_flag = 1;
    else
        gun_sound_flag = 1;
    viewpoint vp = wpn_get_launch_viewpoint(type);
    const weapon_info& w = weapon_table[type];
    int32_t reload = std::max(1, w.reload);
    // In single play the burst follows the frame time: a reload of 4 and a frame_step of 0.1 give
    // 0.1 * 200 / 4 = 5 rounds. Otherwise it is 4 whatever the frame time, the same number
    // announce counts off.
    int32_t n = game_mode == GAME_SINGLE ? saturate_int32(frame_step * 200.0 / reload) : 4;
    if (n < 1)
        n = 1;
    else
        n = std::min(n, h.slots[h.current].count);
    // The rounds of one burst are strung out along the second row of the launch matrix, each a
    // step beyond the last, because vp itself is moved on in the loop.
    int32_t spacing = w.launch_speed / reload;
    int32_t step[3];
    for (int k = 0; k < 3; k++) step[k] = fix_mul(spacing, vp.m.m[3 + k]);
    for (int32_t i = 0; i < n && h.slots[h.current].count > 0; i++) {
        int32_t x = vp.x + step[0], y = vp.y + step[1], z = vp.z + step[2];
        // A round that would start inside a hill starts where the last one did.
        if (terrain_height(x, y) <= z) vp.x = x, vp.y = y, vp.z = z;
        gun_sound_flag = 1;
        weapons_last_round = round_activate(round_launch_ballistic(type, vp, launcher, user_drone));
        count_off(h, type);
    }
}

bool drop_refused() {
    return attitude_refuses(models_variable_stub_a()) || attitude_refuses(models_variable_stub_b());
}

// Lock-step play: the types the other machines can make from the player's message are made there
// and here alike, in this frame's step (the others the link cannot carry still leave at once,
// here only).
bool deferred(int32_t type) {
    return links_lock_step() && net_link_carries_weapon(type);
}

// One release announced for this frame's step instead of launched now; false when refused.
bool announce(int32_t type, hardpoint& h) {
    bool gun = type == WEAPON_GUN || type == WEAPON_GUN_POD;
    bool dropped = type == 11 || (type >= 30 && type <= 35);
    if (dropped && drop_refused()) return false;
    if (gun) {
        if (type == WEAPON_GUN)
            gun_fire_flag = 1;
        else
            gun_sound_flag = 1;
        // An empty gun position still counts as a release, but nothing is announced or counted
        // off.
        if (h.slots[h.current].count <= 0) return true;
        gun_sound_flag = 1;
    }
    int32_t word = dropped ? wpn_launch_word(type) : 0;
    bool told = multidr_announce_weapon(type, word, aircraft_viewpoint()) != 0;
    if (gun) {
        // The burst is four rounds on every machine.
        for (int32_t i = 0; i < 4 && h.slots[h.current].count > 0; i++) count_off(h, type);
    } else if (told || dropped) {
        count_off(h, type);
    }
    if (dropped && !unlimited_weapons) models_set_mass(-weapon_table[type].round_mass);
    if (type == 28) radar_next_target();
    return true;
}

// One release of the ripple from the station's current position; false when refused.
bool launch(int32_t type, hardpoint& h, target_handle* launcher) {
    if (deferred(type)) return announce(type, h);
    const target_handle* target =
        designated_target.kind != TARGET_NONE ? &designated_target : nullptr;
    // Records the result even when it is null, so weapons_last_round does not go on naming an
    // earlier round; the view moves only to a round that exists.
    auto tracked = [&](weapon_round* r) {
        weapons_last_round = r;
        if (r) view_set_tracked_object(r);
        return r;
    };
    switch (type) {
        case 2:
        case 18:
        case 27:
        case 36:
        case 37:
        case 38:
        case 3:
        case 23:
        case 24:
        case 28:
        case 41: {
            // Types 2, 18, 27, 36, 37 and 38 pass the launcher as their designator as well; the
            // other types of this case pass none.
            bool designator = type != 3 && type != 23 && type != 24 && type != 28 && type != 41;
            viewpoint vp = wpn_get_launch_viewpoint(type);
            weapon_round* r = round_launch_guided(
                type, vp, launcher, designator ? launcher : nullptr, target, user_drone);
            if (tracked(round_activate(r))) count_off(h, type);
            if (type == 28) radar_next_target();
            return true;
        }
        case 25:
        case 26: {
            weapon_round* r = round_activate(
                round_launch_ballistic(type, wpn_get_launch_viewpoint(type), launcher, user_drone));
            weapons_last_round = r;
            if (!r) return true;
            // Without a designated target the rocket is marked to droop. A round that could not be
            // made has already returned above, uncounted.
            if (!target) r->flags |= ROUND_DROOP;
            tracked(r);
            count_off(h, type);
            return true;
        }
        case WEAPON_GUN:
        case WEAPON_GUN_POD:
            gun_burst(type, h, launcher);
            return true;
        case 11:
        case 29:
        case 30:
        case 31:
        case 32:
        case 33:
        case 34:
        case 35:
        case 39:
        case 40: {
            if (drop_refused()) return false;
            viewpoint vp = wpn_get_launch_viewpoint(type);
            if (type == 11) {
                // One release of type 11 makes 36 bomblets and then one round of type 20, yet
                // takes a single count from the rack. The last tracked round is therefore the type
                // 20 one.
                for (int i = 0; i < 36; i++)
                    tracked(
                        round_activate(round_launch_from_drone(11, vp, launcher, 0, user_drone)));
                tracked(round_activate(round_launch_from_drone(20, vp, launcher, 0, user_drone)));
            } else {
                tracked(round_activate(round_launch_from_drone(type, vp, launcher,
                                                               wpn_launch_word(type), user_drone)));
            }
            // Counted off whether or not a round was made.
            count_off(h, type);
            if (!unlimited_weapons) models_set_mass(-weapon_table[type].round_mass);
            return true;
        }
        default:
            fatal_error("Talq ( oh hang on, its an vyr now ) can't fire weapon requested: %s(%d).",
                        "weapons", __LINE__, type < WEAPON_NAMES ? weapon_names[type] : "", type);
            return false;
    }
}

// Searches from the top, so a rack empties from its highest position down. Gives -1 when nothing
// is left.
int32_t highest_with_stores(int32_t station) {
    for (int32_t j = wpn_station_positions(station) - 1; j >= 0; j--)
        if (hardpoints[station].slots[j].count > 0) return j;
    return -1;
}

}  // namespace

int32_t wpn_launch_word(int32_t type) {
    const weapon_info& w = weapon_table[type];
    return w.wclass == WCLASS_DECOY ? w.cone : 0;
}

int32_t weapons_release_key(int32_t code) {
    if (end_reason != END_NONE || selection_latch || seat_refuses(code)) return 0;
    if (!player_stores.weapons_armed || !wpn_can_fire_now(selected_weapon)) return 0;
    int32_t type = selected_weapon;
    int32_t s = player_stores.station[type];
    target_handle* launcher = user_drone ? drone_own_target_handle(user_drone) : nullptr;
    // A refusal part-way leaves no reload, so the next press may fire at once.
    const int32_t reload_before = player_stores.next_fire[type];
    // The ripple length is read once, from the first station; s then swaps with its mirror after
    // each release. A ripple of 4 begun on station A with mirror B fires A, B, A, B, and it ends
    // early if the station whose turn it is has run out.
    for (int32_t n = hardpoints[s].ripple; n > 0; n--) {
        hardpoint& h = hardpoints[s];
        int32_t j = highest_with_stores(s);
        if (j < 0) break;
        // Must be set before the launch: count_off and wpn_station_viewpoint both work from
        // h.current.
        h.current = j;
        bool released = release_gate(type, auto_release(type));
        if (released) {
            if (!unlimited_weapons) weapons_take_stores_weight(weapon_table[type].weight);
            released = launch(type, h, launcher);
        }
        if (!released) {
            player_stores.next_fire[type] = reload_before;
            return 0;
        }
        // An announced launch is told the others and met by its target in the step.
        if (!deferred(type) && weapons_last_round) multidr_send_weapon(weapons_last_round);
        if (!deferred(type) && designated_target.kind == TARGET_MOBILE) {
            auto* inst = static_cast<object_instance*>(designated_target.object);
            if (inst && inst->user_type == 1)
                drone_acquire_target_user(static_cast<drone*>(inst->owner), launcher);
        }
        player_stores.next_fire[type] = global_time + weapon_table[type].reload;
        // A ripple alternates between the station and its mirror.
        s = player_stores.mirror[s];
        player_stores.station[type] = s;
    }
    // Here s is the station due to fire next. If its current position is empty, or it has no rack
    // at all, another station has to be found for the type.
    const hardpoint& h = hardpoints[s];
    bool left = h.slots && h.current >= 0 && h.current < wpn_station_positions(s) &&
                h.slots[h.current].count > 0;
    if (!left) weapons_restation_after_release();
    return 1;
}

// Walks down the model as far as it can and falls back to the aircraft's own viewpoint. Station 7,
// for example, goes to part 17, then its child 0, then the child numbered by h.current when the
// pylon has an object of its own.
viewpoint wpn_station_viewpoint(int32_t station) {
    object_instance* a = aircraft();
    if (!a || station < 0 || station >= STATION_COUNT) return aircraft_viewpoint();
    int32_t part = STATION_PART[station];
    object_instance* sub = sub_of(a, part);
    // The wingtip rails sit one level further down.
    if (part == 17 || part == 18) sub = sub_of(sub, 0);
    const hardpoint& h = hardpoints[station];
    if (sub && pylon_types[h.pylon_type].object != 0 && sub_of(sub, h.current))
        sub = sub_of(sub, h.current);
    return sub && sub->vp ? *sub->vp : aircraft_viewpoint();
}

viewpoint wpn_get_launch_viewpoint(int32_t type) {
    if (type == 11 || (type >= 21 && type <= 42))
        return wpn_station_viewpoint(player_stores.station[type]);
    if (type == WEAPON_FLARE || type == WEAPON_CHAFF) {
        viewpoint vp = aircraft_viewpoint();
        vp.z -= DECOY_DROP;
        return vp;
    }
    fatal_error("Tried to get launch viewpoint for illegal/unknown weapon type", "weapons",
                __LINE__);
    return {};
}

// Slots 0 and 1 (parts 0 and 2) hang below the aircraft's sub-instance 1; the other slots' parts
// hang directly on the aircraft.
viewpoint wpn_get_sensor_viewpoint(int32_t slot) {
    if (slot < 0 || slot >= POD_SLOT_COUNT) return aircraft_viewpoint();
    int32_t part = POD_PART[slot];
    object_instance* a = aircraft();
    object_instance* sub = part <= 2 ? sub_of(sub_of(a, 1), part) : sub_of(a, part);
    return sub && sub->vp ? *sub->vp : aircraft_viewpoint();
}

void wpn_untrack_round(weapon_round*) {}

void wpn_own_round_launched(weapon_round* r) {
    weapons_last_round = r;
    if (r && r->type != WEAPON_GUN && r->type != WEAPON_GUN_POD) view_set_tracked_object(r);
}

namespace {
// Both decoys share this path: refused before next_fire or with none left. In lock-step play
// nothing is dropped here, but the count, the reload and the announcement still happen at the key.
int32_t release_decoy(int32_t code, int32_t type, int32_t reload, void (*drop)(drone*),
                      void (*announce)()) {
    if (seat_refuses(code)) return 0;
    if (global_time < player_stores.next_fire[type] || player_stores.rounds_left[type] <= 0)
        return 0;
    // In lock-step play the decoy leaves in the step, on every machine alike.
    if (!links_lock_step()) drop(user_drone);
    if (!unlimited_weapons) player_stores.rounds_left[type]--;
    player_stores.next_fire[type] = global_time + reload;
    announce();
    return 1;
}
}  // namespace

// A flare may follow after half its reload interval; chaff waits the whole interval.
int32_t wpn_release_flare(int32_t code) {
    return release_decoy(code, WEAPON_FLARE, weapon_table[WEAPON_FLARE].reload / 2,
                         drone_drop_flare, multidr_send_flare);
}

int32_t wpn_release_chaff(int32_t code) {
    return release_decoy(code, WEAPON_CHAFF, weapon_table[WEAPON_CHAFF].reload, drone_drop_chaff,
                         multidr_send_chaff);
}

// Each press records at most one new target, the first unphotographed object of kind 6 in range.
// Finding none still returns 1, since the key was used and answered by a message.
int32_t wpn_recon_photo(int32_t code) {
    if (seat_refuses(code) || (failure_flags[4] & FAIL4_RECON_POD)) return 0;
    viewpoint at = aircraft_viewpoint();
    for (int32_t i = 0; i < userdr_mission_object_count(); i++) {
        const mission_object& o = *userdr_mission_object(i);
        if (o.kind != 6 || approx_dist2d(o.x - at.x, o.y - at.y) >= RECON_RANGE) continue;
        if (std::find(recon_photographed, recon_photographed + recon_count, o.id) !=
            recon_photographed + recon_count)
            continue;
        // A full list takes no more photos.
        if (recon_count >= RECON_LIST_SIZE) break;
        recon_photographed[recon_count++] = o.id;
        mission_count_recon_photo(o.id);
        comms_add_message("RECON SENT", 1, 200);
        sound_play_speech(SPEECH_RECON_SENT);
        return 1;
    }
    comms_add_message("NO RECON", 1, 200);
    sound_play_speech(SPEECH_NO_RECON);
    return 1;
}

void wpn_count_recon_objects() {
    recon_total = 0;
    for (int32_t i = 0; i < userdr_mission_object_count(); i++)
        if (userdr_mission_object(i)->kind == 6) recon_total++;
    recon_count = 0;
}

void weapons_decoy_check() {
    if (!user_drone) return;
    if (player_stores.chaff_request) drone_try_chaff(user_drone, nullptr);
    if (player_stores.flare_request) drone_try_flare(user_drone, nullptr);
}

void weapons_update_frame() {
    rounds_update();
    // Holds the weapons disarmed for as long as the aircraft is landed, so they have to be armed
    // again after take-off.
    if (flight_model.landed) player_stores.weapons_armed = 0;
    if (gun_fire_prev == 1 && gun_fire_flag == 0) sound_gun_stop();
    gun_fire_prev = gun_fire_flag;
    gun_fire_flag = 0;
    int32_t mode = view_get_mode();
    if (gun_sound_prev == 1 && gun_sound_flag == 0)
        sound_gun_stop();
    else if (gun_sound_prev == 0 && gun_sound_flag == 1 && (mode == 0 || mode == 3 || mode == 4))
        sound_gun_start();
    gun_sound_prev = gun_sound_flag;
    gun_sound_flag = 0;
    speech_radio_chatter();
}
