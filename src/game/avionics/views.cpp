// The camera views. A change of view is asked of view_allowed first; the timed views (the
// weapon and target cameras, the ejection and the end camera) come back through the same rules.
#include "game/avionics/views.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "game/avionics/avionics.h"
#include "game/avionics/cockpit.h"
#include "game/avionics/ils.h"
#include "game/avionics/pnvs.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/core/state.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/sound/sound.h"
#include "game/weapons/rounds.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/explode.h"
#include "library/3dvisual/fragment.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/3dvisual/terrain.h"
#include "library/3dvisual/world3d.h"
#include "library/debug/debug.h"
#include "library/graphics/font.h"
#include "library/graphics/palette.h"
#include "library/graphics/screen.h"
#include "library/system/key.h"

// Chooses where the picture is seen from, draws the world from there each frame and sets the sound
// loop to match. Changes of view go through set_view_mode, which asks view_allowed, settles the
// view being left, prepares the new one and only then stores the mode. views_update_camera runs
// once per frame: it first lets timed views expire, then builds and renders the camera for
// whatever mode is now current. The views share a free camera, chase angles, a followed round and
// target snapshots. views_init must run before the first change of view.
int32_t view_return_mode = VIEW_COCKPIT;
int32_t cockpit_visible = 1;
int32_t view_camera_steerable = 0;
// While this is set, set_view_mode refuses every change, so it has to be raised after the last
// wanted change of view has been made.
int32_t flight_model_hold = 0;
viewpoint views_camera_viewpoint{};
object_instance* drone_camera_object = nullptr;
drone* viewed_drone = nullptr;
// Read only for object 606 in camera_around_object, where it brings the nearest distance down from
// 50 ft to 10 ft.
int32_t view_close_zoom = 0;
int32_t end_camera_timer = 0;
// Shared by the chase, drone and weapon views, so a turn or zoom made in one carries over to the
// next; entering the weapon view overwrites the pitch alone.
int32_t chase_heading = 0, chase_pitch = 0, chase_zoom = 0;
views_controls views_control_input{};
eject_seat_state eject_seat{};
view_sound views_sound{};

