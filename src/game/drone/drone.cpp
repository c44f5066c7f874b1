/*
 * Keeps the tasks, the drones in them and the members that follow a leading drone, all as doubly
 * linked lists of which the drones live in a fixed pool. A new drone is cleared, numbered, linked
 * and given a placeholder object; setting its type or formation then swaps in the real object,
 * class, weapons and members. Deletion runs down the same tree, from task to drone to members, and
 * moves or clears the global pointers to the planner's, viewed and debug drones on the way, so
 * those must be dealt with before a slot returns to the pool. The sub-object list is one buffer
 * shared by all drones. The rest steps the view keys through the drones and sets flags, attention
 * ranges and cargo links.
 */
#include "game/drone/drone.h"

#include <cstring>

#include "game/avionics/views.h"
#include "game/core/forces.h"
#include "game/core/state.h"
#include "game/drone/ship.h"
#include "game/drone/userdr.h"
#include "game/models/models.h"
#include "game/netplay/netplay.h"
#include "game/radar/radar.h"
#include "game/warmodel/war.h"
#include "game/weapons/winfo.h"
#include "library/3dvisual/mobobjs.h"
#include "library/3dvisual/objects3d.h"
#include "library/debug/debug.h"
#include "library/maths/maths.h"
#include "library/system/memory.h"

// drone_free finds a slot's index by subtracting this array's address, so a drone must come from
// here and must not be copied elsewhere and freed.
drone drone_pool[DRONE_POOL_SIZE];
// Holds 0 or 1 and nothing else, because drone_pool_used adds the entries up.
int32_t drone_in_use[DRONE_POOL_SIZE];
task* task_list = nullptr;
// The highest task number plus one, which exceeds the number of tasks once there are gaps.
int32_t task_count = 0;
task* user_task = nullptr;
task* planner_task = nullptr;
drone* planner_drone = nullptr;
drone* debug_drone = nullptr;
// The leader whose members view_step_forward last went into; stepping back leaves it alone.
drone* viewed_leader = nullptr;
// Working list handed to drone_make_instance. It keeps its contents from one call to the next;
// drone_init zeroes it.
int32_t drone_sub_objects[20];
int32_t people_picked_up = 0;
int32_t people_set_down = 0;

const char* const task_type_names[TASK_TYPES + 1] = {"Unknown",
                                                     "Battlefield Air Interdiction",
                                                     "Strategic Interdiction",
                                                     "Counter Air Operations",
                                                     "Defence Suppression",
                                                     "Strike Operations",
                                                     "Offensive Sweep",
                                                     "Escort Cover",
                                                     "Tank Formation",
                                                     "Ground Vehicle",
                                                     "Artillery - Fixed Point",
                                                     "Artillery - Recon",
                                                     "Move/Fire",
                                                     "Bombing - Strategic",
                                                     "Bombing - Tactical",
                                                     "Combat Air Patrol",
                                                     "Artillery - Line of Sight",
                                                     "Boat Squadron",
                                                     "Bombing - Laser guided",
                                                     "Artillery - Air Defence",
                                                     "Fortifications",
                                                     "Ground Vehicle - Looping",
                                                     "Evacuation - Air Defence",
                                                     "The End (Shouldn't see this)"};

const char* const notify_event_names[9] = {
    "No Notify",     "Notify Door open",        "Notify Door closed",
    "Notify Landed", "Notify Takeoff",          "Notify Attacked",
    "Notify Dead",   "Notify Doors and landed", "Notify MAX"};
const char* const cargo_names[7] = {"cargo_none",
                                    "cargo_human_group_1",
                                    "cargo_human_group_2",
                                    "cargo_human_group_3",
                                    "cargo_human_group_4",
                                    "cargo_machine_gun",
                                    "cargo_max"};

