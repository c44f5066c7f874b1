// The other players of a linked game as drones of the local mission: bound to their players when
// the link starts, moved each step from the states received, firing what their players announce.
// Everything received is outside input: a bad field drops the announcement, never the flight.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/netplay/pair.h"
#include "game/radar/radar.h"
#include "game/warmodel/war.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

int32_t remote_sub_objects[20] = {};
int32_t multidr_bound = 0;

namespace {
constexpr const char* SOURCE = "\\source\\drone\\multidr";
constexpr int32_t WORLD_MAX = 0x0fffffff;
constexpr int32_t MAX_KNOTS = 2000;

bool linked() {
    return connection_type != 0;
}

// Where each player's jet stood at the last lock-step frame.
struct jet_place {
    bool known;
    int32_t at[3];
};
jet_place jet_places[NET_PLAYERS];

// In lock-step play a player's jet moves only by its exchanged states, so its step's displacement
// is the difference of the last two, the same on every machine: a bomb it drops leaves with it.
// A jump of more than a second at full speed (a restart) is no flight.
void note_displacement(drone* d, int32_t player) {
    jet_place& p = jet_places[player];
    const int32_t now[3] = {d->vp.x, d->vp.y, d->vp.z};
    bool flown = p.known;
    int64_t move[3];
    for (int i = 0; i < 3; i++) {
        move[i] = int64_t(now[i]) - p.at[i];
        if (move[i] > MAX_KNOTS * 432 || move[i] < -MAX_KNOTS * 432) flown = false;
    }
    for (int i = 0; i < 3; i++) d->last_move[i] = flown ? static_cast<int32_t>(move[i]) : 0;
    p = {true, {now[0], now[1], now[2]}};
}

// Binding files each machine's partners again, and no machine its own jet: every linked drone
// is filed again in list order, so that the tile and war lists are the same on every machine.
void file_all_alike() {
    std::vector<drone*> filed;
    for (task* t = task_list; t; t = t->next)
        for (drone* d = t->first; d; d = d->next)
            for (drone* x = d; x; x = x == d ? d->members : x->next)
                if (x->inst.tile_slot) filed.push_back(x);
    for (drone* d : filed) mobobj_unlink(&d->inst);
    for (drone* d : filed) mobobj_link(&d->inst);
}

bool network_game() {
    return connection_type == 3;
}

bool in_world(int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x <= WORLD_MAX && y <= WORLD_MAX;
}

// A vehicle a player may fly: an aircraft or helicopter type; anything else flies as 231.
int32_t flyable(int32_t v) {
    if (!drone_type_valid(v)) return 231;
    int32_t c = drone_type_class(v);
    return c == CLASS_HELICOPTER || c == CLASS_FIXED_WING ? v : 231;
}

// The drone object and task a player's vehicle is bound to on the other machines.
struct binding {
    int32_t type, task_index;
};
binding binding_of(int32_t v, bool blue) {
    if (v == 64 || v == 103) return {64, 1};
    if (v == 222 || v == 607) return {990, 1};
    if (v == 606 || v == 0 || flyable(v) != v) return {231, blue ? 0 : 1};
    return {v, 0};
}

int32_t side_for(int32_t task_index) {
    switch (game_mode) {
        case 1:
        case 4:
        case 6:
            return 2;
        case 2:
        case 3:
            return 1;
        case 5:
            return task_index == 0 ? 1 : 2;
        default:
            return -1;
    }
}

// Unfiles the drone from the war model, when it was filed, for a change of side or class.
bool unfile(drone* d) {
    if (!d->inst.tile_slot) return false;
    war_drone_removed(&d->inst);
    return true;
}

void set_side(drone* d, int32_t side) {
    d->inst.flags = static_cast<uint8_t>((d->inst.flags & ~INST_SIDE_MASK) | (side << 1));
}

bool is_one_of(int32_t w, std::initializer_list<int32_t> list) {
    for (int32_t x : list)
        if (x == w) return true;
    return false;
}

// The launch point: the drone's place and attitude.
viewpoint launch_point(const drone* d, const int32_t* at) {
    viewpoint v = d->vp;
    v.x = at[0], v.y = at[1], v.z = at[2];
    return v;
}

weapon_round* fire(weapon_round* r, int32_t param) {
    if (!r) return nullptr;
    r->launch_word = param;
    return round_activate(r);
}

// A gun burst as four rounds, one step apart along the aim.
void burst(drone* d, const net_launch& p, int32_t w, weapon_round* (*made)(weapon_round*)) {
    const weapon_info& wi = weapon_table[w];
    double dir[3] = {d->vp.m.m[3] / 2147483648.0, d->vp.m.m[4] / 2147483648.0,
                     d->vp.m.m[5] / 2147483648.0};
    if (w == 19) {
        double v[3] = {static_cast<double>(p.target[0]) - d->vp.x,
                       static_cast<double>(p.target[1]) - d->vp.y,
                       static_cast<double>(p.target[2]) - d->vp.z};
        double len = __builtin_sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        if (len > 0)
            for (int k = 0; k < 3; k++) dir[k] = v[k] / len;
    }
    // A step of the gun's reload interval, as the player's own burst is spaced.
    double spacing = static_cast<double>(wi.launch_speed) / (wi.reload > 0 ? wi.reload : 1);
    int32_t at[3] = {d->vp.x, d->vp.y, d->vp.z};
    for (int i = 0; i < 4; i++) {
        int32_t next[3];
        for (int k = 0; k < 3; k++) next[k] = saturate_int32(at[k] + dir[k] * spacing);
        if (in_world(next[0], next[1]) && next[2] >= terrain_height(next[0], next[1]))
            for (int k = 0; k < 3; k++) at[k] = next[k];
        made(fire(round_launch_ballistic(w, launch_point(d, at), &d->own_handle, d), p.weapon_param));
    }
}

weapon_round* kept(weapon_round* r) {
    return r;
}
// The own jet's rounds are the player's: the weapon camera follows them.
weapon_round* the_players(weapon_round* r) {
    if (r) wpn_own_round_launched(r);
    return r;
}

// The launch a player announced, made from its drone where it is now. In lock-step play every
// machine makes it so, the player's own included: a guided round leaves with the shooter as its
// designator, as the player's own would, and without a target too, and the aircraft it was
// fired at reacts to the shooter.
void launch_announced(drone* d, const net_launch& a, bool lock_step) {
    int32_t w = a.weapon_type;
    auto made = lock_step && d == user_drone ? the_players : kept;
    if (lock_step) drone_own_target_handle(d);
    // What it was fired at; a kind or numbers that name nothing give no target.
    target_handle* target = nullptr;
    target_handle* made_static = nullptr;
    drone* victim = nullptr;
    if (w != 1 && w != 19) {
        if (a.target_kind == 1) {
            int32_t at[3] = {a.target[0], a.target[1], a.target[2]};
            if (gndobj_entry* e = gndobj_find_at(at)) target = made_static = target_new_static(e, at);
        } else if (a.target_kind == 2) {
            if ((victim = drone_find_by_number(a.target[1], a.target[0]))) target = &victim->own_handle;
        }
    }
    const int32_t here[3] = {d->vp.x, d->vp.y, d->vp.z};
    if (is_one_of(w, {1, 19, 21, 22})) {
        burst(d, a, w, made);
    } else if (is_one_of(w, {2, 3, 6, 9, 10, 18, 23, 24, 27, 28, 36, 37, 38})) {
        // Outside lock-step play a guided round without a target is not made: it has nothing
        // to guide on, and the shooter's own machine made it already.
        if (lock_step) {
            bool designates = !is_one_of(w, {3, 23, 24, 28});
            made(fire(round_launch_guided(w, launch_point(d, here), &d->own_handle,
                                          designates ? &d->own_handle : nullptr, target, d),
                      a.weapon_param));
        } else if (target) {
            fire(round_launch_guided(w, launch_point(d, here), &d->own_handle, nullptr, target, d),
                 a.weapon_param);
        }
    } else if (is_one_of(w, {4, 5, 16, 17, 25, 26})) {
        made(fire(round_launch_ballistic(w, launch_point(d, here), &d->own_handle, d), a.weapon_param));
    } else if ((w >= 11 && w <= 15) || (w >= 30 && w <= 35)) {
        made(fire(round_launch_from_drone(w, launch_point(d, here), &d->own_handle, a.weapon_param, d),
                  a.weapon_param));
    } else if (w == 7) {
        drone_drop_flare(d);
    } else if (w == 8) {
        drone_drop_chaff(d);
    } else {
        std::fprintf(stderr, "remote drone can't fire weapon requested (%d): dropped\n", w);
    }
    if (made_static) target_release(made_static);
    if (lock_step && victim && w != 7 && w != 8) drone_acquire_target_user(victim, &d->own_handle);
}

// What the player's launch is aimed at, as the message carries it; false when it names a mobile
// object that is no drone (such a launch is not announced).
bool aim_of(int32_t type, const viewpoint& from, int32_t* kind, int32_t target[3]) {
    *kind = designated_target.kind;
    target[0] = target[1] = target[2] = 0;
    if (type == 19) {
        // The aim: a point well ahead along the round's flight.
        for (int k = 0; k < 3; k++)
            target[k] = saturate_int32((&from.x)[k] + from.m.m[3 + k] / 2147483648.0 * 256000);
    } else if (*kind == TARGET_STATIC || *kind == TARGET_POINT) {
        target_get_position(&designated_target, &target[0], &target[1], &target[2]);
        *kind = 1;
    } else if (*kind == TARGET_MOBILE) {
        auto* inst = static_cast<object_instance*>(designated_target.object);
        if (!inst || inst->user_type != 1 || target_object_gone(&designated_target)) return false;
        const drone* victim = static_cast<const drone*>(inst->owner);
        target[0] = victim->number;
        target[1] = victim->home_task ? victim->home_task->number : victim->task_number;
    }
    return true;
}

// Lock-step play: the own launch waits for the frame the others make it in, and is told them.
bool announce_own(const net_launch& l) {
    return links_lock_step() && net_launch_add(net_own_index, l);
}

// The own launches of this frame, made as every other machine makes them.
void make_launches(drone* d, int32_t player) {
    net_launch l;
    while (net_launch_take(player, net_state_frame, &l)) launch_announced(d, l, true);
}
}  // namespace

