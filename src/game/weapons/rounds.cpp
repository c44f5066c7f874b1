// Weapon rounds: a fixed pool of everything in flight, launched, updated each step and ended.
#include "game/weapons/rounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/core/random.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/mission/mission.h"
#include "game/models/models.h"
#include "game/sound/sound.h"
#include "game/weapons/collide.h"
#include "game/weapons/roundmove.h"
#include "game/weapons/weapons.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"

// Keeps weapons from launch to impact in one array of slots, where type 0 marks a free slot. A
// launch takes a slot, fills in its start state and returns it idle; round_activate then sets the
// flag that the per-step walk looks for. The walk works out speed and displacement, tests the step
// for a hit and moves the rounds that survive it, while no-flight rounds go to round_timed_impact
// instead. Freeing clears a slot but raises its generation, which is how pointers and target
// handles kept elsewhere notice the change. Sound helpers place a noise relative to the camera,
// and the mine functions credit the user's type 17 waypoints.
weapon_round round_pool[ROUND_POOL_SIZE];
int32_t rounds_live = 0;
int32_t rounds_high_water = 0;
int32_t rounds_hint = 0;
int32_t mines_total = 0;
int32_t mines_good = 0;
int32_t (*rounds_sound_play)(int32_t, int32_t, int32_t) = sound_play;

namespace {

constexpr int32_t WORLD_MAX = 0x0fffffff;
int32_t aaa_sound_counter = 0;
int32_t missile_aim_offset = 0;

// Takes the high half of two draws to build one value: bits 16 to 30 from the first, bits 0 to 14
// from the second. Bit 15 and the sign bit stay clear, so the result is never negative and a
// remainder such as % 1000 lands in 0 to 999.
int32_t random_from_shared() {
    uint32_t first = lib_random_step();
    uint32_t second = lib_random_step();
    return static_cast<int32_t>((first & 0x7fff0000u) | ((second >> 16) & 0x7fffu));
}

bool in_world(int32_t v) {
    return v >= 0 && v <= WORLD_MAX;
}

const weapon_info& info(const weapon_round* r) {
    return weapon_table[r->type];
}

// Launch sample rows: types, sample.
struct sample_row {
    int32_t sample;
    std::initializer_list<int32_t> types;
};
// Negative, so neither can be taken for a sample number; launch_sound handles both before it tests
// for sample > 0.
enum : int32_t { SAMPLE_GUN_RULE = -1, SAMPLE_AAA_RULE = -2 };
const sample_row launch_samples[] = {
    {13, {2, 18, 23, 24}},
    {14, {3, 6, 9, 25, 26, 43, 44, 49}},
    {21, {4,  5,  16, 17, 27, 28, 41, 48, 51, 52, 54, 55, 56,
          64, 65, 69, 70, 72, 73, 74, 75, 78, 79, 80, 81, 83}},
    {15, {12, 13, 14, 15, 58, 59}},
    {17, {11, 20, 29, 30, 31, 32, 39, 40, 42}},
    {18, {33, 34, 35, 36, 37, 38}},
    {42, {47}},
    {41, {46}},
    {SAMPLE_AAA_RULE, {45, 53, 60, 62, 63, 77}},
    {11, {50, 57, 61, 71, 76, 82}},
    {23, {7, 8}},
    {48, {19, 66, 67, 68}},
    {SAMPLE_GUN_RULE, {1, 10, 21, 22}},
};

// The first row that lists the type wins. A type in no row gives 0, which launch_sound treats as
// silence, and types from 84 up share sample 48 without a row.
int32_t launch_sample(int32_t type) {
    if (type >= 84) return 48;
    for (const sample_row& row : launch_samples)
        for (int32_t t : row.types)
            if (t == type) return row.sample;
    return 0;
}

void launch_sound(weapon_round* r) {
    // The launcher is compared by handle address, which works because a drone keeps one handle of
    // its own.
    bool own = user_drone && r->launcher == drone_own_target_handle(user_drone);
    if (!own && sound_count_explosions()) return;
    int32_t volume = sound_volume_from_distance(r->previous);
    int32_t pan = sound_pan_from_position(r->previous);
    int32_t sample = launch_sample(r->type);
    if (sample == SAMPLE_AAA_RULE) {
        // One launch in three is heard. From 0 the first plays and leaves 1, the next two raise it
        // to 2 and 3, and the fourth finds 3 % 3 == 0 and plays again.
        if (aaa_sound_counter % 3 == 0) {
            rounds_sound_play(40, volume, pan);
            aaa_sound_counter = 1;
        } else {
            aaa_sound_counter++;
        }
        return;
    }
    if (sample != SAMPLE_GUN_RULE) {
        if (sample > 0) rounds_sound_play(sample, volume, pan);
        return;
    }
    if (!own) {
        rounds_sound_play(40, volume, pan);
        return;
    }
    int32_t mode = view_get_mode();
    if (mode == 3 || mode == 4 || mode == 8 || (r->type == 10 && mode == 0) || mode > 13) return;
    // Type 10 keeps the volume worked out from the round's start point; the other guns use the
    // user's drone as the source.
    if (r->type != 10) volume = sound_volume_from_distance(&user_drone->vp.x);
    // Kept between calls: while sound_gun_on is set, further shots adjust the channel already
    // playing instead of starting sample 12 again.
    static int32_t gun_channel = -1;
    if (!sound_gun_on) {
        gun_channel = rounds_sound_play(12, volume, pan);
        sound_gun_on = 1;
    } else {
        sound_channel_set_volume(gun_channel, volume);
        sound_channel_set_pan(gun_channel, pan);
    }
}

// Common path of the three flying launches. The position is tested before a slot is taken, so a
// refusal leaves nothing to undo. The round comes back with ROUND_ACTIVE clear and its object
// hidden, and rounds_step passes over it until round_activate is called. Null means off the map in
// x or y, or a full pool.
weapon_round* launch(int32_t type, const viewpoint& launch, target_handle* launcher,
                     drone* launcher_drone) {
    if (!in_world(launch.x) || !in_world(launch.y)) return nullptr;
    weapon_round* r = rounds_alloc();
    if (!r) return nullptr;
    round_init(r, type, launcher);
    round_setup_flight(r, launch, launcher_drone, &weapon_table[type].var_object, 1);
    return r;
}

}  // namespace

