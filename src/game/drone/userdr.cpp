/*
 * Chooses the drone that is the player's aircraft, builds its instance and moves its gear,
 * airbrake and control surfaces. userdr_assign picks the drone and passes it to
 * userdr_set_user_drone, which rebuilds the instance when the parts have changed and points the
 * flight model at it. Key handlers only change a state; userdr_update_parts then moves the angles
 * towards it, scaled by delta_time. The rest makes touchdown and fire smoke from the drone's
 * position and keeps the mission's object list.
 */
#include "game/drone/userdr.h"

#include <cstring>

#include "game/avionics/avionics.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/ship.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/sound.h"
#include "game/weapons/rounds.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/smoke.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/system/key.h"

drone* user_drone = nullptr;
int32_t userdr_gear_state = GEAR_DOWN;
int32_t userdr_airbrake_state = AIRBRAKE_CLOSED;
int32_t userdr_wheel_brake = 0;
uint8_t userdr_lights = 0;
int32_t userdr_rebuilds = 0;
int32_t (*userdr_sound_play)(int32_t, int32_t, int32_t) = sound_play;

namespace {
constexpr const char* SOURCE = "\\source\\drone\\userdr";
// A full turn is 2^32, and 2^32 / 360 rounds to this. A right angle is 0x40000000.
constexpr uint32_t DEGREE = 11930465;  // a binary angle degree
constexpr int32_t RIGHT_ANGLE = 0x40000000;
constexpr int32_t TRAVEL_RATE = 0x20000000;  // 45 degrees a second
constexpr int PART_LIST = 48;
constexpr int32_t WHEEL_DROP = 5 * 256;  // the wheels below the aircraft's origin, gear down

// Both angles start open to match the initial GEAR_DOWN state.
int32_t door_angle = RIGHT_ANGLE, leg_angle = RIGHT_ANGLE;
int32_t airbrake = 0;
int32_t rudder = 0, elevator_left = 0, elevator_right = 0;
int32_t part_list[PART_LIST];
// The parts and the drone of the last build, against which userdr_set_user_drone decides whether
// to build again.
int32_t built_list[PART_LIST];
drone* built_for = nullptr;
bool wheel_touching[3];
bool fire_started = false;
int32_t last_smoke[3];
const mission_object* mission_objects = nullptr;
int32_t mission_object_count = 0;

void play(int32_t sample) {
    if (!user_drone) return;
    const int32_t at[3] = {user_drone->vp.x, user_drone->vp.y, user_drone->vp.z};
    userdr_sound_play(sample, sound_volume_from_distance(at) / 2, sound_pan_from_position(at));
}

// Lists the parts for the present gear state. With the gear up only 1034 remains; 1096 and 1094
// appear while the legs are down or moving. Clearing the unused tail matters because the whole
// array is compared.
void build_part_list() {
    memset(part_list, 0, sizeof part_list);
    int n = 0;
    if (userdr_gear_state != GEAR_UP) part_list[n++] = 1022;
    if (userdr_gear_state != GEAR_UP && userdr_gear_state != GEAR_LOWERING &&
        userdr_gear_state != GEAR_DOORS_CLOSING) {
        part_list[n++] = 1096;
        part_list[n++] = 1094;
    }
    part_list[n++] = 1034;
}

int32_t step_angle(int32_t rate) {
    return mul31(rate, delta_time);
}

// Moves a toward target by at most step.
int32_t approach(int32_t a, int32_t target, int32_t step, bool* reached) {
    // 64 bits, as the difference of two binary angles can exceed 32. A remainder no larger than
    // the step ends exactly on the target, so the parts do not overshoot and the state changes in
    // that same frame.
    int64_t d = static_cast<int64_t>(target) - a;
    if (d > step) return *reached = false, a + step;
    if (d < -step) return *reached = false, a - step;
    *reached = true;
    return target;
}

// Lowering opens the doors and then drops the legs; raising runs the other way, so the legs move
// only with the doors open. Each stage is 90 degrees at 45 a second, about two seconds, or four
// for the whole travel.
void update_gear() {
    bool failed = failure_flags[4] & FAIL4_GEAR;
    // A failure turns a retraction round from the angles reached so far, so the gear ends down.
    // Gear that is already up stays up.
    if (failed) {
        if (userdr_gear_state == GEAR_DOORS_CLOSING) userdr_gear_state = GEAR_LOWERING;
        if (userdr_gear_state == GEAR_RAISING) userdr_gear_state = GEAR_LEGS_LOWERING;
    }
    int32_t s = step_angle(TRAVEL_RATE);
    bool done = false;
    switch (userdr_gear_state) {
        case GEAR_LOWERING:
            // Runs on each frame of the door opening, so a weapon picked meanwhile is deselected
            // again.
            selected_weapon = 0;
            door_angle = approach(door_angle, RIGHT_ANGLE, s, &done);
            if (done) {
                userdr_gear_state = GEAR_LEGS_LOWERING;
                play(45);
            }
            break;
        case GEAR_LEGS_LOWERING:
            leg_angle = approach(leg_angle, RIGHT_ANGLE, s, &done);
            if (done) userdr_gear_state = GEAR_DOWN;
            break;
        case GEAR_DOWN:
            // Resting states set the angles outright, which covers a state written directly to the
            // public variable.
            door_angle = leg_angle = RIGHT_ANGLE;
            break;
        case GEAR_RAISING:
            leg_angle = approach(leg_angle, 0, s, &done);
            if (done) {
                userdr_gear_state = GEAR_DOORS_CLOSING;
                play(46);
            }
            break;
        case GEAR_DOORS_CLOSING:
            door_angle = approach(door_angle, 0, s, &done);
            if (done) userdr_gear_state = GEAR_UP;
            break;
        default:
            door_angle = leg_angle = 0;
            break;
    }
}

// The widest opening falls in a straight line from 45 degrees at speed 86400 to 20 at 259200.
// Halfway, at 172800, it is 20 + 25 * 86400 / 172800 = 32.5 degrees. The product needs 64 bits.
int32_t airbrake_limit() {
    int32_t speed = user_drone ? drone_speed(user_drone) : 0;
    if (speed <= 86400) return static_cast<int32_t>(45 * DEGREE);
    if (speed >= 259200) return static_cast<int32_t>(20 * DEGREE);
    return static_cast<int32_t>(20 * DEGREE +
                                25 * static_cast<int64_t>(DEGREE) * (259200 - speed) / 172800);
}

void update_airbrake() {
    // A failed airbrake stays at the angle it had, and its key is ignored too.
    if (failure_flags[0] & FAIL_AIR_BRAKE) return;
    int32_t limit = airbrake_limit();
    int32_t s = step_angle(TRAVEL_RATE);
    bool done = false;
    switch (userdr_airbrake_state) {
        case AIRBRAKE_OPENING:
            airbrake = approach(airbrake, limit, s, &done);
            if (done) userdr_airbrake_state = AIRBRAKE_OPEN;
            break;
        case AIRBRAKE_OPEN:
            // Follows the limit as the speed changes, without the travel rate.
            airbrake = limit;
            break;
        case AIRBRAKE_CLOSING:
            airbrake = approach(airbrake, 0, s, &done);
            if (done) userdr_airbrake_state = AIRBRAKE_CLOSED;
            break;
        default:
            break;
    }
    // Acceleration can lower the limit below the present angle during travel, so the angle is cut
    // to it at once.
    if (airbrake > limit) airbrake = limit;
    if (airbrake < 0) airbrake = 0;
}

// The rudder and elevators chase the model's inputs, up to 20 degrees either way at 40 a second,
// so centre to full takes half a second. Both elevators move together.
void update_surfaces() {
    int32_t s = step_angle(static_cast<int32_t>(40 * DEGREE));
    int32_t travel = static_cast<int32_t>(20 * DEGREE);
    bool done;
    rudder = approach(rudder, mul31(travel, model_heading), s, &done);
    elevator_left = approach(elevator_left, -mul31(travel, model_pitch), s, &done);
    elevator_right = elevator_left;
}

// Row 1 of the matrix is the forward axis; a negative distance gives a point behind.
void point_along(const drone* d, const int32_t from[3], int32_t forward, int32_t out[3]) {
    const int32_t* m = d->vp.m.m;
    for (int k = 0; k < 3; k++) out[k] = from[k] + mul31(forward, m[3 + k]);
}
}  // namespace