namespace {
constexpr const char* SOURCE = "\\source\\drone\\drone";
// What a new drone is until drone_set_object_type gives it a real type.
constexpr int32_t PLACEHOLDER_OBJECT = 34;
// Each value is 256 times the number in its name: 21120 * 256 = 5406720.
constexpr int32_t R21120 = 5406720, R36960 = 9461760, R52800 = 13516800;
// Indexed by task type, so the order must follow task_type_names. Types 6 and 15 get the widest
// range; a 0 gives the drones of that type no attention range at all.
const int32_t ATTENTION[TASK_TYPES] = {
    0,      R21120, R21120, R36960, R21120, R21120, R52800, R21120, R21120, R21120, 0, 0,
    R21120, R21120, R21120, R52800, 0,      R21120, R21120, R36960, 0,      R21120, 0};

// Keeps task_delete_all from being registered again with each new task.
bool exit_registered = false;

// The variable sub-object sets by object type: the full set shown on the ground and, for the
// types that switch, the reduced one shown in the air. -1 leaves an entry as it is.
struct sub_set {
    // Two types may share one row; a row for a single type names it twice.
    int32_t types[2];
    // Goes into drone_sub_objects from entry 0 on.
    int32_t full[5];
    // Length of both sets, so a reduced set has to be as long as its full one.
    int32_t count;
    // Makes drone_set_object_type raise DF_FULL_SET. Without it drone_sub_object_lod neither
    // reduces the set in the air nor restores it on the ground.
    bool full_bit;
    bool reduced;  // has a reduced set
    // A 0 here is written like any other value, unlike -1: type 1145 in the air gets 0 in entry 0
    // and 1152 in entry 1.
    int32_t air[5];
};
// In the row for type 607 the -1 keeps entry 1 while entries 0 and 2 become 614 and 620. A type
// must appear in one row at most, since the search stops at the first match.
const sub_set SUB_SETS[] = {
    {{99, 99}, {862}, 1, false, false, {}},
    {{222, 222}, {859}, 1, true, false, {}},
    {{228, 228}, {1192, 1195, 1194}, 3, true, true, {0, 0, 0}},
    {{231, 231}, {1215}, 1, true, true, {1209}},
    {{234, 234}, {1199, 1197, 1198}, 3, true, true, {0, 0, 0}},
    {{237, 237}, {858}, 1, true, true, {0}},
    {{607, 607}, {614, -1, 620}, 3, false, false, {}},
    {{852, 966}, {981}, 1, false, false, {}},
    {{916, 919}, {707, 979}, 2, false, false, {}},
    {{917, 920}, {869, 870}, 2, false, false, {}},
    {{918, 921}, {787}, 1, false, false, {}},
    {{932, 932}, {964, 958}, 2, true, true, {947, 944}},
    {{987, 987}, {929, 979}, 2, false, false, {}},
    {{988, 988}, {974}, 1, false, false, {}},
    {{989, 989}, {971}, 1, false, false, {}},
    {{990, 990}, {859}, 1, true, true, {1009}},
    {{1038, 1038}, {1044, 1042, 1043}, 3, true, true, {0, 0, 0}},
    {{1056, 1056}, {1061, 1063, 1064, 1062, 1065}, 5, true, true, {0, 0, 0, 0, 0}},
    {{1066, 1066}, {1069, 1068, 1072}, 3, true, true, {0, 0, 0}},
    {{1085, 1085}, {1042, 1044, 1043}, 3, true, true, {0, 0, 0}},
    {{1145, 1145}, {1156, 1153}, 2, true, true, {0, 1152}},
};

// Null for a type without variable sub-objects; callers must test for it.
const sub_set* sub_set_of(int32_t type) {
    for (const sub_set& s : SUB_SETS)
        if (s.types[0] == type || s.types[1] == type) return &s;
    return nullptr;
}

// Entries from `count` on, and those whose value is negative, keep what the shared list held
// before.
void write_set(const int32_t* values, int32_t count) {
    for (int32_t i = 0; i < count; i++)
        if (values[i] >= 0) drone_sub_objects[i] = values[i];
}

bool is_human_type(int32_t type) {
    return type == 640 || type == 743 || (type >= 916 && type <= 921) || type == 984 ||
           (type >= 987 && type <= 989);
}

// A drone without a task is marked as side 0. The type is read from the instance, so the instance
// has to be made first.
void side_markings(drone* d) {
    int32_t side = d->home_task ? d->home_task->side : 0;
    if (drone_type_side_flag(d->inst.object, side))
        d->inst.flags |= INST_ALT_MARKINGS;
    else
        d->inst.flags &= static_cast<uint8_t>(~INST_ALT_MARKINGS);
}

// Frees the drone's instance tree; instances of other drones hung into it (aircraft parked on
// a carrier's deck) belong to those drones and are only let go.
void free_instance(drone* d) {
    human_put_back_weapon(d);
    object_instance& inst = d->inst;
    // User type 1 is what drone_make_instance puts on a drone's own instance. Emptying the slot
    // keeps inst3d_free from reaching a drone that lives on. Just the top level of the tree is
    // searched.
    for (int32_t i = 0; i < inst.sub_count; i++)
        if (inst.subs && inst.subs[i] && inst.subs[i]->user_type == 1) inst.subs[i] = nullptr;
    inst3d_free(&inst);
    // Leaves the instance empty, so a second call for the same drone has no sub-objects to walk.
    inst.subs = nullptr;
    inst.sub_count = 0;
}

// Gives back one member with all it holds. The links of its neighbours are not mended, so this
// suits delete_members, which drops the whole list, and not the removal of a single member.
void unlink_member(drone* m) {
    // A dead member is passed over, and the count is kept from going below zero.
    if (!m->dead && m->home_task && m->home_task->live > 0) m->home_task->live--;
    if (m->inst.tile_slot) mobobj_unlink(&m->inst);
    free_instance(m);
    if (m->body) {
        mem_free(m->body, SOURCE, __LINE__);
        m->body = nullptr;
    }
    drone_free(m);
}

void delete_members(drone* d) {
    drone* m = d->members;
    while (m) {
        // Read before the member is freed, as its slot is then open to reuse.
        drone* next = m->next;
        unlink_member(m);
        m = next;
    }
    d->members = nullptr;
}

// The start shared by leaders and members. It relies on drone_alloc having zeroed the drone and
// sets just the fields whose start is not zero.
void drone_init(drone* d, task* t) {
    d->home_task = t;
    d->task_number = t ? t->number : 0;
    // -1 means no player. Left at 0, the drone would pass for a player's jet in
    // drone_is_player_jet under lock step.
    d->controlling_player = -1;
    d->drone_class = CLASS_FIXED_WING;
    // Keeps the sub-objects of the last drone handled out of the placeholder.
    memset(drone_sub_objects, 0, sizeof drone_sub_objects);
    drone_make_instance(d, PLACEHOLDER_OBJECT, drone_sub_objects, 20);
    d->inst.flags &= static_cast<uint8_t>(~INST_HIDDEN);
    // Members count here too, whereas drone_count goes up in drone_new alone.
    if (t) t->live++;
    d->carrier = d->carrier_slot = 255;
    d->flags |= DF_ADVANCING;
    drone_weapons_init(d);
    // Reads the task type and side through home_task, so it must follow that assignment.
    drone_set_attention(d);
}

// Walks the drones of the view keys' order: a drone, its members, then the next drone, then
// the next task's first.
drone* view_step_forward(drone* d) {
    if (d->members) {
        viewed_leader = d;
        return d->members;
    }
    if (d->next) return d->next;
    // The last member of a group goes on to the drone after its leader; if the leader is last in
    // the task, the walk falls through to the next task.
    if (d->leader && d->leader->next) return d->leader->next;
    task* t = d->home_task ? d->home_task->next : nullptr;
    if (!t) t = task_list;
    // Passes over tasks without drones, wrapping at the end of the list, and gives up after one
    // lap. With a single task it comes back to that task's first drone.
    for (task* start = t; t;) {
        if (t->first) return t->first;
        t = t->next ? t->next : task_list;
        if (t == start) break;
    }
    return nullptr;
}

drone* last_in_list(drone* d) {
    while (d && d->next) d = d->next;
    return d;
}

// The reverse of view_step_forward: the step back from a drone lands on the last member of the
// drone before it, and the first member steps back to its leader.
drone* view_step_back(drone* d) {
    if (d->prev) {
        drone* p = d->prev;
        return p->members ? last_in_list(p->members) : p;
    }
    if (d->leader) return d->leader;
    task* t = d->home_task ? d->home_task->prev : nullptr;
    if (!t) t = task_last();
    for (task* start = t; t;) {
        if (drone* last = last_in_list(t->first))
            return last->members ? last_in_list(last->members) : last;
        t = t->prev ? t->prev : task_last();
        if (t == start) break;
    }
    return nullptr;
}

bool view_candidate(const drone* d) {
    if (d->drone_class == CLASS_VEHICLE || d->drone_class == CLASS_STATIC ||
        d->drone_class == CLASS_TRAIN)
        return false;
    if (d->inst.flags & INST_HIDDEN) return false;
    // Drones whose start time is still to come are passed over.
    return global_time >= d->start_time;
}

// `step` sets the direction. When no candidate turns up, the view stays as it was; the result is 1
// either way.
int32_t view_walk(drone* (*step)(drone*)) {
    drone* start = viewed_drone;
    // With nothing viewed yet, the walk begins at the user's drone itself, not one step past it.
    drone* d = start ? step(start) : user_drone;
    // One lap at most: the pool bounds the drones the walk can meet.
    for (int32_t n = 0; d && n <= DRONE_POOL_SIZE; n++) {
        if (view_candidate(d)) {
            // The debug watch follows the view just to drones that have a route.
            if (d->first_waypoint && d->current_waypoint) debug_drone = d;
            viewed_drone = d;
            view_set_drone_object(&d->inst);
            view_select_drone_camera();
            return 1;
        }
        // Tested after the candidate check, so a lone candidate is selected again after a full
        // lap.
        if (d == start) break;
        d = step(d);
    }
    return 1;
}
}  // namespace