// The old parts are freed before the new object is created. The instance then points back into its
// own slot through vp and owner, so a round must stay where it is in the pool and can't be copied
// to another slot. User type 2 is what the target code reads to recognise a round.
void round_set_object(weapon_round* r, int32_t object, const int32_t* variables, int count) {
    if (r->inst.tile_slot) mobobj_index_dirty();  // its radius may change
    inst3d_free(&r->inst);
    inst3d_create(object, &r->inst, &r->vp, variables, count);
    r->inst.user_type = 2;
    r->inst.vp = &r->vp;
    r->inst.owner = r;
    r->inst.flags |= INST_MOVED_BY_LISTS;
}

void rounds_reset() {
    for (weapon_round& r : round_pool) {
        // A round still filed in the mobile lists would leave them pointing at a cleared slot;
        // rounds still in flight when the last flight ended hold their parts' memory.
        if (r.inst.tile_slot) mobobj_unlink(&r.inst);
        if (r.type != 0) inst3d_free(&r.inst);
        // The generation is carried over the clearing and raised, even for free slots, so a
        // pointer or handle kept from before the reset doesn't match whatever uses the slot next.
        uint32_t generation = r.generation;
        r = {};
        r.generation = generation + 1;
    }
    rounds_live = 0;
    rounds_high_water = 0;
}

void rounds_flight_reset() {
    // The slot decides a round's turn in the update, so starting the search at 0 again gives the
    // same launches the same order.
    rounds_hint = 0;
    aaa_sound_counter = 0;
    missile_aim_offset = 0;
    round_move_reset();
}