namespace {

constexpr int32_t VIEWPORT_W = 640, VIEWPORT_H = 480;
constexpr int32_t PAN_CENTRE = 0x8000;
// Angles here are fractions of a full turn in 32 bits, so one degree is 0x100000000 / 360 =
// 0xb60b61 and negative angles are two's complement.
constexpr int32_t MINUS_15 = static_cast<int32_t>(0xf5555555u);
constexpr int32_t MINUS_30 = static_cast<int32_t>(0xeaaaaaabu);
constexpr int32_t ONE_DEGREE = 0xb60b61;
constexpr int32_t END_OBJECT = 606;
// Serves as the largest Q31 level and also as the finished mark: an end camera timer or ejection
// time equal to it means that sequence is over, and view_allowed tests for exactly this value.
constexpr int32_t FOREVER = 0x7fffffff;
constexpr const char* VIEWS_SOURCE = "source\\avionics\\views";

// Both tables are indexed by view mode. A mode added past the listed entries would get 0 in each,
// meaning no cockpit and no steering.
const int32_t cockpit_visible_table[VIEW_COUNT] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
const int32_t steerable_table[VIEW_COUNT] = {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};

drone* view_subject = nullptr;
// Rounds are held as a pointer plus the generation noted when the pointer was taken. The pair must
// be kept together, since live_round needs both to tell whether the pointer still means the same
// round.
weapon_round* view_tracked_round = nullptr;
uint32_t tracked_generation = 0;
weapon_round* view_followed_object = nullptr;
uint32_t followed_generation = 0;
target_handle target_camera_snapshot{}, point_camera_snapshot{};
int32_t target_destroyed = 0;
viewpoint free_camera{};
binary_angle free_camera_heading = 0, free_camera_pitch = 0;
int32_t runway_camera_offset[3] = {};
binary_angle runway_camera_heading = 0, runway_camera_pitch = 0;
int32_t drop_camera_point[3] = {};
int32_t end_point[3] = {};
binary_angle end_heading = 0;
int32_t end_pitch = 0;
int32_t end_in_air = 0;
pal_effect* end_fade = nullptr;
// Set by enter and cleared by timed_target_checks once the target is destroyed. While it is 1 the
// target and point cameras keep copying the designated target; once it is 0 their snapshot is
// frozen on the wreck.
int32_t view_entered = 0;
int32_t view_deadline = 0;
pal_effect* red_fade = nullptr;
pal_effect* black_fade = nullptr;

int32_t unknown_view() {
    fatal_error("Unknown view mode.", VIEWS_SOURCE, __LINE__);
    return 0;
}

bool linked() {
    return net_game_active || networked;
}

// Multiplies by a Q31 fraction, where 0x40000000 is a half: q31(0x5000, 0x40000000) gives 0x2800.
// The product is taken in 64 bits because it would not fit in 32.
int32_t q31(int32_t a, int32_t b) {
    return static_cast<int32_t>((static_cast<int64_t>(a) * b) >> 31);
}

// Stops at the limits instead of wrapping. The end camera timer relies on landing exactly on
// FOREVER, and a deadline near the top of the range must not turn negative and expire at once.
int32_t add_saturating(int32_t a, int32_t b) {
    int64_t s = static_cast<int64_t>(a) + b;
    return static_cast<int32_t>(std::clamp<int64_t>(s, INT32_MIN, FOREVER));
}

// A control that is not connected has a null pointer and reads as centred.
int32_t axis(const int32_t* a) {
    return a ? *a : 0;
}

const viewpoint& aircraft_vp() {
    return user_drone->vp;
}

int32_t ground_under(int32_t x, int32_t y) {
    return terrain_height(x, y);
}

// Gives the round only if it is still the one noted under that generation, otherwise null, so
// callers can treat a vanished round and no round alike.
weapon_round* live_round(weapon_round* r, uint32_t generation) {
    return r && round_still_live(r, generation) ? r : nullptr;
}

// The free camera takes a camera's place and its heading and pitch.
void free_camera_from(const viewpoint& c) {
    free_camera = c;
    binary_angle roll = 0;
    // The roll is dropped, so the free camera is level when its matrix is rebuilt from heading and
    // pitch.
    matrix_get_angles(c.m, &free_camera_heading, &free_camera_pitch, &roll);
}

// The loop's volume and pan from where the watched thing is.
void sound_at(view_sound& s, const int32_t* at) {
    s.volume = sound_volume_from_distance(at);
    s.pan = sound_pan_from_position(at);
}

int32_t aircraft_volume() {
    return user_drone ? sound_volume_from_distance(&user_drone->vp.x) : 0;
}
int32_t aircraft_pan() {
    return user_drone ? sound_pan_from_position(&user_drone->vp.x) : PAN_CENTRE;
}

void loop_for_weapon(const weapon_round* r) {
    int32_t t = r->type;
    auto in = [t](std::initializer_list<int32_t> list) {
        return std::find(list.begin(), list.end(), t) != list.end();
    };
    auto between = [t](int32_t a, int32_t b) { return t >= a && t <= b; };
    // Type 29 changes its sound in flight: it counts as powered only past stage 3 with the motor
    // flag set. views_update_camera therefore calls this again each frame for that type.
    if (t == 29) {
        if (r->stage > 3 && (r->flags & ROUND_MOTOR))
            sound_view_loop_powered();
        else
            sound_view_loop_freefall();
        return;
    }
    // Types outside the table range get the engine loop, the same as the final branch, so an
    // unlisted type never leaves the loop unchosen.
    if (t < 1 || t > 83) {
        sound_view_loop_engine();
    } else if (between(2, 6) || t == 9 || between(16, 18) || between(23, 28) || t == 41 ||
               t == 43 || t == 44 || t == 49 || between(52, 56) || between(62, 65) || t == 69 ||
               t == 70 || between(72, 75) || between(78, 81) || t == 83) {
        sound_view_loop_powered();
    } else if (between(11, 15) || between(30, 40) || t == 42 || t == 58 || t == 59) {
        sound_view_loop_freefall();
    } else if (in({1, 7, 8, 10}) || between(19, 22) || between(45, 48) || in({50, 51, 57, 60, 61}) ||
               between(66, 68) || in({71, 76, 77, 82})) {
        sound_view_loop_engine();
    } else {
        sound_view_loop_engine();
    }
}

// Takes the mode being left, not the one being entered. It records whose position the runway and
// flyby views will use for their sound, and must run before enter, which can replace viewed_drone.
void set_subject(int32_t left) {
    switch (left) {
        case VIEW_COCKPIT:
        case VIEW_RUNWAY:
        case VIEW_FLYBY:
            view_subject = user_drone;
            if (user_drone) {
                viewpoint c = aircraft_vp();
                // Steps back along the aircraft's forward row by 0x3c00, which is 60 ft at 256
                // units to the foot, so a flyby started from here begins behind the aircraft.
                c.x -= q31(0x3c00, c.m.m[3]);
                c.y -= q31(0x3c00, c.m.m[4]);
                c.z -= q31(0x3c00, c.m.m[5]);
                free_camera_from(c);
            }
            break;
        // These views leave the free camera alone: it already holds the last camera drawn, and a
        // flyby entered from them stays at that spot.
        case VIEW_CHASE:
        case VIEW_WEAPON:
        case VIEW_TARGET:
        case VIEW_EJECT:
        case VIEW_DROP:
            view_subject = user_drone;
            break;
        case VIEW_DRONE:
            view_subject = viewed_drone;
            break;
        case VIEW_AUTOLAND:
            view_subject = user_drone;
            // Drawing the autoland view takes the night vision effects off, so they are put back
            // when leaving it with the switch still on.
            if (night_vision_on) pnvs_activate_palettes();
            break;
        case VIEW_END_CAMERA:
            view_subject = user_drone;
            sound_set_view_loop_state(-1);
            break;
        case VIEW_POINT:
        case VIEW_UNUSED:
        case VIEW_NONE:
            break;
        default:
            unknown_view();
    }
}

// The owner pointer is a drone only when user_type is 1; for other values the cast would be wrong,
// so null is returned.
drone* owner_drone(object_instance* inst) {
    return inst && inst->user_type == 1 ? static_cast<drone*>(inst->owner) : nullptr;
}

// Runs while view_mode still holds the old mode, which is how it can tell where the change came
// from. Storing the new mode earlier would break the tests on from.
void enter(int32_t mode) {
    int32_t from = view_mode;
    view_entered = 1;
    switch (mode) {
        case VIEW_COCKPIT:
        case VIEW_CHASE:
            sound_view_loop_engine();
            break;
        case VIEW_DRONE: {
            viewed_drone = owner_drone(drone_camera_object);
            drone* d = viewed_drone;
            // An object that is not a drone can still be watched; it simply has no drone-specific
            // loop chosen here.
            if (!d) break;
            if (d == user_drone) {
                sound_view_loop_engine();
            } else if (drone_speed(d) > 0) {
                switch (d->drone_class) {
                    case 1: sound_view_loop_heli(); break;
                    case 2: sound_view_loop_engine(); break;
                    case 3: sound_view_loop_tank(); break;
                    case 4: sound_view_loop_truck(); break;
                    case 8: sound_view_loop_train(); break;
                    default: sound_stop_view_loops(); break;
                }
            }
            break;
        }
        case VIEW_WEAPON: {
            // Going between the weapon and target views keeps the round already followed. From
            // elsewhere, or when the weapon view is asked for again, the most recently tracked
            // round is taken.
            if (from != VIEW_TARGET) {
                view_followed_object = live_round(view_tracked_round, tracked_generation);
                followed_generation = tracked_generation;
            }
            if (weapon_round* r = live_round(view_followed_object, followed_generation))
                loop_for_weapon(r);
            else
                sound_set_view_loop_volume(sound_effects_volume);
            chase_pitch = MINUS_30;
            break;
        }
        case VIEW_TARGET:
            sound_view_loop_engine();
            if (from != VIEW_WEAPON) {
                view_followed_object = live_round(view_tracked_round, tracked_generation);
                followed_generation = tracked_generation;
            }
            break;
        case VIEW_FLYBY:
            if (from == VIEW_FLYBY) set_subject(VIEW_FLYBY);
            break;
        case VIEW_EJECT:
            night_vision_on = 0;
            // The seat is lifted to the ground if it is below it, because eject_camera takes a
            // seat under the terrain as a hit and would start the red fade on the first frame.
            eject_seat.seat.z = std::max(eject_seat.seat.z, ground_under(eject_seat.seat.x,
                                                                         eject_seat.seat.y));
            break;
        case VIEW_DROP:
            if (user_drone) {
                const viewpoint& a = aircraft_vp();
                drop_camera_point[0] = a.x;
                drop_camera_point[1] = a.y;
                // The point stays where the aircraft was on entry, at least 4 ft (0x400) above the
                // terrain, while drop_camera turns to follow the aircraft.
                drop_camera_point[2] = std::max(a.z, ground_under(a.x, a.y) + 0x400);
            }
            break;
        case VIEW_END_CAMERA: {
            sound_stop_all();
            night_vision_on = 0;
            if (!user_drone) break;
            const viewpoint& a = aircraft_vp();
            end_point[0] = a.x;
            end_point[1] = a.y;
            end_point[2] = a.z;
            // Fifteen random bits are moved to the top of the angle, so the camera can start at
            // headings all round the circle in steps of 2^17.
            end_heading = (lib_looks_random_step() & 0x7fff0000u) * 2u;
            end_pitch = 0;
            object_instance* inst = &user_drone->inst;
            // Unlinked only if it is in a tile. decide_end links it again when a network player is
            // put back into the game.
            if (inst->tile_slot) mobobj_unlink(inst);
            inst->object = END_OBJECT;
            fragment_explode_object(inst);
            links_player_died();
            // More than 10 ft (0xa00) above the terrain counts as in the air. The result picks the
            // explosion here and later how far and how fast end_camera pitches.
            end_in_air = a.z - ground_under(a.x, a.y) > 0xa00;
            if (end_in_air)
                explosion_start_air(end_point, 0x3200, nullptr, 0);
            else
                explosion_start_ground(end_point, 0x3200);
            end_camera_timer = 0;
            break;
        }
        case VIEW_AUTOLAND:
        case VIEW_RUNWAY:
        case VIEW_POINT:
        case VIEW_UNUSED:
            break;
        default:
            unknown_view();
    }
}

// The end of the flight once the end camera or the ejection is over.
void decide_end(bool from_end_camera) {
    bool watch_partner = from_end_camera ? (game_mode == 2 || game_mode == 6) : game_mode == 2;
    auto try_watch_partner = []() {
        // With own index 0 this picks slot 1, and with 1 it picks slot 0; the mask keeps other
        // indices inside sixteen slots.
        drone* partner = net_player_table[(1 - net_own_index) & 15].player_drone;
        if (!partner || partner->dead) return false;
        // Set before the change of view, because view_allowed refuses the drone view without an
        // object and enter reads the viewed drone from it.
        drone_camera_object = &partner->inst;
        set_view_mode(VIEW_DRONE);
        // Raised only after the change of view, since set_view_mode does nothing while it is set.
        // From here on the player stays with the partner.
        flight_model_hold = 1;
        return true;
    };
    if (!linked()) {
        game_running = 0;
    } else if (!net_game_active) {
        if (!(watch_partner && try_watch_partner())) gameloop_start_end_countdown();
    } else if (game_mode == 3 && from_end_camera) {
        game_running = 0;
    } else if (watch_partner) {
        if (!try_watch_partner()) {
            if (connection_type == 3) net_send_player_left();
            game_running = 0;
        }
    } else {
        // The view must change before the timer is cleared: with the timer at 0 the end camera
        // would still count as running and the change would be refused.
        set_view_mode(view_return_mode);
        end_camera_timer = 0;
        if (user_drone) mobobj_link(&user_drone->inst);
        links_restart_user();
    }
}

// Depends on view_mode, so it has to be called after a change of mode has been stored.
void set_viewport_and_params() {
    view3d_set_viewport(0, 0, VIEWPORT_W, VIEWPORT_H);
    // The player's own aircraft is left out only where the pilot sits in it.
    game_view_params.own_object =
        (view_mode == VIEW_COCKPIT || view_mode == VIEW_AUTOLAND) && user_drone ? &user_drone->inst
                                                                                : nullptr;
    view3d_set_params(game_view_params);
}

void render(const viewpoint& camera) {
    set_viewport_and_params();
    views_camera_viewpoint = camera;
    render_world_view(camera);
}

void orientation(binary_angle heading, binary_angle pitch, viewpoint& c) {
    matrix_from_angles(heading, pitch, 0, c.m);
}

void look_at(viewpoint& c, const int32_t* at) {
    // The difference is normalised to a unit direction, from which the whole camera matrix is
    // built.
    vector3 d{at[0] - c.x, at[1] - c.y, at[2] - c.z};
    vector_normalise(d);
    matrix_from_direction(d, c.m);
}

// Limits the pitch to 90 degrees either way. It takes 64 bits because a pitch near the limit plus
// a frame's step could pass the 32-bit range before being clamped.
int32_t clamp_pitch(int64_t p) {
    return static_cast<int32_t>(std::clamp<int64_t>(p, -0x40000000, 0x40000000));
}

// Orbits the object at an angle set by the controls. Only the object's heading is used, so the
// camera turns with it but does not pitch or roll with it; the camera is then moved back along its
// own forward row, which keeps the object centred.
viewpoint camera_around_object(const object_instance* inst) {
    // Halving a full deflection of 2^31 gives a quarter turn, so the stick moves the camera by up
    // to 90 degrees for each 2^31 of delta_time, whatever the frame rate.
    chase_heading -= q31(axis(views_control_input.roll) / 2, delta_time);
    chase_pitch = clamp_pitch(int64_t{chase_pitch} + q31(axis(views_control_input.pitch) / 2,
                                                         delta_time));
    int64_t zoom = int64_t{chase_zoom} + q31(-axis(views_control_input.zoom) / 2, delta_time);
    chase_zoom = static_cast<int32_t>(std::clamp<int64_t>(zoom, 0, FOREVER));
    viewpoint c{};
    const viewpoint& o = *inst->vp;
    binary_angle h = matrix_get_heading(o.m);
    orientation(h + static_cast<binary_angle>(chase_heading), static_cast<binary_angle>(chase_pitch), c);
    const object_3d* def = objects3d_get(inst->object);
    int64_t r = def ? def->radius : 0x1000;
    int64_t z = chase_zoom;
    int64_t d;
    // The zoom adds to a nearest distance. By default it runs from 4 to 36 radii: with a radius of
    // 0x1000 (16 ft) that is 64 ft to 576 ft. Objects 1085 and 1145 run from 1 to 33 radii, and
    // those with a fixed base add up to 160 ft (0xa000).
    switch (inst->object) {
        case 606: d = q31(0xa000, chase_zoom) + (view_close_zoom ? 0xa00 : 0x3200); break;
        case 607:
        case 103: d = q31(0xa000, chase_zoom) + 0x3000; break;
        case 640: case 743: case 916: case 917: case 918: case 919: case 920: case 921:
        case 984: case 987: case 988: case 989: d = q31(0xa000, chase_zoom) + 0x1000; break;
        case 1085:
        case 1145: d = r + ((32 * r * z) >> 31); break;
        default: d = 4 * r + ((32 * r * z) >> 31); break;
    }
    // Capped while still in 64 bits, so a large radius at full zoom cannot overflow the narrowing.
    int32_t dist = static_cast<int32_t>(std::min<int64_t>(d, 0x40000000));
    c.x = o.x - q31(dist, c.m.m[3]);
    c.y = o.y - q31(dist, c.m.m[4]);
    c.z = o.z - q31(dist, c.m.m[5]);
    return c;
}

// Turns in place: the position stays as last stored, and heading and pitch are updated in the
// shared state so the turn builds up over frames.
viewpoint free_camera_view() {
    free_camera_heading -= static_cast<binary_angle>(q31(axis(views_control_input.roll) / 2, delta_time));
    free_camera_pitch = static_cast<binary_angle>(clamp_pitch(
        int64_t{static_cast<int32_t>(free_camera_pitch)} +
        q31(axis(views_control_input.pitch) / 2, delta_time)));
    viewpoint c = free_camera;
    orientation(free_camera_heading, free_camera_pitch, c);
    return c;
}

// Called each frame, so a held key steps every frame. Only the first held key in the order Z, X,
// J, N, D, C counts.
void poll_runway_keys() {
    constexpr int SCAN_Z = 0x2C, SCAN_X = 0x2D, SCAN_J = 0x24, SCAN_N = 0x31, SCAN_D = 0x20,
                  SCAN_C = 0x2E;
    if (key_is_down(SCAN_RIGHT_SHIFT)) runway_camera_offset[0] = runway_camera_offset[1] =
                                           runway_camera_offset[2] = 0;
    const int scans[6] = {SCAN_Z, SCAN_X, SCAN_J, SCAN_N, SCAN_D, SCAN_C};
    int key = -1;
    for (int i = 0; i < 6 && key < 0; i++)
        if (key_is_down(scans[i])) key = i;
    if (key < 0) return;
    // Left shift takes precedence over Ctrl. Without Ctrl the keys move the camera by 250 units,
    // just under a foot, or by 2500 with left shift; Ctrl alone changes the angles below instead.
    if (key_is_down(SCAN_LEFT_SHIFT) || !key_is_down(SCAN_CTRL)) {
        int32_t step = key_is_down(SCAN_LEFT_SHIFT) ? 2500 : 250;
        const int32_t axis_of[6] = {0, 0, 1, 1, 2, 2};
        const int32_t sign[6] = {-1, 1, 1, -1, 1, -1};
        runway_camera_offset[axis_of[key]] += sign[key] * step;
        return;
    }
    switch (key) {
        case 0: runway_camera_heading -= ONE_DEGREE; break;
        case 1: runway_camera_heading += ONE_DEGREE; break;
        case 2: runway_camera_heading = 0; break;
        case 3: runway_camera_pitch = 0; break;
        case 4: runway_camera_pitch += ONE_DEGREE; break;
        case 5: runway_camera_pitch -= ONE_DEGREE; break;
    }
}

viewpoint runway_camera() {
    viewpoint c{};
    const runway_beacon* b = autoland_engaged ? ils_get_runway_beacon() : nullptr;
    // With autoland engaged and a beacon found, the camera stands on the ground at the beacon and
    // the identity matrix makes the offsets run along the world axes. Otherwise it starts from the
    // free camera and its axes.
    if (b) {
        c.x = b->x;
        c.y = b->y;
        c.z = ground_under(b->x, b->y);
        matrix_identity(c.m);
    } else {
        c = free_camera_view();
    }
    poll_runway_keys();
    for (int a = 0; a < 3; a++) {
        c.x += q31(runway_camera_offset[a], c.m.m[3 * a]);
        c.y += q31(runway_camera_offset[a], c.m.m[3 * a + 1]);
        c.z += q31(runway_camera_offset[a], c.m.m[3 * a + 2]);
    }
    // Done after the offsets, which use the starting matrix; the view's own heading and pitch then
    // replace that matrix.
    orientation(runway_camera_heading, runway_camera_pitch, c);
    return c;
}

viewpoint drop_camera() {
    viewpoint c{};
    c.x = drop_camera_point[0];
    c.y = drop_camera_point[1];
    c.z = drop_camera_point[2];
    look_at(c, &aircraft_vp().x);
    return c;
}

// A camera 80 ft off a point, away from (target camera) or toward (point camera) the aircraft.
viewpoint camera_off(const int32_t* from, const int32_t* toward, const int32_t* look) {
    vector3 u{toward[0] - from[0], toward[1] - from[1], toward[2] - from[2]};
    vector_normalise(u);
    viewpoint c{};
    c.x = from[0] - q31(0x5000, u.x);
    c.y = from[1] - q31(0x5000, u.y);
    // The camera is raised 20 ft (0x1400) and then held at least 4 ft above the terrain beneath
    // it, since a point 80 ft away may lie under a hill.
    c.z = from[2] - q31(0x5000, u.z) + 0x1400;
    c.z = std::max(c.z, ground_under(c.x, c.y) + 0x400);
    look_at(c, look);
    return c;
}

bool target_camera(viewpoint& c) {
    // The snapshot follows the designated target until it is destroyed, then stays, so the camera
    // lingers on the wreck even if another target is designated meanwhile.
    if (view_entered) target_camera_snapshot = designated_target;
    const target_handle& t = target_camera_snapshot;
    if (t.kind == TARGET_NONE || !user_drone) return false;
    int32_t p[3] = {t.x, t.y, t.z};
    if (t.kind == TARGET_MOBILE) {
        // A mobile target is read from its object each frame, so the camera moves with it; the
        // position in the handle serves the other kinds.
        const auto* inst = static_cast<const object_instance*>(t.object);
        if (!inst || !inst->vp) return false;
        p[0] = inst->vp->x, p[1] = inst->vp->y, p[2] = inst->vp->z;
    }
    // 80 ft past the target on the far side from the aircraft, looking back at it.
    const int32_t* a = &aircraft_vp().x;
    c = camera_off(p, a, a);
    return true;
}

bool point_camera(viewpoint& c) {
    if (view_entered) point_camera_snapshot = designated_target;
    if (point_camera_snapshot.kind == TARGET_NONE || !user_drone) return false;
    int32_t p[3];
    target_get_position(&point_camera_snapshot, &p[0], &p[1], &p[2]);
    const int32_t* a = &aircraft_vp().x;
    // The arguments are the reverse of the target camera's: the camera sits 80 ft behind the
    // aircraft on the line to the target and looks at the target.
    c = camera_off(a, p, p);
    return true;
}

viewpoint end_camera() {
    // Circles the end point at 45 degrees for each 2^31 of delta_time. In the air the pitch
    // changes by 30 degrees over the same time down to minus 90, on the ground by 10 degrees down
    // to minus 30.
    end_heading += static_cast<binary_angle>(q31(0x20000000, delta_time));
    if (end_in_air)
        end_pitch = std::max<int32_t>(end_pitch - q31(0x15555555, delta_time), -0x40000000);
    else
        end_pitch = std::max<int32_t>(end_pitch - q31(0x71c71c7, delta_time), MINUS_30);
    viewpoint c{};
    orientation(end_heading, static_cast<binary_angle>(end_pitch), c);
    // Backing off 100 ft (0x6400) along the forward row keeps the end point in the middle of the
    // picture as the camera turns.
    c.x = end_point[0] - q31(0x6400, c.m.m[3]);
    c.y = end_point[1] - q31(0x6400, c.m.m[4]);
    c.z = end_point[2] - q31(0x6400, c.m.m[5]);
    return c;
}

int32_t fade_level(float phase) {
    // A phase of 0.5 gives 0x40000000. The cap of 0.999 matters because 1.0 would give 2^31, which
    // does not fit in an int32_t.
    return static_cast<int32_t>(std::clamp(phase, 0.0f, 0.999f) * 2147483648.0);
}

viewpoint eject_camera() {
    eject_seat_state& e = eject_seat;
    // Before any fade, the forward share drops by 0.3 each time more than 200 units of global_time
    // pass: 0.8, 0.5, 0.2, then 0.
    if (!e.black && !e.red && global_time - e.time > 200) {
        e.forward = std::clamp(e.forward - 0.3f, 0.0f, 0.8f);
        e.time = global_time;
    }
    int32_t ground = ground_under(e.seat.x, e.seat.y);
    // The ride ends in black once the forward share is below 0.1 with the seat still above ground,
    // or in red if the seat goes below the terrain. If both come to be set, black is the one
    // drawn.
    if (e.forward < 0.1f && e.seat.z >= ground && !e.black)
        e.black = 1;
    else if (e.seat.z < ground && !e.red)
        e.red = 1;
    int32_t climb = std::abs(flight_model.climb_rate);
    int64_t up = (int64_t{0x3200} + climb / 60);
    // 432 units is one knot as distance per second, about 1.688 ft at 256 units to the foot. At
    // 120 knots and a share of 0.8 this is 41472 units, or 162 ft.
    auto forward = static_cast<int64_t>(static_cast<double>(e.knots) * 432.0 * e.forward);
    int32_t du = q31(static_cast<int32_t>(std::min<int64_t>(up, FOREVER)), delta_time);
    int32_t df = q31(static_cast<int32_t>(std::min<int64_t>(forward, FOREVER)), delta_time);
    for (int i = 0; i < 3; i++) {
        // Walks x, y and z as consecutive fields, adding the climb along the seat's up row and the
        // travel along its forward row.
        int32_t* p = &e.seat.x + i;
        *p += q31(du, e.seat.m.m[6 + i]) + q31(df, e.seat.m.m[3 + i]);
    }
    if (e.black || e.red) {
        if (e.black)
            fade_set_black(e.phase);
        else
            fade_set_red(e.phase);
        // Grows per frame rather than by delta_time, so the fade takes about ten frames.
        e.phase += 0.1f;
    }
    // The empty aircraft explodes once, when it reaches the terrain. If the ejection was made on
    // the ground, height is 0 and no crash is played.
    if (user_drone && !e.aircraft_crashed && e.height > 0 &&
        aircraft_vp().z <= ground_under(aircraft_vp().x, aircraft_vp().y)) {
        e.aircraft_crashed = 1;
        fragment_explode_object(&user_drone->inst);
        explosion_start_ground(&aircraft_vp().x, 0x3200);
    }
    if (e.phase > 1.0f && e.time != FOREVER) {
        // Marks the ejection as over. It must come before decide_end, which needs view_allowed to
        // let go of this view, and it keeps decide_end from running again on later frames.
        e.time = FOREVER;
        decide_end(false);
    }
    return e.seat;
}

// False when the view had no target: nothing is drawn this frame.
bool timed_target_checks(const target_handle& snap, int32_t delay) {
    if (snap.kind == TARGET_NONE) {
        set_view_mode(view_return_mode);
        return false;
    }
    // A bare point cannot be destroyed, so a view of one has no time limit.
    bool destroyed = snap.kind != TARGET_POINT && target_is_destroyed(&snap);
    if (!destroyed) return true;
    // The first frame that finds the target destroyed freezes the snapshot and starts the delay;
    // later frames only compare the time.
    if (view_entered) {
        view_entered = 0;
        view_deadline = add_saturating(global_time, delay);
        return true;
    }
    if (global_time > view_deadline) {
        int32_t mode = view_mode;
        // After the delay the same view is entered again if a live target is designated, which
        // also lets the snapshot follow it; otherwise the player goes back to the return view.
        if (designated_target.kind != TARGET_NONE && !target_is_destroyed(&designated_target))
            set_view_mode(mode);
        else
            set_view_mode(view_return_mode);
    }
    return true;
}

}  // namespace

