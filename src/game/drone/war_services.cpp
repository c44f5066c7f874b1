// What the drones' flight asks of the war model, until the war model is linked in: no attack
// timing, no weapons to choose, and a fixed sequence of numbers. Weak, so that the war model's
// own definitions take their place.
#include <cstdint>

struct drone;

__attribute__((weak)) int32_t war_rand() {
    static uint32_t seed = 1;
    uint32_t old = seed;
    seed = seed * 1103515245u + 12345u;
    return static_cast<int32_t>(old >> 1);
}
__attribute__((weak)) void war_update_air_attack_state(drone*) {}
__attribute__((weak)) int32_t drone_choose_weapon(drone*) {
    return 0;
}
__attribute__((weak)) void war_pick_target_at_waypoint(drone*) {}
struct target_handle;
__attribute__((weak)) target_handle* war_find_air_target(const int32_t*, int32_t, int32_t,
                                                         int32_t) {
    return nullptr;
}
__attribute__((weak)) target_handle* war_find_ground_target(const int32_t*, int32_t, int32_t,
                                                            int32_t) {
    return nullptr;
}
__attribute__((weak)) void drone_warn_threats(drone*, target_handle*) {}
__attribute__((weak)) void drone_fired_upon(drone*, target_handle*) {}
