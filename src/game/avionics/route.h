// What the cockpit shows of a route's waypoint: its letter and the leg's speed. The waypoint
// record carries neither yet; the waypoint pool gives them.
#pragma once
#include <cstdint>

#include "game/drone/drone.h"

inline char route_letter(const waypoint*) {
    return ' ';
}
inline int32_t route_speed(const waypoint*) {
    return 0;
}