// The pitch of the engine rises by 200 Hz per rpm unit from 11025 at 60, giving 19025 at 100. In
// the cockpit the volume is fixed at 30 and centred; elsewhere the given volume and pan stand.
view_sound views_own_sound(int32_t mode, int32_t volume, int32_t pan, int32_t rpm, int32_t ab) {
    view_sound s{volume, pan, 11025 + 200 * (rpm - 60), 0};
    // Raises small settings to 100 for the cockpit and chase views. With ab 80 this is 120, so the
    // cockpit gets 37 and a chase volume of 50 gives 60; other views use ab directly and get 40.
    int32_t burner = std::max(ab + 40, 100);
    if (mode == VIEW_COCKPIT || mode == VIEW_AUTOLAND) {
        s.volume = 30;
        s.pan = PAN_CENTRE;
        s.afterburner = ab > 0 ? (burner * 63 / 100) / 2 : 0;
    } else if (mode == VIEW_CHASE) {
        s.afterburner = ab > 0 ? burner * volume / 100 : 0;
    } else {
        s.afterburner = volume * ab / 100;
    }
    return s;
}

namespace {
// Called when the palette is reset. The pointers are dropped without destroying the effects, and
// the users of the fades skip null ones.
void forget_fades() {
    end_fade = red_fade = black_fade = nullptr;
}
}  // namespace

