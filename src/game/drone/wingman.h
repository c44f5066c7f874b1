// Wingman orders from the player's keys, and the notify links by which drones wait for
// events of other drones.
#pragma once
#include <cstdint>

struct drone;

enum notify_event : int32_t {
    NOTIFY_NONE = 0,
    NOTIFY_DOOR_OPEN = 1,
    NOTIFY_DOOR_CLOSED = 2,
    NOTIFY_LANDED = 3,
    NOTIFY_TAKEOFF = 4,
    NOTIFY_ATTACKED = 5,
    NOTIFY_DEAD = 6,
    NOTIFY_DOORS_AND_LANDED = 7,
};

void wingman_register_keys();
int32_t wingman_command(int32_t code);
void drone_links_clear(drone* d);
int32_t drone_link(drone* d, drone* host, int32_t event);
int32_t drone_unlink(drone* d, drone* host);
void drone_notify_links(drone* host, int32_t event);
void drone_handle_notify(drone* l, drone* host, int32_t event);
// The disembark of a soldier group from its transport (the infantry's).
extern void (*drone_disembark)(drone* soldier, drone* host);