// The slot returned still has type 0 and so still counts as free: round_init must follow at once.
// The live count goes up before the search and is taken back when the pool is full, which returns
// null for the caller to handle.
weapon_round* rounds_alloc() {
    rounds_live++;
    rounds_high_water = std::max(rounds_high_water, rounds_live);
    if (rounds_live > ROUND_POOL_SIZE) {
        rounds_live--;
        return nullptr;
    }
    for (int pass = 0; pass < 2; pass++) {
        // The first pass runs from the hint to the end, the second from 0 up to the hint. With a
        // hint of 1000 that is 1000 to 1023, then 0 to 999; with 1024 the first pass is empty.
        int from = pass == 0 ? rounds_hint : 0, to = pass == 0 ? ROUND_POOL_SIZE : rounds_hint;
        for (int i = from; i < to; i++) {
            if (round_pool[i].type != 0) continue;
            rounds_hint = i + 1;
            return &round_pool[i];
        }
    }
    fatal_error("Couldn't find empty weapon round slot", "rounds", 87);
    return nullptr;
}

void rounds_free(weapon_round* r) {
    // A free slot is left alone, so a second call neither lowers the live count again nor raises
    // the generation.
    if (!r || r->type == 0) return;
    // A launching drone is told before the slot is wiped, while r still holds the round's data.
    if (r->launcher && r->launcher->kind == TARGET_MOBILE) {
        object_instance* inst = static_cast<object_instance*>(r->launcher->object);
        if (inst && inst->user_type == 1) drone_weapon_removed(static_cast<drone*>(inst->owner), r);
    }
    // Rounds of the no-flight class are launched at a point without a 3D object, so there is none
    // to release. The class is looked up through the type and must be read before the slot is
    // cleared.
    if (info(r).wclass != WCLASS_NO_FLIGHT) round_free_object(r);
    uint32_t generation = r->generation;
    *r = {};
    r->generation = generation + 1;
    rounds_live--;
}

void round_free_object(weapon_round* r) {
    if (!r) return;
    if (r->inst.tile_slot) mobobj_unlink(&r->inst);
    inst3d_free(&r->inst);
    // The parts' table went with them: a second release finds nothing to free.
    r->inst.subs = nullptr;
    r->inst.sub_count = 0;
}

// The type catches a slot that is free now, the generation one that was freed and then taken by
// another round.
bool round_still_live(const weapon_round* r, uint32_t generation) {
    return r && r->type != 0 && r->generation == generation;
}

// Returns the current value and prepares the next, so a round's draws follow from the one value it
// got in round_init. The shared lib_random_seed is overwritten on the way.
int32_t round_random(weapon_round* r) {
    int32_t previous = r->random;
    lib_random_seed = static_cast<uint32_t>(r->random);
    r->random = random_from_shared();
    return previous;
}

// Sets the start state but not the whole slot: guided, shell and mine fields keep what they hold,
// which is zero in a freshly freed slot. The droop flag is cleared here, so launches that want it
// must set it afterwards.
void round_init(weapon_round* r, int32_t type, target_handle* launcher) {
    if (!r) return;
    r->type = type;
    r->launcher = launcher;
    r->distance = 0;
    r->release_ticks = 0;
    r->random = random_from_shared();
    r->flags &= static_cast<uint8_t>(~(ROUND_ACTIVE | ROUND_DROOP));
    r->stage = 0;
    r->release_speed = 0;
    if (weapon_table[type].thrust)
        r->flags |= ROUND_MOTOR;
    else
        r->flags &= static_cast<uint8_t>(~ROUND_MOTOR);
}