drone* drone_find_by_number(int32_t task_number, int32_t number) {
    for (task* t = task_list; t; t = t->next) {
        if (t->number != task_number) continue;
        for (drone* d = t->first; d; d = d->next)
            if (d->number == number) return d;
        for (drone* d = t->first; d; d = d->next)
            for (drone* m = d->members; m; m = m->next)
                if (m->number == number) return m;
        return nullptr;
    }
    return nullptr;
}

int32_t multidr_player_index(int32_t task_number, int32_t number) {
    if (!linked()) return -1;
    for (int32_t i = 0; i < NET_PLAYERS; i++) {
        const net_player& p = net_player_table[i];
        if (!p.player_drone) continue;
        if ((p.drone_id & 0xffff) == (number & 0xffff) &&
            (p.drone_id >> 16) == task_number)
            return i;
    }
    return -1;
}

const char* multidr_player_record(const drone* d) {
    if (!d || !linked() || d->controlling_player < 0 || d->controlling_player >= NET_PLAYERS)
        return nullptr;
    return net_player_table[d->controlling_player].name;
}

const char* multidr_player_name(const drone* d) {
    return multidr_player_record(d);
}

void multidr_reset() {
    for (int32_t& s : net_scores) s = 0;
    multidr_bound = 0;
}

int32_t multidr_assign_drone(int32_t player, int32_t type, int32_t task_index) {
    if (!linked() || player < 0 || player >= NET_PLAYERS) return 0;
    task* t = task_list;
    for (int32_t i = 0; t && i < task_index; i++) t = t->next;
    if (!t) {
        std::fprintf(stderr,
                     "not enough tasks in this multiplayer mission, remote_n = %d, object %d, team "
                     "%d: the player flies unbound\n",
                     player, type, task_index);
        return 0;
    }
    drone* d = nullptr;
    for (drone* c = t->first; c && !d; c = c->next)
        if (c->number == player) d = c;
    if (!d) return 0;
    int32_t side = side_for(task_index);
    if (side < 0) {
        fatal_error("GAME SINGLE PLAYER IN ALLOCATE DRONES", SOURCE, __LINE__);
        return 0;
    }
    bool filed = unfile(d);
    set_side(d, side);
    d->controlling_player = player;
    net_player& p = net_player_table[player];
    p.slot = static_cast<uint8_t>(player);
    p.drone_id = player | (t->number << 16);
    p.player_drone = d;
    if (d->flags & DF_ON_CARRIER) ship_launch_from_carrier(d);
    drone_set_object_type(d, type);
    set_side(d, side);
    if (filed && d->inst.tile_slot) war_drone_added(&d->inst);
    multidr_bound = 1;
    return 1;
}

