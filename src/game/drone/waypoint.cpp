/*
 * Keeps the routes that drones fly: doubly linked lists of waypoints whose nodes come from one
 * fixed pool. Adding, inserting and deleting link the nodes, keep the owner's waypoint count and
 * its pointers into the route in step, and then reletter. One selection is shared by the editing
 * calls, and lettering and letter lookup work on the route that holds it. Leg distances and times
 * are derived values, refreshed by the recalc functions and not by the setters. After moving a
 * waypoint or changing its speed, run a recalc before reading them.
 */
#include "game/drone/waypoint.h"

#include <cstdlib>
#include <cstring>

#include "game/drone/drone.h"
#include "game/models/models.h"
#include "library/3dvisual/terrain.h"
#include "library/debug/debug.h"
#include "library/graphics/view2d.h"
#include "library/maths/maths.h"

waypoint waypoint_pool[WAYPOINT_POOL_SIZE];
// Runs parallel to waypoint_pool: 1 marks a taken slot and 0 a free one. waypoint_pool_used sums
// the entries, so no other value may be stored here.
int32_t waypoint_in_use[WAYPOINT_POOL_SIZE];
waypoint* selected_waypoint = nullptr;

// Indexed by type code, so the order must match waypoint_type_code: entry 16, "Cap End", belongs
// to WP_CAP_END.
const char* const waypoint_type_names[WAYPOINT_TYPES] = {"Not Used",
                                                         "Departure",
                                                         "Turning",
                                                         "Cap Start",
                                                         "Target",
                                                         "Unknown Waypoint",
                                                         "Recon",
                                                         "Landing",
                                                         "Approach",
                                                         "Initial Point",
                                                         "Human turn / easy",
                                                         "Human defend",
                                                         "Human attack",
                                                         "Human ambush",
                                                         "Human boarding",
                                                         "Deploy",
                                                         "Cap End",
                                                         "Mine Lay"};

const char* const target_class_names[TARGET_CLASSES] = {"Undefined",
                                                        "Aircraft_helicopter",
                                                        "AAA_SAM_APC",
                                                        "People",
                                                        "Bombers",
                                                        "Tanks",
                                                        "Artillery",
                                                        "Radar",
                                                        "HAS",
                                                        "HQ_Bunkers",
                                                        "Fuel_AmmoDumps",
                                                        "Trucks_Trains_TransportAircraft",
                                                        "Bridges",
                                                        "GovernmentBuildings",
                                                        "Barracks",
                                                        "IndustrialBuildings",
                                                        "Housing"};