// Needs round_init first, since the type picks the table row and the launcher gives the speed.
// Dropped weapons take on the launcher's motion, others leave along the nose with their own speed
// added. Position, levelled attitude and flame follow for both, and filing in the mobile lists
// comes last, once they are settled.
void round_setup_flight(weapon_round* r, const viewpoint& launch, drone* launcher,
                        const int32_t* variables, int variable_count) {
    const weapon_info& w = info(r);
    round_set_object(r, w.object, variables, variable_count);
    r->inst.flags |= 1;  // hidden until activated
    int32_t launcher_speed = r->launcher ? target_get_speed(r->launcher) : 0;
    bool dropped = w.wclass == WCLASS_BOMB || w.wclass == WCLASS_DISPENSER ||
                   (w.wclass == WCLASS_GUIDED && w.kind == 6);
    if (dropped) {
        if (r->type == 11 || r->type == 20 || r->type == 42) {
            r->vp = launch;
            round_init_bomblet(r);
        } else {
            r->speed = launcher ? drone_speed(launcher) : 0;
            // For a drone flown here the velocity comes from the flight model, and its length is
            // kept as release_speed before round_rescale_velocity works on the vector.
            if (drone_flown_here(launcher)) {
                models_body_to_world(r->velocity);
                double len = std::sqrt(double(r->velocity[0]) * r->velocity[0] +
                                       double(r->velocity[1]) * r->velocity[1] +
                                       double(r->velocity[2]) * r->velocity[2]);
                r->release_speed = saturate_int32(len);
                round_rescale_velocity(r);
                // A long ripple spreads its bombs: each leaves a little slower.
                if (wpn_type_ripple(r->type) > 2) {
                    // The factor 0x28f5c28 is 0.02 in 31-bit fractions, so f is a random share
                    // just below 2%. A velocity component of 10000 loses at most 199. The same f
                    // is used for the three axes, which keeps the direction.
                    int64_t f = int64_t(lib_random_step() & 0x7fff0000u) * 0x28f5c28 / 2147483648;
                    for (int32_t& v : r->velocity) v -= static_cast<int32_t>(v * f / 2147483648);
                }
            } else if (launcher && delta_time > 0) {
                // Undoes the scaling by delta_time to turn a step's displacement into a speed: a
                // move of 100 in a step of 0x20000000, a quarter of full scale, gives 400.
                // Saturation keeps a very short step from overflowing.
                for (int i = 0; i < 3; i++)
                    r->velocity[i] = saturate_int32(double(launcher->last_move[i]) * 2147483648.0 /
                                                    double(delta_time));
            } else {
                // A zero-time step has no displacement to divide: the round starts at rest.
                for (int32_t& v : r->velocity) v = 0;
            }
            r->vp = launch;
        }
        if (r->type == 20) {
            r->mine.landed = 0;
            r->mine.charges = 36;
            // The minefield's radius grows with the height above ground at release: 1000 units
            // give 598.
            double h = double(launch.z) - terrain_height(launch.x, launch.y);
            // Below the ground would give a negative radius: no minefield then.
            r->mine.radius = std::max(0, saturate_int32(h * 0.5988023952095808));
        }
    } else {
        // Summed in 64 bits because the two speeds together may pass int32. The floor of 256 keeps
        // a round moving even when launch speed and launcher speed are both 0.
        int64_t s = int64_t(w.launch_speed) + launcher_speed;
        r->speed = static_cast<int32_t>(std::clamp<int64_t>(s, 256, 0x7ffffffe));
        r->vp.m = launch.m;
    }
    // round_init_ballistic gets here without launch's test of the position, so x and y are held to
    // the map for it too.
    r->vp.x = std::clamp(launch.x, 0, WORLD_MAX);
    r->vp.y = std::clamp(launch.y, 0, WORLD_MAX);
    r->vp.z = launch.z;
    r->previous[0] = r->vp.x;
    r->previous[1] = r->vp.y;
    r->previous[2] = r->vp.z;
    // Level the wings.
    int32_t right_up = r->vp.m.m[2];
    if (right_up != 0) {
        // The upward part, scaled to 0 to 8192, indexes the arcsine table: 0x40000000, one half,
        // gives entry 4096, which is 30 degrees. It is widened before it is negated because
        // INT32_MIN has no positive int32 counterpart.
        binary_angle a = static_cast<binary_angle>(arcsin_table[std::min(
            8192, static_cast<int>((int64_t(right_up < 0 ? -int64_t(right_up) : right_up) * 8192) >>
                                   31))]);
        if (right_up < 0) a = 0u - a;
        matrix_rotate_angles(r->vp.m, 0, 0, a);
    } else if (r->vp.m.m[8] < 0) {
        matrix_rotate_angles(r->vp.m, 0, 0, ANGLE_180);
    }
    // Heading and pitch are read back from the levelled matrix so that angles and matrix agree.
    matrix_get_angles(r->vp.m, &r->heading, &r->pitch, &r->roll);
    r->roll = 0;
    // The object is built again with the flame as its variable part; round_remove_flame later
    // takes out part 0.
    if (w.flame) round_set_object(r, w.object, &w.flame, 1);
    mobobj_link(&r->inst);
}