void multidr_assign_all() {
    if (!linked() || game_mode == 3) return;
    for (int32_t i = 0; i < NET_PLAYERS; i++) {
        net_player& p = net_player_table[i];
        if (p.slot == NET_SLOT_NONE || i == net_own_index) continue;
        binding b = binding_of(p.vehicle_type, p.flags & NET_FLAG_BLUE);
        if (multidr_assign_drone(i, b.type, b.task_index)) matrix_identity(p.state.orientation);
    }
    if (!networked) multidr_reset();
    for (jet_place& p : jet_places) p.known = false;
    if (game_mode == 1 || game_mode == 4 || game_mode == 5) multidr_prune_ai_drones();
    if (links_lock_step()) file_all_alike();
}

int32_t multidr_bound_object(int32_t vehicle) {
    return binding_of(vehicle, false).type;
}

void multidr_update() {
    if (!linked()) return;
    bool lock_step = links_lock_step();
    for (task* t = task_list; t; t = t->next) {
        for (drone* d = t->first; d; d = d->next) {
            if (d->dead) continue;
            if (d == user_drone) {
                // Where the flight model left it, which is the state this frame sent.
                if (lock_step) {
                    d->speed = std::clamp(flight_model.knots, 0, MAX_KNOTS) * 432;
                    mobobj_refile(&d->inst);
                    if (net_own_index >= 0 && net_own_index < NET_PLAYERS)
                        note_displacement(d, net_own_index);
                    make_launches(d, net_own_index);
                }
                continue;
            }
            int32_t i = d->controlling_player;
            if (i < 0 || i >= NET_PLAYERS) continue;
            net_player& p = net_player_table[i];
            // Only the entry bound to this drone moves it.
            if (p.player_drone != d) continue;
            int32_t knots = p.speed < 0 ? 0 : p.speed > MAX_KNOTS ? MAX_KNOTS : p.speed;
            d->speed = knots * 432;
            const vector3& at = p.state.position;
            if (in_world(at.x, at.y) && at.z >= 0) {
                d->vp.m = p.state.orientation;
                movement_move_to(d, at.x, at.y, at.z);
            }
            if (lock_step) note_displacement(d, i);
            if (at.x == 0 || at.y == 0 || at.z == 0) continue;
            if (lock_step)
                make_launches(d, i);
            else
                multidr_remote_fire(d);
        }
    }
}

