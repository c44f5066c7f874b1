// Weapon rounds: the pool of every weapon in flight, launch and the per-step update.
#pragma once
#include <cstdint>

#include "game/weapons/targets.h"
#include "library/3dvisual/inst3d.h"
#include "library/3dvisual/view3d.h"

struct drone;

constexpr int ROUND_POOL_SIZE = 1024;
enum : uint8_t { ROUND_ACTIVE = 1, ROUND_MOTOR = 2, ROUND_DROOP = 4 };
enum : uint8_t { GUIDED_HAS_TARGET = 1, GUIDED_LOCKED = 2 };

struct weapon_round {
    int32_t type;  // 0: free slot
    int32_t distance;
    int32_t launch_time;
    int32_t release_ticks;
    int32_t speed;
    int32_t random;
    int32_t stage;
    int32_t release_speed;
    uint8_t flags;
    // Raised each time the slot is freed, so a pointer kept across steps can tell. Beside the
    // fields every step reads.
    uint32_t generation;
    object_instance inst;
    target_handle* launcher;
    viewpoint vp;
    int32_t previous[3];
    int32_t velocity[3];
    binary_angle heading, pitch, roll;
    struct {
        uint8_t flags;
        int32_t reacquire_time;  // 0x7fffffff: lost for good
        target_handle* designator;
        target_handle victim;
        target_handle* aim;
    } guided;
    struct {
        int32_t impact[3];
        int32_t impact_time;
    } shell;
    struct {
        int32_t landed;
        int32_t charges;
        int32_t radius;
    } mine;
    int32_t launch_word;
};

extern weapon_round round_pool[ROUND_POOL_SIZE];
extern int32_t rounds_live;
extern int32_t rounds_high_water;
extern int32_t rounds_hint;
extern int32_t mines_total;
extern int32_t mines_good;

// Truncated toward zero and held within int32 (NaN gives 0), without the undefined conversion
// of out-of-range values.
inline int32_t saturate_int32(double v) {
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return 0x7fffffff;
    if (v <= -2147483648.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

void rounds_reset();
// Start of a flight: the pool's hint and the launch-sound counter, so flights repeat.
void rounds_flight_reset();
weapon_round* rounds_alloc();
void rounds_free(weapon_round* r);
// Out of the mobile lists, its 3D object's parts freed; harmless when already released.
void round_free_object(weapon_round* r);
// True while the round a caller kept (with the generation it saw) is still that round.
bool round_still_live(const weapon_round* r, uint32_t generation);
int32_t round_random(weapon_round* r);
void round_init(weapon_round* r, int32_t type, target_handle* launcher);
// The variable list is the type's variable part, 0 for none: a slot then stays empty until the
// flame fills it.
void round_setup_flight(weapon_round* r, const viewpoint& launch, drone* launcher,
                        const int32_t* variables, int variable_count);
weapon_round* round_launch_ballistic(int32_t type, const viewpoint& launch, target_handle* launcher,
                                     drone* launcher_drone);
weapon_round* round_launch_guided(int32_t type, const viewpoint& launch, target_handle* launcher,
                                  target_handle* designator, const target_handle* victim,
                                  drone* launcher_drone);
weapon_round* round_launch_from_drone(int32_t type, const viewpoint& launch,
                                      target_handle* launcher, int32_t launch_word,
                                      drone* launcher_drone);
weapon_round* round_launch_at_point(int32_t type, const int32_t* aim, target_handle* shooter);
void round_init_ballistic(weapon_round* r, int32_t type, const viewpoint& launch,
                          target_handle* launcher, drone* launcher_drone);
// The round's 3D object built anew (its filing and flags kept).
void round_set_object(weapon_round* r, int32_t object, const int32_t* variables, int count);
// The motor's flame goes when a drone's rocket burns out.
void round_remove_flame(weapon_round* r);
const char* round_launcher_name(const weapon_round* r);
weapon_round* round_activate(weapon_round* r);
int32_t sound_volume_from_distance(const int32_t* position);
int32_t sound_pan_from_position(const int32_t* position);
void rounds_update();
// Below this many live rounds the plain walk of the mobile lists is as quick as an index.
constexpr int32_t ROUNDS_INDEXED = 16;
void mines_reset();
void mines_report();
// The 9M114's side offset, drawn at each launch of one.
int32_t round_missile_aim_offset();
// Plays the launch sounds (sound_play; tests listen in).
extern int32_t (*rounds_sound_play)(int32_t sample, int32_t volume, int32_t pan);