void userdr_assign() {
    userdr_airbrake_state = AIRBRAKE_CLOSED;
    airbrake = 0;
    userdr_wheel_brake = 0;
    userdr_lights = 0;
    // Forces a new instance even for the same drone, and with it the carrier start if it is on
    // deck. The gear state is not reset here.
    built_for = nullptr;
    fire_started = false;
    for (bool& w : wheel_touching) w = false;
    task* t = task_first();
    drone* d = nullptr;
    int32_t player = 0;
    // These modes take the first drone of the first task as player 0. In the others the drone is
    // found by net_own_index, and if none has that number the previous user drone stays.
    if (game_mode == 0 || game_mode == 3 || game_mode == 6) {
        d = task_first_drone(t);
        if (!d) {
            fatal_error("No user drone set", SOURCE, __LINE__);
            return;
        }
        if (!user_task) task_set_user(t);
    } else {
        if (!t) {
            fatal_error("No user drone set", SOURCE, __LINE__);
            return;
        }
        task_set_user(t);
        for (drone* c = t->first; c; c = c->next)
            if (c->number == net_own_index) d = c;
        if (!d) return;
        player = net_own_index;
    }
    d->controlling_player = player;
    if (net_own_index >= 0 && net_own_index < 16) net_player_table[net_own_index].player_drone = d;
    userdr_set_user_drone(d);
}

