// Random failures of the player's aircraft when it is hit: their own generator, the three tiers
// and their cockpit messages.
#include <cmath>
#include <cstdint>

#include "game/avionics/avionics.h"
#include "game/drone/drone.h"
#include "game/drone/userdr.h"
#include "game/core/state.h"
#include "game/netplay/netplay.h"
#include "game/weapons/damage.h"

namespace {

// Shared state behind the draws made here. Damage_flight_reset seeds it and each draw moves it on,
// so the same seed and the same hits give the same failures. An added, dropped or reordered draw
// changes the results that follow it.
uint32_t failure_seed = 0;

struct failure {
    const char* message;  // null: the silent engine damage
    int byte;             // index into failure_flags, as the flight model and game loop read it
    uint8_t bit;
};

constexpr failure minor[8] = {
    {"Air Brake Jammed", 0, 0x01},  {"Flaps Jammed", 0, 0x08},    {"Afterburner Fail", 1, 0x08},
    {"Radio Fail", 1, 0x80},        {"Auto-Pilot Fail", 3, 0x80}, {"TF Fail", 3, 0x10},
    {"Laser Desgtr Fail", 1, 0x20}, {"Recon Pod Fail", 4, 0x01},
};
constexpr failure medium[10] = {
    {"Gear Jammed", 4, 0x02},      {"Gun Fail", 3, 0x08},    {"Pylon Fail", 1, 0x01},
    {"ECM Fail", 1, 0x02},         {"Oxygen Fail", 1, 0x04}, {"Threat Warn Fail", 0, 0x04},
    {"Radar Fail", 2, 0x10},       {"Hud Fail", 3, 0x40},    {"Hud Flir Fail", 3, 0x02},
    {"Target Flir Fail", 3, 0x04},
};
constexpr failure severe[6] = {
    {nullptr, 0, 0x20},          {"Engine Fire", 0, 0x80}, {"Pressure Loss", 1, 0x10},
    {"Surface Damage", 1, 0x40}, {"Fuel Leak", 2, 0x40},   {"Electric Fail", 0, 0x02},
};

}  // namespace

void damage_flight_reset(int32_t seed) {
    failure_seed = static_cast<uint32_t>(seed);
    damage_friendly_fire = 0;
    damage_killer_object = 0;
    damage_radius_override = 0;
    damage_override = 0;
}

// Bits 16 to 30 of the new seed are returned, so a draw lies in 0..32767. The seed wraps modulo
// 2^32 as unsigned arithmetic.
int32_t damage_failure_random() {
    failure_seed = failure_seed * 1103515245u + 12345u;
    return static_cast<int32_t>((failure_seed >> 16) & 0x7fff);
}

void damage_player_hit() {
    drone* v = user_drone;
    if (player_invulnerable || !v || v->damage == v->previous_damage) return;
    // Previous_damage moves up only at the end, so a light hit that returns early leaves its
    // points in the next call's delta.
    int32_t delta = int32_t(v->damage) - v->previous_damage;
    // Light hits seldom break anything.
    if (delta < 4 && damage_failure_random() % 100 > 10) return;
    // Passes follow total damage, not this hit: at damage 45 there are four. The first goes ahead
    // unconditionally, later ones only when their draw is no more than delta.
    for (int32_t i = 0; i < v->damage / 10; i++) {
        int32_t draw = damage_failure_random() % 75;
        if (i > 0 && draw > delta) continue;
        // Four draws of 0..49 added to -100 give -100..96, bunched near the middle, so f runs from
        // -1.00 to 0.96 and extremes are rare.
        int32_t s = -100;
        for (int k = 0; k < 4; k++) s += damage_failure_random() % 50;
        damage_random_failure(s * 0.01, delta);
    }
    v->previous_damage = v->damage;
}

void damage_random_failure(double f, int32_t delta) {
    // A positive f moves the level from delta towards 75, a negative one towards 0. With delta 20,
    // f 0.5 gives 47, a medium failure, while f -0.5 gives 10, which is under 15 and breaks
    // nothing.
    double level = f >= 0 ? delta + f * (75 - delta) : delta - delta * std::fabs(f);
    int32_t l = static_cast<int32_t>(level);
    // From damage 60 on, two draws in ten force the severe tier, even where the level was too low
    // for a failure.
    if (user_drone && user_drone->damage >= 60 && damage_failure_random() % 10 > 7) l = 50;
    if (l < 15) return;
    const failure& which = l < 30   ? minor[damage_failure_random() % 8]
                           : l < 50 ? medium[damage_failure_random() % 10]
                                    : severe[damage_failure_random() % 6];
    uint8_t& flags = failure_flags[which.byte];
    // A failure already present is not drawn again, so the pass ends without a message.
    if (flags & which.bit) return;
    if (which.message) damage_calls.message(which.message, 3, 400);
    flags |= which.bit;
    // The byte has to be tested too, since a bit value repeats between bytes: 0x02 also stands for
    // failures in bytes 1, 3 and 4.
    if (which.byte == 0 && which.bit == FAIL_ELECTRIC)
        electric_fail_time[0] = electric_fail_time[1] = global_time;
}