void views_init() {
    pal_add_reset_listener(forget_fades);
    // With no view current, the first change of view leaves nothing to settle in set_subject.
    view_mode = VIEW_NONE;
    // The gunner cannot sit in the cockpit view: it starts, and comes back, in the chase view.
    if (crew_role == 0) view_return_mode = VIEW_COCKPIT;
    if (crew_role == 1) view_return_mode = VIEW_CHASE;
    cockpit_visible = 1;
    view_camera_steerable = 0;
    chase_pitch = MINUS_15;
    chase_heading = chase_zoom = 0;
    viewpoint centre{};
    centre.x = centre.y = 0x8000000;
    centre.z = ground_under(centre.x, centre.y);
    matrix_identity(centre.m);
    free_camera = centre;
    free_camera_heading = free_camera_pitch = 0;
    view_followed_object = view_tracked_round = nullptr;
    // Kept if it already exists, so a second start does not create another effect.
    if (!end_fade) end_fade = pal_effect_create(0, FOREVER, 0, 256, 0, 0, 0, 0);
    end_camera_timer = 0;
    eject_seat.black = eject_seat.red = eject_seat.aircraft_crashed = 0;
    eject_seat.time = 0;
    eject_seat.phase = 0;
    flight_model_hold = 0;
    target_destroyed = 0;
    // Lets the game loop start the end camera through this hook.
    gameloop_end_camera = view_select_end_camera;
}