weapon_round* round_launch_ballistic(int32_t type, const viewpoint& l, target_handle* launcher,
                                     drone* launcher_drone) {
    return launch(type, l, launcher, launcher_drone);
}

weapon_round* round_launch_guided(int32_t type, const viewpoint& l, target_handle* launcher,
                                  target_handle* designator, const target_handle* victim,
                                  drone* launcher_drone) {
    weapon_round* r = launch(type, l, launcher, launcher_drone);
    if (!r) return nullptr;
    if (victim) {
        r->guided.flags |= GUIDED_HAS_TARGET;
        // The victim is copied into the round, so the caller's handle may change or go. The
        // designator is kept as a pointer and has to outlive its use.
        r->guided.victim = *victim;
        // One value serves all rounds: a new type 18 launch with a victim replaces the draw of the
        // previous one.
        if (type == 18) missile_aim_offset = (lib_rand() % 2) * 840;
    } else {
        r->guided.flags &= static_cast<uint8_t>(~GUIDED_HAS_TARGET);
    }
    r->guided.reacquire_time = 0;
    r->guided.designator = designator;
    r->flags |= ROUND_DROOP;
    return r;
}

weapon_round* round_launch_from_drone(int32_t type, const viewpoint& l, target_handle* launcher,
                                      int32_t launch_word, drone* launcher_drone) {
    weapon_round* r = launch(type, l, launcher, launcher_drone);
    if (!r) return nullptr;
    r->launch_word = launch_word;
    // Set whatever the type's thrust is, where round_init had gone by the table.
    r->flags |= ROUND_MOTOR;
    return r;
}

// Nothing flies here: the impact point and time are fixed at launch. The slot gets no 3D object,
// and the round still needs round_activate before the update looks at it.
weapon_round* round_launch_at_point(int32_t type, const int32_t* aim, target_handle* shooter) {
    weapon_round* r = rounds_alloc();
    if (!r) return nullptr;
    round_init(r, type, shooter);
    const weapon_info& w = weapon_table[type];
    int32_t s = w.cone;
    int32_t impact[2] = {aim[0], aim[1]};
    if (s > 0) {
        // A non-negative draw is spread over -s to s - 1; with a cone of 100 that is -100 to 99.
        int32_t dx = game_random() % (2 * s) - s;
        int32_t dy = game_random() % (2 * s) - s;
        if (type == 58) {
            // Along the shooter's heading; the cosine stands in both terms.
            int32_t dir[3] = {0, FIX_ONE, 0};
            if (shooter) target_get_direction(shooter, dir);
            int32_t c = fix_cos(fix_atan2(dir[0], dir[1]));
            dx = fix_mul(dx, c);
            dy = fix_mul(dy / 2, c);
        }
        impact[0] += dx;
        impact[1] += dy;
    }
    r->vp.x = std::clamp(impact[0], 0, WORLD_MAX);
    r->vp.y = std::clamp(impact[1], 0, WORLD_MAX);
    // The stored impact keeps the scattered x and y even off the map, while the ground height is
    // read at the clamped point.
    r->shell.impact[0] = impact[0];
    r->shell.impact[1] = impact[1];
    r->shell.impact[2] = terrain_height(r->vp.x, r->vp.y);
    // Without a shooter the start equals the aim point, so the distance is 0 and just the random
    // delay remains.
    int32_t from[3] = {aim[0], aim[1], aim[2]};
    if (shooter) target_get_position(shooter, &from[0], &from[1], &from[2]);
    int32_t d = approx_dist3d(aim[0] - from[0], aim[1] - from[1], aim[2] - from[2]);
    int32_t speed = std::max(1, w.max_speed);
    // A distance of 50000 at speed 1000 gives 10000 ticks. The product is 64-bit because 200 * d
    // passes int32 beyond about 10.7 million units, and the speed is at least 1 so the division
    // holds. Up to 999 random ticks are added, so rounds fired together don't land together.
    int64_t flight = int64_t(200) * d / speed;
    r->shell.impact_time = static_cast<int32_t>(global_time + flight + round_random(r) % 1000);
    r->previous[0] = r->vp.x;
    r->previous[1] = r->vp.y;
    r->previous[2] = r->shell.impact[2];
    return r;
}

