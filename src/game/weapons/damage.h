// Damage and destruction: what a hit or a burst does to the objects it reaches, the kills and
// their records, the explosions, marks and sounds they leave.
#pragma once
#include <cstdint>

#include "library/maths/maths.h"

struct drone;
struct gndobj_entry;
struct object_instance;
struct weapon_round;

// The object definition's game data word that the damage code alone reads: bit 0 marks a
// scoring object (its destruction raises the kill reaction), bits 8 and up hold its explosion
// radius in feet.
constexpr int OBJ_GAME_DAMAGE = 6;
enum : int32_t { OBJ_DAMAGE_SCORING = 1 };
int32_t damage_explosion_radius(int32_t object);

// Kill codes passed with a kill: none (no round), by side 1, by another side, by the player.
enum : int32_t { KILL_NONE = 0, KILL_SIDE_1 = 1, KILL_OTHER_SIDE = 2, KILL_PLAYER = 3 };

// Raised by a destruction during one hit or burst, for the rest of it (chain explosions).
extern int32_t damage_radius_override;
extern int32_t damage_override;
extern int32_t damage_friendly_fire;
// Object type of whatever shot the player down, for the debriefing.
extern int32_t damage_killer_object;

// Start of a flight: the failure generator's seed, the friendly-fire count, the overrides.
void damage_flight_reset(int32_t failure_seed);

// Damage of the round to an object of that number at that distance from the impact.
int32_t damage_amount(int32_t object, weapon_round* r, int32_t distance);
// Positions are three int32 world coordinates; every routine returns the damage it dealt.
int32_t damage_static_object(gndobj_entry* e, const int32_t* position, weapon_round* r,
                             const int32_t* impact);
int32_t damage_mobile_object(object_instance* inst, weapon_round* r, const int32_t* impact);
int32_t damage_hit_static(gndobj_entry* e, const int32_t* position, weapon_round* r,
                          const int32_t* impact);
int32_t damage_hit_mobile(object_instance* inst, weapon_round* r, const int32_t* impact);
int32_t damage_apply_blast(const int32_t* impact, weapon_round* r);
void damage_check_indestructible(int32_t object);

// r may be null (a kill without a round carries KILL_NONE).
void damage_destroy_static(gndobj_entry* e, const int32_t* position, weapon_round* r);
// Kills received from the other machine: recorded with a value, no credit, not passed back.
void damage_destroy_static_quiet(gndobj_entry* e, const int32_t* position, int32_t value);
void damage_kill_mobile(object_instance* inst, weapon_round* r);
// A code outside KILL_NONE..KILL_PLAYER (from the link) counts as KILL_NONE.
void damage_destroy_mobile(object_instance* inst, int32_t code);
void damage_kill_reaction(weapon_round* r, int32_t side, int32_t object, drone* owner);

// After every damage to the user drone: the random failures of its systems.
void damage_player_hit();
void damage_random_failure(double severity, int32_t delta);
// The failure generator's next value, 0..0x7fff.
int32_t damage_failure_random();

void round_impact_effect(weapon_round* r, int32_t no_effect, int32_t no_crater,
                         const int32_t* position);
void effect_ground_mark(const int32_t* position, int32_t size, binary_angle heading);
void effect_spawn_at(const int32_t* position, int32_t size, binary_angle heading, int32_t object,
                     int32_t flak);
void effect_spawn_debris(const int32_t* position, int32_t size, int32_t object,
                         binary_angle heading, int32_t flak);
void effect_explosion_at_object(gndobj_entry* e, const int32_t* position);
void effect_explosion_at_mobile(object_instance* inst, int32_t speed);
// 10..63 (0 for a size of 0 or less) and 0..0x10000 as heard from the camera.
int32_t effect_sound_volume(int32_t size, const int32_t* position);
int32_t effect_sound_pan(const int32_t* position);
// Whether the camera looks within 30 degrees of the horizontal.
bool effect_camera_level();

// What the damage code asks of its neighbours; the defaults call them, tests listen in.
struct damage_neighbour_calls {
    void (*drone_destroyed)(drone* d);
    void (*human_killed)(drone* d, int32_t code);
    void (*remote_kill)(drone* d);
    void (*static_kill)(gndobj_entry* e, gndobj_entry* killer, drone* killer_drone);
    void (*static_kill_value)(gndobj_entry* e, int32_t value);
    void (*mobile_kill)(object_instance* victim, gndobj_entry* killer, drone* killer_drone);
    void (*mobile_kill_value)(object_instance* victim, int32_t value);
    void (*killed_by_drone)(drone* killer, int32_t weapon_type);
    void (*killed_by_object)(gndobj_entry* killer, int32_t weapon_type);
    void (*pass_kill)(int32_t task, int32_t drone_number, int32_t code);
    void (*pass_gob)(int32_t x, int32_t y, int32_t code);
    void (*send_kill)(int32_t drone_number);
    void (*end_flight)(int32_t reason);
    void (*message)(const char* text, int32_t priority, int32_t duration);
    void (*play_hit)(int32_t volume, int32_t pan);
    void (*play_message)(int32_t sample);
    bool (*explosions_busy)();
};
extern damage_neighbour_calls damage_calls;
void damage_calls_use_default();