// Replaces whatever instance the drone had. Position and matrix survive, since they live in the
// drone's own `vp`.
void drone_make_instance(drone* d, int32_t object, const int32_t* list, int32_t count) {
    if (d->inst.tile_slot) mobobj_index_dirty();  // its radius may change
    free_instance(d);
    if (objects3d_get(object)) {
        inst3d_create(object, &d->inst, &d->vp, list, count);
    } else {
        // Tests run without an object file: the bare instance still names its type.
        d->inst.object = object;
        d->inst.vp = &d->vp;
    }
    // Set after creation in both branches: free_instance knows drones' instances by this mark, and
    // the owner leads from an instance back to its drone.
    d->inst.user_type = 1;
    d->inst.owner = d;
}

// Tasks.

task* task_new() {
    if (!exit_registered) {
        exit_add_handler(task_delete_all);
        exit_registered = true;
    }
    task* t = static_cast<task*>(mem_alloc(sizeof(task), SOURCE, __LINE__));
    *t = {};
    // One more than the highest number in use, so numbers never repeat after a deletion.
    int32_t highest = -1;
    for (task* o = task_list; o; o = o->next)
        if (o->number > highest) highest = o->number;
    t->number = highest + 1;
    task* last = task_last();
    if (last) {
        last->next = t;
        t->prev = last;
    } else {
        task_list = t;
    }
    // The new number is the highest, so no second search is needed.
    task_count = t->number + 1;
    return t;
}