// Sets up a slot the caller already holds, where the launch functions take a new one.
void round_init_ballistic(weapon_round* r, int32_t type, const viewpoint& l,
                          target_handle* launcher, drone* launcher_drone) {
    if (!r) return;
    round_init(r, type, launcher);
    round_setup_flight(r, l, launcher_drone, &weapon_table[type].var_object, 1);
}

int32_t round_missile_aim_offset() {
    return missile_aim_offset;
}

void round_remove_flame(weapon_round* r) {
    if (r->type == 43) {
        // The PG7's motor part without its flame.
        int32_t spent = 873;
        round_set_object(r, info(r).object, &spent, 1);
        return;
    }
    if (r->inst.sub_count > 0 && r->inst.subs[0]) {
        inst3d_free(r->inst.subs[0]);
        r->inst.subs[0] = nullptr;
    }
}

const char* round_launcher_name(const weapon_round* r) {
    return target_get_name(r->launcher, 1);
}

weapon_round* round_activate(weapon_round* r) {
    if (!r) return nullptr;
    r->flags |= ROUND_ACTIVE;
    r->launch_time = global_time;
    launch_sound(r);
    return r;
}

int32_t sound_volume_from_distance(const int32_t* p) {
    const viewpoint& c = views_camera_viewpoint;
    uint32_t d = static_cast<uint32_t>(vector_length(p[0] - c.x, p[1] - c.y, p[2] - c.z));
    // Falls in a straight line from 63 at the camera to a floor of 5 at about 188,500 units, so
    // distant sounds stay faint but audible. At 100,000 units the result is 32.
    double v = 63.0 - d * 0.0003076171875;
    return static_cast<int32_t>(std::clamp(v, 5.0, 63.0));
}

// 0x8000 is the centre. The bearing is taken relative to the aircraft's heading in modes 0, 3 and
// 4, and to the camera's facing otherwise.
int32_t sound_pan_from_position(const int32_t* p) {
    const viewpoint& c = views_camera_viewpoint;
    binary_angle bearing = fix_atan2(p[0] - c.x, p[1] - c.y);
    int32_t mode = view_get_mode();
    binary_angle facing =
        mode == 0 || mode == 3 || mode == 4 ? flight_model.heading : fix_atan2(c.m.m[3], c.m.m[4]);
    // The unsigned difference wraps into a signed half turn either way, so the shorter way round
    // is used even across north.
    int32_t b = static_cast<int32_t>(bearing - facing);
    uint32_t value = b < 0 ? 0u - static_cast<uint32_t>(b) : static_cast<uint32_t>(b);
    // Sounds behind are mirrored to the front, since pan can't tell them apart: dead astern gives
    // the centre again. The cap keeps the result within 729 to 64807. A sound 30 degrees off gives
    // a shift of 21845, so 54613 on the positive side.
    if (value > 0x40000000u) value = 0x80000000u - value;
    value = std::min(value, 0x1f49f4acu);
    int64_t shift = int64_t(value) * 0x8000 / 0x20000000;
    return static_cast<int32_t>(b < 0 ? 0x8000 - shift : 0x8000 + shift);
}

