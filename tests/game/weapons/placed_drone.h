// A drone standing level at a place, facing +y, with its instance and its own handle.
#pragma once
#include <cstdint>

#include "game/drone/drone.h"
#include "library/maths/maths.h"

struct placed_drone {
    drone d{};
    placed_drone(int32_t object, int32_t cls, int32_t x = 0, int32_t y = 0, int32_t z = 0) {
        d.inst.object = object;
        d.inst.vp = &d.vp;
        d.inst.user_type = 1;
        d.inst.owner = &d;
        d.drone_class = cls;
        d.vp = {x, y, z, {}};
        matrix_identity(d.vp.m);
    }
    target_handle* handle() { return drone_own_target_handle(&d); }
};