// Each drone_delete moves `first` on to the next drone, which is what ends the loop. The task must
// still be linked and whole while its drones go, because they update its counts.
void task_delete(task* t) {
    if (!t) return;
    if (user_task == t) user_task = nullptr;
    while (t->first) drone_delete(t->first);
    // Has to follow the deletion of the drones: drone_delete may point planner_task at this very
    // task when it picks a neighbour for the planner.
    if (planner_task == t) planner_task = t->next ? t->next : t->prev;
    if (t->prev) t->prev->next = t->next;
    if (t->next) t->next->prev = t->prev;
    if (task_list == t) task_list = t->next;
    mem_free(t, SOURCE, __LINE__);
    // Searched anew, as the highest may have gone. With tasks 0, 1 and 4 the count is 5; deleting
    // 4 makes it 2, while deleting 1 leaves it at 5.
    int32_t highest = -1;
    for (task* o = task_list; o; o = o->next)
        if (o->number > highest) highest = o->number;
    task_count = highest + 1;
}

// Also runs as an exit handler, registered by the first task_new.
void task_delete_all() {
    while (task_list) task_delete(task_list);
    planner_drone = nullptr;
    debug_drone = nullptr;
    viewed_drone = viewed_leader = nullptr;
}

// Drones take their side bits and attention range from the task when they are made, so the side
// belongs before the drones.
void task_set_side(task* t, int32_t side) {
    if (t) t->side = side;
}
void task_set_type(task* t, int32_t type) {
    if (!t) return;
    t->type = type;
    // The attention range depends on the task type and has to be worked out again.
    for (drone* d = t->first; d; d = d->next) drone_set_attention(d);
}
void task_set_battle_cell(task* t, int32_t cell) {
    if (t) t->battle_cell = cell;
}
void task_set_user(task* t) {
    user_task = t;
}
void task_set_planner_current(task* t) {
    planner_task = t;
}
task* task_first() {
    return task_list;
}
task* task_next(task* t) {
    return t ? t->next : nullptr;
}
task* task_prev(task* t) {
    return t ? t->prev : nullptr;
}
task* task_last() {
    task* t = task_list;
    while (t && t->next) t = t->next;
    return t;
}
drone* task_first_drone(task* t) {
    return t ? t->first : nullptr;
}
task* task_user() {
    return user_task;
}
// One step past the user's task is enough, as there is at most one; the result may be null.
task* task_first_not_user() {
    task* t = task_list;
    if (t && t == user_task) t = t->next;
    return t;
}
task* task_next_not_user(task* t) {
    t = t ? t->next : nullptr;
    if (t && t == user_task) t = t->next;
    return t;
}
int32_t task_type(const task* t) {
    return t ? t->type : 0;
}
int32_t task_side(const task* t) {
    return t ? t->side : 0;
}
int32_t task_battle_cell(const task* t) {
    return t ? t->battle_cell : 0;
}
task* task_planner_current() {
    return planner_task;
}