namespace {
constexpr const char* SOURCE = "\\source\\drone\\waypoint";

enum letter_kind { LETTER_NAV, LETTER_TARGET, LETTER_NONE };

// Chooses the letter series for a type code. Codes outside 0 to 17 get no letter, and neither do
// 5, 9 and 16; type 0 still counts as a navigation point.
letter_kind kind_of(int32_t type) {
    switch (type) {
        case 4:
        case 6:
        case 11:
        case 12:
        case 17:
            return LETTER_TARGET;
        case 5:
        case 9:
        case 16:
            return LETTER_NONE;
        default:
            return type >= 0 && type < WAYPOINT_TYPES ? LETTER_NAV : LETTER_NONE;
    }
}

// Takes the lowest free slot and clears it, so a new waypoint starts unlinked, at position 0 and
// without a letter. The caller has to link it and fill in its owner.
waypoint* alloc() {
    for (int i = 0; i < WAYPOINT_POOL_SIZE; i++) {
        if (waypoint_in_use[i]) continue;
        waypoint_in_use[i] = 1;
        waypoint* w = &waypoint_pool[i];
        *w = {};
        return w;
    }
    fatal_error("Allocate Waypoints - too many waypoints used", SOURCE, __LINE__);
    return nullptr;
}

// The slot number comes from pointer subtraction, so w must point into waypoint_pool. The contents
// stay until alloc hands the slot out again, so pointers to w must be dropped by then.
void release(waypoint* w) {
    waypoint_in_use[w - waypoint_pool] = 0;
}

// The fresh fields every new waypoint starts with.
void start_fields(waypoint* w, drone* d, int32_t type, const waypoint* copy_speed_of) {
    // This also counts the waypoint on its owner, so it must run exactly once for each one linked
    // in; waypoint_delete takes the count back. The -1 times mean "not known" until a recalc.
    w->owner = d;
    w->type = type;
    w->arrival_time = -1;
    w->leg_time = -1;
    w->speed = copy_speed_of ? copy_speed_of->speed : 0;
    d->waypoint_count++;
}

// Lifts a height to the terrain where it would lie below it: with ground at 500, z 300 becomes 500
// and z 800 stays.
int32_t raised(int32_t x, int32_t y, int32_t z) {
    int32_t ground = terrain_height(x, y);
    return z < ground ? ground : z;
}

// Walks one route from its start, since each arrival time builds on the one before. A waypoint's
// leg is the stretch that leads to it, flown at its own speed.
void recalc_route(drone* d) {
    waypoint* prev = nullptr;
    for (waypoint* w = d->first_waypoint; w; prev = w, w = w->next) {
        // No leg leads to the first waypoint, so it is the zero point of the route's clock,
        // whatever its speed.
        if (!prev) {
            w->leg_distance = 0;
            w->arrival_time = 0;
            w->leg_time = 0;
            continue;
        }
        w->leg_distance = vector_length(prev->x - w->x, prev->y - w->y, prev->height - w->height);
        // Guards the division below. The -1 arrival also carries on to all later waypoints, even
        // those whose own leg time can be worked out.
        if (w->speed <= 0) {
            w->leg_time = -1;
            w->arrival_time = -1;
            continue;
        }
        // The division comes before the scaling: distance 6000 at speed 30 gives 200, times 200 is
        // 40000. A previous arrival of 1000 then makes this one 41000.
        w->leg_time = w->leg_distance / w->speed * 200;
        // Once a leg has no time, nothing after it is ever reached.
        w->arrival_time = prev->arrival_time < 0 ? -1 : prev->arrival_time + w->leg_time;
    }
}
}  // namespace

// Appends to the end of the route. The first waypoint becomes a departure and the drone's current
// one; later ones are turning points that take over the speed of the waypoint before them.
waypoint* waypoint_add(drone* d) {
    if (!d || d->waypoint_count >= WAYPOINT_ROUTE_MAX) return nullptr;
    waypoint* w = alloc();
    if (!w) return nullptr;
    waypoint* last = waypoint_last(d->first_waypoint);
    if (!last) {
        d->first_waypoint = d->current_waypoint = w;
        start_fields(w, d, WP_DEPARTURE, nullptr);
    } else {
        last->next = w;
        w->prev = last;
        start_fields(w, d, WP_TURNING, last);
    }
    // An existing selection is left alone; only when there is none does the new waypoint take it.
    if (!selected_waypoint) {
        selected_waypoint = w;
        drone_select(d);
    }
    waypoint_reletter();
    return w;
}

// Puts a turning point behind "at" with the same speed, and changes nothing when "at" has no owner
// or the route is full.
waypoint* waypoint_insert_after(waypoint* at) {
    if (!at || !at->owner || at->owner->waypoint_count >= WAYPOINT_ROUTE_MAX) return nullptr;
    waypoint* w = alloc();
    if (!w) return nullptr;
    w->prev = at;
    w->next = at->next;
    // The old successor must be relinked while at->next still points to it, before the next
    // statement overwrites that link.
    if (at->next) at->next->prev = w;
    at->next = w;
    start_fields(w, at->owner, WP_TURNING, at);
    waypoint_reletter();
    waypoint_recalc_all();
    return w;
}