namespace {

void rounds_step() {
    // Lets the walk stop before the end of the pool. Idle rounds are in this count but don't lower
    // it, so the walk may go on past the last active one.
    int32_t left = rounds_live;
    for (int i = 0; i < ROUND_POOL_SIZE && left > 0; i++) {
        weapon_round* r = &round_pool[i];
        if (r->type == 0 || !(r->flags & ROUND_ACTIVE)) continue;
        left--;
        const weapon_info& w = info(r);
        if (w.wclass == WCLASS_NO_FLIGHT) {
            round_timed_impact(r);
            continue;
        }
        if (w.wclass < WCLASS_STRAIGHT || w.wclass > WCLASS_DISPENSER) {
            fatal_error("Trying to update unknown class of weapon round.", "rounds", 210);
            return;
        }
        round_update_speed(r);
        int32_t d[3];
        if (w.wclass == WCLASS_STRAIGHT)
            round_move_shell(r, d);
        else
            round_move(r, d);
        // Remembered because the hit test may end this round, and its slot may even be taken again
        // within the same call; the type alone wouldn't show that.
        uint32_t generation = r->generation;
        if (round_check_step(r, d[0], d[1], d[2])) continue;
        if (!round_still_live(r, generation) || !(r->flags & ROUND_ACTIVE)) continue;
        r->distance += approx_dist3d(d[0], d[1], d[2]);
        if ((r->flags & ROUND_MOTOR) && (w.wclass == WCLASS_STRAIGHT || w.wclass == WCLASS_GUIDED ||
                                         (r->type == 29 && r->stage > 3))) {
            int shift = w.wclass == WCLASS_DECOY ? smoke_density / 2 : smoke_density;
            int32_t from[3], to[3];
            for (int k = 0; k < 3; k++) {
                // Starts the smoke 512 units behind the position along the nose, rounded to
                // nearest: a component of one half gives 256. This runs before the move, so the
                // puff covers the stretch from the old position to the new one.
                int64_t back = (int64_t(r->vp.m.m[3 + k]) * 512 + (int64_t(1) << 30)) >> 31;
                from[k] = (&r->vp.x)[k] - static_cast<int32_t>(back);
                to[k] = from[k] + d[k];
            }
            smoke_add(from, to, 256, smoke_life, shift);
        }
        // Must come before mobobj_move_by, so that previous holds where this step began.
        r->previous[0] = r->vp.x;
        r->previous[1] = r->vp.y;
        r->previous[2] = r->vp.z;
        mobobj_move_by(&r->inst, d[0], d[1], d[2]);
    }
}

}  // namespace

void rounds_update() {
    if (rounds_live == 0) return;
    // Many rounds test their steps against the mobile objects: a finer index pays for itself.
    mobobj_index_scope indexed(rounds_live >= ROUNDS_INDEXED);
    rounds_step();
}

void mines_reset() {
    mines_total = 0;
    mines_good = 0;
    task* t = task_user();
    drone* d = t ? task_first_drone(t) : nullptr;
    if (!d) return;
    for (waypoint* w = d->first_waypoint; w; w = w->next) {
        if (w->type != 17) continue;
        mines_total++;
        w->credited = 0;
    }
}

// Credits the type 17 waypoints within 420000 units of the drone's present position. One credited
// earlier still counts as near, so another drop there adds nothing to the score but doesn't bring
// the off-target message either.
void mines_report() {
    task* t = task_user();
    drone* d = t ? task_first_drone(t) : nullptr;
    if (!d) return;
    bool near = false;
    for (waypoint* w = d->first_waypoint; w; w = w->next) {
        if (w->type != 17) continue;
        if (approx_dist2d(w->x - d->vp.x, w->y - d->vp.y) >= 420000) continue;
        near = true;
        if (w->credited) continue;
        w->credited = 1;
        mines_good++;
        mission_check_accomplished();
        comms_add_message("GOOD MINES  ", 1, 200);
    }
    if (!near) comms_add_message("OFF TARGET  ", 1, 200);
}