// The pool.

drone* drone_alloc() {
    for (int i = 0; i < DRONE_POOL_SIZE; i++) {
        if (drone_in_use[i]) continue;
        drone_in_use[i] = 1;
        drone* d = &drone_pool[i];
        // The generation survives the clear: a handle kept to the last drone here stays stale.
        uint32_t generation = d->generation;
        memset(static_cast<void*>(d), 0, sizeof *d);
        d->generation = generation;
        return d;
    }
    // The null return matters if fatal_error comes back; drone_new and drone_new_member pass it
    // on.
    fatal_error("Allocate Drone - too many drones used (MAX %d (%dk))", SOURCE, __LINE__,
                DRONE_POOL_SIZE, 257);
    return nullptr;
}

// Returns the slot and nothing more: lists, instance, body and waypoints must have been dealt with
// by the caller, as drone_delete and unlink_member do.
void drone_free(drone* d) {
    if (!d) return;
    threat_forget_handle(&d->own_handle);
    drone_remove(d);
    drone_in_use[d - drone_pool] = 0;
}

int32_t drone_pool_used() {
    int32_t n = 0;
    for (int32_t used : drone_in_use) n += used;
    return n;
}

// Drones.

drone* drone_new(task* t) {
    // Without a task the drone gets number 0 and stands in no list.
    drone* d = drone_alloc();
    if (!d) return nullptr;
    // One more than the highest number in use in the task, so numbers never repeat.
    int32_t highest = -1;
    drone* last = nullptr;
    for (drone* o = t ? t->first : nullptr; o; o = o->next) {
        if (o->number > highest) highest = o->number;
        last = o;
    }
    d->number = highest + 1;
    if (t) {
        if (last) {
            last->next = d;
            d->prev = last;
        } else {
            t->first = d;
        }
        t->drone_count++;
    }
    drone_init(d, t);
    // The side takes two bits above bit 0 of the flags, so side 2 is stored as 4; drone_side
    // shifts it back.
    int32_t side = t ? t->side & 3 : 0;
    d->inst.flags = static_cast<uint8_t>((d->inst.flags & ~INST_SIDE_MASK) | (side << 1));
    debug_drone = d;
    view_set_drone_object(&d->inst);
    drone_links_clear(d);
    return d;
}

drone* drone_new_member(drone* leader) {
    drone* m = drone_alloc();
    if (!m) return nullptr;
    // Members are put in at the front, so the first in the list has the highest number. Leader 0
    // numbers its members 101, 102 and so on; leader 2 starts at 301.
    m->number = leader->members ? leader->members->number + 1 : 100 * (leader->number + 1) + 1;
    m->next = leader->members;
    if (leader->members) leader->members->prev = m;
    leader->members = m;
    m->leader = leader;
    drone_init(m, leader->home_task);
    // The side comes from the leader's instance, not from the task.
    m->inst.flags = static_cast<uint8_t>((m->inst.flags & ~INST_SIDE_MASK) |
                                         (leader->inst.flags & INST_SIDE_MASK));
    m->vp.x = leader->vp.x;
    m->vp.y = leader->vp.y;
    m->vp.z = leader->vp.z;
    drone_links_clear(m);
    return m;
}