// Unlinks w and repairs the pointers its drone holds before the slot is freed, as a pointer left
// behind would later lead to whichever waypoint reuses the slot.
void waypoint_delete(waypoint* w) {
    if (!w) return;
    drone* d = w->owner;
    if (w->prev) w->prev->next = w->next;
    if (w->next) w->next->prev = w->prev;
    if (d) {
        if (d->first_waypoint == w) d->first_waypoint = w->next;
        if (d->current_waypoint == w) d->current_waypoint = w->next;
        // With the resume point gone this becomes null, which makes a later resume order in
        // wingman.cpp do nothing.
        if (d->resume_waypoint == w) d->resume_waypoint = nullptr;
        d->waypoint_count--;
    }
    // The selection moves to the following waypoint, or to the previous one at the route's end,
    // and becomes null when the route is now empty. This happens even if another waypoint was
    // selected.
    selected_waypoint = w->next ? w->next : w->prev;
    if (selected_waypoint) drone_select(selected_waypoint->owner);
    release(w);
    waypoint_reletter();
}

// Null clears the selection. Otherwise the waypoint's drone is selected as well, and its route
// gets its letters.
void waypoint_select(waypoint* w) {
    selected_waypoint = w;
    if (w) drone_select(w->owner);
    waypoint_reletter();
}

waypoint* waypoint_selected() {
    return selected_waypoint;
}

// Counts from 0 at the route's start. With nothing selected the planner's drone supplies the
// route; an index past the end leaves the selection as it is.
void waypoint_select_index(int32_t n) {
    drone* d = selected_waypoint ? selected_waypoint->owner : planner_drone;
    if (!d || n < 0) return;
    waypoint* w = d->first_waypoint;
    for (int32_t i = 0; w && i < n; i++) w = w->next;
    if (w) waypoint_select(w);
}

waypoint* waypoint_find_letter(uint8_t letter) {
    if (!selected_waypoint) return nullptr;
    for (waypoint* w = waypoint_first(selected_waypoint); w; w = w->next)
        if (w->letter == letter) return w;
    return nullptr;
}

// Finds the waypoint drawn at a screen position. The planner's own drone is searched first, so its
// waypoints win where routes overlap.
waypoint* waypoint_pick(int32_t sx, int32_t sy) {
    auto near = [&](const waypoint* w) {
        view2d_point p = view2d_transform(w->x, w->y);
        int32_t px, py;
        view2d_window_to_screen(p.x, p.y, &px, &py);
        // The hit area is a square, exclusive at 12: an offset of 11 on both axes hits, 12 on
        // either misses.
        return std::abs(px - sx) < 12 && std::abs(py - sy) < 12;
    };
    if (planner_drone)
        for (waypoint* w = planner_drone->first_waypoint; w; w = w->next)
            if (near(w)) return w;
    if (!planner_task) return nullptr;
    for (drone* d = planner_task->first; d; d = d->next) {
        if (d == planner_drone) continue;
        for (waypoint* w = d->first_waypoint; w; w = w->next) {
            if (!near(w)) continue;
            // A hit on another drone of the task selects that drone too; selected_waypoint is not
            // set here.
            drone_select(d);
            return w;
        }
    }
    return nullptr;
}

// The search starts with w itself, so pass the next waypoint to look for a further match.
waypoint* waypoint_find_type(waypoint* w, int32_t type) {
    for (; w; w = w->next)
        if (w->type == type) return w;
    return nullptr;
}

// Measures in the horizontal plane from the flight model's viewpoint, over w and those after it.
// The range is exclusive: offsets 3000 and 4000 give 5000, found with range 5001 but not with
// 5000. Without a match, *distance stays untouched.
waypoint* waypoint_find_nearest_of_type(waypoint* w, int32_t type, int32_t range,
                                        int32_t* distance) {
    if (!flight_model.vp) return nullptr;
    waypoint* best = nullptr;
    int64_t best_d = range;
    for (; w; w = w->next) {
        if (w->type != type) continue;
        // Widened before subtracting because squares soon outgrow 32 bits: an offset of 100000
        // already gives 10000000000.
        int64_t dx = w->x - static_cast<int64_t>(flight_model.vp->x);
        int64_t dy = w->y - static_cast<int64_t>(flight_model.vp->y);
        int64_t d = isqrt64(static_cast<uint64_t>(dx * dx + dy * dy));
        // Equal distances are skipped too, so the earlier waypoint on the route wins a tie.
        if (d >= best_d) continue;
        best_d = d;
        best = w;
    }
    if (best && distance) *distance = static_cast<int32_t>(best_d);
    return best;
}

