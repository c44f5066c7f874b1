// Weak stand-ins for the neighbours the sound code reads; the modules that own them override
// every one of these when they are linked in.
#include "game/sound/neighbours.h"

#include "library/maths/maths.h"

#define VYR_STANDIN __attribute__((weak))

VYR_STANDIN int32_t global_time = 0;
VYR_STANDIN int32_t acceleration = 1;
VYR_STANDIN int32_t game_mode = 0;
VYR_STANDIN int32_t view_mode = 13;
VYR_STANDIN int32_t pilot_callsign = 12;

namespace {
int32_t standin_seed = 0;
}  // namespace

VYR_STANDIN int32_t view_get_mode() {
    return view_mode;
}

// Two steps of the library generator per draw; the second is left in lib_random_seed.
VYR_STANDIN int32_t game_random() {
    uint32_t before = static_cast<uint32_t>(standin_seed);
    lib_random_seed = before;
    uint32_t s1 = lib_random_step();
    uint32_t s2 = lib_random_step();
    standin_seed = static_cast<int32_t>((s1 & 0x7FFF0000u) | ((s2 >> 16) & 0x7FFFu));
    return static_cast<int32_t>(before);
}

VYR_STANDIN int32_t game_random_get_seed() {
    return standin_seed;
}

VYR_STANDIN void game_random_set_seed(int32_t seed) {
    standin_seed = seed;
}