// Takes a leading drone out of its task with its members, waypoints and instance. The global
// pointers go first, while the lists are still whole, and the slot goes last.
void drone_delete(drone* d) {
    if (!d) return;
    task* t = d->home_task;
    // Falls back to the very first drone; the next line covers the case that this is the one being
    // deleted.
    if (debug_drone == d) debug_drone = task_first_drone(task_first());
    if (debug_drone == d) debug_drone = nullptr;
    if (viewed_drone == d) viewed_drone = nullptr;
    if (viewed_leader == d) viewed_leader = nullptr;
    if (user_drone == d) user_drone = nullptr;
    if (t) {
        t->drone_count--;
        // A drone that still counts as alive leaves the task's live count with it.
        if (!d->dead && t->live > 0) t->live--;
    }
    // The drone's own `next` and `prev` are left standing, because the planner's choice of a
    // neighbour further down still reads them.
    if (d->prev) d->prev->next = d->next;
    if (d->next) d->next->prev = d->prev;
    if (t && t->first == d) t->first = d->next;
    delete_members(d);
    d->current_waypoint = nullptr;
    while (d->first_waypoint) waypoint_delete(d->first_waypoint);
    // The planner moves to the next drone, else the previous one, and the selected waypoint
    // follows if it belonged to another drone.
    if (planner_drone == d) {
        planner_drone = d->next ? d->next : d->prev;
        if (planner_drone) {
            planner_task = planner_drone->home_task;
            if (selected_waypoint && selected_waypoint->owner != planner_drone)
                waypoint_select(planner_drone->first_waypoint);
        }
    }
    ship_drone_deleted(d);
    if (d->inst.tile_slot) mobobj_unlink(&d->inst);
    free_instance(d);
    if (d->body) {
        mem_free(d->body, SOURCE, __LINE__);
        d->body = nullptr;
    }
    war_clear_target(d);
    drone_free(d);
}

// Turns the drone into the given type. The order counts: the sub-object list before the instance
// built from it, the instance before the markings that read its type, and the class before the
// ship setup that depends on it. An unknown type leaves the drone unchanged.
void drone_set_object_type(drone* d, int32_t type) {
    if (!d) return;
    if (!drone_type_valid(type)) {
        fatal_error("Drone object type %d is not a known type", SOURCE, __LINE__, type);
        return;
    }
    if (const sub_set* s = sub_set_of(type)) {
        write_set(s->full, s->count);
        if (s->full_bit) d->flags |= DF_FULL_SET;
    }
    if (type == 640 || type == 743 || type == 984) drone_sub_objects[0] = 0;
    drone_make_instance(d, type, drone_sub_objects, 20);
    if (is_human_type(type) || type == 852 || type == 966 || type == 1013) human_setup(d);
    side_markings(d);
    d->drone_class = drone_type_class(type);
    if (d->drone_class == CLASS_SHIP) ship_setup(d);
    drone_load_weapons(d);
}

// Switches the sub-objects between ground and air. DF_FULL_SET records which set is in place, so
// the instance is rebuilt on a change and not on each call.
void drone_sub_object_lod(drone* d) {
    // Speeds count 432 to the knot, as in drone_speed: 180 knots for fixed wing, 60 for the rest.
    int32_t limit = d->drone_class == CLASS_FIXED_WING ? 77760 : 25920;
    bool airborne = d->vp.z > 23040 || drone_speed(d) > limit;
    const sub_set* s = sub_set_of(d->inst.object);
    if (airborne && (d->flags & DF_FULL_SET)) {
        if (s && s->reduced) {
            write_set(s->air, s->count);
            drone_make_instance(d, d->inst.object, drone_sub_objects, 20);
        }
        // Cleared even for a type without a reduced set, such as 222, which then has its full set
        // written again on the ground.
        d->flags &= ~DF_FULL_SET;
    } else if (!airborne && !(d->flags & DF_FULL_SET) && s && s->full_bit) {
        write_set(s->full, s->count);
        drone_make_instance(d, d->inst.object, drone_sub_objects, 20);
        d->flags |= DF_FULL_SET;
    }
    side_markings(d);
}

