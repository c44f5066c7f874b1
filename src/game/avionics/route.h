// What the cockpit shows of a route's waypoint: its letter (a blank for none) and the leg's
// speed.
#pragma once
#include <cstdint>

#include "game/drone/drone.h"

inline char route_letter(const waypoint* w) {
    return w->letter ? static_cast<char>(w->letter) : ' ';
}
inline int32_t route_speed(const waypoint* w) {
    return w->speed;
}
