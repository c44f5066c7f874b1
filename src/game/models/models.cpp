/*
 * Flies the player's aircraft: each frame models_update reads the controls, runs the rigid-body
 * physics in ten sub-steps, copies the result to the fixed-point world state, then applies
 * collision and ground rules. flight_physics holds the working state in feet and radians, and
 * publish rewrites flight_model, flight_instrument and the viewpoint from it, so a change must go
 * into flight_physics to last. Contact found by a sub-step goes to models_touchdown, which scores
 * and grades it and may end the flight at once or after a delay. The surroundings are reached
 * through the hook tables models_world and model_env. models_initialise must run before the first
 * update, as it fills empty hooks, builds the tables and sets the start state.
 */
#include "game/models/models.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "game/avionics/avionics.h"
#include "game/avionics/views.h"
#include "game/core/forces.h"
#include "game/core/state.h"
#include "game/drone/drone.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/gameplay/gameplay.h"
#include "game/mission/dbrecord.h"
#include "game/models/convert.h"
#include "game/netplay/link.h"
#include "game/netplay/netplay.h"
#include "game/weapons/damage.h"
#include "game/weapons/weapons.h"
#include "library/3dvisual/features.h"
#include "library/3dvisual/gndobjs.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/view3d.h"
#include "library/debug/debug.h"
#include "library/system/key.h"
#include "library/system/timer.h"

// 1 steps with model_p_step and 0 with model_p_step_direct; with another value models_initialise
// and physics_steps report a fatal error.
int32_t model_id = 1;
flight_model_state flight_model{};
model_physics flight_physics{};
flight_instruments flight_instrument{};
int32_t last_landing_grade = 0;
// Hooks to the rest of the game. models_initialise fills them only while mobile_at is null, so a
// table installed earlier stays in place.
models_neighbours models_world{};

