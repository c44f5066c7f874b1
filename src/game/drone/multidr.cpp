// Single play only until linked play is built: there are no remote players' drones.
#include "game/drone/drone.h"

const char* multidr_player_name(const drone*) {
    return nullptr;
}
void multidr_remote_kill(drone*) {}
void multidr_send_weapon(weapon_round*) {}
void multidr_send_flare() {}
void multidr_send_chaff() {}
void multidr_update() {}