// Replaces the members by those of formation `n`; 0 leaves the drone without members and keeps its
// type.
void drone_set_formation(drone* d, int32_t n) {
    if (!d) return;
    if (n < 0 || n >= FORMATIONS) {
        fatal_error("Formation %d is not a known formation", SOURCE, __LINE__, n);
        return;
    }
    d->formation = n;
    delete_members(d);
    if (n == 0) {
        human_group_without_members(d);
        return;
    }
    const formation& f = formation_table[n];
    for (int32_t k = 0; k < f.count; k++) {
        // Entry 0 is the leader itself, so a formation of four entries makes three members. As
        // each goes in at the front, the list runs from the last entry to the second.
        if (k == 0) {
            drone_set_object_type(d, f.entries[0].type);
            continue;
        }
        drone* m = drone_new_member(d);
        // With the pool used up, the formation stays as far as it got.
        if (!m) return;
        drone_set_object_type(m, f.entries[k].type);
        if (m->body) human_join_group(m, d);
    }
}

void drone_set_position(drone* d, int32_t x, int32_t y, int32_t z) {
    d->vp.x = x;
    d->vp.y = y;
    d->vp.z = z;
}
// Angles and matrix must change together, so set them here and not field by field.
void drone_set_angles(drone* d, binary_angle heading, binary_angle pitch, binary_angle roll) {
    d->heading = heading;
    d->pitch = pitch;
    d->roll = roll;
    matrix_from_angles(heading, pitch, roll, d->vp.m);
}
// In the same units as drone_speed, which passes over this value for the drone flown here.
void drone_set_speed(drone* d, int32_t speed) {
    d->speed = speed;
}
void drone_set_start_waypoint(drone* d, int32_t n) {
    d->start_waypoint = n;
}

namespace {
void set_flag_all(drone* d, uint32_t bit, int32_t on) {
    // Visits the drone, then its members. The drone's own `next` is not followed, as that is
    // another drone of the task.
    for (drone* x = d; x; x = x == d ? d->members : x->next) {
        // Bit 0 alone decides, so a value of 2 clears the flag.
        if (on & 1)
            x->flags |= bit;
        else
            x->flags &= ~bit;
    }
}
void set_flag(drone* d, uint32_t bit, int32_t on) {
    if (on & 1)
        d->flags |= bit;
    else
        d->flags &= ~bit;
}
}  // namespace

void drone_set_kill_failure(drone* d, int32_t on) {
    set_flag_all(d, DF_KILL_FAILURE, on);
}
void drone_set_kill_success(drone* d, int32_t on) {
    set_flag_all(d, DF_KILL_SUCCESS, on);
}
void drone_set_kill_outstanding(drone* d, int32_t on) {
    set_flag_all(d, DF_KILL_OUTSTANDING, on);
}
void drone_set_laser_designated(drone* d, int32_t on) {
    set_flag_all(d, DF_LASER_DESIGNATED, on);
}
void drone_set_explode(drone* d, int32_t on) {
    set_flag(d, DF_EXPLODE, on);
}
void drone_set_unarmed(drone* d, int32_t on) {
    set_flag(d, DF_UNARMED, on);
}
void drone_set_cargo(drone* d, int32_t value) {
    d->cargo = value;
}
void drone_set_onboard(drone* d, int32_t value) {
    d->onboard = value;
    // The class must be right by now: a new drone counts as fixed wing until its type is set. A
    // value of 0 does not take DF_ABOARD away.
    if (value != 0 && d->drone_class != CLASS_HUMAN) d->flags |= DF_ABOARD;
}
void drone_set_notify_event(drone* d, int32_t event) {
    d->notify_event = event;
}

void drone_select(drone* d) {
    planner_drone = d;
    if (!d) return;
    planner_task = d->home_task;
    if (selected_waypoint && selected_waypoint->owner != d) waypoint_select(d->first_waypoint);
}
drone* planner_drone_get() {
    return planner_drone;
}
drone* drone_next(drone* d) {
    return d ? d->next : nullptr;
}
drone* drone_prev(drone* d) {
    return d ? d->prev : nullptr;
}
int32_t drone_start_time(const drone* d) {
    return d->start_time;
}