namespace {

constexpr double PI = 3.14159265358979323846;
constexpr double DEG = PI / 180.0;
constexpr int32_t REFUEL_AMOUNT = 2130;
constexpr int32_t FLAG_OBJECT = 995;
constexpr uint8_t FAIL4_GEAR = 0x02;
constexpr int32_t SC_PAD_MINUS = 0x4A, SC_PAD_PLUS = 0x4E, SC_F = 0x21;
// Less than this between two sub-steps and the model sees no time pass at all.
constexpr double MIN_INNER_STEP = 0.0005;
constexpr int INNER_STEPS = 10;

// An end reason held back until global_time passes delayed_due. While it is set, models_touchdown
// ignores further contacts.
int32_t delayed_reason = 0;
int32_t delayed_due = 0;
// Set by gear_damage and cleared only by models_initialise; it turns a failing touchdown from an
// immediate end into a delayed one.
int32_t delayed_crash = 0;
// The ground flag after the last sub-step. A change from 1 to 0 is what counts as a take-off, so
// code that sets m.ground directly must set this too or a false take-off may follow.
int32_t previous_ground = 0;
int32_t next_stop_check = 0;
// Where the viewpoint stood before this frame's physics: the start of the collision segment and
// the approach position handed to ship_can_land.
vector3 previous_position{};
uint32_t rand_seed = 1;

struct start_record {
    binary_angle heading;
    int32_t spare[2];
    int32_t refuel;
} start{};

// The model's own generator, so a flight repeats on one build whatever else draws numbers.
int32_t model_rand() {
    // The unsigned product wraps modulo 2^32, and bits 16 to 30 give a result of 0..32767. Seed 1
    // becomes 1103527590, which returns 16838.
    rand_seed = rand_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((rand_seed >> 16) & 0x7FFF);
}

// The id comes from the player's preferences: say which line to mend.
void fatal_model_id(const char* what) {
    fatal_error("Invalid Model Id - for %s (\"Model ID\" in \"prefs.cfg\" is %d)", __FILE__,
                __LINE__, what, model_id);
}

// Stricter than models_initialise, which also takes model 0: the entry points that call this
// accept model 1 only.
void check_id(const char* what) {
    if (model_id != 1) fatal_model_id(what);
}

double clampd(double v, double lo, double hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

// Only the horizontal position matters, so z is passed as 0. The terrain height comes in 1/256 ft
// and is returned in feet.
double ground_height_ft(double x, double y) {
    vector3 w;
    double m[3] = {x, y, 0.0};
    model_to_world_position(m, w);
    return terrain_height(w.x, w.y) / 256.0;
}

void show_message(const char* text) {
    comms_add_message(text, 3, 400);
}

double stores_weight() {
    return weapons_get_stores_weight();
}
double tank_capacity() {
    return weapons_tank_capacity();
}

void model_end_flight(int32_t reason) {
    gameloop_end_flight(reason);
}

// Stand-ins of the neighbours that have not landed.
object_instance* mobile_at(const int32_t* point, const object_instance* own) {
    return mobobj_near_point(point, own, nullptr);
}
object_instance* mobile_on_segment(const int32_t* a, const int32_t* b, const object_instance* own) {
    return mobobj_segment_hit(a, b, own, nullptr);
}
gndobj_entry* ground_object_at(const int32_t* point) {
    int32_t out[3];
    return gndobj_near_point(point, out, nullptr);
}
gndobj_entry* ground_object_on_segment(const int32_t* a, const int32_t* b) {
    int32_t out[3];
    return gndobj_segment_hit(a, b, out, nullptr);
}
bool no_ground_mark(const int32_t*) {
    return false;
}
int32_t feature_under(int32_t x, int32_t y) {
    return feature_at_point(x, y);
}
bool ship_can_land_here(object_instance* ship) {
    const int32_t before[3] = {previous_position.x, previous_position.y, previous_position.z};
    return ship_can_land(user_drone, ship, before) != 0;
}
// Changes only the height of the point, and leaves it alone when ship_landing_point refuses or
// there is no user drone.
void ship_deck_point(object_instance* ship, vector3& point) {
    if (!ship_landing_point(ship) || !user_drone) return;
    point.z = user_drone->vp.z;
}
// Flag bit 11: the user drone stands on a carrier's deck.
bool user_on_ship() {
    return user_drone && (user_drone->flags & DF_ON_CARRIER);
}
void kill_drone(object_instance* inst) {
    damage_kill_mobile(inst, nullptr);
}
void destroy_ground_object(gndobj_entry* e) {
    gndobj_next_state(e);
}
void no_send() {}
void notify_user_links(int32_t event) {
    drone_notify_links(user_drone, event);
}
// Within 21120 ft of the user drone's last waypoint, in a sector that is not the enemy's.
bool near_last_waypoint() {
    if (!user_drone || !flight_model.vp) return false;
    const waypoint* last = waypoint_last(user_drone->first_waypoint);
    return last && gameplay_point_near_home(flight_model.vp->x, flight_model.vp->y, last);
}

// The debugger's names for the model's doubles (type 2) and its on-ground word (type 0).
void register_watches() {
    // The watches keep addresses inside flight_physics. They stay valid over a restart because
    // models_initialise assigns a new value to the same object.
    model_physics& m = flight_physics;
    const std::pair<const char*, double*> doubles[] = {
        {"pos x", &m.pos[0]},
        {"pos y", &m.pos[1]},
        {"pos z", &m.pos[2]},
        {"vel x", &m.u},
        {"vel y", &m.v},
        {"vel z", &m.w},
        {"e0", &m.e[0]},
        {"e1", &m.e[1]},
        {"e2", &m.e[2]},
        {"e3", &m.e[3]},
        {"e0 dot", &m.e_dot[0]},
        {"e1 dot", &m.e_dot[1]},
        {"e2 dot", &m.e_dot[2]},
        {"e3 dot", &m.e_dot[3]},
        {"p", &m.p},
        {"q", &m.q},
        {"r", &m.r},
        {"p dot", &m.p_dot},
        {"q dot", &m.q_dot},
        {"r dot", &m.r_dot},
        {"roll", &m.roll},
        {"pitch", &m.pitch},
        {"heading", &m.heading},
        {"control power", &m.ctl.power},
        {"control roll", &m.ctl.roll},
        {"control pitch", &m.ctl.pitch},
        {"control yaw", &m.ctl.yaw},
        {"thottle", &m.ctl.throttle},
        {"reheat", &m.ctl.reheat},
        {"vt", &m.air.vt},
        {"alpha", &m.air.alpha},
        {"beta", &m.air.beta},
        {"altitude", &m.air.altitude},
        {"rho", &m.air.rho},
        {"mach no", &m.air.mach},
        {"Qbar", &m.air.qbar},
        {"SQbar", &m.air.sqbar},
        {"C_Lift", &m.air.c_lift},
        {"C_Drag", &m.air.c_drag},
        {"lift", &m.air.lift},
        {"drag", &m.air.drag},
        {"cz force", &m.air.z_force},
        {"roll moment", &m.air.roll_moment},
        {"pitch moment", &m.air.pitch_moment},
        {"yaw moment", &m.air.yaw_moment},
        {"g force", &m.air.g_force},
        {"weight", &m.mass.weight},
        {"thrust", &m.engine.thrust},
    };
    for (const auto& [name, address] : doubles) monitor_add(name, 2, address);
    monitor_add("ground", 0, &m.ground);
}

// Passes the state to the user drone and mirrors it in the physics flags. A state that is neither
// up nor down leaves both flags clear.
void set_gear(int32_t state) {
    userdr_set_gear_state(state);
    model_physics& m = flight_physics;
    m.flags &= static_cast<uint8_t>(~(MODEL_GEAR_UP | MODEL_GEAR_DOWN));
    if (state == GEAR_UP) m.flags |= MODEL_GEAR_UP;
    if (state == GEAR_DOWN) m.flags |= MODEL_GEAR_DOWN;
}

// The gear collapses: the aircraft drops onto its belly, and a crash that follows is delayed.
void gear_damage() {
    show_message("Gear Damaged");
    // This flag keeps ground_rules from damaging the gear a second time.
    failure_flags[4] |= FAIL4_GEAR;
    set_gear(GEAR_UP);
    // When ground_rules is the caller, previous_ground is still 1, so the next sub-step counts as
    // a take-off unless the physics has set ground again.
    flight_physics.ground = 0;
    delayed_crash = 1;
}

void read_controls() {
    model_controls& c = flight_physics.ctl;
    // A throttle device gives an absolute position, its unsigned 32-bit range mapped to 0..1.
    // Otherwise the value is a rate: 0x40000000 is 0.5, which adds half the power range per
    // second. The clamp below stops the sum from running past either end.
    if (control_throttle_device && control_type != 1)
        c.power = static_cast<uint32_t>(model_throttle) / 4294967296.0;
    else
        c.power += model_throttle / 2147483648.0 * frame_step;
    c.power = clampd(c.power, 0.0, 1.0);
    c.yaw = clampd(-(model_heading / 2147483648.0), -1.0, 1.0);
    // Squares the stick but keeps its sign, for finer control near the centre: half deflection
    // gives 0.25, and -0.5 gives -0.25.
    double p = model_pitch / 2147483648.0;
    c.pitch = clampd(p * std::fabs(p), -1.0, 1.0);
    c.roll = clampd(model_roll / 2147483648.0, -1.0, 1.0);
    // The gear can be moved outside this code, so its state is fetched again each frame to bring
    // the physics flags up to date.
    int32_t gear = userdr_get_gear_state();
    set_gear(gear);
    // A full turn is 2^32 in the airbrake's binary angle, so 0x20000000 becomes 45 degrees and
    // then 0.785 rad.
    flight_physics.speed_brake =
        static_cast<uint32_t>(userdr_airbrake_angle()) * 360.0 / 4294967296.0 * DEG;
    if (flight_physics.speed_brake > 0)
        flight_physics.flags |= MODEL_SPEED_BRAKE_OPEN;
    else
        flight_physics.flags |= MODEL_SPEED_BRAKE_CLOSED;
}

// Copies one way, from the physics out. It must run after the physics changes and before code that
// reads flight_model, such as the surface lookup of a touchdown.
void publish() {
    const model_physics& m = flight_physics;
    flight_model_state& f = flight_model;
    vector3 w;
    model_to_world_position(m.pos, w);
    // In lock-step play the jet is filed anew with every other player's at the next step's
    // start (multidr_update), so that every machine files the players alike.
    if (f.object && f.object->vp && !links_lock_step()) mobobj_move_to(f.object, w.x, w.y, w.z);
    if (f.vp) {
        f.vp->x = w.x, f.vp->y = w.y, f.vp->z = w.z;
        model_to_matrix(m.dcm, f.vp->m);
    }
    f.pitch = model_angle_to_binary(m.pitch);
    f.heading = model_angle_to_binary(m.heading);
    f.roll = model_angle_to_binary(m.roll);
    f.ground = m.ground;
    int32_t gear = userdr_get_gear_state();
    // Any other gear state leaves gear_up at its last value.
    if (gear == GEAR_UP) f.gear_up = 1;
    if (gear == GEAR_DOWN) f.gear_up = 0;
    f.infinite_fuel = m.infinite_fuel;
    double fuel = m.mass.fuel;
    f.fuel_total = model_to_int32(fuel);
    f.fuel_tenths = model_to_int32(fuel * 10.0);
    // Fuel above the internal capacity counts as external: 8000 lb shows as 6972 internal and 1028
    // external.
    f.internal_fuel = model_to_int32(std::min(fuel, MODEL_INTERNAL_FUEL));
    f.external_fuel = fuel > MODEL_INTERNAL_FUEL ? model_to_int32(fuel - MODEL_INTERNAL_FUEL) : 0;
    f.fuel_flow = model_to_int32(m.engine.fuel_flow * 3600.0);
    // Feet per second to knots, with 6075 ft to the nautical mile: 500 ft/s is about 296 knots.
    f.knots = model_to_int32(m.air.vt * 0.5925925925925926);
    // Model z points down, hence the minus sign. The unit is 1/256 ft per minute, so a climb of 10
    // ft/s gives 153600.
    f.climb_rate = model_to_int32(-m.vel_world[2] * 60.0 * 256.0);
    f.spare = 0;

    flight_instruments& i = flight_instrument;
    i.mach = m.air.mach;
    i.g_force = m.air.g_force;
    i.knots = m.air.vt * 0.5925925925925926;
    i.airspeed = m.air.vt * 0.5924170616113744;
    i.equivalent_airspeed = i.airspeed * m.air.rho / 0.0023769;
    // Degrees times 2^32 / 360, which gives the angle in binary angle units, though held as a
    // double.
    i.alpha = m.air.alpha / DEG * 11930465.0;
    i.altitude = m.air.altitude * 256.0;
    i.pitch_acceleration = m.q_dot / DEG;
    i.yaw_acceleration = m.r_dot / DEG;
    i.engine_temperature = m.engine.temperature;
    i.reheat = clampd(m.ctl.reheat * 100.0, 0.0, 100.0);
    i.reheat_power = i.reheat * m.engine.power;
    i.zero[0] = i.zero[1] = 0.0;
}

void ship_landing(object_instance* ship) {
    vector3 deck = {flight_model.vp->x, flight_model.vp->y, flight_model.vp->z};
    models_world.ship_landing_point(ship, deck);
    flight_model.vp->x = deck.x, flight_model.vp->y = deck.y, flight_model.vp->z = deck.z;
    // The deck position goes back into the physics as well; otherwise the next publish would put
    // the aircraft back where it was.
    world_to_model_position(deck, flight_physics.pos);
    flight_model.pitch = flight_model.roll = 0;
    heading_to_matrix(flight_model.heading, flight_model.vp->m);
    // All zeros score 0.666 for the flat pitch, or 0.766 with the gear penalty. Both are below the
    // smallest limit of 1.0, so a deck landing never gets grade 5.
    models_touchdown(0, 0, 0, 0, 0);
}

void collision_test() {
    if (!flight_model.vp) return;
    const viewpoint& vp = *flight_model.vp;
    int32_t now[3] = {vp.x, vp.y, vp.z};
    int32_t before[3] = {previous_position.x, previous_position.y, previous_position.z};
    // 7680 is 30 ft. A longer move is tested as a segment, since testing only its end point could
    // jump over an object: 595 ft/s over a 0.1 s frame covers 59.5 ft. The tests run in order
    // (mobiles, ground objects, ground marks) and the first hit ends the search.
    bool segment =
        approx_dist3d(now[0] - before[0], now[1] - before[1], now[2] - before[2]) >= 7680;
    const object_instance* own = flight_model.object;
    object_instance* hit = segment ? models_world.mobile_on_segment(before, now, own)
                                   : models_world.mobile_at(now, own);
    if (hit) {
        // Recorded before the landing test, so a landing on a ship fills in these two fields as
        // well.
        end_detail = hit->object;
        flight_model.collided_owner = hit->owner;
        // Must come before the collision handling, because a touch on a ship that can be landed on
        // is a hit like any other.
        if (!flight_model.landed && models_world.ship_can_land(hit)) {
            ship_landing(hit);
            return;
        }
        gameloop_end_flight(END_COLLISION);
        if (networked) models_world.send_crashed();
        if (hit->user_type == 1) models_world.kill_mobile(hit);
        return;
    }
    gndobj_entry* g = segment ? models_world.ground_object_on_segment(before, now)
                              : models_world.ground_object_at(now);
    if (g) {
        end_detail = g->object;
        gameloop_end_flight(END_COLLISION);
        models_world.destroy_static(g);
        return;
    }
    if (models_world.ground_mark_at(now)) {
        end_detail = 11;
        gameloop_end_flight(END_COLLISION);
    }
}

int32_t surface_under() {
    if (!flight_model.vp) return 0;
    return models_world.feature_at(flight_model.vp->x, flight_model.vp->y);
}

// The surfaces on which lowered gear may roll; both the touchdown score and the speed limits in
// ground_rules rest on this list.
bool paved(int32_t s) {
    return s == FEATURE_ROAD || s == FEATURE_RUNWAY || s == FEATURE_TAXIWAY;
}

void ground_rules() {
    if (flight_model.ground) {
        int32_t surface = surface_under();
        bool gear_not_up = !flight_model.gear_up;
        const model_physics& m = flight_physics;
        // Standing on terrain higher than 0 ends the flight, whatever the surface and speed.
        if (model_env.ground_height(m.pos[0], m.pos[1]) > 0) gameloop_end_flight(END_CRASH_LANDING);
        // Lowered gear breaks above 250 knots on pavement and above 50 knots on an unknown
        // surface. The other surfaces have no speed limit here.
        if (gear_not_up && ((paved(surface) && flight_model.knots > 250) ||
                            (surface == FEATURE_UNKNOWN && flight_model.knots > 50))) {
            if (!(failure_flags[4] & FAIL4_GEAR)) gear_damage();
        }
        if (surface == FEATURE_RIVER || surface == FEATURE_LAKE || surface == FEATURE_OCEAN)
            gameloop_end_flight(END_DITCHED);
    }
    // Over 300 knots with the gear not up, each frame has a 3 in 70 chance of damage, about 4
    // percent, so the risk per second grows with the frame rate. The random number is drawn last,
    // so no draw is used up while the other conditions fail. Unlike gear_damage, this leaves the
    // gear state and the ground flag alone.
    if (!flight_model.gear_up && !(failure_flags[4] & FAIL4_GEAR) && flight_model.knots > 300 &&
        model_rand() % 70 < 3) {
        show_message("Gear Damaged");
        failure_flags[4] |= FAIL4_GEAR;
    }
}

// set_fuel assigns rather than adds, so an aircraft that lands with more than 2130 lb leaves with
// less.
void refit() {
    weapons_compute_stores();
    avionics_clear_status_low();
    avionics_clear_failures();
    set_fuel(REFUEL_AMOUNT);
}

bool flag_captured() {
    task* t = task_first();
    // The flag is looked for only in the fourth task of the list; with fewer tasks the answer is
    // false.
    for (int i = 0; i < 3 && t; i++) t = task_next(t);
    if (!t || !flight_model.vp) return false;
    for (drone* d = task_first_drone(t); d; d = d->next) {
        if (d->inst.object != FLAG_OBJECT) continue;
        // 64-bit differences, because their squares would overflow 32 bits. The limit 0xC800 is
        // 51200, or 200 ft, and comparing squares avoids a root.
        int64_t dx = d->vp.x - static_cast<int64_t>(flight_model.vp->x);
        int64_t dy = d->vp.y - static_cast<int64_t>(flight_model.vp->y);
        int64_t dz = d->vp.z - static_cast<int64_t>(flight_model.vp->z);
        if (dx * dx + dy * dy + dz * dz <= int64_t{0xC800} * 0xC800) return true;
    }
    return false;
}

// Called for a touchdown that did not fail. In mode 5 the flag decides between winning the game
// and an ordinary refit; modes not listed get nothing.
void landing_effects() {
    switch (game_mode) {
        case 1:
        case 4:
            refit();
            break;
        case 5:
            if (flag_captured()) {
                net_send_game_won();
                game_running = 0;
            } else {
                refit();
            }
            break;
        default:
            break;
    }
}

void stop_check() {
    int32_t now = time_now();
    if (now - next_stop_check < 0) return;
    // Limits the test below to once per 1000 units of time_now, however fast the frames come.
    next_stop_check = now + 1000;
    const model_physics& m = flight_physics;
    // Asks for the end of the flight once per landing: stop_check_done blocks repeats until a
    // take-off clears it. An end reason already set takes precedence.
    if (m.air.vt < 0.1 && m.ground && flight_model.landed == 1 && !flight_model.stop_check_done &&
        models_world.near_last_waypoint()) {
        flight_model.stop_check_done = 1;
        if (!end_reason) quit_request = 1;
    }
}

void physics_steps() {
    // A frame of 0.05 s gives steps of 0.005 s. Below a frame of 0.005 s the floor applies, so the
    // model then advances 0.005 s, more than the frame lasted.
    double h = std::max(frame_step / INNER_STEPS, MIN_INNER_STEP);
    model_physics& m = flight_physics;
    for (int i = 0; i < INNER_STEPS; i++) {
        if (model_id == 1) {
            model_p_step(m, h);
        } else if (model_id == 0) {
            model_p_step_direct(m, h);
        } else {
            fatal_model_id("update");
            return;
        }
        if (m.touchdown.contact) {
            // models_touchdown looks up the surface under the viewpoint, which would still be at
            // the position of the previous frame without this call.
            publish();
            const model_touchdown& t = m.touchdown;
            models_touchdown(t.vt, t.beta, t.sink, t.pitch, t.roll);
        }
        // Tested in each sub-step rather than once a frame, so a short hop between two contacts is
        // seen, and the second contact then follows a cleared landed flag.
        if (previous_ground && !m.ground) {
            models_world.notify_links(4);
            flight_model.landed = 0;
            flight_model.stop_check_done = 0;
        }
        previous_ground = m.ground;
    }
    if (model_id == 1) stop_check();
}

int32_t full_throttle_key(int32_t) {
    if (control_throttle_device) return 1;
    model_engine& e = flight_physics.engine;
    // With the engine stopped the key only starts it, and only if there is fuel; a second press
    // then gives full power.
    if (!e.running) {
        if (flight_physics.mass.fuel > 0) e.running = 1;
    } else {
        flight_physics.ctl.power = 1.0;
    }
    return 1;
}

int32_t idle_key(int32_t) {
    if (!control_throttle_device) flight_physics.ctl.power = 0.0;
    return 1;
}

int32_t engine_stop_key(int32_t) {
    // Tests the engine's own power, which the spool lag can keep high after the lever is pulled
    // back, so the key may have no effect at first.
    if (flight_physics.engine.power < 0.65) flight_physics.engine.running = 0;
    return 1;
}

int32_t extinguisher_key(int32_t) {
    model_engine& e = flight_physics.engine;
    // Only the first press during a fire counts; later ones must not move the recorded time.
    if ((failure_flags[0] & FAIL_ENGINE_FIRE) && !e.extinguish_time)
        e.extinguish_time = global_time;
    return 1;
}

}  // namespace

void models_neighbours_reset() {
    // Both tables are filled by position, so the entries must follow the field order of their
    // structs.
    models_world = {
        mobile_at,         mobile_on_segment,    ground_object_at,      ground_object_on_segment,
        no_ground_mark,    feature_under,        ship_can_land_here,    ship_deck_point,
        user_on_ship,      kill_drone,           destroy_ground_object, no_send,
        notify_user_links, dbrecord_add_landing, near_last_waypoint};
    model_env = {ground_height_ft, model_rand, show_message, model_end_flight, stores_weight, tank_capacity};
}

// Adds up penalties, 0 being perfect. Angles come in radians, speeds in ft/s. It changes no game
// state: the caller must act on gear_collapses.
touchdown_score models_touchdown_score(const touchdown_input& in) {
    touchdown_score out{0.0, false};
    if (in.invulnerable) {
        // A fixed score below the smallest limit of 1.0, so an invulnerable player cannot fail. It
        // grades as 1 or 2, depending on the limit.
        out.score = 0.5;
        return out;
    }
    // Wheel limits need both pavement and lowered gear; all else is judged by the belly limits,
    // which allow less sink and roll.
    bool wheels = paved(in.surface) && in.gear_down;
    if (!paved(in.surface) && in.gear_down) {
        out.gear_collapses = true;
        out.score = 0.1;
    }
    // The clamp keeps a term from lowering the score. Just above 8 degrees of sideslip, for
    // example, the rounded constants give about -0.00005.
    auto add = [&out](double v) { out.score += std::max(0.0, v); };
    // Sideslip and roll count the same to either side, but pitch keeps its sign so that a
    // nose-down attitude can be penalised.
    double beta = std::fabs(in.beta) / DEG, pitch = in.pitch / DEG, roll = std::fabs(in.roll) / DEG;
    if (beta > 8.0) add(beta * 0.16666 - 1.33333);
    if (wheels) {
        if (in.vt > 320.72) add(in.vt * 0.01666 - 3.16666);
        // Starts from zero at 14 ft/s: a sink of 20 ft/s adds 0.375.
        if (in.sink > 14.0) add(in.sink * 0.0625 - 0.875);
        if (pitch > 15.0) add(pitch - 15.0);
        if (roll > 4.0) add(0.03 * roll * roll - 0.48);
    } else {
        if (in.vt > 286.96) add(in.vt * 0.01666 - 2.83333);
        // On the belly the same 20 ft/s adds 4.0, and 8 ft/s already adds 1.0.
        if (in.sink > 4.0) add(in.sink * 0.25 - 1.0);
        if (pitch > 20.0) add(0.16 * pitch - 3.0);
        if (roll > 3.0) add(0.0625 * roll * roll - 0.5625);
    }
    // Applies with or without wheels: a level attitude adds 0.666, 2 degrees nose up adds nothing,
    // and 4 degrees nose down adds 1.998.
    if (pitch < 2.0) add(0.666 - 0.333 * pitch);
    return out;
}

double models_touchdown_limit(int32_t forces) {
    // A higher setting is less forgiving: 0 allows 2.0, 5 allows 1.5, and 10 or more allows 1.0.
    return clampd(2.0 - 0.1 * forces, 1.0, 2.0);
}

// 1 is the best grade and 5 a crash. With a limit of 1.5 the steps lie at 0.45, 0.9 and 1.2, so a
// score of 1.0 gives 3. Grade 6, for water, is given only by models_touchdown.
int32_t models_touchdown_grade(double score, int32_t forces) {
    double limit = models_touchdown_limit(forces);
    if (score >= limit) return 5;
    if (score > 0.8 * limit) return 4;
    if (score > 0.6 * limit) return 3;
    if (score > 0.3 * limit) return 2;
    return 1;
}

void models_touchdown(double vt, double beta, double sink, double pitch, double roll) {
    // A flight that has ended, or is waiting for its delayed end, is not graded again.
    if (end_reason || delayed_reason) return;
    flight_model.touchdown_time = global_time + 4000;
    flight_model.landed = 1;
    touchdown_input in{vt,
                       beta,
                       sink,
                       pitch,
                       roll,
                       surface_under(),
                       userdr_get_gear_state() == GEAR_DOWN,
                       player_invulnerable != 0 || collisions_off != 0};
    touchdown_score s = models_touchdown_score(in);
    // Runs after the score, which needs the gear as it was at contact, and before the grading,
    // because it sets delayed_crash: gear that collapses in this touchdown already delays a
    // failing result.
    if (s.gear_collapses) gear_damage();
    int32_t grade;
    bool on_ship = models_world.on_ship();
    // The deck of a ship has water beneath it, so a user on a ship is exempt.
    if (!on_ship && (in.surface == FEATURE_RIVER || in.surface == FEATURE_LAKE ||
                     in.surface == FEATURE_OCEAN)) {
        gameloop_end_flight(END_DITCHED);
        grade = 6;
    } else {
        grade = models_touchdown_grade(s.score, forces_type);
        if (grade == 5) {
            if (delayed_crash) {
                // models_update ends the flight once global_time has passed delayed_due, unless
                // the player is invulnerable.
                delayed_reason = END_CRASH_LANDING;
                delayed_due = global_time + 1000;
            } else {
                gameloop_end_flight(END_CRASH_LANDING);
            }
        } else {
            landing_effects();
        }
    }
    last_landing_grade = grade;
    // Failed and ditched landings are recorded too.
    models_world.record_landing(grade);
}

void models_initialise() {
    if (!models_world.mobile_at) models_neighbours_reset();
    // These three pointers belong to the flight's set-up and must outlive the clearing of
    // flight_model.
    object_instance* obj = flight_model.object;
    viewpoint* vp = flight_model.vp;
    void* ship = flight_model.ship;
    flight_model = flight_model_state{};
    flight_model.object = obj;
    flight_model.vp = vp;
    flight_model.ship = ship;
    flight_model.infinite_fuel = unlimited_fuel;
    delayed_reason = delayed_due = delayed_crash = 0;
    // Starting each flight from the same seed is what makes its draws repeat.
    rand_seed = 1;
    next_stop_check = time_now();

    model_physics& m = flight_physics;
    m = model_physics{};
    m.infinite_fuel = unlimited_fuel;
    // The capacity must be known first, since the flight starts with internal and external tanks
    // full and the mass update needs that fuel.
    m.mass.capacity = model_env.tank_capacity ? model_env.tank_capacity() : 0.0;
    m.mass.fuel = MODEL_INTERNAL_FUEL + m.mass.capacity;
    model_p_tables_init();
    model_p_mass_update(m);

    binary_angle heading = 0;
    if (vp) {
        vector3 w = {vp->x, vp->y, vp->z};
        world_to_model_position(w, m.pos);
        // Placed on its start waypoint, the user drone's current one is the next of its route.
        const waypoint* next = user_drone ? user_drone->current_waypoint : nullptr;
        heading = next ? fix_atan2(next->x - vp->x, next->y - vp->y) : matrix_get_heading(vp->m);
    }
    start = start_record{heading, {0, 0}, REFUEL_AMOUNT};
    model_p_set_attitude(m, 0.0, 0.0, binary_angle_to_model(heading));
    // z points down, so this means lower than 10 ft above height 0, not above the terrain. Such a
    // start is at rest on the ground; any other is airborne at about 353 or 302 knots.
    if (m.pos[2] > -10.0) {
        m.ground = 1;
    } else {
        m.u = game_flow == 1 ? 595.0 : 510.0;
    }
    // Keeps the first sub-step of an airborne start from looking like a take-off.
    previous_ground = m.ground;
    model_p_engine_reset(m);
    flight_model.landed = 0;

    // The gear, unlike the ground flag, goes by height over the terrain: down within 3 ft of it.
    bool near_ground = vp && vp->z - terrain_height(vp->x, vp->y) <= 3 * 256;
    set_gear(near_ground ? GEAR_DOWN : GEAR_UP);
    if (model_id != 0 && model_id != 1)
        fatal_model_id("initialise");
    register_watches();
    previous_position = vp ? vector3{vp->x, vp->y, vp->z} : vector3{};
    // Needs the attitude set above. publish takes the climb rate from this world velocity before
    // any step has computed it.
    double body[3] = {m.u, m.v, m.w};
    model_p_body_to_world(m, body, m.vel_world);
    publish();
}

void models_update() {
    if (view_mode == VIEW_END_CAMERA) return;
    // Must be saved before the physics moves the viewpoint, or collision_test would see no
    // movement.
    if (flight_model.vp)
        previous_position = {flight_model.vp->x, flight_model.vp->y, flight_model.vp->z};
    read_controls();
    // Crew role 1 runs no physics here, but still publishes and goes through the collision and
    // ground rules.
    if (crew_role != 1) physics_steps();
    publish();
    collision_test();
    if (!player_invulnerable) {
        if (delayed_reason && global_time - delayed_due > 0) {
            gameloop_end_flight(delayed_reason);
            delayed_reason = 0;
        }
        ground_rules();
    }
    if (flight_model.object) inst3d_update_tree(flight_model.object);
}

void models_body_to_world(int32_t out[3]) {
    double body[3] = {flight_physics.u, flight_physics.v, flight_physics.w}, world[3];
    model_p_body_to_world(flight_physics, body, world);
    // World x is model y and world y is model x, with z turned upward, in 1/256 ft per second: 100
    // ft/s along model x gives 25600 in out[1].
    out[0] = model_to_int32(world[1] * 256.0);
    out[1] = model_to_int32(world[0] * 256.0);
    out[2] = model_to_int32(-world[2] * 256.0);
}

// Adds to the value rather than replacing it, and leaves the weight in flight_physics.mass alone.
void models_set_mass(int32_t delta) {
    flight_model.mass += delta;
}
void models_mass_add() {
    models_set_mass(120);
}
void models_mass_sub() {
    models_set_mass(-120);
}
void models_mass_reset() {
    flight_model.mass = 8500;
}

void models_reset() {
    check_id("reset");
    avionics_clear_status_low();
    avionics_clear_failures();
}

void set_fuel(int32_t pounds) {
    check_id("set_fuel");
    model_mass& s = flight_physics.mass;
    // Limited to what the tanks hold: with no external capacity, 9000 becomes 6972, and a negative
    // amount becomes 0.
    s.fuel = clampd(pounds, 0.0, MODEL_INTERNAL_FUEL + s.capacity);
}

void models_resume_from_user_drone(bool landed) {
    viewpoint* vp = flight_model.vp;
    if (!user_drone || !vp) return;
    const drone& d = *user_drone;
    model_physics& m = flight_physics;
    vector3 w = {vp->x, vp->y, vp->z};
    world_to_model_position(w, m.pos);
    model_p_set_attitude(m, binary_angle_to_model(d.roll), binary_angle_to_model(d.pitch),
                         binary_angle_to_model(d.heading));
    // The drone's speed is in 1/256 ft a second.
    m.u = d.speed / 256.0;
    m.v = m.w = 0.0;
    // Set by hand because publish and the touchdown below read it before the next physics step.
    m.air.vt = m.u;
    m.air.alpha = m.air.beta = 0.0;
    // Clears the rates left from before the hand-over, which would otherwise carry on into the
    // next step.
    m.p = m.q = m.r = m.p_dot = m.q_dot = m.r_dot = 0.0;
    m.u_dot = m.v_dot = m.w_dot = 0.0;
    for (double& e : m.e_dot) e = 0.0;
    double body[3] = {m.u, m.v, m.w};
    model_p_body_to_world(m, body, m.vel_world);
    m.ground = vp->z - terrain_height(vp->x, vp->y) <= 3 * 256 ? 1 : 0;
    m.touchdown = {};
    // Set together with previous_position, so that the hand-over counts neither as a take-off nor
    // as a long move.
    previous_ground = m.ground;
    previous_position = w;
    publish();
    // Handed back on the runway the engine idles, so that the aircraft rolls out, not off again,
    // and the landing the drone flight made is the player's own, graded by the speed and the
    // attitude it is handed back in (the drone flight's last step sets it down on the point, so
    // its vertical move is no sink rate).
    if (m.ground) {
        if (!control_throttle_device) m.ctl.power = 0.0;
        if (landed)
            models_touchdown(m.air.vt, 0.0, 0.0, m.pitch, m.roll);
        else
            flight_model.landed = 1;
    }
}

void models_reposition(int32_t x, int32_t y, int32_t z) {
    check_id("reposition");
    vector3 w = {x, y, z};
    // Moves only the physics; the viewpoint follows at the next publish. Unless the caller moves
    // the viewpoint too, the next collision_test sweeps the whole jump as one segment.
    world_to_model_position(w, flight_physics.pos);
}

double models_variable_stub_a() {
    check_id("variable");
    return 0.0;
}
double models_variable_stub_b() {
    check_id("variable");
    return 0.0;
}

// The handlers for full and idle power check for a throttle device at each press, so the bindings
// need not change with the controls.
void models_bind_keys() {
    key_add_handler(static_cast<int32_t>(KEY_SHIFT | SC_PAD_PLUS), full_throttle_key);
    key_add_handler(static_cast<int32_t>(KEY_SHIFT | SC_PAD_MINUS), idle_key);
    key_add_handler(static_cast<int32_t>(KEY_ALT | SC_PAD_MINUS), engine_stop_key);
    key_add_handler(static_cast<int32_t>(KEY_CTRL | SC_F), extinguisher_key);
}