void userdr_set_user_drone(drone* d) {
    user_drone = d;
    if (!d) return;
    build_part_list();
    // Another drone, another object or another part list calls for a rebuild. Raising the gear
    // fully removes three parts, so the next call builds anew, while a repeated call with nothing
    // changed does not.
    bool changed = d != built_for || d->inst.object != USER_AIRCRAFT_OBJECT ||
                   memcmp(part_list, built_list, sizeof part_list) != 0;
    if (changed) {
        drone_make_instance(d, USER_AIRCRAFT_OBJECT, part_list, PART_LIST);
        memcpy(built_list, part_list, sizeof part_list);
        built_for = d;
        userdr_rebuilds++;
        d->current_target = &designated_target;
    }
    flight_model.object = &d->inst;
    flight_model.vp = &d->vp;
    // Comes last, as ship_user_start works on user_drone and the flight model set above. Tying it
    // to a rebuild keeps repeated calls from putting the aircraft back at its start.
    if (changed && (d->flags & DF_ON_CARRIER)) ship_user_start();
}

// Acts only from fully up or fully down; a press during travel, on the ground or after a failure
// is ignored.
int32_t userdr_toggle_gear(int32_t) {
    if ((failure_flags[4] & FAIL4_GEAR) || flight_model.ground) return 1;
    if (userdr_gear_state == GEAR_UP) {
        userdr_gear_state = GEAR_LOWERING;
        play(46);
    } else if (userdr_gear_state == GEAR_DOWN) {
        userdr_gear_state = GEAR_RAISING;
        play(45);
    }
    return 1;
}

int32_t userdr_toggle_airbrake(int32_t) {
    if (failure_flags[0] & FAIL_AIR_BRAKE) return 1;
    if (userdr_airbrake_state == AIRBRAKE_CLOSED) {
        userdr_airbrake_state = AIRBRAKE_OPENING;
        // The light follows the command, so it comes on before the brake is fully open and goes
        // out before it is closed.
        userdr_lights |= LIGHT_SPEED_BRAKE;
        play(47);
    } else if (userdr_airbrake_state == AIRBRAKE_OPEN) {
        userdr_airbrake_state = AIRBRAKE_CLOSING;
        userdr_lights &= static_cast<uint8_t>(~LIGHT_SPEED_BRAKE);
        play(47);
    }
    return 1;
}

int32_t userdr_toggle_wheel_brake(int32_t) {
    userdr_wheel_brake ^= 1;
    if (userdr_wheel_brake)
        userdr_lights |= LIGHT_WHEEL_BRAKE;
    else
        userdr_lights &= static_cast<uint8_t>(~LIGHT_WHEEL_BRAKE);
    sound_play_click();
    return 1;
}