void views_clear_viewed_drone() {
    viewed_drone = nullptr;
}

int32_t views_initial_mode() {
    return view_return_mode;
}

namespace {
// Key handlers receive a code, not a view, so each view gets its own instance. It returns 1 even
// when the change is refused.
template <int32_t Mode>
int32_t view_key(int32_t) {
    set_view_mode(Mode);
    return 1;
}
}  // namespace

void views_bind_keys() {
    constexpr int32_t F5 = 0x3F, F6 = 0x40, F7 = 0x41, F8 = 0x42, F9 = 0x43, F10 = 0x44,
                      F11 = 0x57, PAD_7 = 0x47, T = 0x14, O = 0x18, E = 0x12;
    key_add_handler(PAD_7, view_key<VIEW_COCKPIT>);
    key_add_handler(F5, view_key<VIEW_COCKPIT>);
    key_add_handler(F6, view_key<VIEW_CHASE>);
    key_add_handler(KEY_SHIFT | T, view_key<VIEW_AUTOLAND>);
    key_add_handler(KEY_SHIFT | O, view_key<VIEW_RUNWAY>);
    key_add_handler(F7, view_key<VIEW_WEAPON>);
    key_add_handler(F8, view_key<VIEW_TARGET>);
    key_add_handler(F11, view_key<VIEW_FLYBY>);
    key_add_handler(F10, view_key<VIEW_DROP>);
    key_add_handler(F9, view_key<VIEW_POINT>);
    key_add_handler(KEY_CTRL | E, view_key_eject);
}