// Does nothing for members, which hang on their leader's list and not on the task's. Numbers stay
// with their drones.
void drone_move_to_front(drone* d) {
    task* t = d ? d->home_task : nullptr;
    if (!t || t->first == d || d->leader) return;
    if (d->prev) d->prev->next = d->next;
    if (d->next) d->next->prev = d->prev;
    d->prev = nullptr;
    d->next = t->first;
    t->first->prev = d;
    t->first = d;
}

// Under lock step this is false even for the user's own drone, which then moves by its stored
// speed like the others.
bool drone_flown_here(const drone* d) {
    return d && d == user_drone && !links_lock_step();
}

bool drone_is_player_jet(const drone* d) {
    return d && (d == user_drone || (links_lock_step() && d->controlling_player != -1));
}

int32_t drone_speed(const drone* d) {
    // The flight model holds knots: 250 knots give 108000.
    if (drone_flown_here(d)) return flight_model.knots * 432;
    return d->speed;
}

// Steps the generator twice and joins 15 high bits of each step into the new seed. The result is
// the negated old seed, so it is zero or negative once the seed has been made here. From seed 0
// the call returns 0 and leaves 21468; the next returns -21468. Each drone has its own sequence,
// but the library's shared seed is overwritten too.
int32_t drone_random(drone* d) {
    uint32_t s = d->seed;
    uint32_t s1 = s * 1103515245u + 12345u;
    uint32_t s2 = s1 * 1103515245u + 12345u;
    d->seed = (s1 & 0x7fff0000u) | ((s2 >> 16) & 0x7fffu);
    lib_random_seed = s2;
    return -static_cast<int32_t>(s);
}

void drone_set_attention(drone* d) {
    int32_t type = d->home_task ? d->home_task->type : 0;
    if (type < 0 || type >= TASK_TYPES) {
        fatal_error("Can't set attention level for unknown task type", SOURCE, __LINE__);
        return;
    }
    int32_t r = ATTENTION[type];
    // Scaled for side 2 alone. The product needs 64 bits: 13516800 times 159 is already past the
    // 32-bit range. At 50 percent it gives 6758400.
    if (d->home_task && d->home_task->side == 2)
        r = static_cast<int32_t>(static_cast<int64_t>(r) * forces_attention_percent() / 100);
    d->attention = r;
}

// Pairs a carrier with each listed drone whose `onboard` equals its `cargo`. Members are not
// looked at.
void drone_link_all() {
    for (task* ts = task_list; ts; ts = ts->next) {
        for (drone* s = ts->first; s; s = s->next) {
            // Without this test, a cargo of 0 would match all drones that are aboard nothing.
            if (!s->cargo) continue;
            for (task* tc = task_list; tc; tc = tc->next)
                for (drone* c = tc->first; c; c = c->next)
                    if (c != s && c->onboard == s->cargo) drone_link(c, s, c->notify_event);
        }
    }
}

int32_t drone_side(const drone* d) {
    return (d->inst.flags & INST_SIDE_MASK) >> 1;
}

int32_t drone_view_next(int32_t) {
    return view_walk(view_step_forward);
}
int32_t drone_view_prev(int32_t) {
    return view_walk(view_step_back);
}

target_handle* drone_own_target_handle(drone* d) {
    // Rebuilt just when it is not yet a mobile handle to this instance.
    target_handle& h = d->own_handle;
    // Made once: after the drone's removal it keeps the old generation.
    if (h.kind != TARGET_MOBILE || h.object != &d->inst) target_set_mobile(&h, &d->inst);
    return &h;
}

// Aircraft count even while hidden; others have to be visible and of a radar type.
bool drone_is_radar_platform(const drone* d) {
    if (d->drone_class == CLASS_HELICOPTER || d->drone_class == CLASS_FIXED_WING) return true;
    return !(d->inst.flags & INST_HIDDEN) && winfo_is_radar_type(d->inst.object);
}

// Takes the drone off the map and makes handles to it stale, but leaves it in its slot and lists.
// drone_free calls this again, so the generation can rise twice; what matters is that it differs
// from the one in the handle.
void drone_remove(drone* d) {
    if (d->inst.tile_slot) mobobj_unlink(&d->inst);
    d->generation++;
}