void userdr_register_keys() {
    // The codes are keyboard scan codes, not characters.
    key_add_handler(0x22, userdr_toggle_gear);         // G
    key_add_handler(0x30, userdr_toggle_airbrake);     // B
    key_add_handler(0x11, userdr_toggle_wheel_brake);  // W
}

// Jumps to a state without travel or sound. Every state but GEAR_DOWN begins with both angles at
// 0.
void userdr_set_gear_state(int32_t state) {
    userdr_gear_state = state;
    door_angle = leg_angle = state == GEAR_DOWN ? RIGHT_ANGLE : 0;
}
int32_t userdr_get_gear_state() {
    return userdr_gear_state;
}
int32_t userdr_airbrake_angle() {
    return airbrake;
}
int32_t userdr_gear_door_angle() {
    return door_angle;
}
int32_t userdr_gear_leg_angle() {
    return leg_angle;
}

void userdr_update_parts() {
    update_surfaces();
    update_gear();
    update_airbrake();
}

void userdr_touchdown_effects() {
    if (!user_drone) return;
    // The parts advance here as well, so calling userdr_update_parts in the same frame would move
    // them twice.
    userdr_update_parts();
    const drone* d = user_drone;
    int32_t ground = terrain_height(d->vp.x, d->vp.y);
    // Skips the wheel tests above 6400 units (5120 plus the 1280 drop) or when not descending; the
    // touch marks then keep their values.
    if (d->vp.z - ground > 5120 + WHEEL_DROP || flight_model.climb_rate >= 0) return;
    const int32_t* m = d->vp.m.m;
    // Nose wheel ahead, main wheels either side behind the origin (right axis row 0).
    const int32_t offsets[3][2] = {{0, 12 * 256}, {-6 * 256, -3 * 256}, {6 * 256, -3 * 256}};
    for (int w = 0; w < 3; w++) {
        int32_t at[3];
        for (int k = 0; k < 3; k++)
            at[k] = (&d->vp.x)[k] + mul31(offsets[w][0], m[k]) + mul31(offsets[w][1], m[3 + k]);
        // The drop is taken straight down, whatever the bank or pitch.
        at[2] -= WHEEL_DROP;
        if (at[2] > terrain_height(at[0], at[1])) {
            wheel_touching[w] = false;
            continue;
        }
        // A wheel smokes and sounds once per contact, and again only after it has been found clear
        // of the ground.
        if (wheel_touching[w]) continue;
        wheel_touching[w] = true;
        int32_t aft[3];
        point_along(d, at, -3840, aft);
        smoke_add(at, aft, 20, 64, 4);
        play(4);
    }
}

void userdr_fire_smoke() {
    if (!user_drone) return;
    const drone* d = user_drone;
    const int32_t here[3] = {d->vp.x, d->vp.y, d->vp.z};
    int32_t point[3];
    point_along(d, here, -5888, point);
    // The first call only stores a start point, as a trail segment needs two ends.
    if (!fire_started) {
        fire_started = true;
        memcpy(last_smoke, point, sizeof point);
        return;
    }
    // The stored point moves only when a segment is added, so short steps add up: on a straight
    // path, steps of 2000 draw nothing at 2000 and one segment at 4000. Successive segments
    // therefore join end to end.
    if (approx_dist3d(point[0] - last_smoke[0], point[1] - last_smoke[1],
                      point[2] - last_smoke[2]) < 3841)
        return;
    smoke_add(last_smoke, point, 100, 256, 6);
    memcpy(last_smoke, point, sizeof point);
}

// Keeps the caller's pointer without copying, so the list must outlive its use here. A null list
// counts as empty, which makes every lookup return null.
void userdr_set_mission_objects(const mission_object* list, int32_t count) {
    mission_objects = list;
    mission_object_count = list ? count : 0;
}
int32_t userdr_mission_object_count() {
    return mission_object_count;
}
const mission_object* userdr_mission_object(int32_t i) {
    return i >= 0 && i < mission_object_count ? &mission_objects[i] : nullptr;
}