// Not a pure question: asking for the target or point view also takes a new snapshot of the
// designated target, which the timed checks then use.
int32_t view_allowed(int32_t mode) {
    // The end camera and the ejection cannot be left until they are over, and outside a linked
    // game not even then. This applies to every requested mode.
    if (view_mode == VIEW_END_CAMERA && (!linked() || end_camera_timer != FOREVER)) return 0;
    if (view_mode == VIEW_EJECT && (!linked() || eject_seat.time != FOREVER)) return 0;
    switch (mode) {
        case VIEW_COCKPIT: return crew_role != 1 && view_mode != VIEW_COCKPIT;
        case VIEW_CHASE: return view_mode != VIEW_CHASE;
        case VIEW_DRONE: return drone_camera_object != nullptr;
        case VIEW_AUTOLAND:
        case VIEW_RUNWAY: return view_mode != mode && view_permission;
        case VIEW_WEAPON:
            // From the target view this is allowed without a live round; views_update_camera then
            // moves on to the flyby.
            return view_mode == VIEW_TARGET || live_round(view_tracked_round, tracked_generation);
        case VIEW_TARGET:
            target_camera_snapshot = designated_target;
            return target_camera_snapshot.kind != TARGET_NONE;
        case VIEW_FLYBY:
        case VIEW_DROP: return 1;
        case VIEW_EJECT: return view_mode != VIEW_EJECT;
        case VIEW_POINT:
            point_camera_snapshot = designated_target;
            // Unlike the target view, the point view takes only static and mobile targets, not
            // bare points.
            return point_camera_snapshot.kind == TARGET_STATIC ||
                   point_camera_snapshot.kind == TARGET_MOBILE;
        case VIEW_END_CAMERA: return view_mode != VIEW_END_CAMERA;
        case VIEW_UNUSED: return 0;
        default: return unknown_view();
    }
}

int32_t set_view_mode(int32_t mode) {
    if (flight_model_hold) return 0;
    if (!view_allowed(mode) || mode < 0 || mode >= VIEW_COUNT) return 0;
    // The order matters: settle the old view, prepare the new one, then store the mode. Both calls
    // depend on view_mode still being the old one.
    set_subject(view_mode);
    enter(mode);
    cockpit_visible = cockpit_visible_table[mode];
    view_camera_steerable = steerable_table[mode];
    view_mode = mode;
    return 1;
}

int32_t view_get_mode() {
    return view_mode;
}

void view_select_drone_camera() {
    set_view_mode(VIEW_DRONE);
}

void view_set_drone_object(object_instance* inst) {
    drone_camera_object = inst;
}

// The generation is noted now, so a later reuse of the same round can be told apart. A null round
// clears the tracking.
void view_set_tracked_object(weapon_round* r) {
    view_tracked_round = r;
    tracked_generation = r ? r->generation : 0;
}

// Compares addresses only, so the object may already be on its way out when this is called.
void view_forget_object(const void* object) {
    if (object == view_followed_object) view_followed_object = nullptr;
    if (object == view_tracked_round) view_tracked_round = nullptr;
}

void view_select_end_camera() {
    set_view_mode(VIEW_END_CAMERA);
}