int32_t waypoint_recalc_all() {
    for (task* t = task_list; t; t = t->next)
        for (drone* d = t->first; d; d = d->next) recalc_route(d);
    return 1;
}

int32_t waypoint_recalc_selected() {
    if (!selected_waypoint || !selected_waypoint->owner) return 0;
    recalc_route(selected_waypoint->owner);
    return 1;
}

// Letters the whole selected route from its start with two separate counters, so adding a target
// does not shift the navigation letters.
void waypoint_reletter() {
    if (!selected_waypoint) return;
    int nav = 0, target = 0;
    for (waypoint* w = waypoint_first(selected_waypoint); w; w = w->next) {
        switch (kind_of(w->type)) {
            case LETTER_NAV:
                // The first 19 run from A to S, then a follows. A full route of 39 navigation
                // points ends at t, so these letters stay clear of the X and x series used for
                // targets.
                w->letter = static_cast<uint8_t>(nav < 19 ? 'A' + nav : 'a' + (nav - 19));
                nav++;
                break;
            case LETTER_TARGET:
                w->letter = static_cast<uint8_t>(target < 3 ? 'X' + target : 'x' + (target - 3));
                target++;
                break;
            case LETTER_NONE:
                break;
        }
    }
}

int32_t waypoint_pool_used() {
    int32_t n = 0;
    for (int32_t used : waypoint_in_use) n += used;
    return n;
}

// The plain getters and the setters dereference w unchecked, so it must not be null here.
int32_t waypoint_type(const waypoint* w) {
    return w->type;
}
int32_t waypoint_x(const waypoint* w) {
    return w->x;
}
int32_t waypoint_y(const waypoint* w) {
    return w->y;
}
int32_t waypoint_z(const waypoint* w) {
    return w->height;
}
int32_t waypoint_speed(const waypoint* w) {
    return w->speed;
}
int32_t waypoint_wait(const waypoint* w) {
    return w->wait;
}
int32_t waypoint_target_radius(const waypoint* w) {
    return w->target_radius;
}
const int32_t* waypoint_target_classes(const waypoint* w) {
    return w->target_classes;
}
// The link walkers take null and return null, so an empty route needs no test first; waypoint_add
// relies on that with waypoint_last.
waypoint* waypoint_next(waypoint* w) {
    return w ? w->next : nullptr;
}
waypoint* waypoint_prev(waypoint* w) {
    return w ? w->prev : nullptr;
}
waypoint* waypoint_first(waypoint* w) {
    while (w && w->prev) w = w->prev;
    return w;
}
waypoint* waypoint_last(waypoint* w) {
    while (w && w->next) w = w->next;
    return w;
}

// The letter depends on the type but is not updated here; waypoint_reletter does that.
void waypoint_set_type(waypoint* w, int32_t type) {
    w->type = type;
}
void waypoint_set_position(waypoint* w, int32_t x, int32_t y, int32_t z) {
    w->x = x;
    w->y = y;
    w->height = raised(x, y, z);
}
// Only this coordinate changes. waypoint_set_altitude looks up the terrain at the stored x and y,
// so set both before the altitude.
void waypoint_set_x(waypoint* w, int32_t x) {
    w->x = x;
}
void waypoint_set_y(waypoint* w, int32_t y) {
    w->y = y;
}
void waypoint_set_altitude(waypoint* w, int32_t z) {
    w->height = raised(w->x, w->y, z);
}
void waypoint_set_speed(waypoint* w, int32_t speed) {
    w->speed = speed;
}
void waypoint_set_target_value(waypoint* w, int32_t n, int32_t value) {
    // Indexes outside the eight class slots are ignored.
    if (n >= 0 && n < 8) w->target_classes[n] = value;
}
void waypoint_set_target_radius(waypoint* w, int32_t radius) {
    w->target_radius = radius;
}
