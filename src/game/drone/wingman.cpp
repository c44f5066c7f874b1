/*
 * Turns key codes into orders for the drones that follow the player's in its list, and passes
 * events between linked drones. An order is looked up in one table, applied by changing the
 * drone's flags, target and current waypoint, and then confirmed by sound and text. The waypoint
 * saved when a drone leaves its route is what a later resume goes back to. Links live in the
 * host's slots, while the awaited event is stored on the waiting drone.
 */
#include "game/drone/wingman.h"

#include "game/avionics/avionics.h"
#include "game/drone/drone.h"
#include "game/drone/human.h"
#include "game/drone/userdr.h"
#include "game/sound/sound.h"
#include "game/sound/speech.h"
#include "game/warmodel/war.h"
#include "library/3dvisual/mobobjs.h"
#include "library/debug/debug.h"
#include "library/system/key.h"

namespace {
constexpr const char* SOURCE = "\\source\\drone\\wingman";
enum order { HOME, FOLLOW, ATTACK, RESUME };

struct command {
    int32_t code;
    order what;
    bool group;
    int32_t sample;
    const char* text;
};
// Both key registration and lookup run over this table, so a new command needs just a row here,
// provided its code is unique.
const command COMMANDS[] = {
    {0x2002, HOME, false, 149, "WM: Going Home"},   {0x2003, FOLLOW, false, 147, "WM: Follow you"},
    {0x2004, ATTACK, false, 148, "WM: Attack Tgt"}, {0x2005, RESUME, false, 150, "WM: Resume Pth"},
    {0x4002, HOME, true, 153, "GRP:Going Home"},    {0x4003, FOLLOW, true, 151, "GRP:Follow you"},
    {0x4004, ATTACK, true, 152, "GRP:Attack Tgt"},  {0x4005, RESUME, true, 154, "GRP:Resume Path"},
};

void give(drone* d, order what) {
    switch (what) {
        case HOME: {
            // A repeated order must stop here: by now current_waypoint is the homeward one, and
            // saving it again would lose the route position to resume.
            if (d->flags & DF_GOING_HOME) return;
            war_clear_target(d);
            d->resume_waypoint = d->current_waypoint;
            waypoint* approach = waypoint_find_type(d->first_waypoint, WP_APPROACH);
            // Without an approach point the drone heads for the last waypoint, which is null on an
            // empty route.
            d->current_waypoint = approach ? approach : waypoint_last(d->first_waypoint);
            d->flags &= ~DF_FOLLOWING;
            d->flags |= DF_GOING_HOME;
            return;
        }
        case FOLLOW:
            war_clear_target(d);
            d->resume_waypoint = d->current_waypoint;
            d->flags |= DF_FOLLOWING;
            d->flags &= ~DF_GOING_HOME;
            return;
        case ATTACK:
            // With nothing designated the order is dropped and the drone keeps its present state.
            if (designated_target.kind == TARGET_NONE) return;
            war_clear_target(d);
            // The drone's own copy: a later designation of the player's leaves it alone.
            d->ordered_target = designated_target;
            d->current_target = &d->ordered_target;
            d->flags &= ~DF_GOING_HOME;
            return;
        case RESUME:
            // Nothing has been saved, or the saved waypoint was deleted, so the drone carries on
            // as before.
            if (!d->resume_waypoint) return;
            war_clear_target(d);
            d->flags &= ~(DF_FOLLOWING | DF_GOING_HOME);
            d->current_waypoint = d->resume_waypoint;
            return;
    }
}

}  // namespace

// A replaceable hook, called without a null test, so it must always hold a function.
void (*drone_disembark)(drone*, drone*) = human_vehicle_notify;

int32_t wingman_command(int32_t code) {
    const command* c = nullptr;
    for (const command& k : COMMANDS)
        if (k.code == code) c = &k;
    if (!c) {
        fatal_error("attempting to pass UNKNOWN message to wingman!", SOURCE, __LINE__);
        return 1;
    }
    if (user_drone) {
        // A single order reaches just the drone after the player's; a group order runs to the end
        // of the list. The confirmation below follows even when no drone acted.
        for (drone* d = user_drone->next; d; d = d->next) {
            give(d, c->what);
            if (!c->group) break;
        }
    }
    if (c->group) {
        speech_stack_push(c->sample);
        speech_stack_push(speech_callsign_sample());
    } else {
        sound_play_message(c->sample);
    }
    comms_add_message(c->text, 3, 1000);
    return 1;
}

void wingman_register_keys() {
    for (const command& c : COMMANDS) key_add_handler(c.code, wingman_command);
}

void drone_links_clear(drone* d) {
    for (drone*& s : d->notify_slots) s = nullptr;
    d->notify_event = NOTIFY_NONE;
}

// Takes the host's first free slot; when all are taken it returns 0 and changes nothing. A drone
// has one notify_event, so linking it to a second host changes what it awaits from the first too.
int32_t drone_link(drone* d, drone* host, int32_t event) {
    for (drone*& s : host->notify_slots) {
        if (s) continue;
        s = d;
        d->notify_event = event;
        return 1;
    }
    return 0;
}

// Frees the first matching slot only, so a drone linked twice needs two calls. Its notify_event
// stays set.
int32_t drone_unlink(drone* d, drone* host) {
    for (drone*& s : host->notify_slots) {
        if (s != d) continue;
        s = nullptr;
        return 1;
    }
    return 0;
}

void drone_notify_links(drone* host, int32_t event) {
    if (!host) return;
    // The event must match exactly: a drone waiting for NOTIFY_LANDED is not called for
    // NOTIFY_DOORS_AND_LANDED.
    for (drone* l : host->notify_slots)
        if (l && l->notify_event == event) drone_handle_notify(l, host, event);
}

void drone_handle_notify(drone* l, drone* host, int32_t event) {
    if (event != NOTIFY_LANDED && event != NOTIFY_DOORS_AND_LANDED) return;
    if (l->drone_class != CLASS_HUMAN) return;
    drone_disembark(l, host);
    // The linked drone stands for its group, so its human members are sent out after it.
    for (drone* m = l->members; m; m = m->next)
        if (m->drone_class == CLASS_HUMAN) drone_disembark(m, host);
}