void views_update_camera() {
    if (!user_drone) return;
    // Starts from the aircraft's own volume and pan and last frame's frequency; the views below
    // override what differs.
    view_sound s{aircraft_volume(), aircraft_pan(), views_sound.frequency, 0};
    bool draw = true;
    switch (view_mode) {
        case VIEW_RUNWAY: s.volume = 0; break;
        case VIEW_WEAPON: {
            weapon_round* r = live_round(view_followed_object, followed_generation);
            if (!r) {
                view_followed_object = nullptr;
                sound_view_loop_engine();
                // Leaving the weapon view does not move the free camera, so the flyby holds the
                // place from which the round was last seen.
                set_view_mode(VIEW_FLYBY);
            } else if (r->type == 29) {
                loop_for_weapon(r);
            }
            break;
        }
        case VIEW_TARGET: draw = timed_target_checks(target_camera_snapshot, 600); break;
        case VIEW_POINT: draw = timed_target_checks(point_camera_snapshot, 200); break;
        case VIEW_END_CAMERA: {
            s.pan = PAN_CENTRE;
            s.volume = 0;
            bool was_over = end_camera_timer == FOREVER;
            // A quarter of delta_time is added, so the end camera lasts four times 2^31 of it. The
            // earlier check of was_over makes decide_end run only on the frame that reaches the
            // end.
            end_camera_timer = add_saturating(end_camera_timer, delta_time / 4);
            if (end_camera_timer == FOREVER && !was_over) decide_end(true);
            int32_t level = 0;
            // The fade covers the second half of the timer: at 0x60000000 the level is 0x40000000,
            // half. Modes 2 and 6 do not fade, as the player may go on to watch the partner.
            if (end_camera_timer > 0x40000000 && game_mode != 2 && game_mode != 6)
                level = static_cast<int32_t>(
                    std::min<int64_t>((int64_t{end_camera_timer} - 0x40000000) * 2, FOREVER));
            if (end_fade) pal_effect_set_level(end_fade, level, 0);
            break;
        }
        default: break;
    }

    // Brings the effects into line with the switch, which other code can change without touching
    // the palettes.
    if (night_vision_on && !night_vision_active)
        pnvs_activate_palettes();
    else if (!night_vision_on && night_vision_active)
        pnvs_deactivate_palettes();
    // The cockpit leaves the flag at 1 with the effects taken off, so the test above would not
    // restore them after a change of view; they are applied again here.
    if (view_mode != VIEW_COCKPIT && night_vision_active == 1) pnvs_activate_palettes();

    viewpoint camera = views_camera_viewpoint;
    const cockpit_record& fd = cockpit_data;
    // Reads view_mode afresh, so a change made by the checks above is drawn in this same frame.
    // With draw false, nothing is rendered and the last camera is kept.
    switch (draw ? view_mode : VIEW_UNUSED) {
        case VIEW_COCKPIT:
        case VIEW_AUTOLAND: {
            vcockpit_update();
            camera = vcockpit.eye;
            if (night_vision_active) {
                // The world keeps its own colours; the HUD keeps the night-vision ones.
                pnvs_deactivate_palettes();
                set_viewport_and_params();
                // Set by hand so the flag stays 1 although the effects are off. Otherwise the next
                // frame could apply them again, and turning the switch off would not be noticed.
                night_vision_active = 1;
            }
            render(camera);
            s = views_own_sound(view_mode, s.volume, s.pan, fd.engine_rpm, fd.afterburner);
            break;
        }
        case VIEW_CHASE:
            camera = camera_around_object(&user_drone->inst);
            render(camera);
            s = views_own_sound(VIEW_CHASE, s.volume, s.pan, fd.engine_rpm, fd.afterburner);
            break;
        case VIEW_DRONE: {
            if (!drone_camera_object || !drone_camera_object->vp) {
                s.volume = s.pan = 0;
                break;
            }
            camera = camera_around_object(drone_camera_object);
            render(camera);
            const int32_t* at = &drone_camera_object->vp->x;
            drone* d = viewed_drone;
            if (d == user_drone) {
                s = views_own_sound(VIEW_DRONE, sound_volume_from_distance(at),
                                    sound_pan_from_position(at), fd.engine_rpm, fd.afterburner);
            } else if (d && drone_speed(d) > 0 &&
                       (d->drone_class == 1 || d->drone_class == 2 || d->drone_class == 3 ||
                        d->drone_class == 4 || d->drone_class == 8)) {
                sound_at(s, at);
                // A class 2 drone's loop rises with speed: 100 knots gives 5000 + 30 * 100 = 8000.
                // The other classes play at 11025.
                s.frequency = d->drone_class == 2 ? 5000 + 30 * (drone_speed(d) / 432) : 11025;
            }
            view_draw_drone_info(viewed_drone);
            break;
        }
        case VIEW_RUNWAY: {
            camera = runway_camera();
            render(camera);
            if (view_subject) {
                sound_at(s, &view_subject->vp.x);
            } else {
                s.volume = 0;
                s.pan = PAN_CENTRE;
            }
            break;
        }
        case VIEW_WEAPON: {
            weapon_round* r = live_round(view_followed_object, followed_generation);
            if (!r) {
                camera = free_camera_view();
                render(camera);
                break;
            }
            int32_t aim[3] = {};
            // A separate aim target is used when the round has one, otherwise the victim held in
            // the round itself.
            const target_handle* t = r->guided.aim ? r->guided.aim : &r->guided.victim;
            bool locked = weapon_table[r->type].wclass == WCLASS_GUIDED &&
                          (r->guided.flags & GUIDED_LOCKED) && t->kind != TARGET_NONE &&
                          target_get_position(t, &aim[0], &aim[1], &aim[2]);
            // Within about 164 ft (0xa410) of a locked target the view changes to the flyby, so
            // the camera stays behind and watches the hit instead of going in with the round.
            if (locked && vector_length(aim[0] - r->vp.x, aim[1] - r->vp.y, aim[2] - r->vp.z) <
                              0xa410) {
                set_view_mode(VIEW_FLYBY);
                camera = free_camera_view();
                render(camera);
                break;
            }
            camera = camera_around_object(&r->inst);
            render(camera);
            sound_at(s, &r->vp.x);
            break;
        }
        case VIEW_TARGET:
            if (target_camera(camera)) render(camera);
            break;
        case VIEW_FLYBY:
            camera = free_camera_view();
            render(camera);
            if (view_subject) {
                sound_at(s, &view_subject->vp.x);
            }
            break;
        case VIEW_EJECT:
            camera = eject_camera();
            render(camera);
            s.pan = PAN_CENTRE;
            break;
        case VIEW_DROP:
            camera = drop_camera();
            render(camera);
            break;
        case VIEW_POINT:
            if (point_camera(camera)) render(camera);
            break;
        case VIEW_END_CAMERA:
            camera = end_camera();
            render(camera);
            break;
        case VIEW_UNUSED: break;
        default: unknown_view();
    }
    // Keeps the free camera at the last camera drawn, so a flyby or a lost round continues from
    // there. The flyby already is the free camera, and the ejection leaves it untouched.
    if (view_mode != VIEW_FLYBY && view_mode != VIEW_EJECT) free_camera_from(camera);
    views_camera_viewpoint = camera;
    views_sound = s;
    sound_set_view_loop_volume(s.volume);
    sound_afterburner_on();
    sound_afterburner_level(s.afterburner);
    sound_set_view_loop_pan(s.pan);
    sound_update_view_loop(s.frequency);
}