void multidr_remote_fire(drone* d) {
    if (!linked() || !d) return;
    int32_t i = d->controlling_player;
    if (i < 0 || i >= NET_PLAYERS) return;
    net_player& p = net_player_table[i];
    if (p.weapon_type == 0) return;
    net_launch a = {0, p.weapon_type, p.weapon_param, p.target_kind, {p.target[0], p.target[1], p.target[2]}};
    p.weapon_type = 0;  // each announcement fires once
    launch_announced(d, a, false);
}

void multidr_remote_kill(drone* d) {
    if (!linked() || !d || d->dead) return;
    int32_t task_number = d->home_task ? d->home_task->number : d->task_number;
    int32_t player = multidr_player_index(task_number, d->number);
    if (player < 0) return;
    drone_destroyed(d);
    fragment_explode_object(&d->inst);
    net_send_kill(player);
}

void multidr_drone_killed(drone* d) {
    if (!d) return;
    drone_destroyed(d);
    fragment_explode_object(&d->inst);
}

void multidr_restore_drone(drone* d, int32_t vehicle) {
    if (!d) return;
    int32_t type;
    if (vehicle == 64 || vehicle == 103) {
        for (int32_t& s : remote_sub_objects) s = 0;
        type = 64;
    } else if (vehicle == 222 || vehicle == 607 || vehicle == 990) {
        remote_sub_objects[0] = 1009;
        type = 990;
    } else {
        for (int32_t& s : remote_sub_objects) s = 0;
        type = 231;
    }
    int32_t old_class = d->drone_class;
    bool filed = unfile(d);
    uint8_t side = d->inst.flags & INST_SIDE_MASK;
    drone_make_instance(d, type, remote_sub_objects, 20);
    d->inst.flags = static_cast<uint8_t>((d->inst.flags & ~(INST_SIDE_MASK | INST_HIDDEN)) | side);
    d->drone_class = drone_type_class(type);
    d->dead = 0;
    d->damage = d->damage_seen = d->previous_damage = 0;
    if (!d->inst.tile_slot)
        mobobj_link(&d->inst);
    else if (filed || old_class != d->drone_class)
        war_drone_added(&d->inst);
}