int32_t view_key_eject(int32_t) {
    if (failure_flags[0] & FAIL_EJECT_REFUSED) return 1;
    if (!user_drone) return 1;
    warning_flags |= WARN_NO_CONTROLS;
    sound_play(48, 30, PAN_CENTRE);
    // The whole seat state is filled in before the change of view, because enter adjusts the
    // seat's height and eject_camera starts from these values.
    eject_seat.seat = aircraft_vp();
    eject_seat.knots = flight_model.knots;
    // Zero when on or below the terrain, which later tells eject_camera not to crash the aircraft.
    eject_seat.height = std::max(0, aircraft_vp().z - ground_under(aircraft_vp().x, aircraft_vp().y));
    eject_seat.forward = 0.8f;
    eject_seat.phase = 0;
    eject_seat.time = global_time;
    eject_seat.black = eject_seat.red = eject_seat.aircraft_crashed = 0;
    set_view_mode(VIEW_EJECT);
    return 1;
}

void view_draw_drone_info(drone* d) {
    if (!d) return;
    view_draw_drone_state(d, 0);
    target_handle* t = d->current_target;
    if (t && t->kind == TARGET_MOBILE) {
        // The target's lines start at row 5. The first drone uses rows 0 to 3, so one row stays
        // empty between them.
        drone* other = owner_drone(static_cast<object_instance*>(t->object));
        if (other && !other->dead && !target_object_gone(t)) view_draw_drone_state(other, 5);
    }
}

const char* view_drone_state_name(int32_t air_mode) {
    static const char* const names[] = {"UNKNOWN",   "NORMAL FLIGHT",   "TAKING OFF",
                                        "LANDING",   "DOGFIGHTING",     "AVOIDING GROUND",
                                        "STALLING",  "TAXIING"};
    // Values outside 1 to 7 show as UNKNOWN, which also keeps the index inside the table.
    return air_mode >= 1 && air_mode <= 7 ? names[air_mode] : names[0];
}

void view_draw_drone_state(drone* d, int32_t row) {
    if (!d || !d->inst.vp) return;
    const viewpoint& p = *d->inst.vp;
    const object_3d* def = objects3d_get(d->inst.object);
    char line[128];
    font_select(&font_5x9);
    auto put = [&](int32_t r) {
        text_cursor.x = 0;
        text_cursor.y = 10 * r;
        text_cursor.colour = 1;
        font_draw_string(line);
    };
    // Positions have 256 units to the foot, so the shift by 8 gives whole feet.
    int32_t height = p.z >> 8;
    int32_t above = (p.z - ground_under(p.x, p.y)) >> 8;
    std::snprintf(line, sizeof line, "%s : %s : speed = %d kts : altitiude = %d FEET ( %d )",
                  def ? def->name : "", view_drone_state_name(d->air_mode), drone_speed(d) / 432,
                  height, above);
    put(row);
    if (const waypoint* w = d->current_waypoint) {
        int32_t dx = w->x - p.x, dy = w->y - p.y;
        binary_angle to = fix_atan2(dx, dy);
        // The unsigned difference wraps, and read as signed it is the shorter turn: from heading
        // 350 to a bearing of 10 degrees it gives 20, not minus 340.
        auto error = static_cast<int32_t>(to - matrix_get_heading(p.m));
        std::snprintf(line, sizeof line,
                      "next wp = %c : distance to wp = %d FEET : heading to wp = %d",
                      'A' + static_cast<int>(std::min<uint32_t>(
                                static_cast<uint32_t>(w->type) & 0xff, 25)),
                      vector_length(dx, dy, 0) >> 8, error / ONE_DEGREE);
    } else {
        std::snprintf(line, sizeof line,
                      "next wp = %c : distance to wp = %d FEET : heading to wp = %d", '-', 0, 0);
    }
    put(row + 1);
    std::snprintf(line, sizeof line, "current weapon = %d : rounds left = %d : damage = %d", 0, 0,
                  d->damage);
    put(row + 2);
    // Stays 0 unless the target is another drone with a position. The distance is horizontal;
    // height is left out.
    int32_t distance = 0;
    target_handle* t = d->current_target;
    if (t && t->kind == TARGET_MOBILE) {
        drone* other = owner_drone(static_cast<object_instance*>(t->object));
        if (other && other != user_drone && other->inst.vp)
            distance = vector_length(other->inst.vp->x - p.x, other->inst.vp->y - p.y, 0) >> 8;
    }
    std::snprintf(line, sizeof line, "distance_to_target = %d", distance);
    put(row + 3);
}

void views_shutdown() {
    drone_camera_object = nullptr;
    if (end_fade) pal_effect_destroy(end_fade);
    // Cleared so that the next views_init creates a new effect instead of using the destroyed one.
    end_fade = nullptr;
}

void fade_init() {
    pal_add_reset_listener(forget_fades);
    // Existing effects are reused, which matters because fade_shutdown leaves them in place and
    // only sets their level to 0.
    if (!red_fade) red_fade = pal_effect_create(0, 10000, 0, 256, 0, 180, 0, 0);
    if (!black_fade) black_fade = pal_effect_create(0, 10000, 0, 256, 0, 0, 0, 0);
}

void fade_shutdown() {
    if (red_fade) pal_effect_set_level(red_fade, 0, 0);
    if (black_fade) pal_effect_set_level(black_fade, 0, 0);
}

void fade_set_red(float phase) {
    if (red_fade) pal_effect_set_level(red_fade, fade_level(phase), 0);
}

view_fades views_fade_levels() {
    // An effect that has not been created, or was dropped by a palette reset, reports level 0.
    auto level = [](const pal_effect* e) { return e ? e->level : 0; };
    return {level(end_fade), level(red_fade), level(black_fade)};
}

void fade_set_black(float phase) {
    if (black_fade) pal_effect_set_level(black_fade, fade_level(phase), 0);
}