void multidr_send_weapon(weapon_round* r) {
    if (!r || !linked()) return;
    if (!network_game()) {
        pair_copy_weapon_record(r);
        return;
    }
    int32_t kind = 0, target[3];
    if (!aim_of(r->type, r->vp, &kind, target)) return;
    net_send_weapon_fired(r->type, r->launch_word, kind, target);
}

int32_t multidr_announce_weapon(int32_t type, int32_t param, const viewpoint& from) {
    net_launch l = {net_launch_frame(net_own_index), type, param, 0, {}};
    if (!aim_of(type, from, &l.target_kind, l.target) || !announce_own(l)) return 0;
    net_send_weapon_fired(type, param, l.target_kind, l.target);
    return 1;
}

void multidr_send_flare() {
    if (!linked()) return;
    if (network_game()) {
        if (!links_lock_step() || announce_own({net_launch_frame(net_own_index), 7, 0, 0, {}}))
            net_send_flare();
    } else {
        pair_copy_flare_record();
    }
}

void multidr_send_chaff() {
    if (!linked()) return;
    if (network_game()) {
        if (!links_lock_step() || announce_own({net_launch_frame(net_own_index), 8, 0, 0, {}}))
            net_send_chaff();
    } else {
        pair_copy_chaff_record();
    }
}

void multidr_prune_ai_drones() {
    for (task* t = task_list; t; t = t->next) {
        for (drone* d = t->first; d; d = d->next) {
            if (d->controlling_player != -1) continue;
            int32_t type = d->inst.object;
            if (type == 473 || type == 994 || type == 995) {
                bool filed = unfile(d);
                set_side(d, 2);
                if (filed) war_drone_added(&d->inst);
                continue;
            }
            d->inst.flags |= INST_HIDDEN;
            drone_remove(d);
        }
    }
}
